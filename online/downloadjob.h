// One asynchronous probe or download: the machinery behind URLExists,
// DownloadFile and the update check.
#pragma once

#include "online/webupgrade.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <memory>

class QNetworkAccessManager;

class TDownloadJob : public QObject {
  Q_OBJECT

public:
  enum class TMode { Probe, Download };

  // Probe: asks URL for its status only. Download: probes URL, then copies
  // its body into FileName (put in place only when complete).
  TDownloadJob(TMode Mode, const QString &URL, const QString &FileName,
               const TNetworkSettings &Settings, QObject *Parent = nullptr);
  ~TDownloadJob() override;

  // After a successful download, read back this many bytes at most of the
  // file just put in place (see Body()).
  void SetReadBack(qint64 MaxBytes) { FReadBack = MaxBytes; }

  // Sends the first request. Finished follows later, from the event loop,
  // exactly once.
  void Start();

  bool IsDone() const { return FDone; }
  QByteArray Body() const { return FBody; }

signals:
  void Finished(bool Ok);

private:
  void SendProbe();
  void SendDownload();
  QNetworkReply *Send(const QByteArray &Agent);
  void ProbeHeaders();
  void ProbeFinished();
  void ProbeDecided();
  bool DownloadHeaders();
  void DownloadData();
  void DownloadFinished();
  void Activity();
  void Complete(bool Ok);
  void DropReply();

  TMode FMode;
  QString FURL;
  QString FFileName;
  TNetworkSettings FSettings;
  qint64 FReadBack = 0;

  QNetworkAccessManager *FManager = nullptr;
  QPointer<QNetworkReply> FReply;
  QTimer FSilence;
  std::unique_ptr<QSaveFile> FFile;
  qint64 FContentLength = -1;
  qint64 FWritten = 0;
  bool FHeadersDone = false;
  bool FDone = false;
  QByteArray FBody;
};
