/*
 * Works out what the setup window's controls would hold after restoring their saved values,
 * without creating the window. ReadSetupChoices starts from the design values in TSetupChoices and
 * overwrites a field only when its stored key is present, parses and fits. ReadBox and ReadChoice
 * both build their keys through Stored, so they follow the same lookup rules the window uses.
 */
#include "app/setupchoices.h"

#include "app/persistentform.h"
#include "online/inifile.h"

namespace {

const QString Section = QStringLiteral("SetupForm");

// The key is the control's object name, a dot and the property, e.g. "ClockStyle.Text". A missing
// key reads as an empty string, which both readers treat as "keep the design value".
QString Stored(const TIniFile &Ini, const QString &Name, const char *Property) {
  return Ini.ReadString(Section, Name + QLatin1Char('.') + QLatin1String(Property), QString());
}

void ReadBox(const TIniFile &Ini, const QString &Name, bool &Checked) {
  const QString text = Stored(Ini, Name, "Checked");
  bool value = false;
  if (!text.isEmpty() && TextToBoolean(text, value)) Checked = value;
}

// The window registers the choice boxes' Text before their ItemIndex, and
// each registration restores all registered so far: Text, then ItemIndex
// and Text again. A known text therefore stands; otherwise an index that
// names an item.
void ReadChoice(const TIniFile &Ini, const QString &Name, const QStringList &Items, int &Index) {
  const QString text = Stored(Ini, Name, "Text");
  // The text takes precedence. A stored Text "Latin" with a stored ItemIndex of 3 gives Index 0,
  // and ItemIndex is never looked at.
  if (!text.isEmpty() && Items.contains(text)) {
    Index = int(Items.indexOf(text));
    return;
  }
  const QString index = Stored(Ini, Name, "ItemIndex");
  int value = 0;
  // The index must name an existing item. With four style items, a stored "5" fails the check (5
  // >= 4), so the design index 2 stays; a negative value fails too.
  if (!index.isEmpty() && TextToInteger(index, value) && value >= 0 && value < Items.size()) Index = value;
}

} // namespace

TSetupChoices ReadSetupChoices(const TIniFile &Ini) {
  TSetupChoices choices;
  // AlarmBoxNames and AlarmBoxes share one order, so the stored "SaturnBox.Checked" lands in
  // AlarmBoxes[0].
  for (std::size_t i = 0; i < AlarmBoxNames.size(); ++i)
    ReadBox(Ini, QString::fromLatin1(AlarmBoxNames[i]), choices.AlarmBoxes[i]);
  ReadChoice(Ini, QStringLiteral("ClockStyle"), ClockStyleItems(), choices.ClockStyle);
  ReadChoice(Ini, QStringLiteral("FaceLanguage"), FaceLanguageItems(), choices.FaceLanguage);
  ReadBox(Ini, QStringLiteral("StartupCheck"), choices.StartupCheck);
  return choices;
}

QStringList ClockStyleItems() {
  return {QStringLiteral("True Midnight/Hindu-arabic numerals"),
          QStringLiteral("True Sunrise/Hindu-arabic numerals"),
          QStringLiteral("True Midnight/Roman numerals"), QStringLiteral("True Sunrise/Roman Numerals")};
}

QStringList FaceLanguageItems() {
  return {QStringLiteral("Latin"), QStringLiteral("English"), QStringLiteral("French"),
          QStringLiteral("German"), QStringLiteral("Spanish")};
}
