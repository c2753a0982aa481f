#include "online/versionfile.h"

#include <QStringList>

namespace {

const QString ApplicationTitle = QStringLiteral("Orvatide");

// Trim blanks and control characters, as the INI reader of the settings does.
QString TrimIni(QStringView Text)
{
  qsizetype Begin = 0;
  qsizetype End = Text.size();
  while (Begin < End && Text[Begin].unicode() <= 32)
    ++Begin;
  while (End > Begin && Text[End - 1].unicode() <= 32)
    --End;
  return Text.mid(Begin, End - Begin).toString();
}

} // namespace

QString ReadIniValue(const QByteArray &Text, const QString &Section, const QString &Key,
                     const QString &Default)
{
  QString All = QString::fromUtf8(Text);
  if (All.startsWith(QChar(0xFEFF)))
    All.remove(0, 1);

  bool InSection = false;
  bool SectionSeen = false;
  qsizetype Pos = 0;
  while (Pos <= All.size()) {
    qsizetype End = Pos;
    while (End < All.size() && All[End] != QLatin1Char('\n') && All[End] != QLatin1Char('\r'))
      ++End;
    const QString Line = TrimIni(QStringView(All).mid(Pos, End - Pos));
    // Step over CR LF, LF or CR.
    Pos = End + 1;
    if (End < All.size() && All[End] == QLatin1Char('\r') && Pos < All.size() &&
        All[Pos] == QLatin1Char('\n'))
      ++Pos;

    if (Line.isEmpty() || Line.startsWith(QLatin1Char(';')))
      continue;
    if (Line.startsWith(QLatin1Char('[')) && Line.endsWith(QLatin1Char(']'))) {
      if (SectionSeen && InSection)
        break; // only the first section of that name counts
      InSection = TrimIni(QStringView(Line).mid(1, Line.size() - 2))
                      .compare(Section, Qt::CaseInsensitive) == 0;
      SectionSeen = SectionSeen || InSection;
      continue;
    }
    if (!InSection)
      continue;
    const qsizetype Equals = Line.indexOf(QLatin1Char('='));
    if (Equals <= 0)
      continue;
    if (TrimIni(QStringView(Line).left(Equals)).compare(Key, Qt::CaseInsensitive) == 0)
      return TrimIni(QStringView(Line).mid(Equals + 1));
  }
  return Default;
}

TVersionFileEntry ParseVersionFile(const QByteArray &Text)
{
  TVersionFileEntry Entry;
  Entry.CurrentVersion =
      ReadIniValue(Text, QStringLiteral("CurrentVersions"), ApplicationTitle,
                   QStringLiteral("0.0.0.0"));
  Entry.DownloadURL = ReadIniValue(Text, QStringLiteral("DownloadURL"), ApplicationTitle, {});
  Entry.MD5 = ReadIniValue(Text, QStringLiteral("MD5"), ApplicationTitle, {});
  return Entry;
}
