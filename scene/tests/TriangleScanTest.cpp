// The triangle scan conversion and the span fills of the render buffer on plain arrays.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene/raster/MZBuffer.h"
#include "scene/tests/RasterFixtures.h"

namespace {

using Picture = std::vector<std::string>;

TEST(TriangleScan, RowsAndColumnsOfSmallTriangles) {
  const struct {
    const char* name;
    Point3f a, b, c;
    Picture want;
  } cases[] = {
      // A vertex on an integer row belongs to the rows below it: y 2.0 to 5.0 covers 3, 4, 5.
      {"rows after the top vertex",
       {0, 2, 0},
       {9, 5, 0},
       {0, 5, 0},
       {"............", "............", "............", "###.........", "######......",
        "#########...", "............", "............"}},
      // Columns run from the left edge's column up to, not including, the right edge's.
      {"columns",
       {2.5f, 0.5f, 0},
       {10.5f, 4.5f, 0},
       {2.5f, 7.5f, 0},
       {"............", "..#.........", "..###.......", "..#####.....", "..#######...",
        "..#######...", "..####......", "..#........."}},
      // All three vertices inside one row: no row lies after the top vertex and not after the
      // bottom one.
      {"within one row", {1, 2.2f, 0}, {8, 2.5f, 0}, {4, 2.9f, 0}, Picture(8, "............")},
      // The middle vertex exactly on the long edge: no area.
      {"middle on the long edge", {0, 0, 0}, {4, 4, 0}, {8, 8, 0}, Picture(8, "............")},
      // A top vertex in (−1, 0) lies above row 0, which the triangle then covers.
      {"top vertex just above row 0",
       {0, -0.5f, 0},
       {10, 0.5f, 0},
       {0, 10, 0},
       {"#####.......", "#########...", "########....", "#######.....", "######......",
        "#####.......", "####........", "###........."}},
      // A middle vertex in (−1, 0): row 0 takes its right end from the lower short edge.
      {"middle vertex just above row 0",
       {0, -1.5f, 0},
       {10, -0.5f, 0},
       {0, 10, 0},
       {"#########...", "########....", "#######.....", "######......", "#####.......",
        "####........", "###.........", "##.........."}},
  };
  for (const auto& c : cases) {
    Frame frame(12, 8);
    frame.Triangle(c.a, c.b, c.c);
    EXPECT_EQ(frame.Picture(), c.want) << c.name;
  }
}

// A triangle reaching above row 0, below the last row and beside column 0 and the last column
// is cut there, and the depth at a cut span end is moved along the row: the depth of the plane
// z = x at every pixel.
TEST(TriangleScan, CutsAtTheBordersCorrectTheDepth) {
  Frame frame(12, 8);
  ASSERT_TRUE(frame.Triangle({-5, -3, -5}, {20, 4, 20}, {-5, 12, -5}));
  const Picture want = {"#####.......", "#########...", "############", "############",
                        "############", "############", "############", "##########.."};
  EXPECT_EQ(frame.Picture(), want);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      if (frame.Rgb(x, y) != 0) {
        EXPECT_EQ(frame.Depth(x, y), float(x)) << x << "," << y;
      }
    }
  }
  // A target of one row: the long edge is cut to a point at both ends.
  Frame row(8, 1);
  ASSERT_TRUE(row.Triangle({0, -5, 0}, {6, 0.3f, 0}, {0, 5, 0}));
  EXPECT_EQ(row.Row(0), "#####...");
}

// The on-screen sliver whose steps overflow 32 bits still draws its span of row 100.
TEST(TriangleScan, ASliverDrawsItsSpan) {
  Frame frame(1100, 120);
  ASSERT_TRUE(frame.Triangle({10, 99.99999f, 0}, {600, 100, 0}, {1000, 100, 0}));
  EXPECT_EQ(frame.Run(100), std::make_pair(600, 1000));
  EXPECT_EQ(frame.Covered(), 400);
}

// Quads far beyond the target cover every pixel exactly once, at the depth of their plane.
TEST(TriangleScan, HugeQuadsCoverTheTargetOnce) {
  for (const float r : {1e9f, 1.5e9f, 1e30f, FLT_MAX}) {
    Frame first(64, 48), second(64, 48);
    const Point3f a{-r, -r, 1}, b{r, -r, 1}, c{r, r, 1}, d{-r, r, 1};
    ASSERT_TRUE(first.Triangle(a, b, c)) << r;
    ASSERT_TRUE(second.Triangle(a, c, d)) << r;
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        ASSERT_NE(first.Rgb(x, y) != 0, second.Rgb(x, y) != 0) << r << " at " << x << "," << y;
        ASSERT_EQ(first.Rgb(x, y) != 0 ? first.Depth(x, y) : second.Depth(x, y), 1.0f);
      }
    }
  }
  // Rows from a y of ±FLT_MAX: a strip from x = −10 to the edges through (100, 10).
  Frame strip(64, 48);
  ASSERT_TRUE(strip.Triangle({-10, -FLT_MAX, 0}, {100, 10, 0}, {-10, FLT_MAX, 0}));
  EXPECT_EQ(strip.Covered(), 64 * 48);
}

TEST(TriangleScan, NonFiniteVerticesDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Point3f bad : {Point3f{nan, 4, 0}, Point3f{3, nan, 0}, Point3f{3, 4, nan},
                            Point3f{inf, 4, 0}, Point3f{3, -inf, 0}, Point3f{3, 4, inf}}) {
    Frame frame(12, 8);
    EXPECT_FALSE(frame.Triangle({0, 0, 0}, bad, {0, 7, 0}));
    EXPECT_FALSE(frame.Buffer().ScanTriangle({0, 0, 0}, bad, {0, 7, 0}));
    EXPECT_FALSE(frame.Buffer().ScanTriangle(bad, {0, 7, 0}, {9, 7.5f, 0}));
    EXPECT_EQ(frame.Covered(), 0);
    EXPECT_TRUE(frame.Buffer().Range().IsEmpty());
  }
}

TEST(TriangleScan, FillsTestDepthAndMarkTheFirstPixel) {
  // Of two equal depths the later fragment wins, in every fill.
  Frame frame(12, 8);
  const Point3f a{0, -1, 2}, b{11.5f, 3, 2}, c{0, 9, 2};
  frame.Triangle(a, b, c, 1);
  frame.Triangle(a, b, c, 2);
  EXPECT_EQ(frame.Rgb(0, 3), 2u);
  EXPECT_EQ(frame.Rgb(10, 3), 2u);
  // A farther fragment loses.
  frame.Triangle({0, -1, 1}, b, c, 3);
  EXPECT_EQ(frame.Rgb(0, 3), 2u);

  Frame indexed(12, 8, true);
  MZBuffer& buffer = indexed.Buffer();
  ASSERT_TRUE(buffer.PrepareTriangle(a, b, c));
  buffer.FillSpans(7, 3);
  ASSERT_TRUE(buffer.PrepareTriangle(a, b, c));
  buffer.FillSpans(9, 4);
  for (int32_t y = 0; y < 8; ++y) {
    EXPECT_EQ(indexed.Index(0, y), 9) << y;
    EXPECT_EQ(indexed.Index(1, y), 4) << y;
  }
}

TEST(TriangleScan, ClippedFillsKeepWhatLiesBehindThePlane) {
  // The plane z = 5 over the plane z = x: columns below 5 are kept; the cut-away columns keep
  // their depth and colour.
  const Point3f a{0, -1, 0}, b{12, 3.5f, 12}, c{0, 9, 0};
  Frame frame(12, 8);
  ASSERT_TRUE(frame.Buffer().PrepareTriangle(a, b, c));
  frame.Buffer().FillSpansRGBClipped(1, 1, 5, 0, 0);
  EXPECT_EQ(frame.Row(3), "#####.......");
  EXPECT_EQ(frame.Depth(6, 3), -FLT_MAX);
  // A sloped plane: depth 8 − x, kept where x < 8 − x.
  Frame sloped(12, 8, true);
  ASSERT_TRUE(sloped.Buffer().PrepareTriangle(a, b, c));
  sloped.Buffer().FillSpansClipped(2, 2, 8, -1, 0);
  EXPECT_EQ(sloped.Index(3, 3), 2);
  EXPECT_EQ(sloped.Index(4, 3), 0);

  // A plane seen edge-on (c = FLT_MAX) fills like the plain fill.
  Frame plain(12, 8), edgeOn(12, 8);
  plain.Triangle(a, b, c);
  ASSERT_TRUE(edgeOn.Buffer().PrepareTriangle(a, b, c));
  edgeOn.Buffer().FillSpansRGBClipped(1, 1, FLT_MAX, 0, 0);
  EXPECT_EQ(edgeOn.Picture(), plain.Picture());
  EXPECT_EQ(edgeOn.Depths(), plain.Depths());
}

TEST(TriangleScan, ScanWidensTheRangeByTheShortEdgesAndTheMiddle) {
  Frame frame(12, 8);
  MZBuffer& buffer = frame.Buffer();
  ASSERT_TRUE(buffer.ScanTriangle({1, 1, 3}, {9, 4, 7}, {2, 6, -2}));
  EXPECT_EQ(buffer.Range().min, -2.0f);
  EXPECT_EQ(buffer.Range().max, 7.0f);
  // The spans of the last scan: rows 2 … 6, the long edge on the left.
  const MTriangleSpans& spans = buffer.Spans();
  EXPECT_EQ(spans.TopRow(), 2);
  EXPECT_EQ(spans.LastSpanRow(), 4);
  EXPECT_EQ(spans.MiddleIndex(), 2);
  EXPECT_EQ(spans.LeftX(0), 1);
  EXPECT_EQ(spans.RightX(2), 8);
}

}  // namespace
