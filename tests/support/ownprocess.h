// A check that runs in a process of its own, for what is never undone in a
// process (the program's end, say).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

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
