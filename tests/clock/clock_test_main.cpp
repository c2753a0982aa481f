// The clock's tests need a QApplication. They run on Qt's offscreen
// platform, or, given --xvfb, on an X server of their own: a new Xvfb that
// picks a free display itself and names it on a pipe.
#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb started for this process, ended with it.
class OwnXServer {
public:
  // Starts the server and sets DISPLAY; false when it did not come up
  // within the deadline.
  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number and a newline once it accepts
    // connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (number.empty() || number.back() != '\n') {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break; // the server ended
      number += c;
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') return false;
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  ~OwnXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

private:
  pid_t pid_ = -1;
};

} // namespace

int main(int argc, char **argv) {
  OwnXServer server;
  bool xvfb = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--xvfb") == 0) xvfb = true;
  if (xvfb && !server.Start()) {
    std::fprintf(stderr, "Xvfb could not be started.\n");
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  int result;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
