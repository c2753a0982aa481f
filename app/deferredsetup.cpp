#include "app/deferredsetup.h"

#include "app/mainform.h"
#include "app/onlineservices.h"
#include "app/setupform.h"
#include "app/stdcontrols.h"

TDeferredSetup::TDeferredSetup(TMainForm *Main)
    : TPersistentForm(QStringLiteral("SetupForm")), FMain(Main) {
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
  return FWindow ? FWindow->ClockStyleIndex() : ClockStyle->currentIndex();
}

int TDeferredSetup::FaceLanguageIndex() const {
  return FWindow ? FWindow->FaceLanguageIndex() : FaceLanguage->currentIndex();
}

bool TDeferredSetup::StartupChecked() const {
  return FWindow ? FWindow->StartupChecked() : StartupCheck->isChecked();
}

void TDeferredSetup::ShowSetup() {
  if (!FWindow) {
    // The place lookup is made from the window only: its key is read now.
    LoadMapApiKey();
    FWindow = std::make_unique<TSetupForm>(FMain);
    if (FMade) FMade(*FWindow);
  }
  FWindow->ShowModal();
}
