#pragma once
// What the main window takes from the setup window: the face style and
// language chosen there (item indexes, -1 for no selection) and the
// start-at-log-on tick box; and what the window's seven planet boxes do to
// the clock's alarm flags.
//
// The setup window is made when the user first opens it, yet its choices
// act from the start: the main window reads them from the window's section
// of the settings file (ReadSetupChoices), by the rules the window's own
// restore follows, until the window is made and answers itself.
#include <QString>
#include <QStringList>

#include <array>

class TIniFile;

// The items of the setup window's "Style:" and "Face language:" boxes, in
// the order of TClockStyle and TClockLanguage.
QStringList ClockStyleItems();
QStringList FaceLanguageItems();

// The setup window's planet boxes, in the window's order.
inline constexpr std::array<const char *, 7> AlarmBoxNames = {"SaturnBox", "JupiterBox", "MarsBox", "SunBox",
                                                              "VenusBox",  "MercuryBox", "MoonBox"};

// The values of the setup window's controls that act outside the window;
// by default the window's design values.
struct TSetupChoices {
  std::array<bool, 7> AlarmBoxes{}; // ticked, by AlarmBoxNames
  int ClockStyle = 2;               // "True Midnight/Roman numerals"
  int FaceLanguage = 1;             // "English"
  bool StartupCheck = true;
  bool operator==(const TSetupChoices &) const = default;
};

// The values the setup window's controls hold once it has restored its
// section ("SetupForm") of the settings file Ini:
// - a box takes "True" or "False" (any letter case); any other text, or no
//   key, leaves its design value;
// - a choice box takes the item whose text is the stored Text, else the
//   item of the stored ItemIndex when that lies within its items, else
//   keeps its design item.
TSetupChoices ReadSetupChoices(const TIniFile &Ini);

class ISetupChoices {
public:
  virtual ~ISetupChoices() = default;
  virtual int ClockStyleIndex() const = 0;   // ordinal of TClockStyle
  virtual int FaceLanguageIndex() const = 0; // ordinal of TClockLanguage
  virtual bool StartupChecked() const = 0;
  // Whether there is a setup window to show, and showing it modally.
  virtual bool HasSetupWindow() const { return false; }
  virtual void ShowSetup() {}
};

// Choices held as values (until the setup window is made).
class TStoredSetupChoices final : public ISetupChoices {
public:
  TSetupChoices Values;
  int ClockStyleIndex() const override { return Values.ClockStyle; }
  int FaceLanguageIndex() const override { return Values.FaceLanguage; }
  bool StartupChecked() const override { return Values.StartupCheck; }
};
