// Downloads over HTTP(S) and the update check.
//
// URLExists and DownloadFile block their caller: they wait in a local event
// loop that takes no user input, until the reply is complete or the network
// has been silent for the time-out. TWebUpgrade checks for a newer release
// in the background and reports on the thread it lives in (the GUI thread).
#pragma once

#include "online/webhost.h"

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TDownloadJob;

// How requests reach the network. Certificates are always verified against
// SslConfiguration's CA list (the system's CAs by default). A time-out or
// deadline of 0 or less leaves a request no time: it fails unsent.
struct TNetworkSettings {
  QSslConfiguration SslConfiguration = QSslConfiguration::defaultConfiguration();
  // A request fails when nothing arrives for this long (connecting included).
  int TimeoutMs = 30000;
  // A probe or download fails when it has not ended this long after it began,
  // however steadily data arrives.
  int DeadlineMs = 60000;
};

// Which of the waits of TNetworkSettings ran out.
enum class TNetworkWait {
  None,     // neither
  TimeOut,  // TimeoutMs
  Deadline, // DeadlineMs
};

// The largest files the program downloads: a body beyond its limit fails the
// download as any failed download does.
inline constexpr qint64 VersionFileMaxBytes = qint64(1) << 20;
inline constexpr qint64 MottoFileMaxBytes = qint64(16) << 20;

// The settings used by URLExists, DownloadFile and TWebUpgrade when none are
// given. Thread-safe.
TNetworkSettings NetworkSettings();
void SetNetworkSettings(const TNetworkSettings &Settings);

// True when the address answers with the status 200 or 302 (after the
// redirections that are followed; a redirection from https to http is not).
bool URLExists(const QString &URL);
bool URLExists(const QString &URL, const TNetworkSettings &Settings);

// Copies the body at URL into FileName. True only when the address exists
// (URLExists), the reply has the status 200 and a non-zero Content-Length,
// and exactly that many bytes were received and put in place. The file is
// written to a temporary file beside it and replaces FileName only when
// complete: on any failure FileName keeps its previous contents. A body
// longer than MaxBytes (when above 0) fails, as does a download that runs past
// the settings' deadline. A body that came but could not be written to the
// file (its folder missing, a full disk) raises EFileError, so that the
// caller can tell the user; FileName then keeps its previous contents too.
bool DownloadFile(const QString &URL, const QString &FileName, qint64 MaxBytes = 0);
bool DownloadFile(const QString &URL, const QString &FileName, const TNetworkSettings &Settings,
                  qint64 MaxBytes = 0);

// A version text a.b.c.d as the signed 32-bit number
// (a << 24) + (b << 16) + (c << 8) + d with wrap-around and without masking
// the parts; 0 for a text that does not hold exactly four integers. Parts are
// separated by full stops (blanks also separate parts).
std::int32_t VersionToInt(const QString &Version);

// True for an http or https address with a host: the only kind of download
// address the program hands to a browser.
bool IsWebURL(const QString &URL);

// The update-check component.
class TWebUpgrade : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString URLCurrVerFile READ URLCurrVerFile WRITE setURLCurrVerFile)
  Q_PROPERTY(QString TempFile READ TempFile WRITE setTempFile)
  Q_PROPERTY(bool NewVersion READ NewVersion)

public:
  explicit TWebUpgrade(QObject *AOwner = nullptr);
  ~TWebUpgrade() override;

  QString URLCurrVerFile() const { return FURLCurrVerFile; }
  void setURLCurrVerFile(const QString &Value) { FURLCurrVerFile = Value; }

  // The local copy of the version file. The default is a file of this
  // component's own in the temporary folder (removed with the component).
  QString TempFile() const { return FTempFile; }
  void setTempFile(const QString &Value) { FTempFile = Value; }

  // Result of the last comparison.
  bool NewVersion() const { return FNewVersion; }

  // Starts one check and returns at once. Exactly one of OnGetURL and
  // OnFailure follows later, from the event loop, unless the component is
  // destroyed first. Checks may overlap: each reads back only what its own
  // download wrote.
  void CheckForUpdate();

  // Number of checks still running.
  int RunningChecks() const;

  // Why the last check failed when the version file came but could not be
  // written to TempFile (a full disk): a message for the user. Empty after
  // any other failure and after a success.
  QString FileError() const { return FFileError; }

  // VersionToInt(Remote) > VersionToInt(Local).
  static bool IsNewer(const QString &Remote, const QString &Local);

  // The folder of the default TempFile of components created afterwards
  // (the user's temporary folder unless set).
  static QString TempFolder();
  static void SetTempFolder(const QString &Folder);

  // Where the local version comes from: GetVersionInfo unless replaced.
  void SetVersionInfoSource(std::function<QStringList()> Source);

signals:
  // After a successful download: the newest release's version, its download
  // address and checksum as the version file names them, and whether that
  // version is newer than this program's.
  void OnGetURL(QObject *Sender, const QString &CurrentVersion, const QString &DownloadURL,
                const QString &MD5Str, bool NewVersion);
  // After a failed download.
  void OnFailure(QObject *Sender);

protected:
  // Compares the version file text with the local version and raises OnGetURL.
  void ReadVersionFile(const QByteArray &Text);
  void DoFailure();

private:
  void CheckDone(TDownloadJob *Job, bool Ok);

  QString FURLCurrVerFile;
  QString FTempFile;
  QString FDefaultTempFile;
  bool FNewVersion = false;
  QString FFileError;
  std::function<QStringList()> FVersionInfoSource;
};
