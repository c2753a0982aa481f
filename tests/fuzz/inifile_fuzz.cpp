// The INI reader: any bytes read without harm and, unchanged, give back the
// same bytes; a value written under a name the format takes reads back as
// itself, before and after a save-and-read, every other value of its
// section stays as it was, and the lines not written to keep their bytes;
// every key of a section is found in any letter case.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "fuzzsupport.h"
#include "online/inifile.h"
#include "online/textlines.h"

using namespace FuzzSupport;

namespace {

// A key name looked up as itself: trimmed, without line breaks.
bool WritableKey(const QString &key) {
  return key == key.trimmed() && !key.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\r'));
}

QString FromFuzz(const std::string &text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const QString section = FromFuzz(input.TakeText(24));
  const QString key = FromFuzz(input.TakeText(24));
  const QString value = FromFuzz(input.TakeText(48));
  const std::string rest = input.TakeRest();
  const QByteArray file(rest.data(), static_cast<qsizetype>(rest.size()));

  TIniFile ini = TIniFile::FromText(file);
  FUZZ_CHECK(!ini.Modified());
  FUZZ_CHECK(ini.Bytes() == file);

  const QStringList keys = ini.ReadSection(section);
  QStringList before;
  for (const QString &k : keys) before << ini.ReadString(section, k, QString());
  // Keys are found whatever their letter case; the first of equal keys
  // counts.
  for (int i = 0; i < keys.size(); ++i) {
    FUZZ_CHECK(ini.ValueExists(section, keys[i]));
    const QString upper = keys[i].toUpper(), lower = keys[i].toLower();
    for (const QString &other : {upper, lower})
      if (other.compare(keys[i], Qt::CaseInsensitive) == 0 && WritableKey(other))
        FUZZ_CHECK(ini.ReadString(section, other, QString()) == before[i]);
    for (int j = 0; j < i; ++j)
      if (keys[j].compare(keys[i], Qt::CaseInsensitive) == 0) FUZZ_CHECK(before[j] == before[i]);
  }

  if (!ini.WriteString(section, key, value)) {
    FUZZ_CHECK(ini.Bytes() == file);
    return 0;
  }
  FUZZ_CHECK(ini.ReadString(section, key, value + QLatin1Char('x')) == value);
  for (int i = 0; i < keys.size(); ++i)
    if (keys[i].compare(key.trimmed(), Qt::CaseInsensitive) != 0)
      FUZZ_CHECK(ini.ReadString(section, keys[i], QString()) == before[i]);

  const QByteArray saved = ini.Bytes();
  const TIniFile again = TIniFile::FromText(saved);
  FUZZ_CHECK(again.ReadString(section, key, value + QLatin1Char('x')) == value);
  for (int i = 0; i < keys.size(); ++i)
    if (keys[i].compare(key.trimmed(), Qt::CaseInsensitive) != 0)
      FUZZ_CHECK(again.ReadString(section, keys[i], QString()) == before[i]);
  FUZZ_CHECK(again.Bytes() == saved);

  // A write changes at most one line and adds at most three: every other
  // line of the file is still there, byte for byte.
  const QList<TTextLine> old = SplitTextLines(file), now = SplitTextLines(saved);
  FUZZ_CHECK(now.size() <= old.size() + 3);
  QHash<QByteArray, int> count;
  for (const TTextLine &line : now) ++count[line.Bytes];
  int lost = 0;
  for (const TTextLine &line : old)
    if (--count[line.Bytes] < 0) ++lost;
  FUZZ_CHECK(lost <= 1);
  return 0;
}
