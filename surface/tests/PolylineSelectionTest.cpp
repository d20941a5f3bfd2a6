// Selection, start alignment and point queries of polyline sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "surface/polylines/MPolylineSet.h"

namespace {

MPointBlockList Polyline(const std::vector<Point2i>& points, int32_t z) {
  auto* block = static_cast<Point2i*>(std::malloc(points.size() * sizeof(Point2i)));
  for (size_t i = 0; i < points.size(); ++i) block[i] = points[i];
  MPointBlockList handle;
  handle.Get()->Attach(block, uint32_t(points.size()), z);
  return handle;
}

// A closed square around (cx, cy) in 1/10000 mm, its corners counter-clockwise from the lower
// left, starting at corner `start`.
MPointBlockList Square(int32_t cx, int32_t cy, int32_t half, int start, int32_t z) {
  const Point2i corners[4] = {{cx - half, cy - half},
                              {cx + half, cy - half},
                              {cx + half, cy + half},
                              {cx - half, cy + half}};
  std::vector<Point2i> points;
  for (int i = 0; i <= 4; ++i) points.push_back(corners[(start + i) % 4]);
  return Polyline(points, z);
}

const MPointBlock& Block(const MSetPolyLine2D& slice, uint32_t i) {
  return slice.GetPolyline(i).GetPtr()->GetPayload();
}

// A source of `n` slices, 1 mm apart, each holding a square of 2 mm at the origin (moved by
// `drift` per slice in x) and a small square far away.
void Fill(MPolylineSet& source, uint32_t n, int32_t drift) {
  ASSERT_TRUE(source.SetSliceCount(n));
  for (uint32_t k = 0; k < n; ++k) {
    const int32_t z = int32_t(k) * 10000;
    ASSERT_TRUE(source.GetSlice(k).AddPolyline(Square(int32_t(k) * drift, 0, 10000, 0, z)));
    ASSERT_TRUE(source.GetSlice(k).AddPolyline(Square(500000, 500000, 2000, 0, z)));
  }
  source.RecomputeBoxes();
}

TEST(PolylineSelectionTest, TheBestClosedMatchOfASlice) {
  MSetPolyLine2D slice;
  ASSERT_TRUE(slice.AddPolyline(Polyline({{0, 0}, {10, 10}}, 0)));
  int32_t index = 7;
  MPointBlockList reference = Square(0, 0, 10000, 0, 0);
  EXPECT_EQ(slice.FindBestMatch(index, *reference.Get()), 3.4028235e38f);
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(slice.AddPolyline(Square(0, 0, 10000, 2, 0)));
  ASSERT_TRUE(slice.AddPolyline(Square(20000, 0, 10000, 1, 0)));
  ASSERT_TRUE(slice.AddPolyline(Square(0, 0, 10000, 3, 0)));
  // Two equally good squares: the later one.
  EXPECT_EQ(slice.FindBestMatch(index, *reference.Get()), 0.0f);
  EXPECT_EQ(index, 3);
}

TEST(PolylineSelectionTest, APickMovesWithTheSquaresThatContinueIt) {
  MPolylineSet source, target;
  Fill(source, 5, 0);
  const MPointBlockList picked = source.GetSlice(2).GetPolyline(0);
  const MPointBlockList above = source.GetSlice(3).GetPolyline(0);
  target.SelectConnected(source, 2, 0, 0.5f);
  ASSERT_EQ(target.GetSliceCount(), 5u);
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(target.GetSlice(k).GetCount(), 1u) << k;
    EXPECT_EQ(source.GetSlice(k).GetCount(), 1u) << k;
    // The far square stays.
    EXPECT_EQ(Block(source.GetSlice(k), 0).minX, 498000) << k;
    EXPECT_EQ(target.GetSlice(k).z, int32_t(k) * 10000) << k;
  }
  // Bodies are moved, not copied.
  EXPECT_TRUE(target.GetSlice(2).ContainsPolyline(picked));
  EXPECT_TRUE(target.GetSlice(3).ContainsPolyline(above));
  EXPECT_EQ(target.minX, -10000);
  EXPECT_EQ(target.maxZ, 40000);
}

TEST(PolylineSelectionTest, WalksStopAtTheTolerance) {
  const struct {
    const char* name;
    int32_t drift;
    float tolerance;
    uint32_t moved;
  } cases[] = {
      // Squares 1 mm apart from slice to slice: a squared distance of 1 mm².
      {"within the tolerance", 10000, 1.01f, 5},
      {"beyond it", 10000, 0.99f, 1},
      {"growth off", 0, -1.0f, 1},
  };
  for (const auto& c : cases) {
    MPolylineSet source, target;
    Fill(source, 5, c.drift);
    target.SelectConnected(source, 2, 0, c.tolerance);
    uint32_t moved = 0;
    for (uint32_t k = 0; k < 5; ++k) moved += target.GetSlice(k).GetCount();
    EXPECT_EQ(moved, c.moved) << c.name;
    EXPECT_EQ(target.GetSlice(2).GetCount(), 1u) << c.name;
  }
}

TEST(PolylineSelectionTest, AGapEndsTheWalkAndOpenPolylinesAreNotFollowed) {
  MPolylineSet source, target;
  Fill(source, 6, 0);
  // Slice 3 loses its square, slice 1 holds it open.
  source.GetSlice(3).RemovePolyline(0);
  ASSERT_TRUE(source.GetSlice(1).GetPolyline(0).Get()->Open());
  // A picked open polyline moves all the same.
  MPolylineSet openPick;
  Fill(openPick, 3, 0);
  ASSERT_TRUE(openPick.GetSlice(0).GetPolyline(0).Get()->Open());
  MPolylineSet openTarget;
  openTarget.SelectConnected(openPick, 0, 0, 1.0f);
  EXPECT_EQ(openTarget.GetSlice(0).GetCount(), 1u);
  EXPECT_EQ(openTarget.GetSlice(1).GetCount(), 1u);
  EXPECT_EQ(openTarget.GetSlice(2).GetCount(), 1u);

  target.SelectConnected(source, 2, 0, 1.0f);
  const uint32_t expected[6] = {0, 0, 1, 0, 0, 0};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(target.GetSlice(k).GetCount(), expected[k]) << k;
  // From the first slice the walk goes up only, and stops at the gap.
  MPolylineSet fromBottom;
  MPolylineSet fresh;
  Fill(fresh, 6, 0);
  fresh.GetSlice(3).RemovePolyline(0);
  fromBottom.SelectConnected(fresh, 0, 0, 1.0f);
  const uint32_t up[6] = {1, 1, 1, 0, 0, 0};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(fromBottom.GetSlice(k).GetCount(), up[k]) << k;
}

TEST(PolylineSelectionTest, OutOfRangePicksMoveNothing) {
  const struct {
    int32_t s, p;
  } cases[] = {{-1, 0}, {5, 0}, {0, -1}, {0, 2}, {INT32_MIN, INT32_MIN}};
  for (const auto& c : cases) {
    MPolylineSet source, target;
    Fill(source, 5, 0);
    target.SelectConnected(source, c.s, c.p, 1.0f);
    EXPECT_EQ(target.GetSliceCount(), 5u);
    for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(source.GetSlice(k).GetCount(), 2u);
    EXPECT_EQ(target.minX, MPointBlock::kEmptyMin);
    EXPECT_FALSE(target.MovePolyline(source, c.s, c.p));
    EXPECT_FALSE(target.SelectPartial(source, c.s, c.p, 0, 1, 1.0f));
  }
  // A target with fewer slices than the source refuses what it cannot hold.
  MPolylineSet source, small;
  Fill(source, 5, 0);
  ASSERT_TRUE(small.SetSliceCount(2));
  EXPECT_FALSE(small.MovePolyline(source, 3, 0));
  small.SelectConnected(source, 3, 0, 1.0f);
  EXPECT_EQ(source.GetSlice(3).GetCount(), 2u);
  EXPECT_TRUE(small.MovePolyline(source, 1, 1));
  EXPECT_EQ(small.GetSlice(1).GetCount(), 1u);
  EXPECT_EQ(source.GetSlice(1).GetCount(), 1u);
}

TEST(PolylineSelectionTest, PartialSelectionCopiesMatchingStretches) {
  MPolylineSet source, target;
  ASSERT_TRUE(source.SetSliceCount(3));
  // The same square in every slice, the picked one started at the next corner. (The distance
  // over all points counts the closing point, so squares started elsewhere match less well.)
  const int starts[3] = {0, 1, 0};
  for (uint32_t k = 0; k < 3; ++k)
    ASSERT_TRUE(source.GetSlice(k).AddPolyline(Square(0, 0, 10000, starts[k], int32_t(k) * 10000)));
  ASSERT_TRUE(target.SetSliceCount(3));
  ASSERT_TRUE(target.SelectPartial(source, 1, 0, 0, 1, 0.5f));
  for (uint32_t k = 0; k < 3; ++k) {
    ASSERT_EQ(target.GetSlice(k).GetCount(), 1u) << k;
    const MPointBlock& stretch = Block(target.GetSlice(k), 0);
    // The stretch from corner 1 to corner 2 of the picked square, wherever each square starts.
    ASSERT_EQ(stretch.GetCount(), 2u) << k;
    EXPECT_EQ(stretch.GetPoints()[0].x, 10000) << k;
    EXPECT_EQ(stretch.GetPoints()[0].y, -10000) << k;
    EXPECT_EQ(stretch.GetPoints()[1].x, 10000) << k;
    EXPECT_EQ(stretch.GetPoints()[1].y, 10000) << k;
    EXPECT_EQ(stretch.closed, 0) << k;
    EXPECT_EQ(source.GetSlice(k).GetCount(), 1u) << k;
  }
}

TEST(PolylineSelectionTest, AlignStartsTurnsTheStackOntoOneStart) {
  MPolylineSet set;
  ASSERT_TRUE(set.SetSliceCount(5));
  // Slice 0 is empty, slices 1 to 3 hold one square each, slice 4 two.
  for (uint32_t k = 1; k < 5; ++k)
    ASSERT_TRUE(set.GetSlice(k).AddPolyline(Square(0, 0, 10000, int(k), int32_t(k) * 10000)));
  ASSERT_TRUE(set.GetSlice(4).AddPolyline(Square(90000, 0, 10000, 0, 40000)));
  const MPointBlockList shared = set.GetSlice(3).GetPolyline(0);
  ASSERT_TRUE(set.AlignStarts(-1));
  for (uint32_t k = 1; k < 4; ++k) {
    EXPECT_EQ(Block(set.GetSlice(k), 0).GetPoints()[0].x, 10000) << k;
    EXPECT_EQ(Block(set.GetSlice(k), 0).GetPoints()[0].y, -10000) << k;
    EXPECT_EQ(Block(set.GetSlice(k), 0).GetPoints()[4].y, -10000) << k;
  }
  // In place: the shared body changed too; slice 4 was not touched.
  EXPECT_EQ(shared.GetPtr()->GetPayload().GetPoints()[0].x, 10000);
  EXPECT_EQ(Block(set.GetSlice(4), 0).GetPoints()[0].x, -10000);
  EXPECT_EQ(Block(set.GetSlice(4), 0).GetPoints()[0].y, -10000);

  EXPECT_FALSE(set.AlignStarts(0));
  EXPECT_FALSE(set.AlignStarts(4));
  EXPECT_FALSE(set.AlignStarts(5));
  EXPECT_FALSE(set.AlignStarts(-2));
  ASSERT_TRUE(set.GetSlice(2).GetPolyline(0).Get()->Open());
  EXPECT_FALSE(set.AlignStarts(2));
  MPolylineSet empty;
  EXPECT_FALSE(empty.AlignStarts(-1));
}

TEST(PolylineSelectionTest, PointsAndCentroidsInMillimetres) {
  MPolylineSet set;
  ASSERT_TRUE(set.SetSliceCount(3));
  ASSERT_TRUE(set.GetSlice(0).AddPolyline(Square(10000, 20000, 10000, 0, 5000)));
  ASSERT_TRUE(set.GetSlice(2).AddPolyline(Square(0, 0, 10000, 0, 25000)));
  ASSERT_TRUE(set.GetSlice(2).AddPolyline(Polyline({{30000, 0}, {40000, 0}}, 25000)));
  MBuffer<double> xyz;
  MBuffer<int32_t> counts;
  ASSERT_TRUE(set.GetAllPoints(xyz, counts));
  ASSERT_EQ(counts.GetCount(), 3u);
  // Closed squares of 5 points give 4 each.
  EXPECT_EQ(*counts.GetAt(0), 4);
  EXPECT_EQ(*counts.GetAt(1), 4);
  EXPECT_EQ(*counts.GetAt(2), 2);
  ASSERT_EQ(xyz.GetCount(), 30u);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(0), 0.0);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(1), 1.0);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(2), 0.5);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(27), 4.0);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(29), 2.5);
  MBuffer<float> fxyz;
  ASSERT_TRUE(set.GetAllPointsFloat(fxyz, counts));
  EXPECT_EQ(*fxyz.GetAt(27), 4.0f);

  ASSERT_TRUE(set.GetSlicePoints(xyz, counts, 2));
  EXPECT_EQ(counts.GetCount(), 2u);
  EXPECT_EQ(xyz.GetCount(), 18u);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(0), -1.0);
  ASSERT_TRUE(set.GetSlicePointsFloat(fxyz, counts, 0));
  EXPECT_EQ(fxyz.GetCount(), 12u);
  EXPECT_FALSE(set.GetSlicePoints(xyz, counts, 1));
  EXPECT_FALSE(set.GetSlicePoints(xyz, counts, 3));
  EXPECT_FALSE(set.GetSlicePoints(xyz, counts, -1));

  ASSERT_TRUE(set.GetCentroids(xyz));
  ASSERT_EQ(xyz.GetCount(), 9u);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(0), 1.0);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(1), 2.0);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(2), 0.5);
  EXPECT_DOUBLE_EQ(*xyz.GetAt(6), 3.5);
  ASSERT_TRUE(set.GetCentroidsFloat(fxyz));
  EXPECT_EQ(*fxyz.GetAt(8), 2.5f);
  // A polyline without points has no centroid.
  ASSERT_TRUE(set.GetSlice(1).AddPolyline(MPointBlockList()));
  EXPECT_FALSE(set.GetCentroids(xyz));
  EXPECT_EQ(xyz.GetCount(), 0u);
}

}  // namespace
