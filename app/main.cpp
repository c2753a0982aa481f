// Orvatide: a planetary-hours clock that stays on top of the desktop.
#include "app/deferredsetup.h"
#include "app/mainform.h"
#include "app/modules.h"
#include "app/platform.h"
#include "app/services.h"
#include "clock/clockpixels.h"
#include "clock/dtplanetaryclock.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSessionManager>

int main(int argc, char **argv) {
  ChooseX11Platform();
  QApplication app(argc, argv);
  // The title names the settings file and the motto store.
  QApplication::setApplicationName(QStringLiteral("Orvatide"));
  QApplication::setWindowIcon(
      QIcon(QPixmap::fromImage(orvatide::ReadPicture(QStringLiteral(":/app/orvatide.png"), "PNG"))));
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

  // The bells ring through a library loaded at the first bell.
  orvatide::SetDefaultBellSinkFactory([] { return MakeBellSinkFromLibrary(); });

  TMainForm MainForm;
  errorParent = &MainForm;
  // The setup window's choices (face style, language, start at log-on) and
  // its "Setup" menu entry; the window itself is made when first asked for
  // and kept to the end.
  TDeferredSetup Setup(&MainForm, MakeSetupWindowFromLibrary);
  QObject::connect(&MainForm, &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &MainForm,
                   [&MainForm](QSessionManager &) { MainForm.SaveState(); });
  MainForm.show();
  const int result = QApplication::exec();
  orvatide::SetClockErrorSink(nullptr);
  return result;
}
