#pragma once
// What the main window reads of the setup window: the face style and
// language chosen there (item indexes, -1 for no selection) and the
// start-at-log-on tick box. Until the setup window takes over, the window's
// design values stand in for it.
#include <QStringList>

// The items of the setup window's "Style:" and "Face language:" boxes, in
// the order of TClockStyle and TClockLanguage.
QStringList ClockStyleItems();
QStringList FaceLanguageItems();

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

class TDesignSetupChoices final : public ISetupChoices {
public:
  int ClockStyleIndex() const override;   // 2: "True Midnight/Roman numerals"
  int FaceLanguageIndex() const override; // 1: "English"
  bool StartupChecked() const override;   // ticked
};
