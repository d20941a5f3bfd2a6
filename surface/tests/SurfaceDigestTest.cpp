// The binary STL of the surface between slices, pinned byte for byte: stacks that reach every
// case of the table (noise), long runs of empty and full cells (a noisy ball beside a full
// block), shapes at the image border, each in the placements the surface calculation uses.
// A change of the walk or of the vertex computation must leave these files as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imaging/MImage.h"
#include "platform/MessageBoxService.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/calculation/SurfaceBetweenSlices.h"
#include "surface/calculation/SurfaceCalculation.h"
#include "surface/tests/StlDigest.h"
#include "surface/tests/SurfaceSlices.h"
#include "surface/tests/TestFiles.h"

namespace {

using surface_slices::MakeSlice;
using surface_slices::NoiseVolume;
using surface_slices::TwoBalls;

// value(slice, row, column) of a stack of `slices` slices of rows × columns.
struct Stack {
  const char* name;
  int slices;
  uint16_t rows;
  uint16_t columns;
  std::function<int32_t(int, int, int)> value;
};

struct Placement {
  const char* name;
  float pixel;
  uint8_t mirror;
  float cos;
  float sinTerm;
  float zBase;
  float yExtent;
  int32_t level;
};

// A ball of radius 25 pixels with noise of ±40 on every pixel, and a block that fills the
// image's right part from row 5 down, so that rows hold long runs of empty and of full cells.
int32_t BallAndBlock(const std::vector<int32_t>& noise, int k, int r, int c) {
  const double d = std::sqrt((c - 30.5) * (c - 30.5) + (r - 33.2) * (r - 33.2) +
                             (k * 3.0 - 16.0) * (k * 3.0 - 16.0));
  const int32_t ball = static_cast<int32_t>(std::lround(100.0 * (25.0 - d)));
  const int32_t block = c >= 62 && r >= 5 ? 3000 : -3000;
  return std::max(ball, block) + noise[(size_t(k) * 72 + r) * 80 + c];
}

std::vector<int32_t> Noise(size_t count) {
  std::mt19937 random(77);
  std::uniform_int_distribution<int32_t> value(-40, 40);
  std::vector<int32_t> noise(count);
  for (int32_t& v : noise) v = value(random);
  return noise;
}

class SurfaceDigestTest : public testing::Test {
 protected:
  // The digest of the file of a stack's surface: the lower cap, every pair, the upper cap.
  uint64_t SurfaceDigest(const Stack& stack, const Placement& p) {
    std::vector<std::unique_ptr<MImage32>> slices;
    for (int k = 0; k < stack.slices; ++k)
      slices.push_back(MakeSlice(stack.rows, stack.columns, 10000 + 7000 * k,
                                 [&](int r, int c) { return stack.value(k, r, c); }));
    MImage32 cap;
    EXPECT_TRUE(MakeCapImage(cap, stack.rows, stack.columns));
    const std::string path = scratch_.File("digest.stl");
    {
      StlBinaryWriter writer(path.c_str(), p.mirror != 0);
      EXPECT_TRUE(writer.IsOpen());
      const auto emit = [&](const MImage32& a, const MImage32& b) {
        SurfaceBetweenSlices(a, b, p.level, p.pixel, writer, p.mirror, p.cos, p.sinTerm, p.zBase,
                             p.yExtent);
      };
      cap.SetPositionTag(0);
      emit(cap, *slices.front());
      for (size_t k = 0; k + 1 < slices.size(); ++k) emit(*slices[k], *slices[k + 1]);
      cap.SetPositionTag(uint32_t(20000 + 7000 * stack.slices));
      emit(*slices.back(), cap);
      EXPECT_TRUE(writer.Close());
    }
    return stl_digest::FileDigest(path);
  }

  test_files::ScratchDirectory scratch_;
  vx::platform::ScriptMessageBoxSink sink_;
  vx::platform::ScopedMessageBoxSink use_{sink_};
};

TEST_F(SurfaceDigestTest, SurfacesStayByteForByteTheSame) {
  const NoiseVolume noise(6, 23, 19, 4242);
  const std::vector<int32_t> ballNoise = Noise(size_t(12) * 72 * 80);
  const Stack stacks[] = {
      {"noise", 6, 23, 19, [&](int k, int r, int c) { return noise(k, r, c); }},
      {"two balls", 9, 14, 16, TwoBalls},
      {"ball and block", 12, 72, 80,
       [&](int k, int r, int c) { return BallAndBlock(ballNoise, k, r, c); }},
      {"border", 4, 9, 11, [](int k, int r, int c) { return (r + 2 * c + 3 * k) % 5 * 60 - 110; }},
  };
  const double tilt = 17.0 * 3.14159265359 / 180.0;
  const Placement placements[] = {
      {"plain", 0.5f, 0, 1.0f, 0.0f, 0.0f, 0.0f, 0},
      {"mirrored", 0.37f, 1, 1.0f, 0.0f, 0.0f, 24.6f, 0},
      {"tilted", 0.5f, 0, float(std::cos(tilt)), float(-std::sin(tilt)), 1.5f, 0.0f, 0},
      {"tilted mirrored", 0.6f, 1, float(std::cos(tilt)), float(std::sin(tilt)), 2.0f, 30.0f, 0},
      {"level 13", 0.5f, 0, 1.0f, 0.0f, 0.0f, 0.0f, 13},
  };
  // By stack, then by placement.
  const uint64_t expected[4][5] = {
      {0xa3c6f4598ef3e187ull, 0x4da90fa2dd997c0bull, 0xf57c21e612daf2b5ull, 0x76dcb5aae6ad5d71ull,
       0x32ad318d17bdb726ull},
      {0xdfb8b14e2394df04ull, 0x1af8b59f79c21d94ull, 0x300d71101f131ea5ull, 0xf5f87bafc8a6f30eull,
       0xc20facc256a454f0ull},
      {0x4b0435c87d31af0aull, 0x589561c4af21b906ull, 0xc170f82855bcaaaeull, 0x3e8460e2ab1812c8ull,
       0xa166040027cf975dull},
      {0x94adfb96e99a4821ull, 0x5fe6b4bbd92fcb4bull, 0xfa2f7118ebb91781ull, 0xf08342991542815cull,
       0x215843df0cb17cddull},
  };
  for (int s = 0; s < 4; ++s) {
    for (int p = 0; p < 5; ++p) {
      const uint64_t digest = SurfaceDigest(stacks[s], placements[p]);
      EXPECT_EQ(digest, expected[s][p])
          << stacks[s].name << ", " << placements[p].name << ": " << stl_digest::Hex(digest);
    }
  }
}

}  // namespace
