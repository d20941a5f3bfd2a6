#include "platform/FatalExit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vx::platform {
namespace {

TEST(FatalExitDeathTest, EndsTheProcessWithTheCodeGiven) {
  EXPECT_EXIT(FatalExit(3), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(FatalExit(1), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(FatalExit(0), testing::ExitedWithCode(1), "");
}

TEST(FatalExitDeathTest, PendingOutputIsWrittenBeforeTheEnd) {
  EXPECT_EXIT(
      {
        std::setvbuf(stderr, nullptr, _IOFBF, 1024);
        std::fputs("last words", stderr);
        FatalExit(2);
      },
      testing::ExitedWithCode(2), "last words");
}

void AnnouncingHandler(int exitCode) { std::fprintf(stderr, "handler saw %d", exitCode); }

TEST(FatalExitDeathTest, AHandlerThatReturnsStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        SetFatalExitHandler(AnnouncingHandler);
        FatalExit(5);
      },
      testing::ExitedWithCode(5), "handler saw 5");
}

struct Intercepted {
  int exitCode;
};

void InterceptingHandler(int exitCode) { throw Intercepted{exitCode}; }

TEST(FatalExit, AHandlerCanInterceptTheEnd) {
  EXPECT_EQ(SetFatalExitHandler(InterceptingHandler), nullptr);
  int seen = 0;
  try {
    FatalExit(7);
  } catch (const Intercepted& intercepted) {
    seen = intercepted.exitCode;
  }
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(SetFatalExitHandler(nullptr), InterceptingHandler);
}

}  // namespace
}  // namespace vx::platform
