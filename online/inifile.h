#pragma once
// A small INI file, read and written by these rules:
// - "[Section]" lines head sections; "Key=Value" lines inside them hold values;
//   lines starting with ';' or '#' and blank lines are kept as they are.
// - Section and key names are matched without regard to letter case; names
//   and values are trimmed of surrounding blanks.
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
// The same rules read the program's settings file and the version file that
// the maker publishes (FromText).
#include "online/textlines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TIniFile {
public:
  // Reads FileName when it exists. Raises EFileError when it exists but
  // cannot be read. An empty FileName gives an empty file that cannot be
  // saved.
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
  // Writes the file when it was modified. Raises EFileError on failure.
  void UpdateFile();
  // The file's bytes as UpdateFile would write them.
  QByteArray Bytes() const;
  // The same as text, each line decoded as it is read.
  QString Text() const;

private:
  struct TLine {
    TTextLine Source; // the bytes as read, or as they will be written
    QString Text;     // the line as read
  };
  void SetText(const QByteArray &bytes);
  void SetLine(int index, const QString &text);
  void InsertLine(int index, const QString &text);
  int FindSection(const QString &Section) const; // header line or -1
  int SectionEnd(int headerLine) const;          // one past its last line
  int FindKey(int headerLine, const QString &Key) const;

  QString FFileName;
  QByteArray FBom;                              // a UTF-8 byte order mark, kept
  QByteArray FEnding = QByteArrayLiteral("\n"); // the line end of new lines
  QList<TLine> FLines;
  bool FModified = false;
};
