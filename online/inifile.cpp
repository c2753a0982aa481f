#include "online/inifile.h"

#include "online/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace {

bool IsComment(const QString &trimmed) {
  return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The section name of a header line, or a null string for any other line.
QString HeaderName(const QString &line) {
  const QString t = line.trimmed();
  if (t.size() >= 2 && t.front() == QLatin1Char('[') && t.back() == QLatin1Char(']'))
    return t.mid(1, t.size() - 2).trimmed();
  return QString();
}

// Splits an entry line; false for lines that hold no entry.
bool SplitEntry(const QString &line, QString &key, QString &value) {
  const QString t = line.trimmed();
  if (t.isEmpty() || IsComment(t)) return false;
  const qsizetype eq = t.indexOf(QLatin1Char('='));
  if (eq <= 0) return false;
  key = t.left(eq).trimmed();
  value = t.mid(eq + 1).trimmed();
  return !key.isEmpty();
}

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
  if (Value.isEmpty()) return Value;
  const bool blanks = Value.front().isSpace() || Value.back().isSpace();
  if (blanks || Quoted(Value)) return QLatin1Char('"') + Value + QLatin1Char('"');
  return Value;
}

} // namespace

TIniFile::TIniFile(const QString &FileName) : FFileName(FileName) {
  if (FFileName.isEmpty()) return;
  QFile file(FFileName);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly))
    throw EFileError(QStringLiteral("Cannot read the settings file \"%1\":\n%2")
                         .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw EFileError(QStringLiteral("Cannot read the settings file \"%1\":\n%2")
                         .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
  SetText(std::move(bytes));
}

TIniFile TIniFile::FromText(const QByteArray &Text) {
  TIniFile ini{QString()};
  ini.SetText(Text);
  return ini;
}

void TIniFile::SetText(const QByteArray &bytes) {
  FBom = bytes.startsWith("\xEF\xBB\xBF") ? bytes.left(3) : QByteArray();
  FLines.clear();
  for (TTextLine &line : SplitTextLines(bytes.mid(FBom.size()))) {
    const QString text = DecodeTextLine(line.Bytes);
    FLines.append({std::move(line), text});
  }
  if (!FLines.isEmpty() && !FLines.front().Source.Ending.isEmpty()) FEnding = FLines.front().Source.Ending;
}

void TIniFile::SetLine(int index, const QString &text) {
  TLine &line = FLines[index];
  line.Text = text;
  line.Source.Bytes = text.toUtf8();
  FModified = true;
}

void TIniFile::InsertLine(int index, const QString &text) {
  // The line before a new last line gets its line end.
  if (index == FLines.size() && index > 0 && FLines.back().Source.Ending.isEmpty())
    FLines.back().Source.Ending = FEnding;
  FLines.insert(index, {{text.toUtf8(), FEnding}, text});
  FModified = true;
}

int TIniFile::FindSection(const QString &Section) const {
  for (int i = 0; i < FLines.size(); ++i) {
    const QString name = HeaderName(FLines[i].Text);
    if (!name.isNull() && name.compare(Section.trimmed(), Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

int TIniFile::SectionEnd(int headerLine) const {
  int i = headerLine + 1;
  while (i < FLines.size() && HeaderName(FLines[i].Text).isNull()) ++i;
  return i;
}

int TIniFile::FindKey(int headerLine, const QString &Key) const {
  const int end = SectionEnd(headerLine);
  QString k, v;
  for (int i = headerLine + 1; i < end; ++i)
    if (SplitEntry(FLines[i].Text, k, v) && k.compare(Key.trimmed(), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const {
  const int header = FindSection(Section);
  if (header < 0) return Default;
  const int line = FindKey(header, Key);
  if (line < 0) return Default;
  QString k, v;
  SplitEntry(FLines[line].Text, k, v);
  return Unquote(v);
}

bool TIniFile::SectionExists(const QString &Section) const { return FindSection(Section) >= 0; }

bool TIniFile::ValueExists(const QString &Section, const QString &Key) const {
  const int header = FindSection(Section);
  return header >= 0 && FindKey(header, Key) >= 0;
}

QStringList TIniFile::ReadSection(const QString &Section) const {
  QStringList keys;
  const int header = FindSection(Section);
  if (header < 0) return keys;
  const int end = SectionEnd(header);
  QString k, v;
  for (int i = header + 1; i < end; ++i)
    if (SplitEntry(FLines[i].Text, k, v)) keys << k;
  return keys;
}

bool TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value) {
  if (Value.contains(QLatin1Char('\n')) || Value.contains(QLatin1Char('\r'))) return false;
  if (!WritableName(Section, false) || !WritableName(Key, true)) return false;
  const QString name = Key.trimmed();
  int header = FindSection(Section);
  if (header < 0) {
    if (!FLines.isEmpty() && !FLines.back().Text.trimmed().isEmpty()) InsertLine(FLines.size(), QString());
    InsertLine(FLines.size(), QLatin1Char('[') + Section.trimmed() + QLatin1Char(']'));
    InsertLine(FLines.size(), name + QLatin1Char('=') + Encode(Value));
    return true;
  }
  const int line = FindKey(header, name);
  if (line >= 0) {
    QString k, v;
    SplitEntry(FLines[line].Text, k, v);
    // An unchanged value keeps its line as it was, spacing and all.
    if (Unquote(v) != Value) SetLine(line, k + QLatin1Char('=') + Encode(Value));
    return true;
  }
  // After the section's last non-blank line.
  int at = SectionEnd(header);
  while (at > header + 1 && FLines[at - 1].Text.trimmed().isEmpty()) --at;
  InsertLine(at, name + QLatin1Char('=') + Encode(Value));
  return true;
}

QByteArray TIniFile::Bytes() const {
  QByteArray bytes = FBom;
  for (const TLine &line : FLines) {
    bytes += line.Source.Bytes;
    bytes += line.Source.Ending;
  }
  return bytes;
}

QString TIniFile::Text() const {
  QString text;
  for (const TLine &line : FLines) {
    text += line.Text;
    text += QLatin1String(line.Source.Ending);
  }
  return text;
}

void TIniFile::UpdateFile() {
  if (!FModified) return;
  if (FFileName.isEmpty()) throw EFileError(QStringLiteral("No folder is known for the settings file."));
  const QString folder = QFileInfo(FFileName).absolutePath();
  if (!QDir().mkpath(folder))
    throw EFileError(QStringLiteral("Cannot create the folder \"%1\" for the settings file.")
                         .arg(QDir::toNativeSeparators(folder)));
  QSaveFile file(FFileName);
  const QByteArray bytes = Bytes();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw EFileError(QStringLiteral("Cannot write the settings file \"%1\":\n%2")
                         .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
  FModified = false;
}
