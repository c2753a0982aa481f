// A check that runs in a process of its own, for what is never undone in a
// process (the program's end, say).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <unistd.h>

// Runs Body in a child process and expects it to return 0; any other value
// fails, with what the child wrote to its error output (where
// CHECK_IN_OWN_PROCESS names the check that failed).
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

// In a Body: a check that ends it. When Condition does not hold, its text
// and line go to the child's error output, which the failed assertion
// shows, and Body returns 1.
inline int FailedInOwnProcess(const char *Check, const char *File, int Line) {
  std::fprintf(stderr, "%s:%d: failed: %s\n", File, Line, Check);
  return 1;
}

#define CHECK_IN_OWN_PROCESS(Condition)                                          \
  do {                                                                           \
    if (!(Condition)) return FailedInOwnProcess(#Condition, __FILE__, __LINE__); \
  } while (false)
