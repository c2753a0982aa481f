// One asynchronous probe, download or fetch: the machinery behind URLExists,
// DownloadFile, the update check and the map service requests.
#pragma once

#include "online/savefile.h"
#include "online/webupgrade.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <memory>

class QNetworkAccessManager;

class TDownloadJob : public QObject {
  Q_OBJECT

public:
  enum class TMode { Probe, Download, Fetch };

  // Why a job failed.
  enum class TFailure {
    None,
    Address,    // not an http or https address with a host
    TimedOut,   // a wait of the settings ran out, or no time was given
                // (ExpiredWait()), or the network layer's own time-out
    Connection, // refused, unreachable, cut, redirection refused
    Tls,        // the secure connection could not be made (certificate included)
    Status,     // an HTTP status that does not count as success
    TooLarge,   // a fetched body beyond its limit
    Unreadable, // a fetched body that could not be decoded (its content encoding)
    File,       // the file of a download could not be written (FileError())
    Other,      // an unknown status
    Ended,      // the program is ending (TProgramEnd): stopped, or never sent
  };

  // Probe: asks URL for its status only. Download: probes URL, then copies
  // its body into FileName (put in place only when complete). Fetch: one GET
  // with the request headers set below; the body of a 2xx reply (after the
  // redirections that are followed) is kept in memory (Body()). Settings'
  // time-out bounds the silence of Probe and Download and the whole
  // transfer of Fetch; its deadline bounds the whole of every job. A
  // time-out or deadline of 0 or less leaves the job no time: it fails
  // (TimedOut) without sending anything.
  TDownloadJob(TMode Mode, const QString &URL, const QString &FileName, const TNetworkSettings &Settings,
               QObject *Parent = nullptr);
  ~TDownloadJob() override;

  // A body longer than this fails (TooLarge); 0 for the default: no limit
  // for Download, FetchLimit for Fetch.
  void SetMaxBytes(qint64 MaxBytes) { FMaxBytes = MaxBytes; }

  // After a successful download, read back this many bytes at most of the
  // file just put in place (see Body()).
  void SetReadBack(qint64 MaxBytes) { FReadBack = MaxBytes; }

  // Fetch: the request headers, in order, and the most redirections followed
  // (never from https to http). A body longer than FetchLimit, or than the
  // limit set with SetMaxBytes, fails.
  void SetRequestHeaders(const QList<QPair<QByteArray, QByteArray>> &Headers) { FHeaders = Headers; }
  void SetMaxRedirects(int Count) { FMaxRedirects = Count; }
  static constexpr qint64 FetchLimit = 4 << 20;

  // Sends the first request. Finished follows later, from the event loop,
  // exactly once. Once the program's end has begun a job sends nothing, and
  // one that runs stops then (Ended).
  void Start();

  // Starts the job and waits for its end in a local event loop that takes no
  // user input; the job's time-out bounds the wait. Returns Finished's value.
  bool Run();

  bool IsDone() const { return FDone; }
  QByteArray Body() const { return FBody; }
  TFailure Failure() const { return FFailure; }
  // Why the file of a download could not be written (Failure() File).
  QString FileError() const { return FFileError; }
  // The last HTTP status seen (0 for none).
  int HttpStatus() const { return FHttpStatus; }
  // Which wait of the settings ended a job that timed out: None for the
  // network layer's own time-out.
  TNetworkWait ExpiredWait() const { return FExpired; }

signals:
  void Finished(bool Ok);

private:
  void SendProbe();
  void SendDownload();
  void SendFetch();
  void FetchData();
  void FetchFinished();
  QNetworkReply *Send(const QByteArray &Agent);
  // Sends the GET request of the URL with these headers, always to the
  // server, following at most MaxRedirects redirections that are no less
  // safe; the reply becomes the job's.
  QNetworkReply *Get(const QList<QPair<QByteArray, QByteArray>> &Headers, int MaxRedirects);
  void ProbeHeaders();
  void ProbeFinished();
  void ProbeDecided();
  bool DownloadHeaders();
  void DownloadData();
  void DownloadFinished();
  void Activity();
  void Complete(bool Ok);
  void Fail(TFailure Failure);
  void Expire(TNetworkWait Wait);
  void FailFile(const QString &Reason);
  void DropReply();

  TMode FMode;
  QString FURL;
  QString FFileName;
  TNetworkSettings FSettings;
  qint64 FReadBack = 0;

  QNetworkAccessManager *FManager = nullptr;
  QPointer<QNetworkReply> FReply;
  // The settings' time-out, in two uses: how long a probe or download may
  // stay silent (restarted by each sign of activity), and how long the
  // whole transfer of a fetch may take.
  QTimer FSilence;
  QTimer FTransfer;
  // The settings' deadline: how long the whole job may take.
  QTimer FDeadline;
  qint64 FMaxBytes = 0;
  std::unique_ptr<TSaveFile> FFile;
  qint64 FContentLength = -1;
  qint64 FWritten = 0;
  bool FHeadersDone = false;
  bool FDone = false;
  QByteArray FBody;
  QList<QPair<QByteArray, QByteArray>> FHeaders;
  int FMaxRedirects = 10;
  TFailure FFailure = TFailure::None;
  QString FFileError;
  int FHttpStatus = 0;
  TNetworkWait FExpired = TNetworkWait::None;
};
