#include "online/savefile.h"

#include "online/fileerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool CommitSaveFile(QSaveFile &File, QString &Error) {
  if (File.error() != QFileDevice::NoError || !File.flush()) {
    Error = File.errorString();
    File.cancelWriting();
    File.commit(); // removes the temporary file; the old file stays
    return false;
  }
  if (!File.commit()) {
    Error = File.errorString();
    return false;
  }
  return true;
}

QString FileWriteErrorMessage(const QString &FileName, const QString &What, const QString &Reason) {
  return QStringLiteral("Cannot write the %1 \"%2\":\n%3")
      .arg(What, QDir::toNativeSeparators(FileName), Reason);
}

void SaveFileBytes(const QString &FileName, const QByteArray &Bytes, const QString &What) {
  if (FileName.isEmpty()) throw EFileError(QStringLiteral("No folder is known for the %1.").arg(What));
  const QString folder = QFileInfo(FileName).absolutePath();
  if (!QDir().mkpath(folder))
    throw EFileError(QStringLiteral("Cannot create the folder \"%1\" for the %2.")
                         .arg(QDir::toNativeSeparators(folder), What));
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFileError(FileWriteErrorMessage(FileName, What, file.errorString()));
  QString error;
  if (file.write(Bytes) != Bytes.size()) {
    error = file.errorString();
    file.cancelWriting();
    throw EFileError(FileWriteErrorMessage(FileName, What, error));
  }
  if (!CommitSaveFile(file, error)) throw EFileError(FileWriteErrorMessage(FileName, What, error));
}
