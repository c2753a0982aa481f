#include "online/downloadjob.h"

#include "online/programend.h"
#include "online/savefile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

namespace {

int StatusOf(const QNetworkReply *Reply) {
  bool Ok = false;
  const int Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(&Ok);
  return Ok ? Status : 0;
}

// A redirection that the network layer is about to follow: wait for the
// reply of its target.
bool RedirectPending(const QNetworkReply *Reply) {
  const int Status = StatusOf(Reply);
  const bool IsRedirect = Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
  return IsRedirect && Reply->error() == QNetworkReply::NoError &&
         (Reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() ||
          !Reply->rawHeader("Location").trimmed().isEmpty());
}

// Errors below 200 are failures of the connection itself (refused, time-out,
// TLS, refused redirection, proxy), those from 300 to 399 failures of the
// protocol (a redirection to an address that is not followed, such as a
// file): whatever status was seen does not count.
bool ConnectionFailed(const QNetworkReply *Reply) {
  const int Error = Reply->error();
  return (Error > 0 && Error < 200) || (Error >= 300 && Error < 400);
}

TDownloadJob::TFailure ConnectionFailure(const QNetworkReply *Reply) {
  switch (Reply->error()) {
    case QNetworkReply::SslHandshakeFailedError:
      return TDownloadJob::TFailure::Tls;
    case QNetworkReply::TimeoutError:
      return TDownloadJob::TFailure::TimedOut;
    default:
      return TDownloadJob::TFailure::Connection;
  }
}

QByteArray ProgramFileName() {
  QString Name;
  if (QCoreApplication::instance()) Name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  if (Name.isEmpty()) Name = QStringLiteral("orvatide");
  return Name.toUtf8();
}

} // namespace

TDownloadJob::TDownloadJob(TMode Mode, const QString &URL, const QString &FileName,
                           const TNetworkSettings &Settings, QObject *Parent)
    : QObject(Parent), FMode(Mode), FURL(URL), FFileName(FileName), FSettings(Settings) {
  // A wait of 0 or less is no time at all (Start), never a default one.
  const auto Prepare = [this](QTimer &Timer, int Ms, TNetworkWait Wait) {
    Timer.setSingleShot(true);
    Timer.setInterval(std::max(Ms, 1));
    connect(&Timer, &QTimer::timeout, this, [this, Wait] { Expire(Wait); });
  };
  Prepare(FSilence, FSettings.TimeoutMs, TNetworkWait::TimeOut);
  Prepare(FTransfer, FSettings.TimeoutMs, TNetworkWait::TimeOut);
  Prepare(FDeadline, FSettings.DeadlineMs, TNetworkWait::Deadline);
}

TDownloadJob::~TDownloadJob() {
  FSilence.stop();
  FTransfer.stop();
  FDeadline.stop();
  if (FReply) FReply->disconnect(this);
  // The manager, a child of this job, deletes the reply, which stops its
  // transfer; an unfinished save discards its temporary file.
}

void TDownloadJob::Start() {
  if (TProgramEnd::Begun()) {
    Fail(TFailure::Ended);
    return;
  }
  connect(TProgramEnd::Notifier(), &TProgramEnd::Began, this, [this] { Fail(TFailure::Ended); });
  const QUrl Url(FURL, QUrl::StrictMode);
  const QString Scheme = Url.scheme().toLower();
  if (!Url.isValid() || Url.host().isEmpty() ||
      (Scheme != QLatin1String("http") && Scheme != QLatin1String("https"))) {
    Fail(TFailure::Address);
    return;
  }
  if (FSettings.TimeoutMs <= 0 || FSettings.DeadlineMs <= 0) {
    Expire(FSettings.TimeoutMs <= 0 ? TNetworkWait::TimeOut : TNetworkWait::Deadline);
    return;
  }
  FManager = new QNetworkAccessManager(this);
  FDeadline.start();
  if (FMode == TMode::Fetch)
    SendFetch();
  else
    SendProbe();
}

bool TDownloadJob::Run() {
  QEventLoop Loop;
  bool Result = false;
  connect(this, &TDownloadJob::Finished, &Loop, [&Loop, &Result](bool Ok) {
    Result = Ok;
    Loop.quit();
  });
  Start();
  // Finished always comes from the event loop, and the job's own time-out
  // makes sure that it comes.
  Loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The application's end leaves every event loop, this one too.
  if (!FDone) Fail(TFailure::Ended);
  return Result;
}

QNetworkReply *TDownloadJob::Get(const QList<QPair<QByteArray, QByteArray>> &Headers, int MaxRedirects) {
  QNetworkRequest Request{QUrl(FURL, QUrl::StrictMode)};
  for (const auto &[Name, Value] : Headers) Request.setRawHeader(Name, Value);
  Request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  Request.setMaximumRedirectsAllowed(MaxRedirects);
  Request.setSslConfiguration(FSettings.SslConfiguration);

  QNetworkReply *Reply = FManager->get(Request);
  FReply = Reply;
  return Reply;
}

QNetworkReply *TDownloadJob::Send(const QByteArray &Agent) {
  QNetworkReply *Reply = Get({{"User-Agent", Agent},
                              // Always from the server, never from a cache on the way.
                              {"Cache-Control", "no-cache"},
                              {"Pragma", "no-cache"},
                              // The body as stored, so that its length is the Content-Length.
                              {"Accept-Encoding", "identity"}},
                             10);
  connect(Reply, &QNetworkReply::downloadProgress, this, [this] { Activity(); });
  connect(Reply, &QNetworkReply::redirected, this, [this] { Activity(); });
  FSilence.start();
  return Reply;
}

void TDownloadJob::SendProbe() {
  QNetworkReply *Reply = Send("InetURL:/1.0");
  connect(Reply, &QNetworkReply::metaDataChanged, this, [this] { ProbeHeaders(); });
  connect(Reply, &QNetworkReply::readyRead, this, [this] { ProbeHeaders(); });
  connect(Reply, &QNetworkReply::finished, this, [this] { ProbeFinished(); });
}

void TDownloadJob::SendDownload() {
  QNetworkReply *Reply = Send(ProgramFileName());
  connect(Reply, &QNetworkReply::metaDataChanged, this, [this] {
    Activity();
    DownloadHeaders();
  });
  connect(Reply, &QNetworkReply::readyRead, this, [this] { DownloadData(); });
  connect(Reply, &QNetworkReply::finished, this, [this] { DownloadFinished(); });
}

void TDownloadJob::SendFetch() {
  QNetworkReply *Reply = Get(FHeaders, FMaxRedirects);
  connect(Reply, &QNetworkReply::readyRead, this, [this] { FetchData(); });
  connect(Reply, &QNetworkReply::finished, this, [this] { FetchFinished(); });
  // The whole transfer, redirections included.
  FTransfer.start();
}

void TDownloadJob::FetchData() {
  if (FDone || !FReply) return;
  const QByteArray Data = FReply->readAll();
  const int Status = StatusOf(FReply);
  if (Status > 0) FHttpStatus = Status;
  // The body of a redirection, or of a status that fails, is not kept.
  if (Status < 200 || Status > 299 || RedirectPending(FReply)) return;
  if (FBody.size() + Data.size() > (FMaxBytes > 0 ? FMaxBytes : FetchLimit)) {
    Fail(TFailure::TooLarge);
    return;
  }
  FBody += Data;
}

void TDownloadJob::FetchFinished() {
  if (FDone || !FReply) return;
  FetchData();
  if (FDone) return;
  if (ConnectionFailed(FReply)) {
    Fail(ConnectionFailure(FReply));
    return;
  }
  if (FHttpStatus < 200 || FHttpStatus > 299) {
    Fail(FHttpStatus > 0 ? TFailure::Status : TFailure::Other);
    return;
  }
  if (FReply->error() == QNetworkReply::UnknownContentError) {
    // A body that came whole but could not be decoded (decompressed).
    Fail(TFailure::Unreadable);
    return;
  }
  if (FReply->error() != QNetworkReply::NoError) {
    Fail(TFailure::Connection);
    return;
  }
  Complete(true);
}

void TDownloadJob::Activity() {
  if (!FDone) FSilence.start();
}

void TDownloadJob::ProbeHeaders() {
  if (FDone || !FReply) return;
  Activity();
  const int Status = StatusOf(FReply);
  if (Status <= 0 || RedirectPending(FReply)) return;
  // The headers are enough: the body is not fetched.
  ProbeDecided();
}

void TDownloadJob::ProbeFinished() {
  if (FDone || !FReply) return;
  ProbeDecided();
}

void TDownloadJob::ProbeDecided() {
  // The final status (after the redirections that were followed) counts.
  const int Status = StatusOf(FReply);
  const bool Exists = (Status == 200 || Status == 302) && !ConnectionFailed(FReply);
  if (!Exists || FMode == TMode::Probe) {
    Complete(Exists);
    return;
  }
  DropReply();
  SendDownload();
}

bool TDownloadJob::DownloadHeaders() {
  if (FDone || !FReply) return false;
  if (FHeadersDone) return true;
  const int Status = StatusOf(FReply);
  if (Status <= 0 || RedirectPending(FReply)) return false; // not yet
  if (Status != 200 || ConnectionFailed(FReply)) {
    Complete(false);
    return false;
  }
  // Only a body of announced length is taken: that is how a cut-short
  // transfer is told from a complete one.
  const QVariant Header = FReply->header(QNetworkRequest::ContentLengthHeader);
  bool Ok = false;
  const qint64 Length = Header.toLongLong(&Ok);
  if (!Header.isValid() || !Ok || Length <= 0) {
    Complete(false);
    return false;
  }
  if (FMaxBytes > 0 && Length > FMaxBytes) {
    Fail(TFailure::TooLarge);
    return false;
  }
  auto File = std::make_unique<TSaveFile>(FFileName);
  if (!File->Open()) {
    FailFile(File->ErrorString());
    return false;
  }
  FFile = std::move(File);
  FContentLength = Length;
  FHeadersDone = true;
  return true;
}

void TDownloadJob::DownloadData() {
  if (FDone || !FReply) return;
  Activity();
  if (!DownloadHeaders()) {
    // Waiting for the target of a redirection: drop what came with it.
    if (!FDone && FReply) FReply->readAll();
    return;
  }
  const QByteArray Data = FReply->readAll();
  if (Data.isEmpty()) return;
  if (FWritten + Data.size() > FContentLength) {
    Complete(false);
    return;
  }
  if (!FFile->Write(Data)) {
    FailFile(FFile->ErrorString());
    return;
  }
  FWritten += Data.size();
}

void TDownloadJob::DownloadFinished() {
  if (FDone || !FReply) return;
  DownloadData();
  if (FDone) return;
  if (!FHeadersDone || FReply->error() != QNetworkReply::NoError || FWritten != FContentLength) {
    Complete(false);
    return;
  }
  // Put in place only when every byte reached the file.
  const bool Committed = FFile->Commit();
  const QString Error = FFile->ErrorString();
  FFile.reset();
  if (!Committed) {
    FailFile(Error);
    return;
  }
  if (FReadBack > 0) {
    QFile Copy(FFileName);
    if (!Copy.open(QIODevice::ReadOnly)) {
      FailFile(Copy.errorString());
      return;
    }
    FBody = Copy.read(FReadBack);
    // What was read back is what came: anything else is no answer.
    if (Copy.error() != QFileDevice::NoError || FBody.size() != std::min(FWritten, FReadBack)) {
      FailFile(Copy.errorString());
      return;
    }
  }
  Complete(true);
}

void TDownloadJob::DropReply() {
  if (!FReply) return;
  QNetworkReply *Reply = FReply;
  FReply = nullptr;
  Reply->disconnect(this);
  // Deleting a reply stops its transfer; an explicit abort() here would race
  // with events already on their way to it. Until then it buffers little.
  Reply->setReadBufferSize(4096);
  Reply->deleteLater();
}

void TDownloadJob::FailFile(const QString &Reason) {
  if (FDone) return;
  FFileError = FileWriteErrorMessage(FFileName, QStringLiteral("downloaded file"), Reason);
  Fail(TFailure::File);
}

void TDownloadJob::Expire(TNetworkWait Wait) {
  if (FDone) return;
  FExpired = Wait;
  Fail(TFailure::TimedOut);
}

void TDownloadJob::Fail(TFailure Failure) {
  if (FDone) return;
  FFailure = Failure;
  Complete(false);
}

void TDownloadJob::Complete(bool Ok) {
  if (FDone) return;
  FDone = true;
  if (!Ok && FFailure == TFailure::None) FFailure = TFailure::Other;
  if (!Ok && FMode == TMode::Fetch) FBody.clear();
  FSilence.stop();
  FTransfer.stop();
  FDeadline.stop();
  DropReply();
  // An unfinished file is removed; the old one stays.
  FFile.reset();
  // Always reported from the event loop, never from inside a reply's signal,
  // so a receiver may delete this job (or its owner) when told.
  QMetaObject::invokeMethod(
      this, [this, Ok] { emit Finished(Ok); }, Qt::QueuedConnection);
}
