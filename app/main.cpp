// Orvatide: a planetary-hours clock that stays on top of the desktop.
#include "app/mainform.h"
#include "app/platform.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>

int main(int argc, char **argv) {
  ChooseX11Platform();
  QApplication app(argc, argv);
  // The title names the settings file and the motto store.
  QApplication::setApplicationName(QStringLiteral("Orvatide"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/orvatide.png")));
  // The clock lives on in the tray while its window is hidden; it ends by "Exit".
  QApplication::setQuitOnLastWindowClosed(false);

  TMainForm MainForm;
  QObject::connect(&MainForm, &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &MainForm,
                   [&MainForm](QSessionManager &) { MainForm.SaveState(); });
  MainForm.show();
  return QApplication::exec();
}
