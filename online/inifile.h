#pragma once
// A small INI file, read and written by these rules:
// - "[Section]" lines head sections; "Key=Value" lines inside them hold values;
//   lines starting with ';' or '#' and blank lines are kept as they are.
// - Section and key names are matched without regard to letter case; names
//   and values are trimmed of surrounding blanks. When a name is there twice,
//   the first one counts.
// - A value enclosed in a matching pair of double or single quotes is read
//   without them. A value that would otherwise lose something on reading
//   (surrounding blanks, or quotes of its own at both ends) is written inside
//   a pair of double quotes, so it reads back exactly.
// - A key keeps its line once written; a new key goes after the last entry of
//   its section; a new section goes at the end of the file.
// - Text is UTF-8; a line that is not valid UTF-8 reads as Latin-1. Lines end
//   with CR LF, LF or CR; a new line ends as the file's first line does (LF
//   in a new file).
// - Section and key names that could not be read back (a key with '=', or
//   one that starts as a section header or a comment; any name with a line
//   break) are refused by WriteString.
//
// Changes are held in memory until UpdateFile(), which replaces the file in
// one step (a reader sees the old file or the new one, never a cut one) and
// creates its folder when missing. Every line that was not written to is
// saved with exactly the bytes it was read with, line end included.
//
// Large files: the file is held as its bytes, and a line is decoded only when
// it is looked at. Sections are found through an index made when the file is
// read, the keys of a section through an index made when the section is
// first asked for, so a lookup does not scan the file.
//
// The same rules read the program's settings file and the version file that
// the maker publishes (FromText).
#include <QByteArray>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TIniFile {
public:
  // Reads FileName when it exists; a missing file, or a symbolic link that
  // leads to none, reads as an empty one (ReadFileBytes). Raises EFileError
  // when it exists but cannot be read (or holds a line of 4 GiB or more). An
  // empty FileName gives an empty file that cannot be saved.
  explicit TIniFile(const QString &FileName);
  // An INI text held in memory (UTF-8, as a file's bytes), without a file
  // name: it cannot be saved. Bytes that are no INI text read as no entries.
  static TIniFile FromText(const QByteArray &Text);

  QString FileName() const { return FFileName; }

  QString ReadString(const QString &Section, const QString &Key, const QString &Default) const;
  // Stores the value. Returns false (and stores nothing) for a value that the
  // format cannot hold (one with a line break), and for a section or key
  // name that it cannot hold (see above).
  bool WriteString(const QString &Section, const QString &Key, const QString &Value);
  bool SectionExists(const QString &Section) const;
  bool ValueExists(const QString &Section, const QString &Key) const;
  // The keys of a section in file order.
  QStringList ReadSection(const QString &Section) const;

  bool Modified() const { return FModified; }
  // Writes the file when it was modified. Raises EFileError on failure; the
  // file on disk is then left as it was.
  void UpdateFile();
  // The file's bytes as UpdateFile would write them.
  QByteArray Bytes() const;
  // The same as text, each line decoded as it is read.
  QString Text() const;

private:
  // One line: a piece of the file's bytes, or a line this object wrote.
  struct TLine {
    qint64 Begin = 0;   // offset in FData, or index in FOwn for an own line
    quint32 Length = 0; // bytes without the line end (own lines: unused)
    quint8 Ending = 0;  // 0 none, 1 LF, 2 CR, 3 CR LF
    bool Own = false;
    bool Ascii = false; // the bytes are all ASCII
  };
  using TIndex = QMultiHash<size_t, qsizetype>; // hash of a folded name -> position
  // The index of a section's keys, made on first use; a copy starts without.
  struct TLazyIndex {
    std::unique_ptr<TIndex> Keys;
    TLazyIndex() = default;
    TLazyIndex(const TLazyIndex &) {}
    TLazyIndex &operator=(const TLazyIndex &) {
      Keys.reset();
      return *this;
    }
    TLazyIndex(TLazyIndex &&) = default;
    TLazyIndex &operator=(TLazyIndex &&) = default;
  };
  // A section: its header line first, then the lines up to the next header.
  // The first section holds the lines before the first header (no header).
  struct TSection {
    std::vector<TLine> Lines;
    mutable TLazyIndex Index;
  };
  struct TPlace {
    qsizetype Section = -1;
    qsizetype Line = -1; // within the section
  };

  void SetText(const QByteArray &bytes);
  QByteArray LineBytes(const TLine &line) const;
  QString LineText(const TLine &line) const;
  bool IsBlank(const TLine &line) const;
  qsizetype FindSection(const QString &Section) const; // section number or -1
  const TIndex &KeyIndex(qsizetype section) const;
  qsizetype FindKey(qsizetype section, const QString &Key) const; // line or -1
  TLine NewLine(const QString &text);
  void SetLine(TPlace place, const QString &text);
  void InsertLine(qsizetype section, qsizetype at, const QString &text);
  // Gives the file's last line a line end before a line is added after it.
  void EndLastLine();

  QString FFileName;
  QByteArray FData;                   // the bytes as read, after a byte order mark
  QByteArray FBom;                    // a UTF-8 byte order mark, kept
  quint8 FEnding = 1;                 // the line end of new lines
  std::vector<TSection> FSections{1}; // at least the lines before the first header
  TIndex FSectionIndex;
  QList<QByteArray> FOwn; // the bytes of lines written by this object
  bool FModified = false;
};
