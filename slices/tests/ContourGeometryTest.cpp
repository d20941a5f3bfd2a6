// The exact building blocks of the contour engine: vertex angles, products, how segments meet,
// which meetings are crossings, and point and contour containment.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "slices/contours/ContourList.h"
#include "slices/contours/IntegerGeometry.h"
#include "slices/contours/MContourOp.h"
#include "slices/contours/MSegmentTable.h"
#include "slices/NodeChain.h"
#include "slices/contours/OffsetGeometry.h"
#include "slices/contours/SegmentMeeting.h"
#include "slices/contours/VertexAngle.h"

namespace {

MPolyline* Contour(const std::vector<int32_t>& xy, uint8_t outer = kPolylineOuter) {
  MPolyline* p = new MPolyline;
  p->SetPoints(xy.data(), int32_t(xy.size() / 2));
  p->kind = kPolylineClosed;
  p->outer = outer;
  return p;
}

TEST(ContourGeometry, VertexAngle) {
  EXPECT_EQ(VertexAngle({0, 0}, {10, 0}, {20, 0}), 180.0);
  EXPECT_NEAR(VertexAngle({0, 0}, {0, 10}, {10, 10}), 90.0, 1e-9);   // right turn
  EXPECT_NEAR(VertexAngle({0, 0}, {10, 0}, {10, 10}), 270.0, 1e-9);  // left turn
  EXPECT_EQ(VertexAngle({0, 0}, {10, 0}, {0, 0}), 0.0);              // reversal
  // Differences of the whole int32 range are multiplied exactly: still straight.
  EXPECT_EQ(VertexAngle({-2147483647, -2147483647}, {0, 0}, {2147483647, 2147483647}), 180.0);
  // An edge of no length counts as pointing along +x.
  EXPECT_NEAR(VertexAngle({0, 0}, {0, 0}, {0, 10}), 270.0, 1e-9);
  const int32_t square[] = {0, 0, 0, 10, 10, 10, 10, 0};
  EXPECT_NEAR(VertexAngleOfIndex(0, square, 4), 90.0, 1e-9);
  EXPECT_NEAR(VertexAngleXY(0, 0, 0, 10, 10, 10), 90.0, 1e-9);
  EXPECT_NEAR(TurningMeasure(180.0), kContourPi, 1e-12);
  EXPECT_NEAR(TurningMeasure(270.0), kContourPi / 2, 1e-12);
  EXPECT_EQ(TurningMeasure(0.0), 0.0);
}

TEST(ContourGeometry, ProductsAndFractionsCompareExactly) {
  const Int128 big = Int128(1) << 100;
  EXPECT_EQ(CompareProducts(big, big + 1, big + 1, big), 0);
  EXPECT_EQ(CompareProducts(big, big + 1, big, big), 1);
  EXPECT_EQ(CompareProducts(-big, big, big, big), -1);
  EXPECT_EQ(CompareProducts(0, big, -1, 1), 1);
  // 1/3 against 333333333333333333/999999999999999998, which double cannot tell apart.
  const Fraction third{1, 3};
  const Fraction close{333333333333333333, 999999999999999998};
  EXPECT_EQ(CompareFractions(third, close), -1);
  EXPECT_EQ(CompareFractions(close, third), 1);
  EXPECT_EQ(CompareFractions(third, Fraction{2, 6}), 0);
}

TEST(ContourGeometry, HowSegmentsMeet) {
  struct Case {
    const char* caption;
    Point2i a1, a2, b1, b2;
    int kind;
    std::vector<Point2i> points;
  };
  const std::vector<Case> cases = {
      {"proper crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {{5, 5}}},
      {"a shared start is none", {0, 0}, {10, 0}, {0, 0}, {0, 10}, 0, {}},
      {"a start on the other's end is none", {0, 0}, {10, 0}, {5, 5}, {0, 0}, 0, {}},
      {"a shared end is a touch", {0, 0}, {10, 0}, {10, 10}, {10, 0}, 2, {{10, 0}}},
      {"A's end inside B", {0, 0}, {5, 0}, {5, -5}, {5, 5}, 2, {{5, 0}}},
      {"B's end inside A", {0, 0}, {10, 0}, {5, 5}, {5, 0}, 2, {{5, 0}}},
      {"A's start inside B is left to the segment ending there",
       {5, 0},
       {5, 5},
       {0, 0},
       {10, 0},
       0,
       {}},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, {}},
      {"collinear apart", {0, 0}, {10, 0}, {11, 0}, {20, 0}, 0, {}},
      {"collinear, end to start", {0, 0}, {10, 0}, {10, 0}, {20, 0}, 0, {}},
      {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, 4, {{5, 0}, {10, 0}}},
      {"collinear overlap against", {0, 0}, {10, 0}, {15, 0}, {5, 0}, 4, {{5, 0}, {10, 0}}},
      {"collinear overlap with a shared end",
       {0, 0},
       {10, 0},
       {5, 0},
       {10, 0},
       4,
       {{5, 0}, {10, 0}}},
      {"collinear, one inside the other, steep",
       {0, 0},
       {0, -10},
       {0, -2},
       {0, -8},
       4,
       {{0, -2}, {0, -8}}},
      {"zero length", {0, 0}, {0, 0}, {0, 0}, {10, 0}, 0, {}},
      // Near 2^30 the double products of the line equations lose the last units; the side
      // tests do not.
      {"near miss near 2^30",
       {1073741823, 0},
       {1073741824, 1073741823},
       {0, 1073741822},
       {2147483646, 1073741822},
       1,
       {{1073741824, 1073741822}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const SegmentMeeting m = MeetSegments(c.a1, c.a2, c.b1, c.b2);
    EXPECT_EQ(m.kind, c.kind);
    ASSERT_EQ(m.count, int32_t(c.points.size()));
    for (int32_t k = 0; k < m.count; ++k) {
      EXPECT_NEAR(m.point[k].x, c.points[size_t(k)].x, 0.5);
      EXPECT_NEAR(m.point[k].y, c.points[size_t(k)].y, 0.5);
    }
  }
  // Where the lines meet outside the segments the point is there too, and the found flag
  // tells a real point at the origin from parallel lines.
  double x = 7, y = 7;
  bool found = false;
  EXPECT_EQ(SegmentCrossing(x, y, found, {-10, -10}, {10, 10}, {-10, 10}, {10, -10}), 1);
  EXPECT_TRUE(found);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(SegmentCrossing(x, y, found, {0, 0}, {1, 0}, {5, 5}, {5, 6}), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(SegmentCrossing(x, y, found, {0, 0}, {10, 0}, {0, 1}, {10, 1}), 0);
  EXPECT_FALSE(found);
}

TEST(ContourGeometry, TheSegmentsOfAContourAreFoundOnce) {
  // The figure-eight crosses once; its neighbouring segments only share their vertices.
  MPolyline* eight = Contour({0, 0, 0, 10, 10, 0, 10, 10});
  MSegmentTable table;
  ASSERT_TRUE(table.AddContour(*eight, 0));
  MIntersectionList list;
  ASSERT_TRUE(MContourOp::FindIntersections(list, table));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].x, 5.0);
  EXPECT_EQ(list[0].y, 5.0);
  EXPECT_EQ(list[0].kind, 1);
  EXPECT_TRUE(MContourOp::IsCrossing(list[0]));
  // B crosses A from A's left to its right.
  const MContourOp::Directions d = MContourOp::CrossingGeometry(list[0]);
  EXPECT_GT(Cross(d.aOut, d.bIn), 0);
  delete eight;
}

TEST(ContourGeometry, CrossingOrTouchAtAVertex) {
  struct Case {
    const char* caption;
    std::vector<int32_t> xy;
    int real;  // elements that are crossings
  };
  const std::vector<Case> cases = {
      {"two squares meeting at a corner",
       {0, 0, 0, 10, 10, 10, 10, 20, 20, 20, 20, 10, 10, 10, 10, 0},
       0},
      {"a vertex resting on an edge", {0, 0, 0, 20, 20, 20, 20, 0, 10, 0, 15, 10, 5, 10, 10, 0}, 0},
      {"a vertex passing through an edge", {0, 0, 0, 10, 5, 5, 10, 0, 10, 10}, 1},
      {"two passages crossing at a shared vertex", {0, 0, 0, 10, 5, 5, 10, 0, 10, 10, 5, 5}, 1},
      {"a spike back along itself", {0, 0, 0, 10, 10, 10, 10, 5, 20, 5, 10, 5, 10, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MPolyline* contour = Contour(c.xy);
    MSegmentTable table;
    ASSERT_TRUE(table.AddContour(*contour, 0));
    MIntersectionList list;
    ASSERT_TRUE(MContourOp::FindIntersections(list, table));
    EXPECT_GT(list.Count(), 0);
    list.Purge();
    EXPECT_EQ(list.Count(), c.real);
    delete contour;
  }
}

TEST(ContourGeometry, PointsAndContoursInContours) {
  MPolyline* outer = Contour({0, 0, 0, 100, 100, 100, 100, 0});
  MPolyline* hole = Contour({20, 20, 80, 20, 80, 80, 20, 80}, kPolylineInner);
  MPolyline* island = Contour({40, 40, 40, 60, 60, 60, 60, 40});
  MPolyline* apart = Contour({200, 0, 200, 10, 210, 10, 210, 0});
  outer->next = hole;
  hole->next = island;
  island->next = apart;

  EXPECT_EQ(ContourList::PointInContour(50, 50, *outer), 1);
  EXPECT_EQ(ContourList::PointInContour(150, 50, *outer), 0);
  EXPECT_EQ(ContourList::PointInContour(0, 50, *outer), -1);     // on an edge
  EXPECT_EQ(ContourList::PointInContour(100, 100, *outer), -1);  // on a vertex
  EXPECT_EQ(ContourList::PointInContour(-1, 100, *outer), 0);    // level with a vertex
  // Exact for points a unit off a long sloped edge.
  MPolyline* wedge =
      Contour({-2000000000, -1000000001, 2000000000, 1000000001, 2000000000, -1000000001});
  EXPECT_EQ(ContourList::PointInContour(0, 0, *wedge), -1);
  EXPECT_EQ(ContourList::PointInContour(0, -1, *wedge), 1);
  EXPECT_EQ(ContourList::PointInContour(0, 1, *wedge), 0);
  delete wedge;

  EXPECT_TRUE(ContourList::ContourInContour(*island, *outer));
  EXPECT_FALSE(ContourList::ContourInContour(*outer, *island));
  EXPECT_FALSE(ContourList::ContourInContour(*apart, *outer));
  const int32_t onEdge[] = {0, 50, 50, 50};  // the first on the boundary is passed over
  EXPECT_TRUE(ContourList::AnyPointInside(onEdge, 2, *outer));
  EXPECT_FALSE(ContourList::AllPointsOutside(onEdge, 2, *outer));
  const int32_t boundaryOnly[] = {0, 50, 0, 0};
  EXPECT_FALSE(ContourList::AnyPointInside(boundaryOnly, 2, *outer));
  EXPECT_FALSE(ContourList::AllPointsOutside(boundaryOnly, 2, *outer));

  EXPECT_EQ(ContourList::NestingDepth(*outer, outer), 0);
  EXPECT_EQ(ContourList::NestingDepth(*hole, outer), 1);
  EXPECT_EQ(ContourList::NestingDepth(*island, outer), 2);
  EXPECT_TRUE(ContourList::IsConsistentlyNested(*outer, outer));
  EXPECT_TRUE(ContourList::IsConsistentlyNested(*hole, outer));
  EXPECT_TRUE(ContourList::IsConsistentlyNested(*island, outer));
  island->outer = kPolylineInner;
  EXPECT_FALSE(ContourList::IsConsistentlyNested(*island, outer));

  // Areas: the hole counted with its sign.
  EXPECT_EQ(ContourList::SignedArea(*outer), 10000.0);
  EXPECT_EQ(ContourList::SignedArea(*hole), -3600.0);
  EXPECT_EQ(ContourList::ListSignedArea(outer), 10000.0 - 3600.0 + 400.0 + 100.0);
  EXPECT_EQ(ContourList::ListArea(outer), 10000.0 + 3600.0 + 400.0 + 100.0);
  DeleteChain(outer);
}

TEST(ContourGeometry, InvertAndAddContour) {
  MPolyline empty;
  EXPECT_FALSE(ContourList::Invert(empty));
  MPolyline* head = nullptr;
  EXPECT_FALSE(ContourList::AddContour(empty, head));
  EXPECT_EQ(head, nullptr);

  MPolyline* square = Contour({0, 0, 0, 10, 10, 10, 10, 0});
  square->orientation = kPolylineClockwise;
  square->typeCode = kTypeCodeCliOuter;
  ASSERT_TRUE(ContourList::AddContour(*square, head));
  ASSERT_TRUE(ContourList::AddContour(*square, head));
  ASSERT_NE(head, nullptr);
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->typeCode, kTypeCodeCliOuter);
  EXPECT_EQ(head->count, 4);
  EXPECT_TRUE(ContourList::Invert(*head));
  EXPECT_EQ(head->orientation, kPolylineCounterClockwise);
  EXPECT_EQ(std::vector<int32_t>(head->points, head->points + 8),
            (std::vector<int32_t>{10, 0, 10, 10, 0, 10, 0, 0}));
  DeleteChain(head);
  delete square;
}

}  // namespace
