// The surface between slices computed on several threads writes the bytes of one thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/tests/ScopedThreads.h"
#include "imaging/MImage.h"
#include "platform/MessageBoxService.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/calculation/SurfaceBetweenSlices.h"
#include "surface/tests/SurfaceSlices.h"
#include "surface/tests/TestFiles.h"

namespace {

using surface_slices::MakeSlice;
using surface_slices::NoiseVolume;

class ThreadedSurfaceTest : public testing::Test {
 protected:
  // The bytes of the STL file of the surface between each pair of the slices.
  std::string SurfaceBytes(const std::vector<std::unique_ptr<MImage32>>& slices, uint8_t mirror,
                           float cos, float sinTerm) {
    const std::string path = scratch_.File("threads.stl");
    {
      StlBinaryWriter writer(path.c_str(), mirror != 0);
      EXPECT_TRUE(writer.IsOpen());
      for (size_t k = 0; k + 1 < slices.size(); ++k)
        SurfaceBetweenSlices(*slices[k], *slices[k + 1], 0, 0.45f, writer, mirror, cos, sinTerm,
                             1.0f, 90.0f);
      EXPECT_TRUE(writer.Close());
    }
    return test_files::ReadAll(path);
  }

  test_files::ScratchDirectory scratch_;
  vx::platform::ScriptMessageBoxSink sink_;
  vx::platform::ScopedMessageBoxSink use_{sink_};
};

TEST_F(ThreadedSurfaceTest, ManyThreadsWriteTheBytesOfOne) {
  // Noise crosses nearly every cell, many pieces' worth; a ball beside it leaves runs of
  // empty cells and columns without any.
  const NoiseVolume noise(3, 150, 170, 99);
  std::vector<std::unique_ptr<MImage32>> slices;
  for (int k = 0; k < 3; ++k)
    slices.push_back(MakeSlice(150, 170, 5000 * k, [&](int r, int c) {
      if (c < 100) return noise(k, r, c);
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
    ASSERT_GT(one.size(), size_t(84 + 50 * 40000));
    for (const char* count : {"3", "8"}) {
      ScopedThreads threads{std::string(count)};
      EXPECT_TRUE(SurfaceBytes(slices, p.mirror, p.cos, p.sinTerm) == one)
          << count << " threads, mirror " << int(p.mirror);
    }
  }
}

}  // namespace
