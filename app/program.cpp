#include "app/program.h"

#include "app/mainform.h"
#include "app/onlineservices.h"
#include "app/platform.h"
#include "app/services.h"
#include "app/singleinstance.h"
#include "clock/clockpixels.h"
#include "clock/dtplanetaryclock.h"
#include "clock/soundeffectbells.h"
#include "online/savefile.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QSessionManager>

#include <cstdio>

#include <unistd.h>

namespace {

// Ends the process with Status once nothing is left to save, without the
// destructors of the application object and of the statics. Those would
// join the threads of Qt's host name lookups, and a lookup waits on the
// system's resolver (getaddrinfo) until it gives up: with a name server that
// does not answer, seconds to half a minute after every window has gone,
// while further signals are dropped. Nothing they would do is needed: every
// file is saved and closed by now, the program's windows have gone with
// their own destructors (the update check's file with them), the instance
// lock and its socket go here first (a later start is the session's clock
// at once), and the X server, the audio system and the session bus drop a
// connection that ends.
[[noreturn]] void EndProcess(TSingleInstance &Instance, int Status) {
  Instance.Release();
  std::fflush(nullptr);
  ::_exit(Status);
}

} // namespace

int RunProgram(int argc, char **argv) {
  // A file size limit makes a save fail, and the failure is reported.
  TolerateFileSizeLimit();
  ChooseX11Platform();
  QApplication app(argc, argv);
  // SIGTERM, SIGHUP and SIGINT (a desktop without a session manager, a
  // terminal that goes, Ctrl-C in it) are caught from here on, and end the
  // clock with status 0. A signal ignored at the start (nohup, a job started
  // with '&') stays ignored.
  TEndSignals EndSignals;
  // The title names the settings file and the motto store.
  QApplication::setApplicationName(QStringLiteral("Orvatide"));
  // One clock per user session: a second start has the running clock show
  // its window and ends here, before it reads or writes any of the user's
  // files (the lock may be in the settings folder, see singleinstance.h).
  TSingleInstance Instance;
  if (Instance.Claim() == TSingleInstance::TStart::AlreadyRunning) return 0;
  // Until the clock's window is made and holds what the files gave it,
  // there is nothing to save: an end signal (with the start-up's error box
  // open, say) ends the program at once, saving nothing.
  QMetaObject::Connection EndAtStart =
      QObject::connect(&EndSignals, &TEndSignals::Received, &app, [&Instance] { EndProcess(Instance, 0); });
  // What saves that were cut short (the clock killed) left beside the
  // user's files goes.
  for (const QString &file : KeptFileNames()) RemoveSaveLeftovers(file);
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

  // The bells (the audio system is opened at the first bell).
  orvatide::SetDefaultBellSinkFactory([] { return std::make_unique<orvatide::SoundEffectBellSink>(); });
  // The place lookup's notices and errors.
  RouteOnlineMessages();

  int result = 0;
  {
    TMainForm MainForm;
    errorParent = &MainForm;
    // The setup window's choices act from the start; the window itself is
    // made when first opened.
    MainForm.RestoreSetupChoices();
    QObject::connect(&MainForm, &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // The desktop session ends: everything is saved without asking. The Quit
    // that follows ends the program whatever is open (TMainForm watches for
    // it and calls EndProgram), even when a save failed.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &MainForm,
                     [&MainForm](QSessionManager &) { MainForm.SaveState(); });
    // From now on an end signal ends the clock as the end of the session
    // does: whatever is open closes, and what the clock holds is saved.
    QObject::disconnect(EndAtStart);
    QObject::connect(&EndSignals, &TEndSignals::Received, &MainForm, [&MainForm] { MainForm.EndProgram(); });
    QObject::connect(&Instance, &TSingleInstance::ShowRequested, &MainForm,
                     [&MainForm] { Guarded(&MainForm, [&MainForm] { MainForm.MenuItem1Click(); }); });
    MainForm.show();
    result = QApplication::exec();
    orvatide::SetClockErrorSink(nullptr);
    UnrouteOnlineMessages();
    // The windows go here, the setup window's update check with its file.
  }
  EndProcess(Instance, result);
}
