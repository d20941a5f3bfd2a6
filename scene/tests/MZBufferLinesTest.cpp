// Points and lines in the render buffer.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/raster/MZBuffer.h"
#include "scene/tests/RasterFixtures.h"

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

Pixels Drawn(const Frame& frame) {
  Pixels drawn;
  for (int32_t y = 0; y < frame.Height(); ++y) {
    for (int32_t x = 0; x < frame.Width(); ++x) {
      if (frame.Rgb(x, y) != 0 || frame.Index(x, y) != 0) drawn.insert({x, y});
    }
  }
  return drawn;
}

TEST(MZBufferPoints, TheFloatIsTestedBeforeItIsTruncated) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Point3f p;
    bool drawn;
    std::pair<int32_t, int32_t> pixel;
  } cases[] = {
      {{9.5f, 2, 0}, true, {9, 2}},   // width − 0.5
      {{-0.5f, 2, 0}, true, {0, 2}},  // truncates to column 0
      {{10, 2, 0}, false, {}},        // width
      {{-1, 2, 0}, false, {}},        // column −1
      {{3, 5.99f, 0}, true, {3, 5}},  // height − 0.01
      {{3, 6, 0}, false, {}},         // height
      {{3e9f, 2, 0}, false, {}},      // a coordinate beyond the int32 range
      {{-3e38f, 2, 0}, false, {}},   {{nan, 2, 0}, false, {}}, {{3, nan, 0}, false, {}},
  };
  for (const auto& c : cases) {
    Frame frame(10, 6, true);
    EXPECT_EQ(frame.Buffer().DrawPoint(c.p, 1, 0), c.drawn) << c.p.x << "," << c.p.y;
    EXPECT_EQ(Drawn(frame), c.drawn ? Pixels{c.pixel} : Pixels{}) << c.p.x << "," << c.p.y;
  }
}

TEST(MZBufferPoints, CrossesOfArmsCutAtTheBorders) {
  // 8-bit: arms of n; 32-bit: arms of n / 2.
  Frame indexed(10, 6, true);
  ASSERT_TRUE(indexed.Buffer().DrawPoint({1, 4, 0}, 1, 2));
  EXPECT_EQ(Drawn(indexed), (Pixels{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {1, 2}, {1, 3}, {1, 5}}));
  Frame rgb(10, 6);
  ASSERT_TRUE(rgb.Buffer().DrawPointRGB({1, 4, 0}, 1, 1));
  EXPECT_EQ(Drawn(rgb), (Pixels{{1, 4}}));
  ASSERT_TRUE(rgb.Buffer().DrawPointRGB({6, 1, 0}, 1, 5));
  EXPECT_EQ(Drawn(rgb).size(), 1u + 5u + 4u - 1u);
  // A size from a file is held within the target: a whole row and column, and a negative size
  // draws the point's pixel alone.
  Frame huge(10, 6, true);
  ASSERT_TRUE(huge.Buffer().DrawPoint({4, 3, 0}, 1, INT_MAX));
  EXPECT_EQ(Drawn(huge).size(), 10u + 6u - 1u);
  Frame negative(10, 6, true);
  ASSERT_TRUE(negative.Buffer().DrawPoint({4, 3, 0}, 1, INT_MIN));
  EXPECT_EQ(Drawn(negative), (Pixels{{4, 3}}));
}

TEST(MZBufferPoints, PointsTestDepthButWriteNone) {
  Frame frame(12, 8);
  MZBuffer& buffer = frame.Buffer();
  ASSERT_TRUE(frame.Triangle({0, -1, 5}, {12, 3, 5}, {0, 9, 5}, 7));
  // Behind the surface: hidden. In front: drawn, the depth left as it was.
  ASSERT_TRUE(buffer.DrawPointRGB({2, 2, 4}, 9, 1));
  EXPECT_EQ(frame.Rgb(2, 2), 7u);
  ASSERT_TRUE(buffer.DrawPointRGB({2, 2, 6}, 9, 1));
  EXPECT_EQ(frame.Rgb(2, 2), 9u);
  EXPECT_EQ(frame.Depth(2, 2), 5.0f);
  // A surface drawn after the point covers it, although it lies behind the point.
  ASSERT_TRUE(frame.Triangle({0, -1, 5}, {12, 3, 5}, {0, 9, 5}, 8));
  EXPECT_EQ(frame.Rgb(2, 2), 8u);
  // Clipped: refused when it lies in front of the plane, drawn on it.
  EXPECT_FALSE(buffer.DrawPointRGBClipped({3, 3, 6}, 9, 1, 5.5f, 0, 0));
  EXPECT_TRUE(buffer.DrawPointRGBClipped({3, 3, 6}, 9, 1, 6.0f, 0, 0));
  EXPECT_EQ(frame.Rgb(3, 3), 9u);
  Frame indexed(12, 8, true);
  EXPECT_FALSE(indexed.Buffer().DrawPointClipped({3, 3, 6}, 9, 0, 8, -1, 0));
  EXPECT_TRUE(indexed.Buffer().DrawPointClipped({3, 3, 6}, 9, 0, 9, -1, 0));
}

TEST(MZBufferLines, RunsAlongTheMajorAxis) {
  const struct {
    Point3f p, q;
    Pixels want;
  } cases[] = {
      // Horizontal: both end pixels, given either way round.
      {{2, 5, 0}, {6, 5, 0}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
      {{6, 5, 0}, {2, 5, 0}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}},
      // Run length 0.75: the fourth run's limit is exactly 3.0, so (3, 3) is left out.
      {{0, 0, 0}, {3, 3, 0}, {{0, 0}, {1, 1}, {2, 2}}},
      // Two runs of five.
      {{0, 0, 0},
       {10, 1, 0},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
      // y-major towards decreasing columns.
      {{3, 0, 0}, {1, 6, 0}, {{3, 0}, {3, 1}, {2, 2}, {2, 3}, {1, 4}, {1, 5}}},
      // Vertical: both end pixels.
      {{4, 6, 0}, {4, 3, 0}, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}},
      // Both ends in one pixel: nothing.
      {{4.2f, 3.1f, 0}, {4.9f, 3.8f, 0}, {}},
      // Cut at the borders, from far beyond them.
      {{-1e30f, 2, 0}, {3, 2, 0}, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
      {{9, 5, 0}, {9, 1e38f, 0}, {{9, 5}, {9, 6}, {9, 7}}},
  };
  for (const auto& c : cases) {
    Frame frame(12, 8);
    EXPECT_TRUE(frame.Buffer().DrawLineRGB(c.p, c.q, 1)) << c.p.x << "," << c.p.y;
    EXPECT_EQ(Drawn(frame), c.want) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
    Frame indexed(12, 8, true);
    EXPECT_TRUE(indexed.Buffer().DrawLine(c.p, c.q, 1));
    EXPECT_EQ(Drawn(indexed), c.want);
  }
  // Nothing on the target, or a coordinate that is not finite.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Frame frame(12, 8);
  EXPECT_FALSE(frame.Buffer().DrawLineRGB({-5, 1, 0}, {-1, 6, 0}, 1));
  EXPECT_FALSE(frame.Buffer().DrawLineRGB({2, 8, 0}, {9, 20, 0}, 1));
  EXPECT_FALSE(frame.Buffer().DrawLineRGB({2, 3, 0}, {nan, 5, 0}, 1));
  EXPECT_FALSE(frame.Buffer().DrawLine({2, 3, 0}, {5, 5, inf}, 1));
  EXPECT_EQ(frame.Covered(), 0);
}

TEST(MZBufferLines, TheBiasShowsLinesOnAndJustBehindSurfaces) {
  for (const auto& [behind, shows] : {std::pair{0.0f, true}, {0.05f, true}, {0.2f, false}}) {
    Frame frame(12, 8);
    ASSERT_TRUE(frame.Triangle({0, -1, 1}, {12, 3, 1}, {0, 9, 1}, 7));
    ASSERT_TRUE(frame.Buffer().DrawLineRGB({1, 4, 1 - behind}, {10, 4, 1 - behind}, 9));
    EXPECT_EQ(frame.Rgb(5, 4) == 9, shows) << behind;
    EXPECT_EQ(frame.Depth(5, 4), shows ? 1 - behind + 0.1f : 1.0f) << behind;
  }
}

TEST(MZBufferLines, ClippedLinesShowOnlyTheirKeptPart) {
  // The plane depth 5 − x/2 … the line at depth 2: kept where 2 < 5 − x/2, x < 6.
  Frame frame(12, 8);
  ASSERT_TRUE(frame.Buffer().DrawLineRGBClipped({0, 3, 2}, {11, 3, 2}, 1, 5, -0.5f, 0));
  EXPECT_EQ(frame.Row(3), "######......");
  EXPECT_EQ(frame.Depth(7, 3), -FLT_MAX);
  EXPECT_EQ(frame.Depth(5, 3), 2.1f);
  // A plane that rises along y cuts a vertical line the same way.
  Frame indexed(12, 8, true);
  ASSERT_TRUE(indexed.Buffer().DrawLineClipped({4, 0, 2}, {4, 7, 2}, 1, 0, 0, 1));
  EXPECT_EQ(Drawn(indexed), (Pixels{{4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}}));
}

TEST(MZBufferLines, OnlyTheTrueColourLineWidensTheRange) {
  Frame frame(12, 8);
  MZBuffer& buffer = frame.Buffer();
  ASSERT_TRUE(buffer.DrawLineRGBClipped({1, 1, -3}, {5, 5, 9}, 1, FLT_MAX, 0, 0));
  EXPECT_TRUE(buffer.Range().IsEmpty());
  ASSERT_TRUE(buffer.DrawLineRGB({4.1f, 4.1f, 50}, {4.2f, 4.2f, 60}, 1));
  EXPECT_TRUE(buffer.Range().IsEmpty());
  // The ends as given, before the cut to the target.
  ASSERT_TRUE(buffer.DrawLineRGB({-10, 1, -3}, {5, 5, 9}, 1));
  EXPECT_EQ(buffer.Range().min, -3.0f);
  EXPECT_EQ(buffer.Range().max, 9.0f);
  Frame indexed(12, 8, true);
  ASSERT_TRUE(indexed.Buffer().DrawLine({-10, 1, -3}, {5, 5, 9}, 1));
  EXPECT_TRUE(indexed.Buffer().Range().IsEmpty());
}

}  // namespace
