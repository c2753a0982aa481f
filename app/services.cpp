#include "app/services.h"

#include "online/programend.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Plain-text boxes: nothing the program shows is read as markup.
QMessageBox::StandardButton Box(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
  // Once the program ends, nothing is shown: a question counts as No.
  if (TProgramEnd::Begun()) return QMessageBox::NoButton;
  // Texts break their lines with CR LF or LF; the box breaks at LF.
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QMessageBox box(icon, QApplication::applicationName(), shown, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(defaultButton);
  // The clock stays on top of other windows; so must its messages.
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

class TDesktopServices final : public IAppServices {
public:
  void ShowMessage(QWidget *parent, const QString &text) override {
    Box(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
  }
  void ShowError(QWidget *parent, const QString &text) override {
    Box(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
  }
  bool Question(QWidget *parent, const QString &text) override {
    return Box(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }
  bool OpenUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
  quint32 Random(quint32 bound) override {
    return bound == 0 ? 0 : QRandomGenerator::global()->bounded(bound);
  }
};

TDesktopServices DesktopServices;
IAppServices *Replacement = nullptr;

} // namespace

IAppServices &Services() { return Replacement ? *Replacement : DesktopServices; }

IAppServices *SetServices(IAppServices *services) {
  IAppServices *previous = Replacement;
  Replacement = services;
  return previous;
}

void ReportError(QWidget *parent, const QString &text) noexcept {
  try {
    Services().ShowError(parent, text);
  } catch (...) {
    // Nowhere left to show it.
    std::fputs("orvatide: an error could not be shown\n", stderr);
  }
}
