/*
 * Reads, merges and writes motto files. Each line is split into quoted or bare fields, and a first
 * field that names a planet makes the next two an entry in that planet's list, one of seven.
 * TMottoLists also keeps every line it loaded or last saved, with its exact bytes and line end. A
 * save then rewrites still-held lines unchanged and appends only new entries. Merge skips entries
 * already held, letter case ignored, while Load keeps duplicates.
 */
#include "app/mottos.h"

#include "app/persistentform.h"
#include "clock/astro/planets.h"
#include "online/fileerror.h"
#include "online/savefile.h"
#include "online/textlines.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace {
const QString Separator = QStringLiteral("\" - ");
}

QStringList SplitMottoFields(const QString &Line) {
  QStringList fields;
  const qsizetype n = Line.size();
  const QChar quote = QLatin1Char('"');
  const QChar comma = QLatin1Char(',');
  // Any code point up to space, control characters included, counts as blank.
  auto blank = [&](qsizetype i) { return Line[i].unicode() <= 32; };
  qsizetype i = 0;
  bool notFirst = false;
  while (i < n) {
    // Only one comma is consumed per field, so a second comma right after it starts an empty bare
    // field: a,,b splits into a, an empty field and b.
    if (notFirst && Line[i] == comma) ++i;
    while (i < n && blank(i)) ++i;
    if (i < n) {
      if (Line[i] == quote) {
        QString field;
        qsizetype j = i + 1;
        while (j < n) {
          if (Line[j] == quote) {
            // A doubled quote stands for one and a lone quote ends the field. An unclosed quote
            // runs to the end of the line.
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
        // Skips the closing quote. Text between it and the next comma is not part of this field:
        // it becomes the next field.
        i = j + 1;
      } else {
        qsizetype j = i;
        while (j < n && !blank(j) && Line[j] != comma) ++j;
        fields << Line.mid(i, j - i);
        i = j;
      }
    } else if (notFirst) {
      // A trailing comma, with only blanks after it, ends the line with one empty field, so a,
      // gives two fields.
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
  // The opening quote is written here, but the closing one belongs to Separator, so MottoEntry of
  // Hi and Ann gives "Hi" - Ann.
  return QLatin1Char('"') + Motto + Separator + Author;
}

QString MottoStoreFileName() { return SettingsFolderFile(ApplicationTitle() + QStringLiteral(".mot")); }

QByteArray ReadMottoFile(const QString &FileName) {
  if (FileName.isEmpty()) return {};
  return ReadFileBytes(FileName, QStringLiteral("motto file"));
}

int ParseMottoLine(const QString &Line, QString &Entry) {
  const QStringList fields = SplitMottoFields(Line);
  // Fewer than three fields, or a first field that is no planet name, gives planet 0 and leaves
  // Entry untouched.
  if (fields.size() < 3) return 0;
  const int planet = MottoPlanetNumber(fields[0]);
  if (planet) Entry = MottoEntry(fields[1], fields[2]);
  return planet;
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
  FSource.clear();
}

void TMottoLists::Load(const QString &FileName) { LoadBytes(ReadMottoFile(FileName)); }

namespace {
// The text of a line of a motto file; the byte order mark of a UTF-8 file is
// not part of its first line's text.
QString LineText(const QByteArray &Bytes, bool first) {
  // Only the file's first line can carry the mark; later lines are decoded whole.
  const bool bom = first && Bytes.startsWith("\xEF\xBB\xBF");
  return DecodeTextLine(bom ? Bytes.mid(3) : Bytes);
}
} // namespace

void TMottoLists::LoadBytes(const QByteArray &Bytes) {
  Clear();
  for (TTextLine &line : SplitTextLines(Bytes)) {
    TSourceLine source{std::move(line.Bytes), std::move(line.Ending), 0, QString()};
    source.Planet = ParseMottoLine(LineText(source.Bytes, FSource.isEmpty()), source.Entry);
    if (source.Planet) FLists[std::size_t(source.Planet - 1)] << source.Entry;
    // Every line is kept, whether it holds an entry or not, so SaveBytes can write it back
    // unchanged.
    FSource.append(std::move(source));
  }
}

QByteArray TMottoLists::SaveBytes() const {
  // How often each entry of a list may still be written from its old line,
  // and how often it was.
  std::array<QHash<QString, int>, 7> held, kept;
  // Duplicates are counted, so a list that holds an entry twice keeps two of its old lines.
  for (std::size_t i = 0; i < FLists.size(); ++i)
    for (const QString &entry : FLists[i])
      if (entry.contains(Separator)) ++held[i][entry];

  QByteArray text;
  bool anyEntry = false;
  for (const TSourceLine &line : FSource) {
    if (line.Planet) {
      int &count = held[std::size_t(line.Planet - 1)][line.Entry];
      // For example, an entry loaded from three lines but held once in the list: the first of
      // those lines is written and the other two are dropped.
      if (count == 0) continue; // no longer held
      --count;
      ++kept[std::size_t(line.Planet - 1)][line.Entry];
      anyEntry = true;
    }
    text += line.Bytes;
    // A last line without a line end gets CR LF, since new entries may follow it.
    text += line.Ending.isEmpty() ? QByteArrayLiteral("\r\n") : line.Ending;
  }
  for (int planet = 1; planet <= 7; ++planet)
    for (const QString &entry : FLists[std::size_t(planet - 1)]) {
      const qsizetype k = entry.indexOf(Separator);
      // An entry without the separator is no motto; one with a line break
      // would become two lines.
      if (k < 0 || entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r'))) continue;
      // Entries already written from their old lines are skipped as often as they were kept; the
      // rest are new and are appended.
      if (int &count = kept[std::size_t(planet - 1)][entry]; count > 0) {
        --count; // written above as it was read
        continue;
      }
      // Strips the leading quote: for "Hi" - Ann, k is 3, the motto is Hi and the author, from k
      // plus 4, is Ann.
      const QString motto = k >= 1 ? entry.mid(1, k - 1) : QString();
      const QString author = entry.mid(k + Separator.size());
      text += (QuoteMottoField(MottoPlanetName(planet)) + QLatin1Char(',') + QuoteMottoField(motto) +
               QLatin1Char(',') + QuoteMottoField(author))
                  .toUtf8();
      text += "\r\n";
      anyEntry = true;
    }
  // No lines, or only lines that hold no entry, give empty bytes, which Save takes as nothing to
  // write.
  return anyEntry ? text : QByteArray();
}

bool TMottoLists::Save(const QString &FileName) {
  const QByteArray text = SaveBytes();
  // Nothing is written when no entry would be, so an emptied list never wipes the file.
  if (text.isEmpty() || FileName.isEmpty()) return false;
  SaveFileBytes(FileName, text, QStringLiteral("motto file"));
  // The file now holds these lines: the next save starts from them.
  FSource.clear();
  for (TTextLine &line : SplitTextLines(text)) {
    TSourceLine source{std::move(line.Bytes), std::move(line.Ending), 0, QString()};
    source.Planet = ParseMottoLine(LineText(source.Bytes, FSource.isEmpty()), source.Entry);
    FSource.append(std::move(source));
  }
  return true;
}

int TMottoLists::Merge(const QString &FileName) { return MergeBytes(ReadMottoFile(FileName)); }

int TMottoLists::MergeBytes(const QByteArray &Bytes) {
  // The entries held, letter case ignored, per planet.
  std::array<QSet<QString>, 7> held;
  for (std::size_t i = 0; i < FLists.size(); ++i)
    for (const QString &entry : FLists[i]) held[i].insert(entry.toCaseFolded());
  int added = 0;
  bool first = true;
  for (const TTextLine &line : SplitTextLines(Bytes)) {
    QString entry;
    const int planet = ParseMottoLine(LineText(line.Bytes, first), entry);
    // first is cleared for every line, skipped ones included, so only the file's first line can
    // lose a byte order mark.
    first = false;
    if (!planet) continue;
    const std::size_t i = std::size_t(planet - 1);
    const QString folded = entry.toCaseFolded();
    if (held[i].contains(folded)) continue;
    // Inserted at once, so an entry repeated within the merged file is added only once.
    held[i].insert(folded);
    FLists[i] << entry;
    ++added;
  }
  return added;
}
