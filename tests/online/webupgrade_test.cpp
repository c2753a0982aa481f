// The update check: its two events, the version file, overlapping checks
// and a component destroyed while its check runs.
#include "online/webupgrade.h"
#include "online/versioninfo.h"
#include "testserver.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace {

// One OnGetURL event as the listener saw it; OnGuiThread is true when the handler ran on the
// thread that owns the listener's Context, which is the test's thread.
struct TGotURL {
  QObject *Sender = nullptr;
  QString CurrentVersion;
  QString DownloadURL;
  QString MD5;
  bool NewVersion = false;
  bool OnGuiThread = false;
};

// Records the events of one component.
struct TListener {
  // Both handlers are connected with Context as receiver, so they run on Context's thread and are
  // cut off when the listener, and with it Context, is destroyed; a component that outlives its
  // listener then calls into nothing.
  explicit TListener(TWebUpgrade &Upgrade) {
    QObject::connect(&Upgrade, &TWebUpgrade::OnGetURL, &Context,
                     [this](QObject *Sender, const QString &Version, const QString &URL, const QString &MD5,
                            bool NewVersion) {
                       GotURL.append({Sender, Version, URL, MD5, NewVersion,
                                      QThread::currentThread() == Context.thread()});
                     });
    QObject::connect(&Upgrade, &TWebUpgrade::OnFailure, &Context,
                     [this](QObject *Sender) { Failures.append(Sender); });
  }
  // Any outcome counts, so WaitUntil on Events() > 0 waits for success or failure alike.
  int Events() const { return static_cast<int>(GotURL.size() + Failures.size()); }
  QObject Context;
  QList<TGotURL> GotURL;
  QList<QObject *> Failures;
};

const QByteArray NewerFile =
    "[CurrentVersions]\r\nOrvatide=9.1.0.3\r\n"
    "[DownloadURL]\r\nOrvatide=https://example.invalid/q-9.1.tar.gz\r\n"
    "[MD5]\r\nOrvatide=d41d8cd98f00b204e9800998ecf8427e\r\n";

class OnlineWebUpgrade : public ::testing::Test {
protected:
  // The settings in force are saved for TearDown, and the temporary folder is pointed at Dir, so
  // default temporary files land where tests can list and count them.
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(Server.IsListening());
    Saved = NetworkSettings();
    TNetworkSettings Settings;
    Settings.TimeoutMs = 10000;
    SetNetworkSettings(Settings);
    TWebUpgrade::SetTempFolder(Dir.path());
  }
  // Restores what SetUp changed so that each test starts from the same settings; an empty folder
  // name hands the choice of temporary folder back to the component.
  void TearDown() override {
    SetNetworkSettings(Saved);
    TWebUpgrade::SetTempFolder(QString());
  }
  QTemporaryDir Dir;
  TTestServer Server;
  TNetworkSettings Saved;
};

TEST_F(OnlineWebUpgrade, NewerVersionAnnounced) {
  Server.Route("/releases/Quillane.ver", TReply::Ok(NewerFile));
  TWebUpgrade Upgrade;
  Upgrade.setURLCurrVerFile(Server.Url(QStringLiteral("/releases/Quillane.ver")));
  Upgrade.setTempFile(Dir.filePath(QStringLiteral("Orvatide.ver")));
  TListener Listener(Upgrade);

  // The check only starts here: no event may arrive before the event loop runs, and one check is
  // counted as running.
  Upgrade.CheckForUpdate();
  EXPECT_EQ(Listener.Events(), 0); // returns at once; the event comes later
  EXPECT_EQ(Upgrade.RunningChecks(), 1);
  ASSERT_TRUE(WaitUntil([&] { return Listener.Events() > 0; }));
  ASSERT_EQ(Listener.GotURL.size(), 1);
  EXPECT_TRUE(Listener.Failures.isEmpty());
  const TGotURL &Got = Listener.GotURL.first();
  EXPECT_EQ(Got.Sender, &Upgrade);
  EXPECT_EQ(Got.CurrentVersion, QStringLiteral("9.1.0.3"));
  EXPECT_EQ(Got.DownloadURL, QStringLiteral("https://example.invalid/q-9.1.tar.gz"));
  EXPECT_EQ(Got.MD5, QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_TRUE(Got.NewVersion);
  EXPECT_TRUE(Got.OnGuiThread);
  EXPECT_TRUE(Upgrade.NewVersion());
  // The local copy stays.
  QFile Copy(Upgrade.TempFile());
  ASSERT_TRUE(Copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(Copy.readAll(), NewerFile);
  // Exactly one event per check.
  WaitUntil([] { return false; }, 100);
  EXPECT_EQ(Listener.Events(), 1);
  EXPECT_EQ(Upgrade.RunningChecks(), 0);
}

// A version file beyond its limit, or one that trickles past the deadline,
// fails the check as an unreachable one does.
TEST_F(OnlineWebUpgrade, OversizedOrEndlessVersionFilesFail) {
  // The body is padded with ';' up to VersionFileMaxBytes + 1, one byte over the limit; the
  // padding follows the last line and adds no key, so without the limit the file would parse and
  // the failure can only come from its size.
  QByteArray Huge = NewerFile;
  Huge += QByteArray(VersionFileMaxBytes + 1 - Huge.size(), ';');
  Server.Route("/huge.ver", TReply::Ok(Huge));
  // Trickle sends this file of 149 bytes as 10 pieces of 16 bytes, one every 20 ms, some 180 ms in
  // all, well past the 100 ms deadline set below.
  Server.Route("/slow.ver", TReply{200, NewerFile, TReply::TBody::Trickle, {}});
  TNetworkSettings Settings = NetworkSettings();
  Settings.DeadlineMs = 100;
  for (const char *Path : {"/huge.ver", "/slow.ver"}) {
    // The short deadline is set only for the slow file, so the huge file can fail only by its
    // size; TearDown restores the settings afterwards.
    if (QByteArray(Path) == "/slow.ver") SetNetworkSettings(Settings);
    TWebUpgrade Upgrade;
    Upgrade.setURLCurrVerFile(Server.Url(QString::fromLatin1(Path)));
    Upgrade.setTempFile(Dir.filePath(QStringLiteral("Orvatide.ver")));
    TListener Listener(Upgrade);
    Upgrade.CheckForUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Listener.Events() > 0; })) << Path;
    EXPECT_EQ(Listener.Failures, QList<QObject *>{&Upgrade}) << Path;
    EXPECT_TRUE(Listener.GotURL.isEmpty()) << Path;
    EXPECT_FALSE(QFile::exists(Upgrade.TempFile())) << Path;
  }
}

// A null Remote means the expected remote version is the program's own, which is only known at run
// time.
struct TCompareCase {
  const char *Name;
  QByteArray File;
  QStringList LocalInfo;
  const char *Remote;
  bool Newer;
};

TEST_F(OnlineWebUpgrade, ComparisonWithTheLocalVersion) {
  const QString Own = VersionInfoValue(GetVersionInfo(), QStringLiteral("ProductVersion"));
  const TCompareCase Cases[] = {
      {"same version", "[CurrentVersions]\nOrvatide=" + Own.toLatin1() + "\n", GetVersionInfo(), nullptr,
       false},
      {"remote 1.5.0.26, local 1.5.0.0",
       "[CurrentVersions]\nOrvatide=1.5.0.26\n",
       {QStringLiteral("ProductVersion:1.5.0.0")},
       "1.5.0.26",
       true},
      {"remote 1.5.0.0, local 1.5.0.0",
       "[CurrentVersions]\nOrvatide=1.5.0.0\n",
       {QStringLiteral("ProductVersion:1.5.0.0")},
       "1.5.0.0",
       false},
      {"no version information", "[CurrentVersions]\nOrvatide=0.0.0.1\n", {}, "0.0.0.1", true},
      {"not INI", "<html><body>Welcome</body></html>", GetVersionInfo(), "0.0.0.0", false},
      {"not INI, no local version", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), {}, "0.0.0.0", false},
      {"key missing", "[CurrentVersions]\nQuillane=9.0.0.0\n", GetVersionInfo(), "0.0.0.0", false},
  };
  int Index = 0;
  for (const TCompareCase &Case : Cases) {
    // Each case gets a path of its own, /v0, /v1 and so on, so a route set for one case cannot
    // answer another.
    const QByteArray Path = "/v" + QByteArray::number(Index++);
    Server.Route(Path, TReply::Ok(Case.File));
    TWebUpgrade Upgrade;
    Upgrade.setURLCurrVerFile(Server.Url(QString::fromLatin1(Path)));
    // The captured copy of LocalInfo stands in for the program's version information in this
    // component's comparison.
    Upgrade.SetVersionInfoSource([Info = Case.LocalInfo] { return Info; });
    TListener Listener(Upgrade);
    Upgrade.CheckForUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Listener.Events() > 0; })) << Case.Name;
    ASSERT_EQ(Listener.GotURL.size(), 1) << Case.Name;
    EXPECT_EQ(Listener.GotURL[0].CurrentVersion, Case.Remote ? QString::fromLatin1(Case.Remote) : Own)
        << Case.Name;
    EXPECT_EQ(Listener.GotURL[0].NewVersion, Case.Newer) << Case.Name;
    EXPECT_EQ(Upgrade.NewVersion(), Case.Newer) << Case.Name;
  }
}

TEST_F(OnlineWebUpgrade, FailureEvent) {
  Server.Route("/missing", TReply::Code(404));
  Server.Route("/chunked", TReply{200, NewerFile, TReply::TBody::Chunked, {}});
  // Listening on port 0 takes a free port and closing it leaves nothing there, so a connection to
  // Refused is refused.
  QTcpServer Closed;
  Closed.listen(QHostAddress::LocalHost, 0);
  const QString Refused = QStringLiteral("http://127.0.0.1:%1/v").arg(Closed.serverPort());
  Closed.close();

  // A 404, a chunked reply, a refused connection, an empty address and a file address must all end
  // in exactly one OnFailure.
  const QString Addresses[] = {Server.Url(QStringLiteral("/missing")), Server.Url(QStringLiteral("/chunked")),
                               Refused, QString(), QStringLiteral("file:///etc/hostname")};
  for (const QString &Address : Addresses) {
    TWebUpgrade Upgrade;
    Upgrade.setURLCurrVerFile(Address);
    Upgrade.setTempFile(Dir.filePath(QStringLiteral("Orvatide.ver")));
    TListener Listener(Upgrade);
    Upgrade.CheckForUpdate();
    // Even an empty address reports later, not from inside CheckForUpdate.
    EXPECT_EQ(Listener.Events(), 0) << Address.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Listener.Events() > 0; })) << Address.toStdString();
    WaitUntil([] { return false; }, 50);
    EXPECT_EQ(Listener.Failures, QList<QObject *>{&Upgrade}) << Address.toStdString();
    EXPECT_TRUE(Listener.GotURL.isEmpty()) << Address.toStdString();
    EXPECT_FALSE(QFile::exists(Upgrade.TempFile())) << Address.toStdString();
  }
}

// Hang never answers the first request; Stall answers with half the body, so there the check gets
// as far as its second request, the download, which then stalls.
TEST_F(OnlineWebUpgrade, DestroyedWhileChecking) {
  Server.Route("/silent", TReply::Hang());
  Server.Route("/stall", TReply{200, NewerFile, TReply::TBody::Stall, {}});
  for (const char *Path : {"/silent", "/stall"}) {
    auto *Upgrade = new TWebUpgrade;
    Upgrade->setURLCurrVerFile(Server.Url(QString::fromLatin1(Path)));
    Upgrade->setTempFile(Dir.filePath(QStringLiteral("Orvatide.ver")));
    TListener Listener(*Upgrade);
    const int Before = Server.Requests().size();
    Upgrade->CheckForUpdate();
    // Two requests for /stall, the probe and the download, make sure the component is deleted
    // mid-download; /silent never gets past its first request.
    const int Wanted = QByteArray(Path) == "/stall" ? 2 : 1;
    ASSERT_TRUE(WaitUntil([&] { return Server.Requests().size() >= Before + Wanted; }));
    WaitUntil([] { return false; }, 50);
    delete Upgrade;
    // The transfer is dropped and nothing is reported.
    EXPECT_TRUE(WaitUntil([&] { return Server.OpenConnections() == 0; })) << Path;
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(Listener.Events(), 0) << Path;
    // Hidden files are listed too, so no partial download may remain in Dir.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << Path;
  }
}

TEST_F(OnlineWebUpgrade, DestroyedByItsOwnEvent) {
  // An owner that goes away when told: the other running check of the same
  // component stays silent.
  Server.Route("/fast", TReply::Ok(NewerFile));
  Server.Route("/slow", TReply::Hang());
  auto *Upgrade = new TWebUpgrade;
  // QPointer turns null when the component is deleted, which lets WaitUntil notice the handler's
  // delete.
  QPointer<TWebUpgrade> Watch(Upgrade);
  Upgrade->setURLCurrVerFile(Server.Url(QStringLiteral("/slow")));
  Upgrade->CheckForUpdate();
  Upgrade->setURLCurrVerFile(Server.Url(QStringLiteral("/fast")));
  Upgrade->CheckForUpdate();
  // Connecting after both calls is enough because events are only delivered from the event loop,
  // which first runs in WaitUntil.
  int Events = 0;
  QObject Context;
  QObject::connect(Upgrade, &TWebUpgrade::OnGetURL, &Context, [&] {
    ++Events;
    delete Upgrade;
  });
  QObject::connect(Upgrade, &TWebUpgrade::OnFailure, &Context, [&] { ++Events; });
  ASSERT_TRUE(WaitUntil([&] { return Watch.isNull(); }));
  WaitUntil([] { return false; }, 100);
  // The deletion inside the first event must also silence the check still waiting on /slow, so
  // exactly one event is counted.
  EXPECT_EQ(Events, 1);
}

TEST_F(OnlineWebUpgrade, OverlappingChecksReadTheirOwnDownloads) {
  Server.Route("/a.ver", TReply::Ok("[CurrentVersions]\nOrvatide=1.0.0.1\n"));
  Server.Route("/b.ver", TReply::Ok("[CurrentVersions]\nOrvatide=2.0.0.2\n"));
  TWebUpgrade Upgrade;
  const QString Shared = Dir.filePath(QStringLiteral("Orvatide.ver"));
  // Both checks are given the same temporary file, so each must still read the version of its own
  // download.
  Upgrade.setTempFile(Shared);
  TListener Listener(Upgrade);
  // Both downloads are answered together, so both files land before either
  // check reports.
  Server.HoldAnswers(true);
  Upgrade.setURLCurrVerFile(Server.Url(QStringLiteral("/a.ver")));
  Upgrade.CheckForUpdate();
  Upgrade.setURLCurrVerFile(Server.Url(QStringLiteral("/b.ver")));
  Upgrade.CheckForUpdate();
  EXPECT_EQ(Upgrade.RunningChecks(), 2);
  // Two held requests are the two probes, one from each check.
  ASSERT_TRUE(WaitUntil([&] { return Server.Requests().size() == 2; }));
  Server.Release(); // the two probes
  ASSERT_TRUE(WaitUntil([&] { return Server.Requests().size() == 4; }));
  // The short wait lets both download requests reach the server and be held before they are
  // released together.
  WaitUntil([] { return false; }, 50);
  Server.HoldAnswers(true);
  Server.Release(); // the two downloads
  ASSERT_TRUE(WaitUntil([&] { return Listener.Events() == 2; }));
  ASSERT_EQ(Listener.GotURL.size(), 2);
  // The order of the two events is not fixed, so the versions are sorted before comparing.
  QStringList Versions{Listener.GotURL[0].CurrentVersion, Listener.GotURL[1].CurrentVersion};
  Versions.sort();
  EXPECT_EQ(Versions, (QStringList{QStringLiteral("1.0.0.1"), QStringLiteral("2.0.0.2")}));
  // Only the shared file may be left, with no extra file from either check.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Orvatide.ver")});
}

TEST_F(OnlineWebUpgrade, DefaultTemporaryFile) {
  Server.Route("/v", TReply::Ok(NewerFile));
  QString First;
  {
    TWebUpgrade A;
    TWebUpgrade B;
    EXPECT_TRUE(A.URLCurrVerFile().isEmpty());
    First = A.TempFile();
    // Absolute paths are compared, so a difference in path spelling cannot fail the test while the
    // file still lies in Dir.
    EXPECT_EQ(QFileInfo(First).absolutePath(), QFileInfo(Dir.path()).absoluteFilePath());
    EXPECT_NE(First, B.TempFile()); // two components never share one file
    A.setURLCurrVerFile(Server.Url(QStringLiteral("/v")));
    TListener Listener(A);
    A.CheckForUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Listener.Events() > 0; }));
    ASSERT_EQ(Listener.GotURL.size(), 1);
    EXPECT_TRUE(QFile::exists(First));
    // Pointing TempFile elsewhere afterwards does not orphan the default file.
    A.setTempFile(Dir.filePath(QStringLiteral("Orvatide.ver")));
  }
  // A default file of the temporary folder goes with its component.
  EXPECT_FALSE(QFile::exists(First));
}

TEST_F(OnlineWebUpgrade, HttpsCertificateVerified) {
  // Without the openssl command or TLS in Qt there is no certificate, so the test is skipped
  // rather than failed.
  if (!TTestCertificate::Get().IsValid()) GTEST_SKIP() << "the openssl command could not make a certificate";
  TTestServer Tls(true);
  ASSERT_TRUE(Tls.IsListening());
  Tls.Route("/releases/Quillane.ver", TReply::Ok(NewerFile));
  const QString Url = Tls.Url(QStringLiteral("/releases/Quillane.ver"));

  // Untrusted certificate: the check fails and reads nothing.
  {
    TWebUpgrade Upgrade;
    Upgrade.setURLCurrVerFile(Url);
    TListener Listener(Upgrade);
    Upgrade.CheckForUpdate();
    ASSERT_TRUE(WaitUntil([&] { return Listener.Events() > 0; }));
    EXPECT_EQ(Listener.Failures, QList<QObject *>{&Upgrade});
    EXPECT_TRUE(Listener.GotURL.isEmpty());
    EXPECT_FALSE(QFile::exists(Upgrade.TempFile()));
  }
  // Trusted: the same server answers the check.
  TNetworkSettings Settings = NetworkSettings();
  // Trusting only the test certificate lets the same server pass verification; TearDown restores
  // the saved settings.
  Settings.SslConfiguration = TrustingTestCertificate();
  SetNetworkSettings(Settings);
  TWebUpgrade Upgrade;
  Upgrade.setURLCurrVerFile(Url);
  TListener Listener(Upgrade);
  Upgrade.CheckForUpdate();
  ASSERT_TRUE(WaitUntil([&] { return Listener.Events() > 0; }));
  ASSERT_EQ(Listener.GotURL.size(), 1);
  EXPECT_EQ(Listener.GotURL[0].CurrentVersion, QStringLiteral("9.1.0.3"));
  EXPECT_TRUE(Listener.GotURL[0].NewVersion);
}

} // namespace
