/*
 * Checks the monitor macros against a recording sink: whether a window is created, which lines
 * reach it and what is left after cleanup. Nothing is kept unless debug mode is on and
 * MONITOR_INIT has run. The fixture puts the earlier sink back after each test.
 */
#include "setup/SetupMonitor.h"

#include <gtest/gtest.h>

namespace vx::setup {
namespace {

class SetupMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetMonitorSink(&sink_); }
  void TearDown() override {
    // Cleanup comes first, while sink_ is still the installed sink.
    MONITOR_CLEANUP();
    SetMonitorDebug(false);
    SetMonitorSink(previous_);
  }
  RecordingMonitorSink sink_;
  MonitorSink* previous_ = nullptr;
};

TEST_F(SetupMonitorTest, WithoutDebugModeNothingHappens) {
  SetMonitorDebug(false);
  MONITOR_INIT(7, 2);
  MONITOR_ADD_TRACE("line");
  MONITOR_ADD_REPORT(true, "line");
  MONITOR_SHOW(true);
  EXPECT_EQ(sink_.created, 0);
  EXPECT_FALSE(MonitorExists());
  EXPECT_TRUE(sink_.lines.empty());
}

TEST_F(SetupMonitorTest, ReportsAndTraces) {
  SetMonitorDebug(true);
  MONITOR_ADD_TRACE("before the window");
  MONITOR_INIT(7, 2);
  // A second init is ignored while a monitor exists: one window, parent still 7.
  MONITOR_INIT(8, 2);
  EXPECT_EQ(sink_.created, 1);
  EXPECT_EQ(sink_.parent, 7u);
  MONITOR_ADD_REPORT(true, "Copy file from [%s] to [%s]", "a", "b");
  MONITOR_ADD_REPORT(false, "100%% done");
  // An argument is inserted as it is, so "%s" is not expanded again.
  MONITOR_ADD_TRACE("Working directory retrieved [%s]", "%s");
  EXPECT_EQ(sink_.lines, (std::vector<std::string>{"Copy file from [a] to [b] - SUCCESS",
                                                   "100% done - FAILED",
                                                   "Working directory retrieved [%s]"}));
  MONITOR_SHOW(false);
  EXPECT_FALSE(sink_.visible);
  MONITOR_SHOW(true);
  EXPECT_TRUE(sink_.visible);
  EXPECT_EQ(sink_.lines.size(), 3u);
  MONITOR_CLEANUP();
  EXPECT_FALSE(MonitorExists());
  EXPECT_FALSE(sink_.exists);
  MONITOR_ADD_TRACE("after");
  EXPECT_TRUE(sink_.lines.empty());
}

}  // namespace
}  // namespace vx::setup
