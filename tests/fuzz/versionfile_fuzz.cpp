// The version file: any bytes read without harm; the values read hold no
// line break; a version file written by the INI rules with any values of
// one line reads back as those values.
#include <QByteArray>
#include <QString>

#include "fuzzsupport.h"
#include "online/inifile.h"
#include "online/versionfile.h"

using namespace FuzzSupport;

namespace {

bool OneLine(const QString &text) {
  return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

QString FromFuzz(const std::string &text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const TVersionFileEntry entry = ParseVersionFile(bytes);
  FUZZ_CHECK(OneLine(entry.CurrentVersion) && OneLine(entry.DownloadURL) && OneLine(entry.MD5));

  Input input(data, size);
  const QString version = FromFuzz(input.TakeText(32));
  const QString url = FromFuzz(input.TakeText(64));
  const QString md5 = FromFuzz(input.TakeText(40));
  TIniFile ini = TIniFile::FromText(QByteArray());
  const bool written =
      ini.WriteString(QStringLiteral("CurrentVersions"), QStringLiteral("Orvatide"), version) &&
      ini.WriteString(QStringLiteral("DownloadURL"), QStringLiteral("Orvatide"), url) &&
      ini.WriteString(QStringLiteral("MD5"), QStringLiteral("Orvatide"), md5);
  FUZZ_CHECK(written == (OneLine(version) && OneLine(url) && OneLine(md5)));
  if (written) {
    const TVersionFileEntry back = ParseVersionFile(ini.Bytes());
    FUZZ_CHECK(back.CurrentVersion == version && back.DownloadURL == url && back.MD5 == md5);
  }
  return 0;
}
