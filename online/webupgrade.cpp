#include "online/webupgrade.h"

#include "online/downloadjob.h"
#include "online/fileerror.h"
#include "online/sharedvalue.h"
#include "online/versionfile.h"
#include "online/versioninfo.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

namespace {

// Made at first use, not before the program's start.
TSharedValue<TNetworkSettings> &CurrentSettings() {
  static TSharedValue<TNetworkSettings> Value;
  return Value;
}

TSharedValue<QString> &CurrentTempFolder() {
  static TSharedValue<QString> Value;
  return Value;
}

// Parts of a version text: separated by full stops and by blanks (any
// character up to code 32); blanks around a full stop make no part.
QStringList VersionParts(const QString &Text) {
  QStringList Parts;
  const qsizetype Length = Text.size();
  qsizetype Pos = 0;
  auto IsBlank = [&Text](qsizetype I) { return Text[I].unicode() <= 32; };
  while (Pos < Length && IsBlank(Pos)) ++Pos;
  while (Pos < Length) {
    const qsizetype Begin = Pos;
    while (Pos < Length && !IsBlank(Pos) && Text[Pos] != QLatin1Char('.')) ++Pos;
    Parts.append(Text.mid(Begin, Pos - Begin));
    while (Pos < Length && IsBlank(Pos)) ++Pos;
    if (Pos < Length && Text[Pos] == QLatin1Char('.')) {
      ++Pos;
      while (Pos < Length && IsBlank(Pos)) ++Pos;
      if (Pos == Length) Parts.append(QString()); // a closing full stop leaves an empty part
    }
  }
  return Parts;
}

} // namespace

TNetworkSettings NetworkSettings() { return CurrentSettings().Get(); }

void SetNetworkSettings(const TNetworkSettings &Settings) { CurrentSettings().Set(Settings); }

bool URLExists(const QString &URL) { return URLExists(URL, NetworkSettings()); }

bool URLExists(const QString &URL, const TNetworkSettings &Settings) {
  TDownloadJob Job(TDownloadJob::TMode::Probe, URL, QString(), Settings);
  return Job.Run();
}

bool DownloadFile(const QString &URL, const QString &FileName, qint64 MaxBytes) {
  return DownloadFile(URL, FileName, NetworkSettings(), MaxBytes);
}

bool DownloadFile(const QString &URL, const QString &FileName, const TNetworkSettings &Settings,
                  qint64 MaxBytes) {
  if (FileName.isEmpty()) return false;
  TDownloadJob Job(TDownloadJob::TMode::Download, URL, FileName, Settings);
  Job.SetMaxBytes(MaxBytes);
  if (Job.Run()) return true;
  if (Job.Failure() == TDownloadJob::TFailure::File) throw EFileError(Job.FileError());
  return false;
}

std::int32_t VersionToInt(const QString &Version) {
  const QStringList Parts = VersionParts(Version);
  if (Parts.size() != 4) return 0;
  std::uint32_t Value[4] = {};
  for (int I = 3; I >= 0; --I) {
    bool Ok = false;
    const int Part = Parts[I].toInt(&Ok, 10);
    if (!Ok) return 0;
    Value[I] = static_cast<std::uint32_t>(Part);
  }
  const std::uint32_t Sum = Value[3] + (Value[2] << 8) + (Value[1] << 16) + (Value[0] << 24);
  return static_cast<std::int32_t>(Sum);
}

bool IsWebURL(const QString &URL) {
  const QUrl Url(URL, QUrl::StrictMode);
  const QString Scheme = Url.scheme().toLower();
  return Url.isValid() && !Url.host().isEmpty() &&
         (Scheme == QLatin1String("http") || Scheme == QLatin1String("https"));
}

// ---------------------------------------------------------------------------

TWebUpgrade::TWebUpgrade(QObject *AOwner) : QObject(AOwner) {
  // A file of this component's own, so that two components never share one.
  FDefaultTempFile =
      QDir(TempFolder())
          .filePath(QStringLiteral("Orvatide-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                    QStringLiteral(".ver"));
  FTempFile = FDefaultTempFile;
}

TWebUpgrade::~TWebUpgrade() {
  // Running checks are children of this component: deleting them aborts
  // their transfers and discards their unfinished files; none reports.
  const auto Jobs = findChildren<TDownloadJob *>(Qt::FindDirectChildrenOnly);
  for (TDownloadJob *Job : Jobs) delete Job;
  // The default file is this component's own, also when TempFile was
  // pointed elsewhere after a check had written it.
  QFile::remove(FDefaultTempFile);
}

void TWebUpgrade::CheckForUpdate() {
  auto *Job =
      new TDownloadJob(TDownloadJob::TMode::Download, FURLCurrVerFile, FTempFile, NetworkSettings(), this);
  // The version file is a few lines; more than this is not one.
  Job->SetMaxBytes(VersionFileMaxBytes);
  Job->SetReadBack(VersionFileMaxBytes);
  connect(Job, &TDownloadJob::Finished, this, [this, Job](bool Ok) { CheckDone(Job, Ok); });
  Job->Start();
}

int TWebUpgrade::RunningChecks() const {
  int Count = 0;
  const auto Jobs = findChildren<TDownloadJob *>(Qt::FindDirectChildrenOnly);
  for (const TDownloadJob *Job : Jobs)
    if (!Job->IsDone()) ++Count;
  return Count;
}

void TWebUpgrade::CheckDone(TDownloadJob *Job, bool Ok) {
  // Read what this check's own download wrote, before anything else runs.
  const QByteArray Text = Job->Body();
  FFileError = !Ok && Job->Failure() == TDownloadJob::TFailure::File ? Job->FileError() : QString();
  Job->deleteLater();
  if (Ok)
    ReadVersionFile(Text);
  else
    DoFailure();
}

void TWebUpgrade::ReadVersionFile(const QByteArray &Text) {
  const QStringList Info = FVersionInfoSource ? FVersionInfoSource() : GetVersionInfo();
  const QString Local = VersionInfoValue(Info, QStringLiteral("ProductVersion"));
  const TVersionFileEntry Entry = ParseVersionFile(Text);
  FNewVersion = IsNewer(Entry.CurrentVersion, Local);
  emit OnGetURL(this, Entry.CurrentVersion, Entry.DownloadURL, Entry.MD5, FNewVersion);
}

void TWebUpgrade::DoFailure() { emit OnFailure(this); }

bool TWebUpgrade::IsNewer(const QString &Remote, const QString &Local) {
  return VersionToInt(Remote) > VersionToInt(Local);
}

QString TWebUpgrade::TempFolder() {
  const QString Folder = CurrentTempFolder().Get();
  return Folder.isEmpty() ? QDir::tempPath() : Folder;
}

void TWebUpgrade::SetTempFolder(const QString &Folder) { CurrentTempFolder().Set(Folder); }

void TWebUpgrade::SetVersionInfoSource(std::function<QStringList()> Source) {
  FVersionInfoSource = std::move(Source);
}
