#include "app/platform.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QtGlobal>

#include <cerrno>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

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

namespace {

// The socket pair between the handler (it writes to [1]) and the event loop
// (it reads [0]). Made once and kept open to the end of the process: a
// handler that runs on another thread while an object goes never writes
// into a file that has taken its number.
int EndSignalSockets[2] = {-1, -1};

bool MakeEndSignalSockets() {
  static const bool made =
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, EndSignalSockets) == 0;
  return made;
}

void EndSignalHandler(int) {
  const int saved = errno;
  const char byte = 1;
  // Non-blocking: with the socket full, the byte is not needed.
  [[maybe_unused]] const ssize_t written = ::write(EndSignalSockets[1], &byte, 1);
  errno = saved;
}

void DrainEndSignals() {
  char bytes[64];
  while (::read(EndSignalSockets[0], bytes, sizeof bytes) > 0) {
  }
}

const int EndSignalNumbers[] = {SIGTERM, SIGHUP, SIGINT};

bool Ignored(int Number) {
  struct sigaction current {};
  return sigaction(Number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void Catch(int Number, void (*Handler)(int)) {
  struct sigaction action {};
  action.sa_handler = Handler;
  sigemptyset(&action.sa_mask);
  for (const int other : EndSignalNumbers) sigaddset(&action.sa_mask, other);
  action.sa_flags = SA_RESTART;
  sigaction(Number, &action, nullptr);
}

} // namespace

TEndSignals::TEndSignals(QObject *parent) : QObject(parent) {
  // Without the sockets the signals keep their default action.
  if (!MakeEndSignalSockets()) return;
  DrainEndSignals();
  FNotifier = new QSocketNotifier(EndSignalSockets[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] {
    DrainEndSignals();
    FNotifier->setEnabled(false);
    emit Received();
  });
  // A signal ignored at the start (nohup, a job started with '&') stays ignored.
  for (const int number : EndSignalNumbers)
    if (!Ignored(number)) {
      Catch(number, EndSignalHandler);
      FCaught.push_back(number);
    }
}

TEndSignals::~TEndSignals() {
  // Caught rather than ignored: the programs the clock starts get them back
  // at their default (see TolerateFileSizeLimit).
  for (const int number : FCaught) Catch(number, NoAction);
}
