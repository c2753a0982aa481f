/*
 * Holds an INI file as its raw bytes plus a list of lines, each line either a view into those
 * bytes or a reference to a line this object wrote. SetText splits the bytes into sections and
 * indexes section names by a case-folded hash. Lookups hash the name, then confirm each candidate
 * by decoding and comparing it, keeping the earliest match. Writes replace or insert single lines
 * and mark the file modified; Bytes and UpdateFile join the lines again with their own line ends.
 * Pure-ASCII lines are handled as bytes, so only other lines pay for decoding.
 */
#include "online/inifile.h"

#include "online/fileerror.h"
#include "online/savefile.h"
#include "online/textlines.h"

#include <QDir>

#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// Codes of TLine::Ending; CrLf is two bytes, so Bytes reserves two bytes of line end per line.
constexpr quint8 NoEnding = 0, Lf = 1, Cr = 2, CrLf = 3;

QByteArrayView EndingBytes(quint8 ending) {
  switch (ending) {
    case Lf:
      return "\n";
    case Cr:
      return "\r";
    case CrLf:
      return "\r\n";
    default:
      return {};
  }
}

// ------------------------------------------------- names without case

// A hash of a name that is equal for names that compare equal without
// regard to letter case: FNV-1a over the case-folded UTF-16 code units.
class TFoldedHash {
public:
  // The constants are the 64-bit FNV offset basis and prime; Value truncates to size_t on narrower
  // platforms.
  void Add(char16_t unit) {
    FValue ^= unit;
    FValue *= 1099511628211ull;
  }
  size_t Value() const { return size_t(FValue); }

private:
  quint64 FValue = 14695981039346656037ull;
};

size_t FoldedHash(std::string_view ascii) {
  TFoldedHash hash;
  // Lowers only A to Z, which matches what toCaseFolded gives for ASCII text, so a header hashed
  // from bytes and a name hashed as a QString land in the same bucket.
  for (const char c : ascii) hash.Add(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
  return hash.Value();
}

size_t FoldedHash(const QString &name) {
  TFoldedHash hash;
  for (const QChar c : name.toCaseFolded()) hash.Add(c.unicode());
  return hash.Value();
}

// ------------------------------------------- lines as text (any bytes)

bool IsComment(const QString &trimmed) {
  return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The section name of a header line, or nothing for any other line.
std::optional<QString> HeaderName(const QString &line) {
  const QString t = line.trimmed();
  // A line such as "  [ Main ]  " yields "Main"; "[]" yields an empty name, which still starts a
  // section.
  if (t.size() >= 2 && t.front() == QLatin1Char('[') && t.back() == QLatin1Char(']'))
    return t.mid(1, t.size() - 2).trimmed();
  return std::nullopt;
}

// Splits an entry line; false for lines that hold no entry.
bool SplitEntry(const QString &line, QString &key, QString &value) {
  const QString t = line.trimmed();
  if (t.isEmpty() || IsComment(t)) return false;
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  // eq <= 0 rejects lines without '=' and lines such as "=x" that start with it.
  if (eq <= 0) return false;
  key = t.left(eq).trimmed();
  value = t.mid(eq + 1).trimmed();
  return !key.isEmpty();
}

// ------------------------------- lines of ASCII bytes, without decoding
// (the same rules: the blanks QString::trimmed removes from ASCII text are
// the blank and the characters 9 to 13)

bool AsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trimmed(std::string_view v) {
  while (!v.empty() && AsciiBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && AsciiBlank(v.back())) v.remove_suffix(1);
  return v;
}

std::optional<std::string_view> AsciiHeaderName(std::string_view line) {
  const std::string_view t = Trimmed(line);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return Trimmed(t.substr(1, t.size() - 2));
  return std::nullopt;
}

// The key of an entry line, or nothing.
std::optional<std::string_view> AsciiEntryKey(std::string_view line) {
  const std::string_view t = Trimmed(line);
  if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos || eq == 0) return std::nullopt;
  const std::string_view key = Trimmed(t.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return key;
}

// ---------------------------------------------------------- values

bool Quoted(const QString &v) {
  return v.size() >= 2 && v.front() == v.back() &&
         (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''));
}

QString Unquote(const QString &v) { return Quoted(v) ? v.mid(1, v.size() - 2) : v; }

// Whether a section or key name reads back as itself.
bool WritableName(const QString &Name, bool isKey) {
  if (Name.contains(QLatin1Char('\n')) || Name.contains(QLatin1Char('\r'))) return false;
  if (!isKey) return true;
  const QString t = Name.trimmed();
  return !t.isEmpty() && !t.contains(QLatin1Char('=')) && !t.startsWith(QLatin1Char('[')) && !IsComment(t);
}

// The text that reads back as Value.
QString Encode(const QString &Value) {
  // An empty value is written as nothing after '='.
  if (Value.isEmpty()) return Value;
  const bool blanks = Value.front().isSpace() || Value.back().isSpace();
  // Examples: " a" is written as "\" a\"", and "'x'" as "\"'x'\"", which Unquote turns back into
  // 'x'.
  if (blanks || Quoted(Value)) return QLatin1Char('"') + Value + QLatin1Char('"');
  return Value;
}

bool AllAscii(QByteArrayView bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string_view View(QByteArrayView bytes) { return std::string_view(bytes.data(), size_t(bytes.size())); }

} // namespace

TIniFile::TIniFile(const QString &FileName) : FFileName(FileName) {
  if (FFileName.isEmpty()) return;
  SetText(ReadFileBytes(FFileName, QStringLiteral("settings file")));
}

TIniFile TIniFile::FromText(const QByteArray &Text) {
  // An empty file name gives an object that UpdateFile refuses to save.
  TIniFile ini{QString()};
  ini.SetText(Text);
  return ini;
}

void TIniFile::SetText(const QByteArray &bytes) {
  FData = bytes;
  // The byte order mark is kept in FData but skipped when parsing, and Bytes writes it back first.
  FBom = FData.startsWith("\xEF\xBB\xBF") ? FData.left(3) : QByteArray();
  // Section 0 collects the lines before the first header; each parse starts the key indexes
  // afresh.
  FSections.assign(1, TSection());
  FSectionIndex.clear();
  FOwn.clear();
  FEnding = Lf;
  const char *d = FData.constData();
  const qsizetype n = FData.size();
  qsizetype pos = FBom.size();
  while (pos < n) {
    // The line ends at the first CR or LF.
    const void *lf = std::memchr(d + pos, '\n', size_t(n - pos));
    const qsizetype lfAt = lf ? static_cast<const char *>(lf) - d : n;
    // A CR is looked for only before the LF, so for "a\r\nb" the line ends at offset 1 and the CR
    // LF pair is taken as one end.
    const void *cr = std::memchr(d + pos, '\r', size_t(lfAt - pos));
    const qsizetype end = cr ? static_cast<const char *>(cr) - d : lfAt;
    // TLine::Length is a quint32, so a longer line could not be represented.
    if (end - pos > qsizetype(std::numeric_limits<quint32>::max()))
      throw EFileError(QStringLiteral("The settings file \"%1\" holds a line too long to be read.")
                           .arg(QDir::toNativeSeparators(FFileName)));
    quint8 ending = NoEnding;
    qsizetype next = end;
    if (end < n) {
      const bool crlf = d[end] == '\r' && end + 1 < n && d[end + 1] == '\n';
      ending = crlf ? CrLf : d[end] == '\r' ? Cr : Lf;
      // For "a\r\nb": end is 1, crlf holds, next is 3.
      next = end + (crlf ? 2 : 1);
    }
    unsigned char bits = 0;
    // Every byte is ORed together; any byte of 0x80 or more sets the top bit, so bits < 0x80 means
    // pure ASCII.
    for (qsizetype i = pos; i < end; ++i) bits |= static_cast<unsigned char>(d[i]);
    const TLine line{pos, quint32(end - pos), ending, false, bits < 0x80};
    // New lines copy the end of the file's first line, but only if that line has an end; otherwise
    // LF stays.
    if (pos == FBom.size() && ending != NoEnding) FEnding = ending;
    // A header starts a section.
    std::optional<QString> name;
    if (line.Ascii) {
      qsizetype first = pos;
      while (first < end && AsciiBlank(d[first])) ++first;
      // Only lines whose first non-blank byte is '[' are parsed, which avoids building a view for
      // most ASCII lines.
      if (first < end && d[first] == '[')
        if (const auto header = AsciiHeaderName(std::string_view(d + pos, size_t(end - pos))))
          name = QString::fromLatin1(header->data(), qsizetype(header->size()));
    } else {
      name = HeaderName(LineText(line));
    }
    if (name) {
      FSections.emplace_back();
      // Duplicate names are all indexed; FindSection picks the earliest.
      FSectionIndex.insert(FoldedHash(*name), qsizetype(FSections.size() - 1));
    }
    FSections.back().Lines.push_back(line);
    pos = next;
  }
}

QByteArray TIniFile::LineBytes(const TLine &line) const {
  if (line.Own) return FOwn[line.Begin];
  // fromRawData does not copy, so the result stays valid only while FData is unchanged.
  return QByteArray::fromRawData(FData.constData() + line.Begin, qsizetype(line.Length));
}

QString TIniFile::LineText(const TLine &line) const {
  if (line.Ascii) {
    const QByteArray bytes = LineBytes(line);
    return QString::fromLatin1(bytes.constData(), bytes.size());
  }
  return DecodeTextLine(LineBytes(line));
}

bool TIniFile::IsBlank(const TLine &line) const {
  if (line.Ascii) return Trimmed(View(LineBytes(line))).empty();
  return LineText(line).trimmed().isEmpty();
}

qsizetype TIniFile::FindSection(const QString &Section) const {
  const QString name = Section.trimmed();
  qsizetype found = -1;
  const auto [first, last] = FSectionIndex.equal_range(FoldedHash(name));
  for (auto it = first; it != last; ++it) {
    const qsizetype s = it.value();
    // A candidate after the best match so far is skipped; the header is decoded only to confirm a
    // hash match, so collisions are rejected here.
    if (found >= 0 && s > found) continue;
    const std::optional<QString> header = HeaderName(LineText(FSections[size_t(s)].Lines.front()));
    if (header && header->compare(name, Qt::CaseInsensitive) == 0) found = s;
  }
  return found;
}

const TIniFile::TIndex &TIniFile::KeyIndex(qsizetype section) const {
  const TSection &s = FSections[size_t(section)];
  // The index is built on the first lookup in a section; positions are line numbers within the
  // section.
  if (!s.Index.Keys) {
    auto index = std::make_unique<TIndex>();
    index->reserve(qsizetype(s.Lines.size()));
    QString key, value;
    for (size_t i = 1; i < s.Lines.size(); ++i) {
      const TLine &line = s.Lines[i];
      if (line.Ascii) {
        if (const auto k = AsciiEntryKey(View(LineBytes(line)))) index->insert(FoldedHash(*k), qsizetype(i));
      } else if (SplitEntry(LineText(line), key, value)) {
        index->insert(FoldedHash(key), qsizetype(i));
      }
    }
    s.Index.Keys = std::move(index);
  }
  return *s.Index.Keys;
}

qsizetype TIniFile::FindKey(qsizetype section, const QString &Key) const {
  const QString name = Key.trimmed();
  const TSection &s = FSections[size_t(section)];
  qsizetype found = -1;
  const auto [first, last] = KeyIndex(section).equal_range(FoldedHash(name));
  QString k, v;
  for (auto it = first; it != last; ++it) {
    const qsizetype i = it.value();
    // Among equal hashes the lowest line wins, so the first of two equal keys counts.
    if (found >= 0 && i > found) continue;
    if (SplitEntry(LineText(s.Lines[size_t(i)]), k, v) && k.compare(name, Qt::CaseInsensitive) == 0)
      found = i;
  }
  return found;
}

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const {
  const qsizetype section = FindSection(Section);
  if (section < 0) return Default;
  const qsizetype line = FindKey(section, Key);
  if (line < 0) return Default;
  QString k, v;
  // SplitEntry cannot fail here, because FindKey has already confirmed the line.
  SplitEntry(LineText(FSections[size_t(section)].Lines[size_t(line)]), k, v);
  return Unquote(v);
}

bool TIniFile::SectionExists(const QString &Section) const { return FindSection(Section) >= 0; }

bool TIniFile::ValueExists(const QString &Section, const QString &Key) const {
  const qsizetype section = FindSection(Section);
  return section >= 0 && FindKey(section, Key) >= 0;
}

QStringList TIniFile::ReadSection(const QString &Section) const {
  QStringList keys;
  const qsizetype section = FindSection(Section);
  if (section < 0) return keys;
  const TSection &s = FSections[size_t(section)];
  QString k, v;
  for (size_t i = 1; i < s.Lines.size(); ++i)
    if (SplitEntry(LineText(s.Lines[i]), k, v)) keys << k;
  return keys;
}

TIniFile::TLine TIniFile::NewLine(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  // Begin is the index in FOwn, and Length stays 0 because LineBytes reads own lines from FOwn.
  TLine line{FOwn.size(), 0, FEnding, true, AllAscii(bytes)};
  FOwn.append(bytes);
  return line;
}

void TIniFile::SetLine(TPlace place, const QString &text) {
  TLine &line = FSections[size_t(place.Section)].Lines[size_t(place.Line)];
  // A replaced line keeps its original line end, so the bytes around it are unchanged.
  const quint8 ending = line.Ending;
  line = NewLine(text);
  line.Ending = ending;
  FModified = true;
}

void TIniFile::EndLastLine() {
  for (auto s = FSections.rbegin(); s != FSections.rend(); ++s)
    if (!s->Lines.empty()) {
      // Without this, a line added after a last line that has no end would run into it.
      if (s->Lines.back().Ending == NoEnding) s->Lines.back().Ending = FEnding;
      return;
    }
}

void TIniFile::InsertLine(qsizetype section, qsizetype at, const QString &text) {
  TSection &s = FSections[size_t(section)];
  // Only an append at the very end of the file can follow a line that has no end.
  if (section == qsizetype(FSections.size()) - 1 && at == qsizetype(s.Lines.size())) EndLastLine();
  // Lines are inserted only after a section's last non-blank line: the
  // lines that move hold no key, so the key index stays right.
  s.Lines.insert(s.Lines.begin() + at, NewLine(text));
  if (s.Index.Keys) {
    QString key, value;
    // Index positions of later lines are not shifted; this relies on the insertion rule above.
    if (SplitEntry(text, key, value)) s.Index.Keys->insert(FoldedHash(key), at);
  }
  FModified = true;
}

bool TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value) {
  // Checks happen before any change, so a refused write leaves the object untouched.
  if (Value.contains(QLatin1Char('\n')) || Value.contains(QLatin1Char('\r'))) return false;
  if (!WritableName(Section, false) || !WritableName(Key, true)) return false;
  const QString name = Key.trimmed();
  const qsizetype section = FindSection(Section);
  if (section < 0) {
    // A blank line, then the new section at the end of the file.
    const TSection &last = FSections.back();
    const bool empty = FSections.size() == 1 && last.Lines.empty();
    // No blank separator is added to an empty file or after a line that is already blank.
    if (!empty && !IsBlank(last.Lines.back()))
      InsertLine(qsizetype(FSections.size()) - 1, qsizetype(last.Lines.size()), QString());
    const QString header = QLatin1Char('[') + Section.trimmed() + QLatin1Char(']');
    EndLastLine();
    FSections.emplace_back();
    FSectionIndex.insert(FoldedHash(Section.trimmed()), qsizetype(FSections.size()) - 1);
    FSections.back().Lines.push_back(NewLine(header));
    InsertLine(qsizetype(FSections.size()) - 1, 1, name + QLatin1Char('=') + Encode(Value));
    return true;
  }
  const qsizetype line = FindKey(section, name);
  if (line >= 0) {
    QString k, v;
    SplitEntry(LineText(FSections[size_t(section)].Lines[size_t(line)]), k, v);
    // An unchanged value keeps its line as it was, spacing and all.
    if (Unquote(v) != Value) SetLine({section, line}, k + QLatin1Char('=') + Encode(Value));
    return true;
  }
  // After the section's last non-blank line.
  const TSection &s = FSections[size_t(section)];
  qsizetype at = qsizetype(s.Lines.size());
  while (at > 1 && IsBlank(s.Lines[size_t(at - 1)])) --at;
  InsertLine(section, at, name + QLatin1Char('=') + Encode(Value));
  return true;
}

QByteArray TIniFile::Bytes() const {
  qsizetype size = FBom.size();
  for (const TSection &s : FSections)
    for (const TLine &line : s.Lines)
      size += (line.Own ? FOwn[line.Begin].size() : qsizetype(line.Length)) + 2;
  QByteArray bytes;
  bytes.reserve(size);
  bytes += FBom;
  for (const TSection &s : FSections)
    for (const TLine &line : s.Lines) {
      bytes += LineBytes(line);
      bytes += EndingBytes(line.Ending);
    }
  return bytes;
}

QString TIniFile::Text() const {
  QString text;
  for (const TSection &s : FSections)
    for (const TLine &line : s.Lines) {
      text += LineText(line);
      // Line ends are ASCII, so reading them as Latin-1 is exact.
      text += QLatin1String(EndingBytes(line.Ending));
    }
  return text;
}

void TIniFile::UpdateFile() {
  if (!FModified) return;
  if (FFileName.isEmpty()) throw EFileError(QStringLiteral("No folder is known for the settings file."));
  SaveFileBytes(FFileName, Bytes(), QStringLiteral("settings file"));
  // If SaveFileBytes throws, this line is not reached and the object stays modified, so a later
  // UpdateFile tries again.
  FModified = false;
}
