/*
 * Checks that the worker count follows VEXORA_THREADS, that each piece of work runs once, and that
 * a surface file has the same bytes for any of the thread counts tried. The tests steer the count
 * through the process environment, which ScopedThreads changes for one scope and then puts back.
 * The count therefore has to be asked for while such an object is alive. The byte comparison
 * builds the same surface with one thread first and takes that file as the reference.
 */
#include "surface/WorkerThreads.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/MImage.h"
#include "platform/MessageBoxService.h"
#include "surface/StlBinaryWriter.h"
#include "surface/SurfaceBetweenSlices.h"
#include "surface/tests/SurfaceSlices.h"
#include "surface/tests/TestFiles.h"

namespace {

using surface_slices::MakeSlice;
using surface_slices::NoiseVolume;

// Sets VEXORA_THREADS (unsets it for nullopt) for the scope, restoring what was there.
class ScopedThreads {
 public:
  explicit ScopedThreads(std::optional<std::string> value) {
    // Copied into a string before the variable is changed, because setenv and unsetenv may
    // invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("VEXORA_THREADS")) previous_ = old;
    if (value)
      setenv("VEXORA_THREADS", value->c_str(), 1);
    else
      unsetenv("VEXORA_THREADS");
  }
  ~ScopedThreads() {
    if (previous_)
      setenv("VEXORA_THREADS", previous_->c_str(), 1);
    else
      unsetenv("VEXORA_THREADS");
  }
  ScopedThreads(const ScopedThreads&) = delete;
  ScopedThreads& operator=(const ScopedThreads&) = delete;

 private:
  // Empty when the variable was not set, which the destructor keeps apart from a variable set to
  // an empty text.
  std::optional<std::string> previous_;
};

TEST(WorkerThreads, TheVariableGivesTheCountFromOneTo256) {
  int processors = 0;
  {
    // The count without the variable is the baseline that every refused value below must fall back
    // to.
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
    // A baseline of 1 can mean a single processor or a build without threads; asking for 2 tells
    // them apart.
    ScopedThreads two(std::string("2"));
    return WorkerThreadCount() == 2;
  }();
  for (const Case& c : cases) {
    ScopedThreads set(std::string(c.value));
    // With threads and 8 processors, "3" expects 3 and "257" expects 8; without threads both
    // expect 1.
    const int expected = !threaded ? 1 : (c.expected != 0 ? c.expected : processors);
    EXPECT_EQ(WorkerThreadCount(), expected) << c.value;
  }
}

class ThreadedSurfaceTest : public testing::Test {
 protected:
  // The bytes of the STL file of the surface between each pair of the slices.
  std::string SurfaceBytes(const std::vector<std::unique_ptr<MImage32>>& slices, uint8_t mirror,
                           float cos, float sinTerm) {
    const std::string path = scratch_.File("threads.stl");
    {
      // The inner scope ends the writer's life before the file is read back.
      StlBinaryWriter writer(path.c_str(), mirror != 0);
      EXPECT_TRUE(writer.IsOpen());
      // Comparing k + 1 with the size avoids the wrap of size() - 1 on an empty vector; three
      // slices give the pairs 0-1 and 1-2.
      for (size_t k = 0; k + 1 < slices.size(); ++k)
        SurfaceBetweenSlices(*slices[k], *slices[k + 1], 0, 0.45f, writer, mirror, cos, sinTerm,
                             1.0f, 90.0f);
      EXPECT_TRUE(writer.Close());
    }
    return test_files::ReadAll(path);
  }

  test_files::ScratchDirectory scratch_;
  // Declared before use_, so the sink is destroyed after the object that refers to it.
  vx::platform::ScriptMessageBoxSink sink_;
  vx::platform::ScopedMessageBoxSink use_{sink_};
};

TEST(WorkerThreads, EveryPieceRunsOnce) {
  for (const int threads : {1, 2, 5}) {
    for (const int count : {0, 1, 7, 1000}) {
      std::vector<int> runs(size_t(count), 0);
      // Each piece writes its own element, so no lock is needed. A skipped piece leaves 0 and a
      // repeated one 2, and either makes the number of ones fall short of count.
      ForEachPiece(threads, count, [&](int k) { ++runs[size_t(k)]; });
      EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), count) << threads << ", " << count;
    }
  }
}

TEST_F(ThreadedSurfaceTest, ManyThreadsWriteTheBytesOfOne) {
  // Noise crosses nearly every cell, many pieces' worth; a ball beside it leaves runs of
  // empty cells and columns without any.
  const NoiseVolume noise(3, 150, 170, 99);
  std::vector<std::unique_ptr<MImage32>> slices;
  for (int k = 0; k < 3; ++k)
    slices.push_back(MakeSlice(150, 170, 5000 * k, [&](int r, int c) {
      if (c < 100) return noise(k, r, c);
      // The ball is centred on row 75, column 135 of the middle slice, as 10 * k - 10 gives -10, 0
      // and 10. The value is 3000 at the centre, 0 at distance 30 and negative beyond.
      const double d = std::hypot(r - 75.0, c - 135.0, 10.0 * k - 10.0);
      return int32_t(std::lround(100.0 * (30.0 - d)));
    }));
  const float tilt = 0.3f;
  struct Placement {
    uint8_t mirror;
    float cos, sinTerm;
  };
  for (const Placement& p :
       {Placement{0, 1.0f, 0.0f}, Placement{1, std::cos(tilt), std::sin(tilt)}}) {
    std::string one;
    {
      ScopedThreads threads(std::string("1"));
      one = SurfaceBytes(slices, p.mirror, p.cos, p.sinTerm);
    }
    // A binary STL has 84 bytes before its triangles and 50 for each, so this demands more than
    // 40000 triangles (2000084 bytes) and rules out a match of nearly empty files.
    ASSERT_GT(one.size(), size_t(84 + 50 * 40000));
    for (const char* count : {"3", "8"}) {
      ScopedThreads threads{std::string(count)};
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of binary data.
      EXPECT_TRUE(SurfaceBytes(slices, p.mirror, p.cos, p.sinTerm) == one)
          << count << " threads, mirror " << int(p.mirror);
    }
  }
}

}  // namespace
