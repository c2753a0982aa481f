#pragma once
// The setup window, made the first time the user asks for it. Most users
// open it once, so the clock does not pay for its hundred-odd controls, nor
// for the network, XML and audio libraries it uses, at every start: the
// window lives in a library of its own that is loaded then. Until then the
// choices the main window reads (face style, language, start at log-on)
// come from the settings file, read into stand-ins of the window's
// controls (plain objects of the same class names, names, items and
// persistent properties), so that they restore exactly as the window's
// controls would. Once the window is made it takes over as the
// main window's choices.
#include "app/persistentform.h"
#include "app/setupchoices.h"

#include <functional>
#include <memory>

class TMainForm;

namespace standin {
class TCheckBox;
class TComboBox;
} // namespace standin

// A setup window as its maker hands it over: the window (owned by the
// receiver from now on) and its choices.
struct TSetupWindowParts {
  TPersistentForm *Window;
  ISetupChoices *Choices;
};
// Makes the setup window for Main; {nullptr, nullptr} when it cannot.
using TSetupWindowMaker = std::function<TSetupWindowParts(TMainForm *Main)>;
// The maker of the setup library (liborvatide_setup.so), loaded at its first
// call; a library that cannot be loaded is reported by ReportError.
TSetupWindowParts MakeSetupWindowFromLibrary(TMainForm *Main);

class TDeferredSetup final : public TPersistentForm, public ISetupChoices {
  Q_OBJECT

public:
  // Becomes Main's choices and the source of its "Setup" menu entry.
  // Maker makes the window when it is first asked for.
  TDeferredSetup(TMainForm *Main, TSetupWindowMaker Maker);
  ~TDeferredSetup() override;

  // The setup window, or nullptr while it has not been made.
  TPersistentForm *Window() const { return FWindow.get(); }

  int ClockStyleIndex() const override;
  int FaceLanguageIndex() const override;
  bool StartupChecked() const override;
  bool HasSetupWindow() const override { return true; }
  // Makes the window (once) and shows it.
  void ShowSetup() override;

private:
  TMainForm *FMain;
  TSetupWindowMaker FMaker;
  standin::TComboBox *ClockStyle = nullptr;
  standin::TComboBox *FaceLanguage = nullptr;
  standin::TCheckBox *StartupCheck = nullptr;
  std::unique_ptr<TPersistentForm> FWindow;
  ISetupChoices *FWindowChoices = nullptr;
};
