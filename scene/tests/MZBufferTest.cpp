// Clears, depth read-back, the depth plane, depth shading and the clip plane of the render
// buffer.
#include "scene/raster/MZBuffer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/MTransform.h"
#include "scene/tests/RasterFixtures.h"

namespace {

TEST(MZBuffer, ClearsSetTheBackgroundAndTheRange) {
  Frame frame(5, 3);
  MZBuffer& buffer = frame.Buffer();
  EXPECT_EQ(buffer.BackgroundDepth(), -FLT_MAX);
  EXPECT_TRUE(buffer.Range().IsEmpty());
  buffer.Clear(3.5f);
  EXPECT_EQ(frame.Depth(4, 2), 3.5f);
  EXPECT_EQ(buffer.Range().min, 3.5f);
  EXPECT_EQ(buffer.Range().max, 3.5f);
  // Outside the target the background depth answers, a negative coordinate included.
  EXPECT_EQ(buffer.GetDepth(5, 0), 3.5f);
  EXPECT_EQ(buffer.GetDepth(0, 3), 3.5f);
  EXPECT_EQ(buffer.GetDepth(uint32_t(-1), 1), 3.5f);
  buffer.ClearRGB(0x00112233u);
  EXPECT_EQ(frame.Rgb(2, 1), 0x00112233u);
  EXPECT_EQ(buffer.GetDepth(2, 1), -FLT_MAX);
  EXPECT_TRUE(buffer.Range().IsEmpty());

  // A clear depth that is not a number, or below −FLT_MAX, is the depth of nothing drawn.
  for (const float odd :
       {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
    buffer.Clear(odd);
    EXPECT_EQ(buffer.BackgroundDepth(), -FLT_MAX);
    EXPECT_EQ(frame.Depth(1, 1), -FLT_MAX);
    EXPECT_TRUE(buffer.Range().IsEmpty());
  }

  Frame indexed(5, 3, true);
  indexed.Buffer().ClearIndexed(42);
  EXPECT_EQ(indexed.Index(4, 2), 42);

  buffer.FillDepthPlane(1, 2, 3);
  EXPECT_EQ(buffer.GetDepth(4, 2), 15.0f);
  EXPECT_EQ(buffer.BackgroundDepth(), -FLT_MAX);
  EXPECT_TRUE(buffer.Range().IsEmpty());

  // Without a target nothing is drawn or read.
  MZBuffer none;
  none.SetTarget(nullptr, nullptr, 5, 3);
  none.ClearRGB(1);
  EXPECT_FALSE(none.PrepareTriangle({0, 0, 0}, {4, 1, 0}, {0, 2, 0}));
  EXPECT_FALSE(none.DrawPointRGB({1, 1, 0}, 1, 1));
  EXPECT_EQ(none.GetDepth(0, 0), -FLT_MAX);
}

// A frame whose running range is [0, 10], with the pixels and depths given.
struct Shaded {
  Frame frame;
  Shaded(bool indexed, const std::vector<float>& depths)
      : frame(int32_t(depths.size()), 1, indexed) {
    frame.Buffer().Clear(0.0f);
    EXPECT_TRUE(frame.Buffer().ScanTriangle({0, -1, 10}, {5, 0.5f, 10}, {0, 2, 10}));
    frame.DepthValues() = depths;
  }
};

TEST(MZBuffer, DepthShadingOfPaletteIndices) {
  const float background = -FLT_MAX;
  const std::vector<float> depths = {10, 10, 0, 5, 0, background, 0, 20, 0};
  const std::vector<uint8_t> indices = {5, 30, 30, 70, 200, 30, 50, 30, 9};
  const uint8_t ramps[] = {10, 50, 100};
  {
    Shaded shaded(true, depths);
    shaded.frame.IndexPixels() = indices;
    shaded.frame.Buffer().DepthToColorIndex(ramps, 3, 0.5f);
    // Below the first ramp; the nearest; the farthest (base + trunc(m · (c − base))); halfway
    // in the second ramp; the last ramp; the background; a ramp start; beyond the range.
    const std::vector<uint8_t> want = {5, 30, 20, 65, 150, 30, 50, 30, 9};
    EXPECT_EQ(shaded.frame.IndexPixels(), want);
  }
  {
    // One ramp start: every index at or above it uses it as the base.
    Shaded shaded(true, depths);
    shaded.frame.IndexPixels() = indices;
    shaded.frame.Buffer().DepthToColorIndex(ramps, 1, 0.5f);
    EXPECT_EQ(shaded.frame.Index(4, 0), 10 + 95);
    EXPECT_EQ(shaded.frame.Index(3, 0), 10 + 45);
  }
  {
    // An empty table changes nothing.
    Shaded shaded(true, depths);
    shaded.frame.IndexPixels() = indices;
    shaded.frame.Buffer().DepthToColorIndex(ramps, 0, 0.5f);
    EXPECT_EQ(shaded.frame.IndexPixels(), indices);
  }
}

TEST(MZBuffer, DepthShadingOfTrueColour) {
  const uint32_t pixel = 0xABC86432u;  // red 200, green 100, blue 50, a fourth byte kept
  Shaded shaded(false, {0, 10, 5, -FLT_MAX, 40, -5});
  shaded.frame.RgbPixels().assign(6, pixel);
  shaded.frame.Buffer().DepthToRGB(0.5f);
  const std::vector<uint32_t> want = {0xAB643219u, pixel, 0xAB964B25u, pixel, pixel, 0xAB643219u};
  EXPECT_EQ(shaded.frame.RgbPixels(), want);
}

TEST(MZBuffer, DepthShadingOfAFlatOrEmptyRangeChangesNothing) {
  // A flat face facing the viewer: one depth drawn, the factor 1.
  Frame flat(12, 8);
  ASSERT_TRUE(flat.Triangle({0, 0, 4}, {11, 3, 4}, {0, 7, 4}, 0x00808080u));
  const std::vector<uint32_t> before = flat.RgbPixels();
  flat.Buffer().DepthToRGB(0.2f);
  EXPECT_EQ(flat.RgbPixels(), before);
  Frame flatIndexed(12, 8, true);
  ASSERT_TRUE(flatIndexed.Buffer().PrepareTriangle({0, 0, 4}, {11, 3, 4}, {0, 7, 4}));
  flatIndexed.Buffer().FillSpans(40, 40);
  const uint8_t ramps[] = {10};
  const std::vector<uint8_t> indexedBefore = flatIndexed.IndexPixels();
  flatIndexed.Buffer().DepthToColorIndex(ramps, 1, 0.2f);
  EXPECT_EQ(flatIndexed.IndexPixels(), indexedBefore);

  // Nothing drawn: nothing shaded, the background among it.
  Frame empty(4, 4, true);
  empty.IndexPixels().assign(16, 77);
  empty.Buffer().DepthToColorIndex(ramps, 1, 0.2f);
  EXPECT_EQ(empty.Index(1, 1), 77);
  // A cleared depth other than −FLT_MAX counts as drawn, at the one depth of the range.
  empty.Buffer().Clear(2.0f);
  empty.Buffer().DepthToColorIndex(ramps, 1, 0.2f);
  EXPECT_EQ(empty.Index(1, 1), 77);
}

TEST(MZBuffer, ClipPlaneToScreen) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const MTransform identity;
  const struct {
    float normal[3], point[3];
    float c, a, b;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 5}, 5, 0, 0},
      {{1, 0, 1}, {2, 0, 0}, 2, -1, 0},
      {{0, -2, 4}, {0, 2, 1}, 0, 0, 0.5f},
      // Edge-on, a tiny z that would make the plane infinite, a non-finite normal.
      {{1, 0, 0}, {3, 0, 0}, FLT_MAX, 0, 0},
      {{1, 0, 1e-40f}, {3, 0, 0}, FLT_MAX, 0, 0},
      {{nan, 0, 1}, {3, 0, 0}, FLT_MAX, 0, 0},
  };
  for (const auto& k : cases) {
    float c = -1, a = -1, b = -1;
    ClipPlaneToScreen(c, a, b, identity, k.normal, k.point);
    EXPECT_EQ(c, k.c) << k.normal[0] << " " << k.normal[2];
    EXPECT_EQ(a, k.a);
    EXPECT_EQ(b, k.b);
  }
  // The normal turns with the transform's matrix, the point with the whole transform.
  MTransform turn;
  turn.SetRotationTranslation(90, 0, 0, 0, 0, 0);
  turn.SetTranslation(-1, -1, -1);
  const float normal[3] = {0, 1, 0};
  const float point[3] = {0, 3, 0};
  float c, a, b;
  ClipPlaneToScreen(c, a, b, turn, normal, point);
  float px = point[0], py = point[1], pz = point[2];
  turn.Apply(px, py, pz);
  EXPECT_NEAR(c, pz, 1e-5);
  EXPECT_NEAR(a, 0, 1e-6);
  EXPECT_NEAR(b, 0, 1e-6);
}

}  // namespace
