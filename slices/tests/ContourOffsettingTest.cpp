// The point filters and the steps of contour offsetting, and the settings that the layer calls
// change only for their duration.
#include "slices/contours/ContourOffsetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "slices/contours/ContourList.h"
#include "slices/contours/ContourPointFilters.h"
#include "slices/contours/IntegerGeometry.h"
#include "slices/contours/MFixParams.h"
#include "slices/contours/OffsetGeometry.h"

namespace {

using Points = std::vector<int32_t>;

MPolyline* Contour(const Points& xy, uint8_t outer = kPolylineOuter,
                   uint8_t orientation = kPolylineClockwise) {
  MPolyline* p = new MPolyline;
  p->SetPoints(xy.data(), int32_t(xy.size() / 2));
  p->kind = kPolylineClosed;
  p->outer = outer;
  p->orientation = orientation;
  return p;
}

Points PointsOf(const MPolyline& p) { return Points(p.points, p.points + 2 * p.count); }

TEST(ContourPointFilters, Cases) {
  struct Case {
    const char* caption;
    std::function<bool(MPolyline&)> filter;
    Points input;
    Points expected;
  };
  const std::vector<Case> cases = {
      {"straight points go",
       [](MPolyline& p) { return RemoveStraightPoints(p); },
       {0, 0, 0, 50, 0, 100, 100, 100, 100, 0},
       {0, 0, 0, 100, 100, 100, 100, 0}},
      {"a reversing point goes too",
       [](MPolyline& p) { return RemoveStraightPoints(p); },
       {0, 0, 0, 100, 50, 100, 100, 100, 150, 100, 100, 100, 100, 0},
       {0, 0, 0, 100, 100, 100, 100, 0}},
      {"three points on a line stay",
       [](MPolyline& p) { return RemoveStraightPoints(p); },
       {0, 0, 5, 0, 10, 0},
       {0, 0, 5, 0, 10, 0}},
      {"coincident points go, the closing copy too",
       [](MPolyline& p) { return RemoveCoincidentPoints(p); },
       {0, 0, 0, 0, 5, 0, 5, 5, 5, 5, 0, 0},
       {0, 0, 5, 0, 5, 5}},
      {"equal points: trailing ones near point 0 go first",
       [](MPolyline& p) { return ReduceEqualPoints(p, 10); },
       {0, 0, 0, 100, 100, 100, 100, 0, 5, 5, 3, -4},
       {0, 0, 0, 100, 100, 100, 100, 0}},
      {"equal points: points within e of the anchor go",
       [](MPolyline& p) { return ReduceEqualPoints(p, 10); },
       {0, 0, 0, 100, 6, 108, 100, 100, 100, 0},
       {0, 0, 0, 100, 100, 100, 100, 0}},
      {"equal points: a distance just over e stays",
       [](MPolyline& p) { return ReduceEqualPoints(p, 9); },
       {0, 0, 0, 100, 6, 108, 100, 100, 100, 0},
       {0, 0, 0, 100, 6, 108, 100, 100, 100, 0}},
      {"equal points never leave 2 or fewer",
       [](MPolyline& p) { return ReduceEqualPoints(p, 1000); },
       {0, 0, 0, 100, 100, 100, 100, 0},
       {0, 0, 0, 100, 100, 100, 100, 0}},
      {"near points: e = 0 changes nothing",
       [](MPolyline& p) { return MergeNearPoints(p, 0, 10); },
       {0, 0, 0, 100, 1, 100, 100, 100, 100, 0},
       {0, 0, 0, 100, 1, 100, 100, 100, 100, 0}},
      {"near points: three points change nothing",
       [](MPolyline& p) { return MergeNearPoints(p, 50, 10); },
       {0, 0, 0, 1, 1, 1},
       {0, 0, 0, 1, 1, 1}},
      {"near points: a short edge whose offset keeps its way stays",
       [](MPolyline& p) { return MergeNearPoints(p, 50, 10); },
       {0, 0, 0, 100, 95, 100, 100, 95, 100, 0},
       {0, 0, 0, 100, 95, 100, 100, 95, 100, 0}},
      {"near points: a short edge that an inward offset reverses is collapsed",
       [](MPolyline& p) { return MergeNearPoints(p, 50, -10); },
       {0, 0, 0, 100, 95, 100, 100, 95, 100, 0},
       {0, 0, 0, 100, 97, 97, 100, 0}},
      {"out of line: a point within e of the line through the two before it goes",
       [](MPolyline& p) { return ReduceDataForward(p, 200); },
       {0, 0, 0, 30000, 150, 60000, 0, 100000, 100000, 100000, 100000, 0},
       {0, 0, 0, 30000, 0, 100000, 100000, 100000, 100000, 0}},
      {"out of line backwards: measured from the other side it is further off",
       [](MPolyline& p) { return ReduceData(p, 200); },
       {0, 0, 0, 30000, 150, 60000, 0, 100000, 100000, 100000, 100000, 0},
       {0, 0, 0, 30000, 150, 60000, 0, 100000, 100000, 100000, 100000, 0}},
      {"spikes: a sharp corner the offset moves into is cut back",
       [](MPolyline& p) { return SmoothSpikes(p, 10); },
       {0, 0, 0, 100, 48, 100, 48, 60, 50, 10, 52, 100, 100, 100, 100, 0},
       {0, 0, 0, 100, 48, 100, 48, 60, 51, 60, 52, 100, 100, 100, 100, 0}},
      {"spikes: one the offset moves away from stays",
       [](MPolyline& p) { return SmoothSpikes(p, -10); },
       {0, 0, 0, 100, 48, 100, 48, 60, 50, 10, 52, 100, 100, 100, 100, 0},
       {0, 0, 0, 100, 48, 100, 48, 60, 50, 10, 52, 100, 100, 100, 100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MPolyline* p = Contour(c.input);
    EXPECT_TRUE(c.filter(*p));
    EXPECT_EQ(PointsOf(*p), c.expected);
    delete p;
  }
}

TEST(ContourOffsetting, TheCornerOfAGentleTurnIsExact) {
  // A turn of about 0.006 degrees: rounding the two offset edges before intersecting them would
  // move the corner by thousands of units along the contour.
  const Point2i prev(0, 0), cur(1000000, 0), next(2000000, 100);
  Point2i corner(0, 0);
  ASSERT_TRUE(OffsetCorner(prev, cur, next, 10000, corner));
  const long double l2 = std::hypot(1000000.0L, 100.0L);
  const long double n2x = -100.0L / l2, n2y = 1000000.0L / l2;
  // The point at distance 10000 from both edge lines.
  const long double scale = 10000.0L / (1.0L + n2y);
  const long double x = 1000000.0L + (0.0L + n2x) * scale;
  const long double y = (1.0L + n2y) * scale;
  EXPECT_LE(std::fabs(double(corner.x - x)), 0.5);
  EXPECT_LE(std::fabs(double(corner.y - y)), 0.5);
  // Out of range: no corner.
  EXPECT_FALSE(OffsetCorner({2147483000, 0}, {2147483000, 10}, {2147482000, 10}, -10000, corner));
}

TEST(ContourOffsetting, ARoundedCornerStaysAtTheOffsetDistance) {
  ContourPoints out;
  ASSERT_TRUE(out.Allocate(3));
  const Point2i prev(0, 0), cur(10000, 100000), next(20000, 0);
  EXPECT_EQ(OffsetVertex(prev, cur, next, 5000, out), VertexOffset::kKept);
  ASSERT_EQ(out.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(PointDistance(out.At(i), cur), 5000.0, 1.5);
  // With one unit the two edge ends meet at the vertex itself: no tip, no division by zero.
  ContourPoints one;
  ASSERT_TRUE(one.Allocate(3));
  EXPECT_EQ(OffsetVertex(prev, cur, next, 1, one), VertexOffset::kKept);
  ASSERT_EQ(one.Count(), 1);
  EXPECT_TRUE(SamePoint(one.At(0), cur));
}

TEST(ContourOffsetting, ASlotNarrowerThanTwiceTheOffsetCloses) {
  MPolylineList source;
  source.AddHead(Contour({0, 0, 0, 100000, 48000, 100000, 48000, 50000, 52000, 50000, 52000, 100000,
                          100000, 100000, 100000, 0}));
  MPolylineList result;
  ASSERT_TRUE(OffsetLayer(result, source, 10000));
  ASSERT_EQ(result.count, 1);
  EXPECT_EQ(result.head->AreaSum(), 120000.0 * 120000.0);
  EXPECT_EQ(ContourList::ComputeAreaAndOrientation(*result.head), 2);
  EXPECT_EQ(result.box.minX, -10000);
  EXPECT_EQ(result.box.maxY, 110000);
}

TEST(ContourOffsetting, TheLayerCallsPutTheirSettingsBack) {
  MFixParams& params = FixParams();
  const MFixReduction before = params.reduction;
  ASSERT_EQ(offsetFactor, 1.0f);
  MPolylineList list;
  list.AddHead(Contour({0, 0, 0, 100000, 100000, 100000, 100000, 0}));
  params.filterStatus = kFilterFurther;
  ASSERT_TRUE(OffsetLayerForConversion(list, 0));
  params.filterStatus = 1;
  MPolylineList result;
  MFixReduction none;
  none.equalPointReduction = none.nearPointReduction = none.dataReduction = 0;
  ASSERT_TRUE(OffsetLayerWithSettings(result, list, 10000, none));
  ASSERT_TRUE(CleanLayerContours(result, list, 10000));
  EXPECT_EQ(offsetFactor, 1.0f);
  EXPECT_EQ(params.reduction.equalPointParameter, before.equalPointParameter);
  EXPECT_EQ(params.reduction.dataReductionParameter, before.dataReductionParameter);
  EXPECT_EQ(params.reduction.loopReduction, before.loopReduction);
  EXPECT_EQ(params.reduction.equalPointReduction, before.equalPointReduction);
  // CleanLayerContours moved nothing.
  ASSERT_EQ(result.count, 1);
  EXPECT_EQ(PointsOf(*result.head), (Points{0, 0, 0, 100000, 100000, 100000, 100000, 0}));
}

TEST(ContourOffsetting, AFactorOfZeroMovesNothing) {
  MPolylineList source;
  source.AddHead(Contour({0, 0, 0, 100000, 100000, 100000, 100000, 0}));
  offsetFactor = 0.0f;
  MPolylineList result;
  const bool ok = OffsetLayer(result, source, 10000);
  offsetFactor = 1.0f;
  ASSERT_TRUE(ok);
  ASSERT_EQ(result.count, 1);
  EXPECT_EQ(PointsOf(*result.head), PointsOf(*source.head));
  // A factor of one half moves by half the distance.
  offsetFactor = 0.5f;
  const bool half = OffsetLayer(result, source, 10000);
  offsetFactor = 1.0f;
  ASSERT_TRUE(half);
  EXPECT_EQ(PointsOf(*result.head),
            (Points{-5000, -5000, -5000, 105000, 105000, 105000, 105000, -5000}));
}

TEST(ContourOffsetting, AnOffsetThatReversesEveryEdgeRemovesTheContour) {
  MPolyline* slot = Contour({0, 0, 0, 10000, 10000, 10000, 10000, 0});
  EXPECT_GT(OffsetContour(slot, -20000), 0);
  EXPECT_EQ(slot, nullptr);
  MPolyline* line = Contour({0, 0, 10, 0});
  EXPECT_EQ(OffsetContour(line, 10), 2);
  delete line;
}

}  // namespace
