#include "app/deferredsetup.h"

#include "app/mainform.h"
#include "app/modules.h"
#include "app/services.h"
#include "app/stdcontrols.h"

TSetupWindowParts MakeSetupWindowFromLibrary(TMainForm *Main) {
  using TMake = TSetupWindowParts (*)(TMainForm *);
  QString error;
  const auto make = reinterpret_cast<TMake>(LoadModuleFunction(
      QStringLiteral("liborvatide_setup.so"), "OrvatideMakeSetupWindow", error));
  if (!make) {
    ReportError(Main, QStringLiteral("The setup window could not be loaded: ") + error);
    return {nullptr, nullptr};
  }
  return make(Main);
}

TDeferredSetup::TDeferredSetup(TMainForm *Main, TSetupWindowMaker Maker)
    : TPersistentForm(QStringLiteral("SetupForm")), FMain(Main), FMaker(std::move(Maker)) {
  ClockStyle = new TComboBox(this);
  ClockStyle->setObjectName(QStringLiteral("ClockStyle"));
  ClockStyle->addItems(ClockStyleItems());
  ClockStyle->setCurrentIndex(2);
  FaceLanguage = new TComboBox(this);
  FaceLanguage->setObjectName(QStringLiteral("FaceLanguage"));
  FaceLanguage->addItems(FaceLanguageItems());
  FaceLanguage->setCurrentIndex(1);
  StartupCheck = new TCheckBox(this);
  StartupCheck->setObjectName(QStringLiteral("StartupCheck"));
  StartupCheck->setChecked(true);
  // The window's patterns, registered in the window's order: each
  // registration restores what was registered so far, and the last value
  // restored is the one that stands.
  for (const char *pattern : {"TEdit.Text", "TComboBox.Text", "TLatEdit.Text", "TLngEdit.Text", "TTimeZone.Text",
                              "TComboBox.ItemIndex", "TCheckBox.Checked"})
    AddPersistentProperty(QString::fromLatin1(pattern));
  if (FMain) FMain->SetSetupChoices(this);
}

TDeferredSetup::~TDeferredSetup() {
  // The window hands the main window back to the design values when it
  // goes; so does this.
  FWindow.reset();
  if (FMain && &FMain->SetupChoices() == static_cast<ISetupChoices *>(this)) FMain->SetSetupChoices(nullptr);
}

int TDeferredSetup::ClockStyleIndex() const {
  return FWindowChoices ? FWindowChoices->ClockStyleIndex() : ClockStyle->currentIndex();
}

int TDeferredSetup::FaceLanguageIndex() const {
  return FWindowChoices ? FWindowChoices->FaceLanguageIndex() : FaceLanguage->currentIndex();
}

bool TDeferredSetup::StartupChecked() const {
  return FWindowChoices ? FWindowChoices->StartupChecked() : StartupCheck->isChecked();
}

void TDeferredSetup::ShowSetup() {
  if (!FWindow) {
    if (!FMaker) return;
    const TSetupWindowParts parts = FMaker(FMain);
    if (!parts.Window || !parts.Choices) {
      delete parts.Window;
      return;
    }
    FWindow.reset(parts.Window);
    FWindowChoices = parts.Choices;
  }
  FWindowChoices->ShowSetup();
}
