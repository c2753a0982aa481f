/*
 * Reads the application title's key from three sections of the version file's INI text, with a
 * default for each missing value.
 */
#include "online/versionfile.h"

#include "online/inifile.h"

namespace {

const QString ApplicationTitle = QStringLiteral("Orvatide");

} // namespace

TVersionFileEntry ParseVersionFile(const QByteArray &Text) {
  const TIniFile Ini = TIniFile::FromText(Text);
  TVersionFileEntry Entry;
  Entry.CurrentVersion =
      Ini.ReadString(QStringLiteral("CurrentVersions"), ApplicationTitle, QStringLiteral("0.0.0.0"));
  Entry.DownloadURL = Ini.ReadString(QStringLiteral("DownloadURL"), ApplicationTitle, {});
  Entry.MD5 = Ini.ReadString(QStringLiteral("MD5"), ApplicationTitle, {});
  return Entry;
}
