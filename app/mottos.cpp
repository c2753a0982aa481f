#include "app/mottos.h"

#include "app/persistentform.h"
#include "clock/astro/planets.h"
#include "online/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <stdexcept>

namespace {
const QString Separator = QStringLiteral("\" - ");
}

QStringList SplitMottoFields(const QString &Line) {
  QStringList fields;
  const qsizetype n = Line.size();
  const QChar quote = QLatin1Char('"');
  const QChar comma = QLatin1Char(',');
  auto blank = [&](qsizetype i) { return Line[i].unicode() <= 32; };
  qsizetype i = 0;
  bool notFirst = false;
  while (i < n) {
    if (notFirst && Line[i] == comma) ++i;
    while (i < n && blank(i)) ++i;
    if (i < n) {
      if (Line[i] == quote) {
        QString field;
        qsizetype j = i + 1;
        while (j < n) {
          if (Line[j] == quote) {
            if (j + 1 < n && Line[j + 1] == quote) {
              field += quote;
              j += 2;
              continue;
            }
            break;
          }
          field += Line[j];
          ++j;
        }
        fields << field;
        i = j + 1;
      } else {
        qsizetype j = i;
        while (j < n && !blank(j) && Line[j] != comma) ++j;
        fields << Line.mid(i, j - i);
        i = j;
      }
    } else if (notFirst) {
      fields << QString();
    }
    while (i < n && blank(i)) ++i;
    notFirst = true;
  }
  return fields;
}

QString QuoteMottoField(const QString &Field) {
  QString doubled = Field;
  doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString MottoPlanetName(int Planet) {
  if (Planet < 1 || Planet > 7) return QString();
  const std::string_view name = DTPlanetaryClock::PlanetName(DTPlanetaryClock::clEnglish, Planet);
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

int MottoPlanetNumber(const QString &Name) {
  for (int planet = 1; planet <= 7; ++planet)
    if (Name == MottoPlanetName(planet)) return planet;
  return 0;
}

QString MottoEntry(const QString &Motto, const QString &Author) {
  return QLatin1Char('"') + Motto + Separator + Author;
}

QString MottoStoreFileName() { return SettingsFolderFile(ApplicationTitle() + QStringLiteral(".mot")); }

QStringList ReadMottoFileLines(const QString &FileName) {
  if (FileName.isEmpty()) return {};
  QFile file(FileName);
  if (!file.exists()) return {};
  const auto fail = [&] {
    return EFileError(QStringLiteral("Cannot read the motto file \"%1\":\n%2")
                          .arg(QDir::toNativeSeparators(FileName), file.errorString()));
  };
  if (!file.open(QIODevice::ReadOnly)) throw fail();
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw fail();
  // Files are UTF-8. A file that is not (one written by an older, 8-bit
  // program) is read as Latin-1, so that saving it again keeps every
  // character instead of replacing the ones UTF-8 cannot decode.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) continue;
    lines << text.mid(start, i - start);
    if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) lines << text.mid(start, n - start);
  return lines;
}

std::size_t TMottoLists::Index(int Planet) {
  if (Planet < 1 || Planet > 7) throw std::out_of_range("planet number out of range");
  return std::size_t(Planet - 1);
}

int TMottoLists::Count() const {
  int count = 0;
  for (const QStringList &list : FLists) count += int(list.size());
  return count;
}

void TMottoLists::Clear() {
  for (QStringList &list : FLists) list.clear();
}

void TMottoLists::Load(const QString &FileName) {
  const QStringList lines = ReadMottoFileLines(FileName);
  Clear();
  for (const QString &line : lines) {
    const QStringList fields = SplitMottoFields(line);
    if (fields.size() < 3) continue;
    const int planet = MottoPlanetNumber(fields[0]);
    if (planet) FLists[std::size_t(planet - 1)] << MottoEntry(fields[1], fields[2]);
  }
}

bool TMottoLists::Save(const QString &FileName) const {
  QByteArray text;
  for (int planet = 1; planet <= 7; ++planet)
    for (const QString &entry : FLists[std::size_t(planet - 1)]) {
      const qsizetype k = entry.indexOf(Separator);
      if (k < 0) continue;
      const QString motto = k >= 1 ? entry.mid(1, k - 1) : QString();
      const QString author = entry.mid(k + Separator.size());
      text += (QuoteMottoField(MottoPlanetName(planet)) + QLatin1Char(',') + QuoteMottoField(motto) +
               QLatin1Char(',') + QuoteMottoField(author))
                  .toUtf8();
      text += "\r\n";
    }
  if (text.isEmpty() || FileName.isEmpty()) return false;
  const QString folder = QFileInfo(FileName).absolutePath();
  if (!QDir().mkpath(folder))
    throw EFileError(QStringLiteral("Cannot create the folder \"%1\" for the motto file.")
                         .arg(QDir::toNativeSeparators(folder)));
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw EFileError(QStringLiteral("Cannot write the motto file \"%1\":\n%2")
                         .arg(QDir::toNativeSeparators(FileName), file.errorString()));
  return true;
}

int TMottoLists::Merge(const QString &FileName) {
  const QStringList lines = ReadMottoFileLines(FileName);
  const int before = Count();
  for (const QString &line : lines) {
    const QStringList fields = SplitMottoFields(line);
    if (fields.size() < 3) continue;
    const int planet = MottoPlanetNumber(fields[0]);
    if (!planet) continue;
    const QString entry = MottoEntry(fields[1], fields[2]);
    QStringList &list = FLists[std::size_t(planet - 1)];
    if (!list.contains(entry, Qt::CaseInsensitive)) list << entry;
  }
  return Count() - before;
}
