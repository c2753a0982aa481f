// A check that runs in a process of its own, for what is never undone in a
// process (the program's end, say).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

// Runs Body in a child process and expects it to return 0; any other value
// is the number of the check that failed.
inline void ExpectZeroInOwnProcess(const std::function<int()> &Body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int failed = Body();
        std::fflush(nullptr);
        _exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

// The checks made in a child process (ExpectChecksInOwnProcess): each one
// that fails is written by its text to the child's standard error, which
// the test's failure shows, so that every failed check is told and none
// hides another.
class TOwnProcessChecks {
public:
  // Whether Holds; when not, What is told as a failure.
  bool Check(bool Holds, const std::string &What) {
    if (!Holds) {
      std::fprintf(stderr, "Failed check: %s\n", What.c_str());
      ++FFailed;
    }
    return Holds;
  }
  int Failed() const { return FFailed; }

private:
  int FFailed = 0;
};

// Runs Body in a child process with the checks it makes; the test fails when
// one of them failed, and its message lists the texts of those that did.
inline void ExpectChecksInOwnProcess(const std::function<void(TOwnProcessChecks &)> &Body) {
  ExpectZeroInOwnProcess([&] {
    TOwnProcessChecks checks;
    Body(checks);
    return checks.Failed() == 0 ? 0 : 1;
  });
}
