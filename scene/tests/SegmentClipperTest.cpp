/*
 * Checks segment clipping against a 10 x 8 pixel target, first the interpolation that finds a
 * point on an edge at a given x or y, then the clipper itself. The clipper moves both ends in
 * place and reports whether anything is left. A table pins exact results for chosen cases, and a
 * seeded random run then checks general rules where no exact answer is listed.
 */
#include "scene/raster/SegmentClipper.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace {

void ExpectPoint(const Point3f& p, const Point3f& want, const char* name) {
  EXPECT_FLOAT_EQ(p.x, want.x) << name;
  EXPECT_FLOAT_EQ(p.y, want.y) << name;
  EXPECT_FLOAT_EQ(p.z, want.z) << name;
}

TEST(SegmentClipper, EdgeInterpolation) {
  ExpectPoint(EdgeAtY({0, 0, 0}, {10, 10, 20}, 5), {5, 5, 10}, "y");
  ExpectPoint(EdgeAtX({0, 0, 0}, {10, 10, 20}, 2.5), {2.5f, 2.5f, 5}, "x");
  // At the first point's own coordinate, or along an edge without extent: the first point.
  ExpectPoint(EdgeAtY({1, 3, 7}, {10, 10, 20}, 3), {1, 3, 7}, "first");
  // The coordinate asked for is returned as given, so y is 5 although the edge lies at 3; only x
  // and z come from the first point.
  ExpectPoint(EdgeAtY({1, 3, 7}, {10, 3, 20}, 5), {1, 5, 7}, "flat");
  ExpectPoint(EdgeAtX({1, 3, 7}, {1, 9, 20}, 4), {4, 3, 7}, "upright");
}

// High ends are cut at the last column 9 and row 7, not at 10 and 8. In "right", x = 9 is 7/18 of
// the way from 2 to 20, so z = 18 · 7/18 = 7. In "far away" the x extent of 6e38 exceeds the float
// range.
TEST(SegmentClipper, ClipsToTheTarget) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    Point3f p, q;
    bool kept;
    Point3f wantP, wantQ;
  } cases[] = {
      {"inside", {1, 2, 3}, {8, 7, 4}, true, {1, 2, 3}, {8, 7, 4}},
      {"left", {-5, 2, 0}, {5, 2, 10}, true, {0, 2, 5}, {5, 2, 10}},
      {"right", {2, 3, 0}, {20, 3, 18}, true, {2, 3, 0}, {9, 3, 7}},
      // The low end lies in the last column's pixel already: the high end stops there too.
      {"last column", {9.5f, 1, 0}, {30, 1, 0}, true, {9.5f, 1, 0}, {9.5f, 1, 0}},
      {"top and bottom", {3, -4, 0}, {3, 12, 16}, true, {3, 0, 4}, {3, 7, 11}},
      {"corner to corner", {-2, -2, 0}, {12, 12, 14}, true, {0, 0, 2}, {7, 7, 9}},
      {"far away", {-3e38f, 4, 0}, {3e38f, 4, 0}, true, {0, 4, 0}, {9, 4, 0}},
      {"left of it", {-3, 1, 0}, {-1, 5, 0}, false, {}, {}},
      {"right of it", {10, 1, 0}, {12, 5, 0}, false, {}, {}},
      {"above it", {1, -3, 0}, {5, -0.5f, 0}, false, {}, {}},
      {"below it", {1, 8, 0}, {3, 9, 0}, false, {}, {}},
      {"not finite", {1, 1, 0}, {nan, 5, 0}, false, {}, {}},
      {"infinite depth", {1, 1, 0}, {3, 5, std::numeric_limits<float>::infinity()}, false, {}, {}},
  };
  for (const auto& c : cases) {
    // The clipper overwrites its arguments, so it works on copies; a rejected segment's end points
    // are not compared.
    Point3f p = c.p, q = c.q;
    ASSERT_EQ(ClipSegmentToRect(p, q, 10, 8), c.kept) << c.name;
    if (!c.kept) continue;
    ExpectPoint(p, c.wantP, c.name);
    ExpectPoint(q, c.wantQ, c.name);
  }
  Point3f p{1, 1, 0}, q{2, 2, 0};
  EXPECT_FALSE(ClipSegmentToRect(p, q, 0, 8));
}

// One pass in x and one in y always ends inside the target, and keeps every segment that
// passes through it.
TEST(SegmentClipper, RandomSegmentsEndInsideAndStayKept) {
  // The fixed seed repeats the same segments on every run, so the index in a failure message
  // identifies one.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> near(-30, 40), exponent(0, 30), unit(0, 1);
  const int32_t width = 10, height = 8;
  // About a quarter of the coordinates get a magnitude from 1 to 1e30 with either sign; the rest
  // lie near the target.
  const auto coordinate = [&]() {
    if (random() % 4 != 0) return float(near(random));
    const double v = std::pow(10.0, exponent(random));
    return float(random() % 2 == 0 ? v : -v);
  };
  for (int i = 0; i < 20000; ++i) {
    const Point3f p0{coordinate(), coordinate(), float(near(random))};
    const Point3f q0{coordinate(), coordinate(), float(near(random))};
    Point3f p = p0, q = q0;
    const bool kept = ClipSegmentToRect(p, q, width, height);
    if (kept) {
      for (const Point3f& e : {p, q}) {
        ASSERT_TRUE(e.x >= 0 && e.x < width && e.y >= 0 && e.y < height)
            << i << ": " << e.x << "," << e.y;
      }
      continue;
    }
    // A rejected segment has no point well inside.
    for (int k = 0; k <= 200; ++k) {
      const double t = k / 200.0;
      const double x = p0.x + t * (double(q0.x) - p0.x);
      const double y = p0.y + t * (double(q0.y) - p0.y);
      // The bounds are 0.01 to 8.99 in x and 0.01 to 6.99 in y, so a segment touching only the
      // border or the strip past 9 or 7 may be rejected.
      ASSERT_FALSE(x > 0.01 && x < width - 1.01 && y > 0.01 && y < height - 1.01)
          << i << ": " << p0.x << "," << p0.y << " " << q0.x << "," << q0.y;
    }
  }
}

}  // namespace
