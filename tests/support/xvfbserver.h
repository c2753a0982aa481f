#pragma once
// A virtual X server of the test's own. Xvfb chooses a free display number
// and writes it to a pipe (-displayfd), so no number is guessed and tests
// running side by side never meet.
#include <string>

#include <sys/types.h>

class TXvfb {
public:
  // Starts Xvfb with one screen of that geometry and waits at most Seconds
  // for it to announce its display.
  explicit TXvfb(const std::string &Screen = "1280x800x24", int Seconds = 30);
  ~TXvfb();
  TXvfb(const TXvfb &) = delete;
  TXvfb &operator=(const TXvfb &) = delete;

  // ":N" once the server runs; empty when it did not start.
  const std::string &Display() const { return FDisplay; }
  // Why it did not start.
  const std::string &Error() const { return FError; }

private:
  pid_t FPid = -1;
  std::string FDisplay;
  std::string FError;
};
