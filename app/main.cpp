// Orvatide: a planetary-hours clock that stays on top of the desktop.
#include "app/mainform.h"
#include "app/onlineservices.h"
#include "app/platform.h"
#include "app/services.h"
#include "app/deferredsetup.h"
#include "clock/dtplanetaryclock.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QSessionManager>

int main(int argc, char **argv) {
  ChooseX11Platform();
  QApplication app(argc, argv);
  // The title names the settings file and the motto store.
  QApplication::setApplicationName(QStringLiteral("Orvatide"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/orvatide.png")));
  // The clock lives on in the tray while its window is hidden; it ends by "Exit".
  QApplication::setQuitOnLastWindowClosed(false);

  // The clock's failures (a tick, a paint, the Moon picture) are shown like
  // every other error, over the main window. They are shown from the event
  // loop, after the tick or paint that met them has finished.
  QPointer<QWidget> errorParent;
  orvatide::SetClockErrorSink([&app, &errorParent](const QString &message) {
    QMetaObject::invokeMethod(
        &app, [&errorParent, message] { ReportError(errorParent.data(), message); }, Qt::QueuedConnection);
  });

  // The place lookup's notices and errors (its API key is read when the
  // setup window is first made).
  RouteOnlineMessages();

  TMainForm MainForm;
  errorParent = &MainForm;
  // The setup window's choices (face style, language, start at log-on) and
  // its "Setup" menu entry; the window itself is made when first asked for
  // and kept to the end.
  TDeferredSetup Setup(&MainForm);
  QObject::connect(&MainForm, &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &MainForm,
                   [&MainForm](QSessionManager &) { MainForm.SaveState(); });
  MainForm.show();
  const int result = QApplication::exec();
  orvatide::SetClockErrorSink(nullptr);
  UnrouteOnlineMessages();
  return result;
}
