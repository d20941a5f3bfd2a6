/*
 * Traces small images whose contours can be worked out by hand, then thousands of random ones that
 * are checked against a plain count of crossed grid edges. The traced layer is turned into point
 * lists, in which a closed contour repeats its first point at the end; the expected counts include
 * that point. Two helpers of the tracer are also called directly: the walk along one contour, to
 * show what happens without the zero frame, and the move of a point list into a polyline. Message
 * boxes are recorded, and a fatal end is turned into an exception, so that both can be checked.
 */
#include "surface/contours/LayerContours.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "imaging/MImage.h"
#include "slices/MSliceLayer.h"
#include "surface/contours/EdgeMarks.h"
#include "surface/tests/SliceImageFixtures.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

std::vector<Points> ContoursOf(const MSliceLayer& layer) {
  std::vector<Points> contours;
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
    Points points;
    for (int32_t i = 0; i < p->count; ++i) points.emplace_back(p->X(i), p->Y(i));
    contours.push_back(points);
  }
  return contours;
}

// Crossed grid edges of an image at the level test "above L".
int32_t CrossedEdges(const std::vector<int32_t>& v, int32_t width, int32_t height, float level) {
  int32_t count = 0;
  auto above = [&](size_t i) { return float(v[i]) > level; };
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      // Only the right and the lower neighbour are compared, so each grid edge is counted once.
      // The last column and the last row have no such neighbour.
      const size_t i = size_t(r) * width + c;
      if (c + 1 < width && above(i) != above(i + 1)) ++count;
      if (r + 1 < height && above(i) != above(i + width)) ++count;
    }
  return count;
}

TEST(TraceLayerContours, AnImageWithoutCrossingsGivesAnEmptyLayer) {
  MImage16 image;
  FillImage(image, 4, 4, std::vector<int>(16, 3), 1234);
  MSliceLayer layer;
  EXPECT_EQ(TraceLayerContours(layer, image, 3, 1.0f), 0);  // equal to the level is outside
  EXPECT_EQ(layer.polylines.head, nullptr);
  EXPECT_EQ(layer.polylines.count, 0);
  // The layer takes its z from the position given to FillImage even when nothing is traced. Its
  // boxes then hold the inverted start values, minimum above maximum.
  EXPECT_EQ(layer.z, 1234);
  for (const MSliceBox& box : {layer.box, layer.polylines.box}) {
    EXPECT_EQ(box.maxX, -10000000);
    EXPECT_EQ(box.maxY, -10000000);
    EXPECT_EQ(box.minX, 10000000);
    EXPECT_EQ(box.minY, 10000000);
  }
}

TEST(TraceLayerContours, ASinglePixelIsCircledCounterClockwise) {
  std::vector<int> pixels(25, 0);
  pixels[2 * 5 + 2] = 10;
  MImage16 image;
  FillImage(image, 5, 5, pixels);
  MSliceLayer layer;
  ASSERT_EQ(TraceLayerContours(layer, image, 5, 0.5f), 1);
  // t = 5.1 / 10 in single precision, 0.50999999; coordinates x 0.5 mm x 10000, truncated.
  const Points expected = {
      {10000, 7549}, {12450, 10000}, {10000, 12450}, {7549, 10000}, {10000, 7549}};
  // Going from pixel 1 to 2 the crossing lies at 1.50999999, and x 5000 that is 7549.99, cut to
  // 7549. On the far side it lies at 3 - 0.50999999 = 2.49000001, which gives 12450. The first
  // point comes back as the fifth.
  EXPECT_EQ(ContoursOf(layer), std::vector<Points>{expected});
  EXPECT_EQ(layer.polylines.head->kind, kPolylineClosed);
  EXPECT_EQ(layer.polylines.head->next, nullptr);
  EXPECT_EQ(layer.box.maxX, 12450);
  EXPECT_EQ(layer.box.maxY, 12450);
  EXPECT_EQ(layer.box.minX, 7549);
  EXPECT_EQ(layer.box.minY, 7549);
  EXPECT_EQ(layer.polylines.box.maxX, 12450);
  EXPECT_EQ(layer.polylines.box.minY, 7549);
}

TEST(TraceLayerContours, SetsTheFrameToZeroAndReplacesTheOldPolylines) {
  MImage16 image;
  FillImage(image, 2, 4, std::vector<int>(8, 9));
  MSliceLayer layer;
  ASSERT_EQ(TraceLayerContours(layer, image, 5, 1.0f), 0);  // the 2 x 4 image is all frame
  EXPECT_EQ(PixelsOf(image), std::vector<int64_t>(8, 0));

  MImage16 block;
  FillImage(block, 4, 4, std::vector<int>(16, 9));
  ASSERT_EQ(TraceLayerContours(layer, block, 5, 1.0f), 1);
  // The second run finds an image that is already framed and must give the same single contour. A
  // count of 2 would mean that polylines were added to the old ones.
  ASSERT_EQ(TraceLayerContours(layer, block, 5, 1.0f), 1);
  EXPECT_EQ(layer.polylines.count, 1);
  EXPECT_EQ(ContoursOf(layer).size(), 1u);
}

TEST(TraceLayerContours, ShapesGiveTheirContours) {
  struct Case {
    const char* name;
    uint16_t rows, columns;
    std::vector<int> pixels;
    // In the order the contours are found, closing point included. The outer line of the ring
    // crosses 12 edges and its hole 4, giving 13 and 5; the blob of two pixels crosses 6, giving
    // 7.
    std::vector<int32_t> pointCounts;
  };
  const std::vector<Case> cases = {
      // The saddle cell is first entered through its bottom edge, which pairs with its right
      // edge: both pixels lie on one contour of 8 crossings.
      {"diagonal pair",
       4,
       4,
       {0, 0, 0, 0,  //
        0, 9, 0, 0,  //
        0, 0, 9, 0,  //
        0, 0, 0, 0},
       {9}},
      {"ring with a hole",
       5,
       5,
       {0, 0, 0, 0, 0,  //
        0, 9, 9, 9, 0,  //
        0, 9, 0, 9, 0,  //
        0, 9, 9, 9, 0,  //
        0, 0, 0, 0, 0},
       {13, 5}},
      {"two blobs",
       4,
       6,
       {0, 0, 0, 0, 0, 0,  //
        0, 9, 0, 0, 9, 0,  //
        0, 9, 0, 0, 0, 0,  //
        0, 0, 0, 0, 0, 0},
       {7, 5}},
  };
  for (const Case& c : cases) {
    MImage16 image;
    FillImage(image, c.rows, c.columns, c.pixels);
    MSliceLayer layer;
    RecordedBoxes boxes;
    ASSERT_EQ(TraceLayerContours(layer, image, 5, 1.0f), int32_t(c.pointCounts.size())) << c.name;
    std::vector<int32_t> counts;
    for (const Points& points : ContoursOf(layer)) {
      counts.push_back(int32_t(points.size()));
      EXPECT_EQ(points.front(), points.back()) << c.name;
    }
    EXPECT_EQ(counts, c.pointCounts) << c.name;
    EXPECT_EQ(boxes.Count(), 0u) << c.name;
  }
}

TEST(TraceLayerContours, ContoursCloseOnTheirStartEdgeEvenWhereCrossingsMeetInOnePoint) {
  // At level 0 the crossings lie 1.5e-6 pixel from the 0 pixels; around (200, 200) they round
  // to the pixel itself, so all four crossings of the hole fall on one float point.
  const uint16_t size = 256;
  std::vector<int> pixels(size_t(size) * size, 0);
  for (int r = 199; r <= 201; ++r)
    for (int c = 199; c <= 201; ++c)
      if (r != 200 || c != 200) pixels[size_t(r) * size + c] = 65535;
  MImage16 image;
  FillImage(image, size, size, pixels);
  MSliceLayer layer;
  RecordedBoxes boxes;
  // The threshold is 0.1 above the level, and 0.1 / 65535 is about 1.5e-6, while floats near 200
  // are about 1.5e-5 apart. A walk that stopped on equal coordinates would end after one step
  // around the hole; 5 points show that it went by the edge.
  ASSERT_EQ(TraceLayerContours(layer, image, 0, 1.0f), 2);
  const std::vector<Points> contours = ContoursOf(layer);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(contours[0].size(), 13u);
  EXPECT_EQ(contours[1], Points(5, {2000000, 2000000}));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(TraceLayerContours, RandomMasksTraceEveryCrossedEdgeOnceWithoutError) {
  std::mt19937 random(41);
  RecordedBoxes boxes;
  // A fatal end becomes an exception, so the loop can name the round it happened in.
  FatalEndsThrow fatalEndsThrow;
  for (int round = 0; round < 5000; ++round) {
    const auto rows = static_cast<uint16_t>(1 + random() % 12);
    const auto columns = static_cast<uint16_t>(1 + random() % 12);
    // The top value changes by round. With 1 the level has to be 0, otherwise nothing could lie
    // above it; with 255 or 65535 the level is drawn below the top value.
    const int32_t hi = round % 3 == 0 ? 1 : round % 3 == 1 ? 255 : 65535;
    std::vector<int32_t> pixels = RandomPixels(random, rows, columns, 0, hi, -1);
    const auto level = static_cast<uint16_t>(hi == 1 ? 0 : random() % hi);
    MImage16 image;
    FillImage(image, rows, columns, pixels);
    MSliceLayer layer;
    int32_t count = 0;
    try {
      count = TraceLayerContours(layer, image, level, 0.25f);
    } catch (const FatalEnd&) {
      FAIL() << "fatal end in round " << round;
    }
    // The tracer framed the image with 0.
    for (uint16_t r = 0; r < rows; ++r)
      for (uint16_t c = 0; c < columns; ++c)
        if (r == 0 || c == 0 || r + 1 == rows || c + 1 == columns)
          pixels[size_t(r) * columns + c] = 0;
    ASSERT_EQ(PixelsOf(image), std::vector<int64_t>(pixels.begin(), pixels.end()));

    const std::vector<Points> contours = ContoursOf(layer);
    ASSERT_EQ(int32_t(contours.size()), count);
    ASSERT_EQ(layer.polylines.count, count);
    int32_t points = 0;
    MSliceBox box;
    for (const Points& contour : contours) {
      // The smallest contour circles one pixel: 4 crossings and the repeated start.
      ASSERT_GE(contour.size(), 5u);
      ASSERT_EQ(contour.front(), contour.back()) << "round " << round;
      points += int32_t(contour.size()) - 1;
      for (const auto& [x, y] : contour) {
        // Every point lies on a grid line: x or y is a whole number of pixels (2500 units).
        ASSERT_TRUE(x % 2500 == 0 || y % 2500 == 0) << x << ", " << y;
        box.Extend(x, y);
      }
    }
    for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
      ASSERT_EQ(p->kind, kPolylineClosed);
    // The closing points are already left out, so the two sums agree only if no crossing is missed
    // and none is used twice. The count runs on the framed pixels and uses the tracer's threshold,
    // the level plus 0.1.
    ASSERT_EQ(points, CrossedEdges(pixels, columns, rows, static_cast<float>(level + 0.1)))
        << "round " << round;
    // Without contours the layer keeps its start box of 10000000 and -10000000, which the box
    // built here need not equal.
    if (count > 0) {
      ASSERT_EQ(layer.box.maxX, box.maxX);
      ASSERT_EQ(layer.box.minY, box.minY);
    }
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(TraceLayerContour, AStoppedWalkWarnsAndLeavesAnOpenPolyline) {
  // Without the frame the walk from the right edge of cell (0, 0) steps into cell (1, 0),
  // whose other crossings lie on the grid's boundary: no exit.
  MImage16 image;
  FillImage(image, 3, 3,
            std::vector<int>{9, 9, 9,  //
                             0, 0, 0,  //
                             0, 0, 0});
  MEdgeMarks marks;
  ASSERT_TRUE(marks.Allocate(3, 3));
  MSliceLayer layer;
  MPolyline node;
  RecordedBoxes boxes;
  // The walk is called directly because TraceLayerContours would first set the border to 0 and so
  // take away the dead end. The points gathered before the stop stay in the node, whose kind tells
  // that it is not closed.
  EXPECT_FALSE(TraceLayerContour(layer, &node, image, marks, 0, 0, 2, 5.1f, 1.0f));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"IMA-Error 1 in contour finding"});
  EXPECT_EQ(node.kind, kPolylineOpen);
  EXPECT_GE(node.count, 1);
  EXPECT_NE(node.points, nullptr);

  MPolyline untouched;
  // Three pixels a side make two cells, so index 2 is off the grid, and cell (1, 1) has four equal
  // corners and no crossing. Both starts are refused without another message.
  EXPECT_FALSE(TraceLayerContour(layer, &untouched, image, marks, 2, 0, 2, 5.1f, 1.0f));
  EXPECT_FALSE(TraceLayerContour(layer, &untouched, image, marks, 1, 1, 2, 5.1f, 1.0f));
  EXPECT_EQ(untouched.count, 0);
  EXPECT_EQ(boxes.Count(), 1u);
}

TEST(PointListToPolyline, MovesThePointsInListOrder) {
  MIntPairList list;
  ASSERT_TRUE(MIntList::AppendPair(&list, 1, 2));
  ASSERT_TRUE(MIntList::AppendPair(&list, -3, 4));
  ASSERT_TRUE(MIntList::AppendPair(&list, 5, -6));
  MPolyline node;
  ASSERT_TRUE(PointListToPolyline(&list, &node));
  ASSERT_EQ(node.count, 3);
  EXPECT_EQ(std::vector<int32_t>(node.points, node.points + 6),
            (std::vector<int32_t>{1, 2, -3, 4, 5, -6}));
  // The points are moved, not copied: the list is left empty and the polyline holds them.
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.head, nullptr);
}

TEST(PointListToPolyline, AListWhoseNodesDoNotNumberItsCountIsFatal) {
  FatalEndsThrow fatalEndsThrow;
  RecordedBoxes boxes;
  MIntPairList list;
  ASSERT_TRUE(MIntList::AppendPair(&list, 1, 2));
  ASSERT_TRUE(MIntList::AppendPair(&list, 3, 4));
  list.count = 3;
  MPolyline node;
  EXPECT_THROW(PointListToPolyline(&list, &node), FatalEnd);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"aant_punten = 3d"});
  // The count is put back to the real number of nodes before the list is cleared.
  list.count = 2;
  MIntList::ClearPairs(&list);
}

}  // namespace
