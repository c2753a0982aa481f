#pragma once
// Mottos: short sayings with their authors, filed under the seven planets.
//
// Motto file (the store <title>.mot and the downloaded Quillane.mot, both in
// the settings folder): lines of comma-separated fields, the planet's English
// name ("Sun" .. "Saturn", letter case counts), the motto and the author;
// further fields are ignored, other lines skipped. Written as
//   "Sun","The motto, with ""quotes"" doubled","Author"<CR><LF>
// An entry in memory (and the text of the tray balloon) is
//   "The motto" - Author
//
// Each line is read as UTF-8 when it is valid UTF-8 and as Latin-1
// otherwise. A save writes every line of the loaded file whose entry is
// still held, and every line that holds no entry, with exactly the bytes it
// was read with; only entries added since are written in the form above
// (UTF-8), after them.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Fields of one line: blanks and control characters around a field are
// skipped; a field that starts with a double quote runs to the next lone
// double quote (a doubled one stands for one); any other field runs to the
// next comma or blank; two commas in a row give an empty field.
QStringList SplitMottoFields(const QString &Line);
// One quoted field with its inner quotes doubled.
QString QuoteMottoField(const QString &Field);
// The planet's name in motto files (planet 1..7), or empty.
QString MottoPlanetName(int Planet);
// The planet number of a name in motto files (exact match), or 0.
int MottoPlanetNumber(const QString &Name);
// "Motto" - Author
QString MottoEntry(const QString &Motto, const QString &Author);

class TMottoLists {
public:
  // The entries of planet 1..7 in the order they were added.
  QStringList &operator[](int Planet) { return FLists.at(Index(Planet)); }
  const QStringList &operator[](int Planet) const { return FLists.at(Index(Planet)); }
  int Count() const;
  void Clear();

  // Replaces the lists by the entries of the motto file (none when it does
  // not exist). Raises EFileError when it exists but cannot be read.
  void Load(const QString &FileName);
  // The same from a motto file's bytes.
  void LoadBytes(const QByteArray &Bytes);
  // Writes all entries (an entry without the separator '" - ' is left out);
  // with no entry at all the file is left as it is. The file is replaced in
  // one step, its folder created when missing. Raises EFileError on failure.
  // Returns whether the file was written.
  bool Save(const QString &FileName);
  // The bytes that Save writes; empty when there is no entry.
  QByteArray SaveBytes() const;
  // Adds the entries of the motto file that the lists do not hold yet
  // (letter case ignored) and returns how many were added. Raises
  // EFileError when the file exists but cannot be read. Takes time in
  // proportion to the lines of the file and of the lists.
  int Merge(const QString &FileName);
  // The same from a motto file's bytes.
  int MergeBytes(const QByteArray &Bytes);
  // Entry k, k drawn by Random(count), of the planet's list; a null string
  // when Planet is not 1..7 or its list is empty.
  template <class RandomFn>
  QString Pick(int Planet, RandomFn &&Random) const {
    if (Planet < 1 || Planet > 7 || FLists[Planet - 1].isEmpty()) return QString();
    const QStringList &list = FLists[Planet - 1];
    const auto k = static_cast<qsizetype>(Random(static_cast<quint32>(list.size())));
    return list.value(k < list.size() ? k : list.size() - 1);
  }

private:
  // A line of the loaded (or last saved) file.
  struct TSourceLine {
    QByteArray Bytes;  // as read, without its line end
    QByteArray Ending; // its line end, empty for a last line without one
    int Planet = 0;    // 0: the line holds no entry
    QString Entry;
  };
  static std::size_t Index(int Planet);
  std::array<QStringList, 7> FLists;
  QList<TSourceLine> FSource;
};

// The motto store: <settings folder>/<title>.mot; empty when no data folder
// is known.
QString MottoStoreFileName();

// The bytes of a motto file; empty when there is none (a link that leads to
// no file included). Raises EFileError when there is one that cannot be
// read.
QByteArray ReadMottoFile(const QString &FileName);

// The planet and the entry of a motto line; planet 0 for a line that holds
// no entry.
int ParseMottoLine(const QString &Line, QString &Entry);
