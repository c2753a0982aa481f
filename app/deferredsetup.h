#pragma once
// The setup window, made the first time the user asks for it. Most users
// open it once, so the clock does not pay for its hundred-odd controls at
// every start: until then the choices the main window reads (face style,
// language, start at log-on) come from the settings file, read into
// stand-in controls of the window's own classes, names and items, so that
// they restore exactly as the window's controls would. Once the window is
// made it takes over as the main window's choices.
#include "app/persistentform.h"
#include "app/setupchoices.h"

#include <functional>
#include <memory>

class TCheckBox;
class TComboBox;
class TMainForm;
class TSetupForm;

class TDeferredSetup final : public TPersistentForm, public ISetupChoices {
  Q_OBJECT

public:
  // Becomes Main's choices and the source of its "Setup" menu entry.
  explicit TDeferredSetup(TMainForm *Main);
  ~TDeferredSetup() override;

  // The setup window, or nullptr while it has not been asked for.
  TSetupForm *Window() const { return FWindow.get(); }
  // Runs on the window right after it is made (tests point its update
  // check at their own server).
  void SetWindowMade(std::function<void(TSetupForm &)> Made) { FMade = std::move(Made); }

  int ClockStyleIndex() const override;
  int FaceLanguageIndex() const override;
  bool StartupChecked() const override;
  bool HasSetupWindow() const override { return true; }
  // Makes the window (once) and shows it.
  void ShowSetup() override;

private:
  TMainForm *FMain;
  TComboBox *ClockStyle = nullptr;
  TComboBox *FaceLanguage = nullptr;
  TCheckBox *StartupCheck = nullptr;
  std::function<void(TSetupForm &)> FMade;
  std::unique_ptr<TSetupForm> FWindow;
};
