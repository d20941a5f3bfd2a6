/*
 * Feeds one marching cell small sets of corner values and checks what comes out: the case byte,
 * the fractions along edges, the corner positions and the interpolated vertices. The values and
 * the level go in through the constructor, and Advance then steps the cell on by one row, moving
 * its far face to the near face. The cell also remembers points it has computed, so the results of
 * EdgeVertex depend on the calls before it. Several tests therefore compare points from both sides
 * of an Advance. The last test covers corner and edge numbers out of range, which end in the fatal
 * exit handler.
 */
#include "surface/calculation/MarchingCell.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FatalExit.h"
#include "platform/MessageBoxService.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// The unit cell: x, y and z of the grid lines are 0 and 1 mm.
MarchingCellFrame UnitFrame() {
  MarchingCellFrame frame;
  frame.x[0] = 0.0f;
  frame.x[1] = 1.0f;
  frame.y[0][0] = frame.y[1][0] = 0.0f;
  frame.y[0][1] = frame.y[1][1] = 1.0f;
  frame.z[0] = 0.0f;
  frame.z[1] = 1.0f;
  return frame;
}

// Compares floats exactly, so callers write an expected value as the same float expression, first
// + (second − first) * t, instead of a rounded decimal.
void ExpectPoint(const Point3f& p, float x, float y, float z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}

TEST(MarchingCell, CaseHasABitForEachCornerAboveTheLevel) {
  struct Case {
    int32_t values[8];
    int32_t level;
    uint8_t expected;
  };
  // Corner k sets bit k only when its value is strictly greater than the level. In the fifth row
  // the level is 4: c0, c2, c4 and c6 hold 5, 6, 7 and 8 and give 0b01010101, while c1 equals the
  // level and stays outside.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
      {{1, 1, 1, 1, 1, 1, 1, 1}, 0, 255},
      {{1, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
      {{0, 0, 0, 0, 0, 0, 0, 1}, 0, 128},
      {{5, 4, 6, 3, 7, 2, 8, 1}, 4, 0b01010101},
      {{-3, -2, -4, -1, 0, -5, 32000, -32000}, -3, 0b01011010},
  };
  for (const Case& c : cases) EXPECT_EQ(MarchingCell(c.values, c.level).GetCase(), c.expected);
}

TEST(MarchingCell, AdvanceMovesTheFarFaceToTheNearFace) {
  const int32_t values[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  MarchingCell cell(values, 13);
  EXPECT_EQ(cell.GetCase(), 0b11110000);
  // The four arguments become c2, c3, c6 and c7, after the old ones have moved to c0, c1, c4 and
  // c5. Against level 13 just the moved 12 and 13 stay outside, so bits 0 and 1 are clear.
  cell.Advance(20, 21, 22, 23);
  const int32_t expected[8] = {12, 13, 20, 21, 16, 17, 22, 23};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(cell.Value(k), expected[k]) << k;
  EXPECT_EQ(cell.GetCase(), 0b11111100);
}

TEST(MarchingCell, EdgeFractionReachesLevelPlusOneHalf) {
  // Only c0 inside, at 100 against −100: t = (0.5 − 100) / (−100 − 100) from c0 on its three
  // edges, from the outside corner on no edge.
  const int32_t single[8] = {100, -100, -100, -100, -100, -100, -100, -100};
  const MarchingCell cell(single, 0);
  EXPECT_EQ(cell.GetCase(), 1);
  for (int edge : {1, 2, 10}) EXPECT_DOUBLE_EQ(cell.EdgeFraction(edge), 0.4975) << edge;

  struct Case {
    int32_t a, b, level;
    double t;
  };
  // The fraction is (level + 0.5 − a) / (b − a). For 300 and −100 at level 100 that is (100.5 −
  // 300) / −400 = 0.49875; for −5 and −3 at level −5 it is 0.5 / 2 = 0.25.
  const Case cases[] = {
      {-10, 10, 0, 0.525},
      {1, 0, 0, 0.5},
      {300, -100, 100, 0.49875},
      {-5, -3, -5, 0.25},
  };
  for (const Case& c : cases) {
    const int32_t values[8] = {c.a, c.b, 0, 0, 0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(MarchingCell(values, c.level).EdgeFraction(1), c.t) << c.a << " " << c.b;
  }

  // Equal values carry no vertex; an edge number outside 1 … 12 names no edge.
  const int32_t flat[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  const MarchingCell same(flat, 0);
  EXPECT_EQ(same.EdgeFraction(1), 0.0);
  EXPECT_EQ(cell.EdgeFraction(0), 0.0);
  EXPECT_EQ(cell.EdgeFraction(13), 0.0);
}

TEST(MarchingCell, CornerPositionsFollowTheNumbering) {
  // Six different coordinates show which frame entry a corner takes. The first index of y is the
  // slice and the second the row, and even corners use x[1]: corner 6 is x[1], y[1][1], z[1], or
  // 2, 6, 8.
  MarchingCellFrame frame;
  frame.x[0] = 1.0f;
  frame.x[1] = 2.0f;
  frame.y[0][0] = 3.0f;
  frame.y[0][1] = 4.0f;
  frame.y[1][0] = 5.0f;
  frame.y[1][1] = 6.0f;
  frame.z[0] = 7.0f;
  frame.z[1] = 8.0f;
  const float expected[8][3] = {{2, 3, 7}, {1, 3, 7}, {2, 4, 7}, {1, 4, 7},
                                {2, 5, 8}, {1, 5, 8}, {2, 6, 8}, {1, 6, 8}};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    ExpectPoint(MarchingCell::CornerPosition(frame, k), expected[k][0], expected[k][1],
                expected[k][2]);
  }
}

TEST(MarchingCell, EdgeVertexInterpolatesFromTheEdgesFirstCorner) {
  const int32_t single[8] = {100, -100, -100, -100, -100, -100, -100, -100};
  MarchingCell cell(single, 0);
  const MarchingCellFrame frame = UnitFrame();
  const float t = 0.4975f;
  ExpectPoint(cell.EdgeVertex(frame, 1), 1.0f + (0.0f - 1.0f) * t, 0.0f, 0.0f);
  ExpectPoint(cell.EdgeVertex(frame, 2), 1.0f, t, 0.0f);
  ExpectPoint(cell.EdgeVertex(frame, 10), 1.0f, 0.0f, t);
}

TEST(MarchingCell, TheSharedFaceKeepsItsPointsAcrossAdvance) {
  // Edges 11 (−80 to −50) and 12 (60 to 30) have both ends on one side of the level, so no surface
  // crosses them. They are asked for here to put their points in the cache.
  const int32_t values[8] = {-100, -90, 60, -80, -70, -60, 30, -50};
  MarchingCell cell(values, 0);
  const MarchingCellFrame frame = UnitFrame();
  const Point3f far3 = cell.EdgeVertex(frame, 3);
  const Point3f far7 = cell.EdgeVertex(frame, 7);
  const Point3f far11 = cell.EdgeVertex(frame, 11);
  const Point3f far12 = cell.EdgeVertex(frame, 12);
  const Point3f near2 = cell.EdgeVertex(frame, 2);

  // The next row, with a frame moved by one pixel: the points of the shared face come from the
  // cache, bit for bit, even though the edges are now 1, 5, 9 and 10 of another frame.
  cell.Advance(-100, -100, -100, -100);
  MarchingCellFrame moved = frame;
  moved.y[0][0] = moved.y[1][0] = 5.0f;
  moved.y[0][1] = moved.y[1][1] = 6.0f;
  ExpectPoint(cell.EdgeVertex(moved, 1), far3.x, far3.y, far3.z);
  ExpectPoint(cell.EdgeVertex(moved, 5), far7.x, far7.y, far7.z);
  ExpectPoint(cell.EdgeVertex(moved, 9), far11.x, far11.y, far11.z);
  ExpectPoint(cell.EdgeVertex(moved, 10), far12.x, far12.y, far12.z);
  // Edge 2 was not cached; the new c0 → c2 edge is computed in the new frame.
  const Point3f again2 = cell.EdgeVertex(moved, 2);
  // Before the step the fraction was 100.5 / 160, about 0.628; now c0 is 60 and c2 is −100, which
  // gives 59.5 / 160, about 0.372, counted from y = 5.
  EXPECT_NE(again2.y, near2.y);
  EXPECT_EQ(again2.y, 5.0f + (6.0f - 5.0f) * static_cast<float>(cell.EdgeFraction(2)));
}

TEST(MarchingCell, FarFaceEntriesAreComputedAfreshInEachRow) {
  const int32_t values[8] = {-100, -100, 60, -100, -100, -100, -100, -100};
  MarchingCell cell(values, 0);
  const MarchingCellFrame frame = UnitFrame();
  const Point3f first = cell.EdgeVertex(frame, 3);
  // The new c2 is 20 instead of 60, so the fraction on edge 3 drops from 59.5 / 160 to 19.5 / 120.
  // A point left in the cache for edge 3 would give the old x of about 0.628 instead of 0.8375.
  cell.Advance(20, -100, -100, -100);
  const Point3f second = cell.EdgeVertex(frame, 3);
  EXPECT_NE(first.x, second.x);
  EXPECT_EQ(second.x, 1.0f + (0.0f - 1.0f) * static_cast<float>(cell.EdgeFraction(3)));
}

struct FatalEnd {
  int code;
};

// Throwing keeps the handler from returning, so control leaves the failing call and comes back to
// EXPECT_THROW while the process lives on.
void ThrowFatalEnd(int code) { throw FatalEnd{code}; }

TEST(MarchingCell, ACornerBeyondSevenEndsTheProgram) {
  ScriptMessageBoxSink sink;
  ScopedMessageBoxSink use(sink);
  const vx::platform::FatalExitHandler previous = vx::platform::SetFatalExitHandler(ThrowFatalEnd);
  const MarchingCellFrame frame = UnitFrame();
  const int32_t values[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  MarchingCell cell(values, 0);
  for (int bad : {8, -1}) {
    EXPECT_THROW(MarchingCell::CornerPosition(frame, bad), FatalEnd);
  }
  // EdgeFraction answers 0 for these two edge numbers, but EdgeVertex treats them as fatal.
  EXPECT_THROW(cell.EdgeVertex(frame, 0), FatalEnd);
  EXPECT_THROW(cell.EdgeVertex(frame, 13), FatalEnd);
  // Restored before the ASSERT below, which can leave the test early.
  vx::platform::SetFatalExitHandler(previous);
  // One box for each bad call: corners 8 and −1, edges 0 and 13.
  ASSERT_EQ(sink.Boxes().size(), 4u);
  for (const auto& box : sink.Boxes()) EXPECT_EQ(box.text, "Error in bepaal_v_coordinaat");
}

}  // namespace
