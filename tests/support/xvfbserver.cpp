#include "xvfbserver.h"

#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int MsecsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Whether the process ended before the deadline (and was reaped).
bool Reaped(pid_t pid, Clock::time_point end) {
  for (;;) {
    if (waitpid(pid, nullptr, WNOHANG) != 0) return true;
    if (MsecsLeft(end) == 0) return false;
    poll(nullptr, 0, 10);
  }
}

} // namespace

TXvfb::TXvfb(const std::string &Screen, int Seconds) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    FError = "no pipe";
    return;
  }
  FPid = fork();
  if (FPid == 0) {
    // It ends with the test, whatever happens to the test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The write end stays open across exec; nothing else of the test does.
    fcntl(fds[1], F_SETFD, 0);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", Screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (FPid < 0) {
    close(fds[0]);
    FError = "could not fork";
    return;
  }
  // The server writes its display number and a newline once it accepts clients.
  const auto end = Clock::now() + std::chrono::seconds(Seconds);
  std::string number;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, MsecsLeft(end));
    if (ready < 0) continue;
    if (ready == 0) {
      FError = "Xvfb did not announce a display within " + std::to_string(Seconds) + " s";
      break;
    }
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) {
      FError = "Xvfb ended without announcing a display (is it installed?)";
      break;
    }
    number.append(buffer, size_t(n));
    if (number.find('\n') != std::string::npos) {
      number.erase(number.find('\n'));
      FDisplay = ":" + number;
      break;
    }
  }
  close(fds[0]);
}

TXvfb::~TXvfb() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  if (!Reaped(FPid, Clock::now() + std::chrono::seconds(10))) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
}
