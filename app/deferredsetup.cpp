#include "app/deferredsetup.h"

#include "app/mainform.h"
#include "app/modules.h"
#include "app/services.h"

// The stand-in controls: plain objects of the window's control classes
// (their names without the namespace) whose persistent properties behave
// as the window's controls' do. Widgets would cost the clock the combo box
// and check box code of the widget library at every start.
namespace standin {

// A combo box that cannot be edited: ItemIndex is the chosen item, -1 for
// none (an index out of range chooses none); setting Text chooses the
// first item of exactly that text, and an unknown text changes nothing.
class TComboBox final : public QObject {
  Q_OBJECT
  Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
  Q_PROPERTY(QString Text READ currentText WRITE setCurrentText)

public:
  TComboBox(QObject *parent, const QStringList &items, int index) : QObject(parent), FItems(items) {
    setCurrentIndex(index);
  }
  int currentIndex() const { return FIndex; }
  void setCurrentIndex(int index) { FIndex = index >= 0 && index < FItems.size() ? index : -1; }
  QString currentText() const { return FIndex >= 0 ? FItems[FIndex] : QString(); }
  void setCurrentText(const QString &text) {
    const qsizetype i = FItems.indexOf(text);
    if (i >= 0) FIndex = int(i);
  }

private:
  QStringList FItems;
  int FIndex = -1;
};

class TCheckBox final : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)

public:
  using QObject::QObject;
  bool isChecked() const { return FChecked; }
  void setChecked(bool checked) { FChecked = checked; }

private:
  bool FChecked = false;
};

} // namespace standin

using standin::TCheckBox;
using standin::TComboBox;

TSetupWindowParts MakeSetupWindowFromLibrary(TMainForm *Main) {
  using TMake = TSetupWindowParts (*)(TMainForm *);
  QString error;
  const auto make = reinterpret_cast<TMake>(
      LoadModuleFunction(QStringLiteral("liborvatide_setup.so"), "OrvatideMakeSetupWindow", error));
  if (!make) {
    ReportError(Main, QStringLiteral("The setup window could not be loaded: ") + error);
    return {nullptr, nullptr};
  }
  return make(Main);
}

TDeferredSetup::TDeferredSetup(TMainForm *Main, TSetupWindowMaker Maker)
    : TPersistentForm(QStringLiteral("SetupForm")), FMain(Main), FMaker(std::move(Maker)) {
  ClockStyle = new TComboBox(this, ClockStyleItems(), 2);
  ClockStyle->setObjectName(QStringLiteral("ClockStyle"));
  FaceLanguage = new TComboBox(this, FaceLanguageItems(), 1);
  FaceLanguage->setObjectName(QStringLiteral("FaceLanguage"));
  StartupCheck = new TCheckBox(this);
  StartupCheck->setObjectName(QStringLiteral("StartupCheck"));
  StartupCheck->setChecked(true);
  // The window's patterns, registered in the window's order: each
  // registration restores what was registered so far, and the last value
  // restored is the one that stands.
  for (const char *pattern : {"TEdit.Text", "TComboBox.Text", "TLatEdit.Text", "TLngEdit.Text",
                              "TTimeZone.Text", "TComboBox.ItemIndex", "TCheckBox.Checked"})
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

#include "deferredsetup.moc"
