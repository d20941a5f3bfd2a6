/*
 * Checks a block of 2D integer points with one height, a closed flag and a bounding box, and the
 * reference-counted handle that shares such a block. A closed block stores its first point again
 * at the end, and much of what is tested follows from that: rotating, extracting, appending and
 * averaging treat the repeated point apart from the distinct ones. Attach derives flag and box
 * from the points, while other calls carry the stored values over or leave them alone, so the
 * tests check them separately from the points.
 */
#include "surface/polylines/MPointBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "foundation/MRefCounted.h"

namespace {

// A malloc block of the points, as Attach takes it.
Point2i* Points(std::initializer_list<Point2i> points) {
  auto* block = static_cast<Point2i*>(std::malloc(points.size() * sizeof(Point2i)));
  size_t i = 0;
  for (const Point2i& p : points) block[i++] = p;
  return block;
}

// Values come in the order minimum, maximum for x, then y. A mismatch is reported at a line in
// here, not at the calling line.
void ExpectBox(const MPointBlock& block, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
  EXPECT_EQ(block.minX, minX);
  EXPECT_EQ(block.maxX, maxX);
  EXPECT_EQ(block.minY, minY);
  EXPECT_EQ(block.maxY, maxY);
}

// The empty box is inverted, minima at INT32_MAX and maxima at INT32_MIN, so the first point taken
// in would set both ends. UpdateBox must leave it so when there are no points.
TEST(MPointBlockTest, ANewBlockIsEmptyOpenWithoutHeight) {
  MPointBlock block;
  EXPECT_EQ(block.GetCount(), 0u);
  EXPECT_EQ(block.z, int32_t(0x80000000));
  EXPECT_EQ(block.closed, 0);
  ExpectBox(block, 0x7FFFFFFF, int32_t(0x80000000), 0x7FFFFFFF, int32_t(0x80000000));
  block.UpdateBox();
  ExpectBox(block, 0x7FFFFFFF, int32_t(0x80000000), 0x7FFFFFFF, int32_t(0x80000000));
}

TEST(MPointBlockTest, AttachingSetsTheClosedFlagBoxAndHeight) {
  const struct {
    const char* name;
    std::initializer_list<Point2i> points;
    uint8_t closed;
    int32_t box[4];
  } cases[] = {
      {"square, first point repeated",
       {{0, 0}, {10, 0}, {10, -5}, {0, -5}, {0, 0}},
       1,
       {0, 10, -5, 0}},
      {"open path", {{3, 4}, {-7, 9}, {2, 2}}, 0, {-7, 3, 2, 9}},
      {"one point", {{5, 6}}, 1, {5, 5, 6, 6}},
      {"ends equal in x only", {{1, 1}, {4, 4}, {1, 2}}, 0, {1, 4, 1, 4}},
      {"extreme values",
       {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}},
       0,
       {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}},
  };
  // The closed flag depends on the first and last point agreeing in both coordinates. A single
  // point is its own first and last, so it comes out as closed.
  for (const auto& c : cases) {
    MPointBlock block;
    block.Attach(Points(c.points), uint32_t(c.points.size()), 2500);
    EXPECT_EQ(block.GetCount(), c.points.size()) << c.name;
    EXPECT_EQ(block.closed, c.closed) << c.name;
    EXPECT_EQ(block.z, 2500) << c.name;
    ExpectBox(block, c.box[0], c.box[1], c.box[2], c.box[3]);
  }
  // A second array replaces the first.
  MPointBlock block;
  block.Attach(Points({{0, 0}, {1, 1}, {0, 0}}), 3, 1);
  block.Attach(Points({{8, 8}, {9, 9}}), 2, 7);
  EXPECT_EQ(block.GetCount(), 2u);
  EXPECT_EQ(block.closed, 0);
  EXPECT_EQ(block.z, 7);
  // The box is rebuilt and not merged: nothing of the earlier 0 to 1 range remains.
  ExpectBox(block, 8, 9, 8, 9);
}

TEST(MPointBlockTest, AssignCopiesPointsAndCarriesTheStoredFlagAndBox) {
  MPointBlock source;
  source.Attach(Points({{1, 2}, {3, 4}, {5, 6}}), 3, -40);
  // Stored state need not match the points (a file says so): copies take it as it is.
  source.closed = 1;
  source.minX = -100;
  MPointBlock copy;
  copy.Attach(Points({{9, 9}}), 1, 0);
  ASSERT_TRUE(copy.Assign(source));
  ASSERT_EQ(copy.GetCount(), 3u);
  EXPECT_NE(copy.GetPoints(), source.GetPoints());
  EXPECT_EQ(copy.GetPoints()[2].x, 5);
  EXPECT_EQ(copy.GetPoints()[2].y, 6);
  EXPECT_EQ(copy.z, -40);
  EXPECT_EQ(copy.closed, 1);
  ExpectBox(copy, -100, 5, 2, 6);
  source.GetPoints()[0].x = 77;
  EXPECT_EQ(copy.GetPoints()[0].x, 1);

  MPointBlock empty;
  // Assigning an empty block also takes away the old height of -40.
  ASSERT_TRUE(copy.Assign(empty));
  EXPECT_EQ(copy.GetCount(), 0u);
  EXPECT_EQ(copy.z, MPointBlock::kUnsetHeight);
  ASSERT_TRUE(copy.Assign(copy));
}

TEST(MPointBlockTest, HandlesShareOneBodyMadeOnFirstAccess) {
  MPointBlockList handle;
  EXPECT_EQ(handle.GetPtr(), nullptr);
  // An empty handle reads as an empty polyline.
  MPointBlock* block = handle.Get();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetCount(), 0u);
  EXPECT_EQ(block->z, MPointBlock::kUnsetHeight);
  block->Attach(Points({{1, 1}, {2, 2}}), 2, 3);

  MPointBlockList shared = handle;
  EXPECT_EQ(shared.Get(), block);
  EXPECT_EQ(handle.GetRefCount(), 2);
  shared.Release();
  EXPECT_EQ(handle.GetRefCount(), 1);

  // A permanent body outlives every handle.
  MPointBlockList permanent;
  ASSERT_TRUE(permanent.Create());
  // At this count the body is no longer counted: copying and releasing a handle leave the number
  // as it is.
  permanent.GetPtr()->SetRefCount(MRefCounted::kPermanentCount);
  {
    MPointBlockList other = permanent;
    other.Release();
  }
  EXPECT_EQ(permanent.GetRefCount(), MRefCounted::kPermanentCount);
  // The pointer is fetched before Release because the handle gives it up. The permanent body
  // survives that call, so the test has to set an ordinary count and delete it by hand.
  auto* body = permanent.GetPtr();
  permanent.Release();
  body->SetRefCount(1);
  delete body;
}

// The points of a block as a list.
std::vector<std::pair<int32_t, int32_t>> Of(const MPointBlock& block) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (uint32_t i = 0; i < block.GetCount(); ++i)
    out.emplace_back(block.GetPoints()[i].x, block.GetPoints()[i].y);
  return out;
}

using List = std::vector<std::pair<int32_t, int32_t>>;

// A closed pentagon of four distinct points and an open stroke of four.
void Closed(MPointBlock& block) {
  block.Attach(Points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}}), 5, 40);
}
void Stroke(MPointBlock& block) { block.Attach(Points({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), 4, 40); }

// The point at index k becomes the first, with k taken modulo the distinct points, 4 in both
// blocks: -1 acts as 3, 9 as 1, and INT32_MIN as 0 since it is a multiple of 4. A closed block
// gets its new first point repeated at the end.
TEST(MPointBlockTest, RotateTurnsTheDistinctPoints) {
  const struct {
    int32_t k;
    List closed;
    List open;
  } cases[] = {
      {0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {1, {{1, 0}, {2, 0}, {3, 0}, {0, 0}, {1, 0}}, {{1, 1}, {2, 2}, {3, 3}, {0, 0}}},
      {-1, {{3, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{3, 3}, {0, 0}, {1, 1}, {2, 2}}},
      {9, {{1, 0}, {2, 0}, {3, 0}, {0, 0}, {1, 0}}, {{1, 1}, {2, 2}, {3, 3}, {0, 0}}},
      {3, {{3, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{3, 3}, {0, 0}, {1, 1}, {2, 2}}},
      {INT32_MIN, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 0}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
  };
  for (const auto& c : cases) {
    MPointBlock closed, open;
    Closed(closed);
    Stroke(open);
    EXPECT_TRUE(closed.Rotate(c.k)) << c.k;
    EXPECT_TRUE(open.Rotate(c.k)) << c.k;
    EXPECT_EQ(Of(closed), c.closed) << c.k;
    EXPECT_EQ(Of(open), c.open) << c.k;
  }
  // Nothing to turn: no points, or a closed block of one point.
  MPointBlock empty, single;
  single.Attach(Points({{4, 4}}), 1, 0);
  // Attach marked the single point as closed, so without the repeated end point there is no
  // distinct point left to turn.
  EXPECT_FALSE(empty.Rotate(1));
  EXPECT_FALSE(single.Rotate(1));
  EXPECT_EQ(Of(single), (List{{4, 4}}));
}

// Both ends of the range are included. On the closed block indices wrap modulo 4, so 5 to -2 means
// 1 to 2. A range over the seam runs to the stored end and goes on at index 0, which is why 3 to 1
// contains (0, 0) twice.
TEST(MPointBlockTest, ExtractRangeCopiesAStretch) {
  MPointBlock closed, open;
  Closed(closed);
  Stroke(open);
  const struct {
    const char* name;
    const MPointBlock* source;
    int32_t from, to;
    bool copied;
    List points;
  } cases[] = {
      {"closed, forward", &closed, 1, 2, true, {{1, 0}, {2, 0}}},
      {"closed, over the seam", &closed, 3, 1, true, {{3, 0}, {0, 0}, {0, 0}, {1, 0}}},
      {"closed, indices beyond n - 2", &closed, 5, -2, true, {{1, 0}, {2, 0}}},
      {"open, forward", &open, 0, 2, true, {{0, 0}, {1, 1}, {2, 2}}},
      {"open, backward", &open, 2, 1, false, {{9, 9}}},
  };
  for (const auto& c : cases) {
    MPointBlock block;
    block.Attach(Points({{9, 9}}), 1, 7);
    EXPECT_EQ(block.ExtractRange(*c.source, c.from, c.to), c.copied) << c.name;
    EXPECT_EQ(Of(block), c.points) << c.name;
    // The target started closed at height 7. Flag and height are taken over even in the backward
    // case, which returns false and leaves the points alone.
    EXPECT_EQ(block.closed, 0) << c.name;
    EXPECT_EQ(block.z, 40) << c.name;
  }
  MPointBlock block;
  ASSERT_TRUE(block.ExtractRange(closed, 3, 1));
  ExpectBox(block, 0, 3, 0, 0);
  // From itself.
  ASSERT_TRUE(block.ExtractRange(block, 1, 2));
  EXPECT_EQ(Of(block), (List{{0, 0}, {0, 0}}));
  // Fewer than two points: nothing changes.
  MPointBlock single;
  single.Attach(Points({{4, 4}}), 1, 3);
  MPointBlock target;
  target.Attach(Points({{1, 2}, {3, 4}}), 2, 5);
  // Unlike the backward range above, a source that is too short leaves the target's height alone
  // too.
  EXPECT_FALSE(target.ExtractRange(single, 0, 0));
  EXPECT_FALSE(target.ExtractRange(MPointBlock(), 0, 0));
  EXPECT_EQ(Of(target), (List{{1, 2}, {3, 4}}));
  EXPECT_EQ(target.z, 5);
}

TEST(MPointBlockTest, ClosingOpeningAppendingAndPlacing) {
  MPointBlock block;
  Stroke(block);
  // Close appends the first point, 4 to 5, and Open drops it again. Repeating either call succeeds
  // without a further change.
  EXPECT_TRUE(block.Close());
  EXPECT_EQ(block.closed, 1);
  EXPECT_EQ(Of(block).back(), (std::pair<int32_t, int32_t>{0, 0}));
  EXPECT_EQ(block.GetCount(), 5u);
  EXPECT_TRUE(block.Close());
  EXPECT_EQ(block.GetCount(), 5u);
  EXPECT_TRUE(block.Open());
  EXPECT_EQ(block.closed, 0);
  EXPECT_EQ(block.GetCount(), 4u);
  EXPECT_TRUE(block.Open());
  MPointBlock empty;
  EXPECT_FALSE(empty.Close());

  MPointBlock other;
  other.Attach(Points({{-5, 8}}), 1, 0);
  // Attach marks a single point as closed, and Append refuses closed blocks on either side, so the
  // flag is cleared by hand.
  other.closed = 0;
  ASSERT_TRUE(block.Append(other));
  EXPECT_EQ(block.GetCount(), 5u);
  ExpectBox(block, -5, 3, 0, 8);
  ASSERT_TRUE(block.Append(block));
  EXPECT_EQ(block.GetCount(), 10u);
  EXPECT_EQ(Of(block)[5], (std::pair<int32_t, int32_t>{0, 0}));
  MPointBlock ring;
  Closed(ring);
  EXPECT_FALSE(block.Append(ring));
  EXPECT_FALSE(ring.Append(other));
  EXPECT_EQ(ring.GetCount(), 5u);

  // Placing grows a shorter block and leaves box and flag.
  MPointBlock placed;
  const Point2i two[2] = {{7, 7}, {8, 8}};
  // Placing at offset 3 in an empty block fills the gap before it with zero points.
  ASSERT_TRUE(placed.PlacePoints(two, 2, 3));
  EXPECT_EQ(Of(placed), (List{{0, 0}, {0, 0}, {0, 0}, {7, 7}, {8, 8}}));
  ASSERT_TRUE(placed.PlacePoints(ring, 1));
  EXPECT_EQ(placed.GetCount(), 6u);
  EXPECT_EQ(Of(placed)[2], (std::pair<int32_t, int32_t>{1, 0}));
  EXPECT_EQ(placed.closed, 0);
  EXPECT_EQ(placed.maxX, MPointBlock::kEmptyMax);
  // Placing the block into itself at 4 needs 4 + 6 = 10 points, so it grows while it is also the
  // source. Old points 0 and 2 must arrive at 4 and 6.
  ASSERT_TRUE(placed.PlacePoints(placed, 4));
  EXPECT_EQ(placed.GetCount(), 10u);
  EXPECT_EQ(Of(placed)[4], (std::pair<int32_t, int32_t>{0, 0}));
  EXPECT_EQ(Of(placed)[6], (std::pair<int32_t, int32_t>{1, 0}));
  // The offset plus two points does not fit in 32 bits, so the call has to fail.
  EXPECT_FALSE(placed.PlacePoints(two, 2, UINT32_MAX));
}

TEST(MPointBlockTest, PointQueriesInMillimetres) {
  MPointBlock ring;
  ring.Attach(Points({{10000, 0}, {30000, 0}, {30000, 20000}, {10000, 20000}, {10000, 0}}), 5,
              -25000);
  EXPECT_EQ(ring.GetDistinctCount(), 4u);
  double xyz[12];
  // Only the four distinct points are written, three values each, which fits the 12 entries
  // exactly. Stored units are divided by 10000.
  ring.ToDoublePoints(xyz);
  EXPECT_EQ(xyz[0], 1.0);
  EXPECT_EQ(xyz[2], -2.5);
  EXPECT_EQ(xyz[9], 1.0);
  EXPECT_EQ(xyz[10], 2.0);
  float fxyz[12];
  ring.ToFloatPoints(fxyz);
  EXPECT_EQ(fxyz[3], 3.0f);
  double x, y, z;
  // The repeated end point is left out of the mean: x is (1 + 3 + 3 + 1) / 4 = 2, where counting
  // it would give 1.8.
  ASSERT_TRUE(ring.CentroidDouble(x, y, z));
  EXPECT_DOUBLE_EQ(x, 2.0);
  EXPECT_DOUBLE_EQ(y, 1.0);
  EXPECT_DOUBLE_EQ(z, -2.5);
  float fx, fy, fz;
  ASSERT_TRUE(ring.CentroidFloat(fx, fy, fz));
  EXPECT_FLOAT_EQ(fx, 2.0f);
  // An empty block has no centroid.
  MPointBlock empty;
  x = 5;
  EXPECT_FALSE(empty.CentroidDouble(x, y, z));
  EXPECT_FALSE(empty.CentroidFloat(fx, fy, fz));
  EXPECT_EQ(x, 5.0);
}

// Rectangles are given as minimum x, minimum y, maximum x, maximum y. One that lies in the
// interior without holding a point is no hit. One that merely touches the ring's box is no hit
// either, even with a corner on its edge; where the two overlap, a point on the edge counts, as
// (10, 0) does in the last case.
TEST(MPointBlockTest, HitsRectangle) {
  MPointBlock ring;
  ring.Attach(Points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 5, 0);
  const struct {
    const char* name;
    int32_t rect[4];
    bool hit;
  } cases[] = {
      {"around a corner", {8, 8, 12, 12}, true},
      {"inside, no point", {2, 2, 8, 8}, false},
      {"touching the right edge", {10, 0, 20, 10}, false},
      {"touching the top edge", {0, 10, 10, 20}, false},
      {"over everything", {-1, -1, 11, 11}, true},
      {"a corner on its boundary", {-5, -5, 0, 0}, false},
      {"a point on its boundary", {9, -5, 10, 1}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ring.HitsRectangle(c.rect[0], c.rect[1], c.rect[2], c.rect[3]), c.hit) << c.name;
}

}  // namespace
