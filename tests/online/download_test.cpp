// URLExists and DownloadFile against servers of the tests on 127.0.0.1.
#include "../support/filebytes.h"
#include "../support/ownprocess.h"
#include "online/downloadjob.h"
#include "online/fileerror.h"
#include "online/programend.h"
#include "online/webupgrade.h"
#include "testserver.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

TNetworkSettings Plain(int TimeoutMs = 10000) {
  TNetworkSettings Settings;
  Settings.TimeoutMs = TimeoutMs;
  return Settings;
}

TNetworkSettings Trusting() {
  TNetworkSettings Settings;
  Settings.SslConfiguration = TrustingTestCertificate();
  return Settings;
}

QString RefusedAddress() {
  QTcpServer Probe;
  Probe.listen(QHostAddress::LocalHost, 0);
  const quint16 Port = Probe.serverPort();
  Probe.close();
  return QStringLiteral("http://127.0.0.1:%1/x").arg(Port);
}

QByteArray RandomBytes(int Size) {
  QByteArray Data(Size, '\0');
  QRandomGenerator Generator(1234);
  for (char &C : Data) C = static_cast<char>(Generator.bounded(256));
  return Data;
}

struct TExistsCase {
  const char *Name;
  QList<TReply> Replies;
  bool Exists;
};

TEST(OnlineURLExists, StatusTable) {
  TTestServer Server;
  ASSERT_TRUE(Server.IsListening());
  Server.Route("/ok", TReply::Ok("hello"));
  Server.Route("/empty", TReply::Ok(""));
  const TExistsCase Cases[] = {
      {"200", {TReply::Ok("hello")}, true},
      {"302 without a target", {TReply::Code(302)}, true},
      {"302 to a page that exists", {TReply::Redirect(302, "/ok")}, true},
      {"301 to a page that exists", {TReply::Redirect(301, "/ok")}, true},
      {"302 to a missing page", {TReply::Redirect(302, "/missing")}, false},
      // A redirection that is refused is no answer.
      {"302 to a local file", {TReply::Redirect(302, "file:///etc/hostname")}, false},
      {"301 to a data address", {TReply::Redirect(301, "data:text/plain,hello")}, false},
      {"302 to another scheme", {TReply::Redirect(302, "ftp://127.0.0.1/x")}, false},
      {"chunked 200", {TReply{200, "abc", TReply::TBody::Chunked, {}}}, true},
      {"204", {TReply::Code(204)}, false},
      {"304", {TReply::Code(304)}, false},
      {"404", {TReply::Code(404)}, false},
      {"500", {TReply::Code(500)}, false},
  };
  int Index = 0;
  for (const TExistsCase &Case : Cases) {
    const QByteArray Path = "/case" + QByteArray::number(Index++);
    Server.Route(Path, Case.Replies);
    EXPECT_EQ(URLExists(Server.Url(QString::fromLatin1(Path)), Plain()), Case.Exists) << Case.Name;
  }
  // The probe introduces itself as such.
  ASSERT_FALSE(Server.Requests().isEmpty());
  EXPECT_EQ(Server.Requests().first().UserAgent, QByteArray("InetURL:/1.0"));
}

TEST(OnlineURLExists, UnreachableAndUnsupported) {
  EXPECT_FALSE(URLExists(RefusedAddress(), Plain()));
  EXPECT_FALSE(URLExists(QString(), Plain()));
  EXPECT_FALSE(URLExists(QStringLiteral("not an address"), Plain()));
  // Only web addresses: a local file is never read through here.
  EXPECT_FALSE(URLExists(QStringLiteral("file:///etc/hostname"), Plain()));
  EXPECT_FALSE(URLExists(QStringLiteral("data:text/plain,hello"), Plain()));

  // A server that never answers: the time-out ends the wait.
  TTestServer Server;
  Server.Route("/silent", TReply::Hang());
  EXPECT_FALSE(URLExists(Server.Url(QStringLiteral("/silent")), Plain(300)));
}

TEST(OnlineURLExists, Https) {
  if (!TTestCertificate::Get().IsValid()) GTEST_SKIP() << "the openssl command could not make a certificate";
  TTestServer Server(true);
  ASSERT_TRUE(Server.IsListening());
  Server.Route("/ok", TReply::Ok("hello"));
  Server.Route("/missing", TReply::Code(404));
  EXPECT_TRUE(URLExists(Server.Url(QStringLiteral("/ok")), Trusting()));
  EXPECT_FALSE(URLExists(Server.Url(QStringLiteral("/missing")), Trusting()));
  // A certificate that does not verify against the trusted list fails.
  EXPECT_FALSE(URLExists(Server.Url(QStringLiteral("/ok")), Plain()));
  // The process-wide settings are what the one-argument form uses.
  const TNetworkSettings Saved = NetworkSettings();
  SetNetworkSettings(Trusting());
  EXPECT_TRUE(URLExists(Server.Url(QStringLiteral("/ok"))));
  SetNetworkSettings(Saved);
  EXPECT_FALSE(URLExists(Server.Url(QStringLiteral("/ok"))));
}

class OnlineDownload : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(Server.IsListening());
    Target = Dir.filePath(QStringLiteral("Quillane.mot"));
  }
  // The folder holds exactly the given names: no temporary file is left.
  QStringList Files() const {
    return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QTemporaryDir Dir;
  TTestServer Server;
  QString Target;
  const QByteArray Old = "\"Sun\",\"old motto\",\"kept\"\r\n";
};

TEST_F(OnlineDownload, CompleteBodyWithContentLength) {
  // Larger than any single read, with every byte value.
  const QByteArray Body = RandomBytes(300 * 1024 + 17);
  Server.Route("/Quillane.mot", TReply::Ok(Body));
  WriteFileBytes(Target, Old);
  ASSERT_TRUE(DownloadFile(Server.Url(QStringLiteral("/Quillane.mot")), Target, Plain()));
  EXPECT_EQ(FileBytes(Target), Body);
  EXPECT_EQ(Files(), QStringList{QStringLiteral("Quillane.mot")});
  // First the probe, then the transfer, which names the program.
  ASSERT_EQ(Server.RequestsFor("/Quillane.mot"), 2);
  EXPECT_EQ(Server.Requests()[0].UserAgent, QByteArray("InetURL:/1.0"));
  EXPECT_NE(Server.Requests()[1].UserAgent, QByteArray("InetURL:/1.0"));
  EXPECT_FALSE(Server.Requests()[1].UserAgent.isEmpty());
}

TEST_F(OnlineDownload, FollowsARedirection) {
  Server.Route("/moved", TReply::Redirect(302, "/Quillane.mot"));
  Server.Route("/Quillane.mot", TReply::Ok("\"Moon\",\"a\",\"b\"\r\n"));
  ASSERT_TRUE(DownloadFile(Server.Url(QStringLiteral("/moved")), Target, Plain()));
  EXPECT_EQ(FileBytes(Target), QByteArray("\"Moon\",\"a\",\"b\"\r\n"));
}

struct TFailedCase {
  const char *Name;
  QList<TReply> Replies;
  int TimeoutMs;
};

// Every failure leaves the previous file whole and no temporary file behind.
TEST_F(OnlineDownload, FailuresKeepTheOldFile) {
  const QByteArray Body = RandomBytes(10000);
  const TFailedCase Cases[] = {
      {"no Content-Length (chunked)", {TReply{200, Body, TReply::TBody::Chunked, {}}}, 10000},
      {"cut short", {TReply{200, Body, TReply::TBody::CutShort, {}}}, 10000},
      {"stalls half-way", {TReply{200, Body, TReply::TBody::Stall, {}}}, 300},
      {"no time at all", {TReply::Ok(Body)}, 0},
      {"empty body", {TReply::Ok("")}, 10000},
      {"404", {TReply::Code(404)}, 10000},
      {"302 without a target", {TReply::Code(302)}, 10000},
      {"exists, then an error page", {TReply::Ok(Body), TReply::Code(404)}, 10000},
      {"exists, then a server error", {TReply::Ok(Body), TReply::Code(500)}, 10000},
  };
  int Index = 0;
  for (const TFailedCase &Case : Cases) {
    const QByteArray Path = "/case" + QByteArray::number(Index++);
    Server.Route(Path, Case.Replies);
    WriteFileBytes(Target, Old);
    EXPECT_FALSE(DownloadFile(Server.Url(QString::fromLatin1(Path)), Target, Plain(Case.TimeoutMs)))
        << Case.Name;
    EXPECT_EQ(FileBytes(Target), Old) << Case.Name;
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Quillane.mot")}) << Case.Name;
  }
  // Unreachable: nothing is touched either.
  EXPECT_FALSE(DownloadFile(RefusedAddress(), Target, Plain()));
  EXPECT_EQ(FileBytes(Target), Old);
}

// A download that never falls silent still ends at its deadline, and a body
// beyond the file's limit fails at once; both keep the old file whole.
TEST_F(OnlineDownload, DeadlineAndSizeLimit) {
  // 400 bytes, 16 every 20 ms: half a second of steady data.
  const QByteArray Slow = RandomBytes(400);
  Server.Route("/slow", TReply{200, Slow, TReply::TBody::Trickle, {}});
  TNetworkSettings Short = Plain(10000);
  Short.DeadlineMs = 150;
  WriteFileBytes(Target, Old);
  QElapsedTimer Clock;
  Clock.start();
  EXPECT_FALSE(DownloadFile(Server.Url(QStringLiteral("/slow")), Target, Short));
  EXPECT_LT(Clock.elapsed(), 5000);
  EXPECT_EQ(FileBytes(Target), Old);
  EXPECT_EQ(Files(), QStringList{QStringLiteral("Quillane.mot")});
  // The same trickle within a longer deadline completes.
  ASSERT_TRUE(DownloadFile(Server.Url(QStringLiteral("/slow")), Target, Plain(10000)));
  EXPECT_EQ(FileBytes(Target), Slow);
  EXPECT_EQ(NetworkSettings().DeadlineMs, 60000);

  struct TSizeCase {
    qint64 Limit, Size;
    bool Ok;
  } Cases[] = {
      {MottoFileMaxBytes, MottoFileMaxBytes, true},
      {MottoFileMaxBytes, MottoFileMaxBytes + 1, false},
      {VersionFileMaxBytes, VersionFileMaxBytes + 1, false},
      {0, MottoFileMaxBytes + 1, true}, // no limit given
  };
  for (const TSizeCase &Case : Cases) {
    const QByteArray Body(Case.Size, 'm');
    Server.Route("/big", TReply::Ok(Body));
    WriteFileBytes(Target, Old);
    EXPECT_EQ(DownloadFile(Server.Url(QStringLiteral("/big")), Target, Plain(), Case.Limit), Case.Ok)
        << Case.Limit << " " << Case.Size;
    EXPECT_EQ(FileBytes(Target).size(), Case.Ok ? Case.Size : Old.size());
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Quillane.mot")});
  }
}

// The time-out bounds the silence of a download but the whole transfer of a
// fetch; the deadline bounds the whole job. The job names the wait that
// ended it.
TEST_F(OnlineDownload, TheTimeOutBoundsSilenceOrTheWholeFetch) {
  // 1600 bytes, 16 every 20 ms: two seconds of steady data.
  const QByteArray Steady = RandomBytes(1600);
  Server.Route("/steady", TReply{200, Steady, TReply::TBody::Trickle, {}});
  using TMode = TDownloadJob::TMode;
  const struct {
    const char *Name;
    TMode Mode;
    int TimeoutMs, DeadlineMs;
    TNetworkWait Expired; // None: the job succeeds
  } Cases[] = {
      {"a download never silent for a second", TMode::Download, 1000, 60000, TNetworkWait::None},
      {"a fetch longer than its time-out", TMode::Fetch, 1000, 60000, TNetworkWait::TimeOut},
      {"a fetch longer than its deadline", TMode::Fetch, 60000, 1000, TNetworkWait::Deadline},
      {"a download longer than its deadline", TMode::Download, 60000, 1000, TNetworkWait::Deadline},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteFileBytes(Target, Old);
    TNetworkSettings Settings = Plain(Case.TimeoutMs);
    Settings.DeadlineMs = Case.DeadlineMs;
    TDownloadJob Job(Case.Mode, Server.Url(QStringLiteral("/steady")),
                     Case.Mode == TMode::Download ? Target : QString(), Settings);
    const bool Ok = Case.Expired == TNetworkWait::None;
    EXPECT_EQ(Job.Run(), Ok);
    EXPECT_EQ(Job.ExpiredWait(), Case.Expired);
    EXPECT_EQ(Job.Failure(), Ok ? TDownloadJob::TFailure::None : TDownloadJob::TFailure::TimedOut);
    EXPECT_EQ(FileBytes(Target), Ok && Case.Mode == TMode::Download ? Steady : Old);
    EXPECT_EQ(Job.Body(), Ok && Case.Mode == TMode::Fetch ? Steady : QByteArray());
  }
}

TEST_F(OnlineDownload, UnwritablePlaces) {
  Server.Route("/Quillane.mot", TReply::Ok("\"Mars\",\"a\",\"b\"\r\n"));
  const QString Url = Server.Url(QStringLiteral("/Quillane.mot"));

  // The body came but cannot be kept: the caller is told why.
  // A folder that does not exist yet.
  EXPECT_THROW(DownloadFile(Url, Dir.filePath(QStringLiteral("Data/Quillane.mot")), Plain()), EFileError);
  EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("Data"))));
  // A folder in the place of the file.
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Folder")));
  EXPECT_THROW(DownloadFile(Url, Dir.filePath(QStringLiteral("Folder")), Plain()), EFileError);
  EXPECT_TRUE(QFileInfo(Dir.filePath(QStringLiteral("Folder"))).isDir());
  // A file in the place of the folder.
  WriteFileBytes(Target, Old);
  try {
    DownloadFile(Url, Target + QStringLiteral("/x.mot"), Plain());
    ADD_FAILURE() << "no error raised";
  } catch (const EFileError &E) {
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Cannot write the downloaded file"))) << E.what();
  }
  EXPECT_EQ(FileBytes(Target), Old);
  // No name at all.
  EXPECT_FALSE(DownloadFile(Url, QString(), Plain()));

  // A folder without write permission (the superuser writes anyway).
  if (geteuid() != 0) {
    const QString Locked = Dir.filePath(QStringLiteral("Locked"));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Locked")));
    const QString Inside = Locked + QStringLiteral("/Quillane.mot");
    WriteFileBytes(Inside, Old);
    QFile::setPermissions(Locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_THROW(DownloadFile(Url, Inside, Plain()), EFileError);
    EXPECT_EQ(FileBytes(Inside), Old);
    QFile::setPermissions(Locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST(OnlineDownloadHttps, VerifiedCertificatesOnly) {
  if (!TTestCertificate::Get().IsValid()) GTEST_SKIP() << "the openssl command could not make a certificate";
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  TTestServer Server(true);
  ASSERT_TRUE(Server.IsListening());
  const QByteArray Body = RandomBytes(50000);
  Server.Route("/Quillane.mot", TReply::Ok(Body));
  const QString Target = Dir.filePath(QStringLiteral("Quillane.mot"));
  const QString Url = Server.Url(QStringLiteral("/Quillane.mot"));

  WriteFileBytes(Target, "old");
  EXPECT_FALSE(DownloadFile(Url, Target, Plain()));
  EXPECT_EQ(FileBytes(Target), QByteArray("old"));
  ASSERT_TRUE(DownloadFile(Url, Target, Trusting()));
  EXPECT_EQ(FileBytes(Target), Body);

  // From https to plain http is not followed.
  TTestServer PlainServer;
  PlainServer.Route("/Quillane.mot", TReply::Ok("plain"));
  Server.Route("/down", TReply::Redirect(302, PlainServer.Url("/Quillane.mot").toLatin1()));
  EXPECT_FALSE(DownloadFile(Server.Url(QStringLiteral("/down")), Target, Trusting()));
  EXPECT_EQ(FileBytes(Target), Body);
  EXPECT_EQ(PlainServer.RequestsFor("/Quillane.mot"), 0);
}

} // namespace

// The program's end stops a download and an update check that wait on a
// server that never answers: at once, not after their time-out (25 s here).
// The download fails and keeps the old file; the update check fails (one
// OnFailure); their connections are closed. A download, probe or update
// check begun after the end fails at once and sends nothing, though the
// server would answer it. (In a process of its own: the end is never
// undone.)
TEST(OnlineProgramEnd, StopsADownloadAndAnUpdateCheck) {
  ExpectZeroInOwnProcess([] {
    TTestServer Server;
    Server.RouteOthers(TReply::Hang());
    Server.Route("/later.mot", TReply::Ok("\"Sun\",\"later\",\"motto\"\r\n"));
    Server.Route("/later.ver", TReply::Ok("[CurrentVersions]\r\nOrvatide=99.0.0.0\r\n"));
    QTemporaryDir Dir;
    const QString Target = Dir.filePath(QStringLiteral("mottos.mot"));
    QFile Old(Target);
    CHECK_IN_OWN_PROCESS(Old.open(QIODevice::WriteOnly) && Old.write("old") == 3);
    Old.close();
    TNetworkSettings Settings = Plain(25000);
    SetNetworkSettings(Settings);
    TWebUpgrade Upgrade;
    Upgrade.setURLCurrVerFile(Server.Url(QStringLiteral("/version.ver")));
    Upgrade.setTempFile(Dir.filePath(QStringLiteral("version.ver")));
    int Failures = 0, Answers = 0;
    QObject::connect(&Upgrade, &TWebUpgrade::OnFailure, [&Failures] { ++Failures; });
    QObject::connect(&Upgrade, &TWebUpgrade::OnGetURL, [&Answers] { ++Answers; });
    Upgrade.CheckForUpdate();
    // The end comes once both wait: the check and the download's probe.
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      if (Server.Requests().size() == 2) TProgramEnd::Begin();
    });
    Watch.start(10);
    QElapsedTimer Clock;
    Clock.start();
    const bool Downloaded = DownloadFile(Server.Url(QStringLiteral("/mottos.mot")), Target, Settings);
    CHECK_IN_OWN_PROCESS(TProgramEnd::Begun());
    CHECK_IN_OWN_PROCESS(!Downloaded);
    CHECK_IN_OWN_PROCESS(FileBytes(Target) == "old");
    CHECK_IN_OWN_PROCESS(WaitUntil([&] { return Failures == 1 && Upgrade.RunningChecks() == 0; }));
    CHECK_IN_OWN_PROCESS(Clock.elapsed() < 10000);
    CHECK_IN_OWN_PROCESS(WaitUntil([&] { return Server.OpenConnections() == 0; }));

    // Begun after the end.
    CHECK_IN_OWN_PROCESS(!DownloadFile(Server.Url(QStringLiteral("/later.mot")), Target, Settings));
    CHECK_IN_OWN_PROCESS(FileBytes(Target) == "old");
    CHECK_IN_OWN_PROCESS(!URLExists(Server.Url(QStringLiteral("/later.mot")), Settings));
    Upgrade.setURLCurrVerFile(Server.Url(QStringLiteral("/later.ver")));
    Upgrade.CheckForUpdate();
    CHECK_IN_OWN_PROCESS(WaitUntil([&] { return Failures + Answers == 2; }));
    CHECK_IN_OWN_PROCESS(Failures == 2);
    CHECK_IN_OWN_PROCESS(Server.Requests().size() == 2);
    return 0;
  });
}
