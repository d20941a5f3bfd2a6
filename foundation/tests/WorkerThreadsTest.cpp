#include "foundation/WorkerThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/tests/ScopedThreads.h"

namespace {

TEST(WorkerThreads, TheVariableGivesTheCountFromOneTo256) {
  int processors = 0;
  {
    ScopedThreads unset(std::nullopt);
    processors = WorkerThreadCount();
  }
  ASSERT_GE(processors, 1);
  struct Case {
    const char* value;
    int expected;  // 0: the processors
  };
  const Case cases[] = {
      {"1", 1},
      {"3", 3},
      {"256", 256},
      {"0", 0},
      {"257", 0},
      {"-2", 0},
      {"2x", 0},
      {"", 0},
      {" 3", 0},
      {"+3", 0},
      {"3 ", 0},
      {"abc", 0},
      {"99999999999999999999", 0},
  };
  // A build without threads always has one.
  const bool threaded = processors > 1 || [] {
    ScopedThreads two(std::string("2"));
    return WorkerThreadCount() == 2;
  }();
  for (const Case& c : cases) {
    ScopedThreads set(std::string(c.value));
    // More than the processors gives the processors; what is asked stays known.
    const int expected =
        !threaded ? 1 : (c.expected != 0 ? std::min(c.expected, processors) : processors);
    EXPECT_EQ(WorkerThreadCount(), expected) << c.value;
    EXPECT_EQ(WorkerThreadsAsked(), c.expected) << c.value;
  }
}

TEST(WorkerThreads, EveryPieceRunsOnce) {
  for (const int threads : {1, 2, 5}) {
    for (const int count : {0, 1, 7, 1000}) {
      std::vector<int> runs(size_t(count), 0);
      ForEachPiece(threads, count, [&](int k) { ++runs[size_t(k)]; });
      EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), count) << threads << ", " << count;
    }
  }
}

TEST(WorkerThreads, ABackgroundTaskRunsOnceAndReportsWhatItThrew) {
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    std::vector<int> runs(6, 0);
    std::vector<std::future<void>> done;
    for (size_t k = 0; k < runs.size(); ++k)
      done.push_back(RunInBackground(threads, [&runs, k] { ++runs[k]; }));
    for (std::future<void>& d : done) d.get();
    EXPECT_EQ(runs, std::vector<int>(6, 1));
    std::future<void> failed = RunInBackground(threads, [] { throw std::runtime_error("no"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
  }
}

}  // namespace
