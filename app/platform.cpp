#include "app/platform.h"

#include <QByteArray>
#include <QtGlobal>

#include <signal.h>

void ChooseX11Platform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
  // The clock repaints a few small rectangles a second. Sent within the
  // request they cost less than through shared memory, where each paint
  // first waits for the X server to be done with the previous one (a round
  // trip, and two thread switches, every second).
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

namespace {
void NoAction(int) {}
} // namespace

void TolerateFileSizeLimit() {
  // Caught by a handler that does nothing rather than ignored: an ignored
  // signal would stay ignored in the programs the clock starts (a browser),
  // a caught one is back to its default there.
  struct sigaction action {};
  action.sa_handler = NoAction;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGXFSZ, &action, nullptr);
}
