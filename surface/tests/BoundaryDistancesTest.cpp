/*
 * Compares the contour tracers with a slow reference that looks at each inner grid edge by itself
 * and never walks along a contour. A CrossingRule tells the reference whether two neighbouring
 * values straddle a bound, at which float level and with which sign; BruteForceDistances turns
 * that into distances, and the tracers must match them exactly. RecordedBoxes collects the
 * messages of the tracers, which lets a test tell walks that closed from walks that broke off.
 * Small hand-worked cases cover ties, bounds, refusals and the step limit.
 */
#include "surface/calculation/BoundaryDistances.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "imaging/MImage.h"
#include "surface/contours/EdgeMarks.h"
#include "surface/tests/SliceImageFixtures.h"

namespace {

using Pixels = std::vector<int64_t>;

// What one crossed edge gives: the float level and the sign of its distances.
struct Crossing {
  // The other two fields are read only when this is true.
  bool crosses;
  float level;
  // With -1 at the upper bound of a band, a pixel inside still gets a distance of zero or more and
  // one outside zero or less, just as at the lower bound.
  int32_t sign;
};
using CrossingRule = std::function<Crossing(int32_t, int32_t)>;

CrossingRule LevelRule(uint16_t level) {
  // The shift by 0.1 puts a pixel equal to the level on the inner side and keeps whole pixel
  // values off the level itself: level 100 is crossed at 99.9.
  const float at = static_cast<float>(level - 0.1);
  return [at](int32_t a, int32_t b) { return Crossing{(float(a) > at) != (float(b) > at), at, 1}; };
}

// An edge counts only when exactly one end lies in low..high, bounds included. A jump from below
// the band to above it gives no crossing, although it passes both bounds.
CrossingRule BandRule(int32_t low, int32_t high) {
  const float lowAt = static_cast<float>(low - 0.1);
  const float highAt = static_cast<float>(high + 0.1);
  return [=](int32_t a, int32_t b) {
    const bool aIn = a >= low && a <= high;
    const bool bIn = b >= low && b <= high;
    if (aIn == bIn) return Crossing{false, 0, 0};
    // The outer pixel decides which bound is meant: with 10..80, the pair 20 and 5 crosses at 9.9,
    // the pair 20 and 90 at 80.1.
    const int32_t outside = aIn ? b : a;
    return outside < low ? Crossing{true, lowAt, 1} : Crossing{true, highAt, -1};
  };
}

// Every grid edge off the outer boundary, taken one by one: where it crosses, both ends get
// trunc(100 (v - L) / |difference|), and each pixel keeps the value of smallest magnitude.
std::vector<int32_t> BruteForceDistances(const std::vector<int32_t>& v, int32_t width,
                                         int32_t height, const CrossingRule& rule) {
  // 32000 means unknown and stays where no edge crosses. A crossing level lies between the two
  // values, so a real distance has a magnitude of at most 100 and replaces it.
  std::vector<int32_t> dist(v.size(), 32000);
  auto edge = [&](size_t p, size_t q) {
    const Crossing x = rule(v[p], v[q]);
    if (!x.crosses) return;
    // Two values on different sides of a level differ by at least 1, so the division below never
    // meets zero.
    const float spread = std::fabs(float(v[q] - v[p]));
    for (size_t end : {p, q}) {
      // Example: 200 and 0 at level 100 give 100 * 100.1 / 200 = 50.05 and 100 * -99.9 / 200 =
      // -49.95. The cast cuts toward zero, hence 50 and -49; rounding instead would give -50 and
      // break the exact comparison.
      const int32_t d = x.sign * static_cast<int32_t>(100.0f * (float(v[end]) - x.level) / spread);
      // A pixel's sign depends only on whether it lies inside, so two edges that tie in magnitude
      // give it the same value and the order of the edges does not matter.
      if (std::abs(d) < std::abs(dist[end])) dist[end] = d;
    }
  };
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      const size_t i = size_t(r) * width + c;
      // Vertical edges on the left and right columns and horizontal ones on the bottom and
      // top rows lie on the grid's boundary.
      if (c > 0 && c + 1 < width && r + 1 < height) edge(i, i + width);
      // Corner pixels touch only edges on the boundary, so they keep 32000 in each image.
      if (r > 0 && r + 1 < height && c + 1 < width) edge(i, i + 1);
    }
  return dist;
}

std::vector<int32_t> DistancesOf(const MImage32& image) {
  return std::vector<int32_t>(image.GetPixels(), image.GetPixels() + image.GetPixelCount());
}

TEST(TraceImageContour, EdgeCasesOfTheLevelTracer) {
  struct Case {
    const char* name;
    uint16_t rows, columns;
    std::vector<int> pixels;
    uint16_t level;
    Pixels expected;
  };
  // In the third case 100 against 0 is crossed at 99.9, which gives 0.1 cut to 0 and -99.9 cut to
  // -99. In the last case the pixel between 300 and 30 is offered -6 and -66 and keeps -6.
  const std::vector<Case> cases = {
      {"no crossing stays unknown", 3, 3, {0, 0, 0, 0, 5, 0, 0, 0, 0}, 6, Pixels(9, 32000)},
      {"level 100 between 200 and 0 gives 50 and -49",
       3,
       3,
       {0, 0, 0, 0, 200, 0, 0, 0, 0},
       100,
       {32000, -49, 32000, -49, 50, -49, 32000, -49, 32000}},
      {"a value equal to the level is inside",
       3,
       3,
       {0, 0, 0, 0, 100, 0, 0, 0, 0},
       100,
       {32000, -99, 32000, -99, 0, -99, 32000, -99, 32000}},
      {"the nearer of two crossings is kept",
       3,
       5,
       {0, 0, 0, 0, 0,     //
        0, 300, 0, 30, 0,  //
        0, 0, 0, 0, 0},
       20,
       {32000, -6, 32000, -66, 32000,  //
        -6, 93, -6, 33, -66,           //
        32000, -6, 32000, -66, 32000}},
  };
  for (const Case& c : cases) {
    MImage16 image;
    // The tag 4321 is there to show that the distance image takes over the position tag of its
    // source.
    FillImage(image, c.rows, c.columns, c.pixels, 4321);
    MImage32 dist;
    RecordedBoxes boxes;
    ASSERT_TRUE(TraceImageContour(&dist, image, c.level)) << c.name;
    EXPECT_EQ(dist.GetRows(), c.rows);
    EXPECT_EQ(dist.GetColumns(), c.columns);
    EXPECT_EQ(dist.GetPositionTag(), 4321u);
    EXPECT_EQ(PixelsOf(dist), c.expected) << c.name;
    EXPECT_EQ(boxes.Count(), 0u) << c.name;
  }
}

TEST(TraceImageContour, MatchesTheEdgeByEdgeDistancesOnRandomFramedImages) {
  std::mt19937 random(11);
  RecordedBoxes boxes;
  struct Range {
    int32_t hi;
    uint16_t level;
  };
  // The range {1, 1} gives two-valued images with many touching corners, while {65535, 1} leaves
  // nearly the whole interior above the level. The modulus below must follow the number of
  // entries.
  const Range ranges[] = {{1, 1}, {3, 2}, {255, 128}, {65535, 30000}, {65535, 1}};
  for (int round = 0; round < 3000; ++round) {
    const Range range = ranges[round % 5];
    const auto rows = static_cast<uint16_t>(2 + random() % 9);
    const auto columns = static_cast<uint16_t>(2 + random() % 9);
    // The last argument puts a frame of zeros around the random values. Neighbours on the grid's
    // boundary are then equal, no contour can run out of the grid, and each walk has to close.
    const std::vector<int32_t> pixels = RandomPixels(random, rows, columns, 0, range.hi, 0);
    MImage16 image;
    FillImage(image, rows, columns, pixels);
    MImage32 dist;
    ASSERT_TRUE(TraceImageContour(&dist, image, range.level));
    ASSERT_EQ(DistancesOf(dist), BruteForceDistances(pixels, columns, rows, LevelRule(range.level)))
        << "round " << round;
  }
  EXPECT_EQ(boxes.Count(), 0u);  // every walk closed
}

TEST(TraceImageContour, ImagesWithoutFrameStayInsideTheGrid) {
  // Without the frame, contours reach the boundary and end there with a warning; every
  // crossed edge off the boundary still gets its distances.
  std::mt19937 random(12);
  RecordedBoxes boxes;
  for (int round = 0; round < 2000; ++round) {
    // Sizes start at 1 on purpose of the rule for inner edges: a single row or column has none, so
    // its distances must stay 32000 throughout.
    const auto rows = static_cast<uint16_t>(1 + random() % 8);
    const auto columns = static_cast<uint16_t>(1 + random() % 8);
    const std::vector<int32_t> pixels = RandomPixels(random, rows, columns, 0, 3, -1);
    MImage16 image;
    FillImage(image, rows, columns, pixels);
    MImage32 dist;
    ASSERT_TRUE(TraceImageContour(&dist, image, 2));
    ASSERT_EQ(DistancesOf(dist), BruteForceDistances(pixels, columns, rows, LevelRule(2)))
        << "round " << round;
  }
  // At least one message proves that walks did end at the boundary in these rounds; the loop then
  // admits no other text.
  EXPECT_GT(boxes.Count(), 0u);
  for (const std::string& text : boxes.Texts()) EXPECT_EQ(text, "IMA-Error 5 in contour finding");
}

TEST(TraceImageContour, RefusesAnImageWithoutPixels) {
  MImage16 none;
  MImage32 dist;
  EXPECT_FALSE(TraceImageContour(&dist, none, 1));
  EXPECT_FALSE(TraceImageContour(nullptr, none, 1));
}

TEST(TraceImageContour, AContourOfOneHundredThousandStepsStops) {
  // A comb: a base row and 499 teeth 110 pixels high give one contour of some 110000 edges.
  const uint16_t rows = 116, columns = 1000;
  std::vector<int32_t> pixels(size_t(rows) * columns, 0);
  for (int c = 1; c + 1 < columns; ++c) pixels[size_t(1) * columns + c] = 10;
  // Teeth stand on the even columns from 2 to 996 with a background column between neighbours, so
  // they do not merge. Each adds two sides of 110 edges, and 455 teeth alone give 100100, past the
  // limit.
  for (int c = 2; c + 2 < columns; c += 2)
    for (int r = 2; r < 112; ++r) pixels[size_t(r) * columns + c] = 10;
  MImage16 image;
  FillImage(image, rows, columns, pixels);
  MImage32 dist;
  RecordedBoxes boxes;
  // Reaching the step limit is reported by a message; the call itself still returns true.
  ASSERT_TRUE(TraceImageContour(&dist, image, 5));
  const std::vector<std::string> texts = boxes.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "IMA-Error 6 in contour finding");
  // The limit's message must come first. How many of the other kind follow is left open.
  for (size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i], "IMA-Error 5 in contour finding");
}

TEST(TraceImageContours, MatchesTheEdgeByEdgeDistancesOfTheBand) {
  std::mt19937 random(13);
  RecordedBoxes boxes;
  struct Band {
    int32_t hi;
    uint16_t low, high;
  };
  // In {4, 0, 2} and {65535, 0, 0} the zero frame itself belongs to the band, so contours surround
  // what lies above it. {4, 1, 1} is a band of a single value, crossed at 0.9 and 1.1.
  const Band bands[] = {{4, 2, 3},    {4, 1, 1}, {4, 0, 2}, {255, 60, 200}, {65535, 1000, 50000},
                        {65535, 0, 0}};
  for (int round = 0; round < 3000; ++round) {
    const Band band = bands[round % 6];
    const auto rows = static_cast<uint16_t>(2 + random() % 9);
    const auto columns = static_cast<uint16_t>(2 + random() % 9);
    const std::vector<int32_t> pixels = RandomPixels(random, rows, columns, 0, band.hi, 0);
    MImage16 image;
    FillImage(image, rows, columns, pixels);
    MImage32 dist;
    ASSERT_TRUE(TraceImageContours(&dist, image, band.low, band.high));
    ASSERT_EQ(DistancesOf(dist),
              BruteForceDistances(pixels, columns, rows, BandRule(band.low, band.high)))
        << "round " << round << " band " << band.low << ".." << band.high;
  }
  EXPECT_EQ(boxes.Count(), 0u);  // every walk closed, also with the band starting at 0
}

TEST(TraceImageContours, SwapsReversedBoundsAndTreatsAnOpenTopAsALevel) {
  std::mt19937 random(14);
  for (int round = 0; round < 200; ++round) {
    const std::vector<int32_t> pixels = RandomPixels(random, 6, 7, 0, 65535, 0);
    MImage16 image;
    FillImage(image, 6, 7, pixels);
    MImage32 ordered, reversed, level, openTop;
    ASSERT_TRUE(TraceImageContours(&ordered, image, 2000, 40000));
    ASSERT_TRUE(TraceImageContours(&reversed, image, 40000, 2000));
    ASSERT_EQ(DistancesOf(ordered), DistancesOf(reversed));
    ASSERT_TRUE(TraceImageContour(&level, image, 30000));
    // No 16-bit pixel can exceed 65535, so only the lower bound is left to cross and the result
    // must equal that of the level tracer.
    ASSERT_TRUE(TraceImageContours(&openTop, image, 30000, 65535));
    ASSERT_EQ(DistancesOf(level), DistancesOf(openTop));
  }
}

TEST(TraceBandDistances, OneContourRunsAlongLowerAndUpperCrossings) {
  // An in-band block (50 in 20..80) between the frame below the band and a column above it:
  // its boundary crosses the lower bound on three sides and the upper bound on the fourth.
  const std::vector<int32_t> pixels = {0, 0,  0,  0,   0,  //
                                       0, 50, 50, 100, 0,  //
                                       0, 50, 50, 100, 0,  //
                                       0, 0,  0,  0,   0};
  MImage16 image;
  FillImage(image, 4, 5, pixels);
  MImage32 dist;
  // This call traces into an image that the caller has filled with 32000 beforehand; the marks are
  // sized with columns first, the images with rows first.
  FillImage(dist, 4, 5, std::vector<int>(20, 32000));
  MEdgeMarks marks;
  ASSERT_TRUE(marks.Allocate(5, 4));
  RecordedBoxes boxes;
  // Start on the top edge of cell (2, 0): between the block and the column above the band.
  ASSERT_TRUE(TraceBandDistances(&dist, image, marks, 2, 0, 3, 20, 80));
  EXPECT_EQ(boxes.Count(), 0u);
  // The image has just one contour, since 100 against 0 is no crossing, so a single walk must
  // yield the full reference result. At either bound 50 gets 60 and its outer neighbour -39.
  EXPECT_EQ(DistancesOf(dist), BruteForceDistances(pixels, 5, 4, BandRule(20, 80)));
}

TEST(SliceBandBoundaryDistances, MatchesTheEdgeByEdgeDistancesOfTheByteBand) {
  std::mt19937 random(15);
  RecordedBoxes boxes;
  for (int round = 0; round < 2000; ++round) {
    const auto rows = static_cast<uint32_t>(2 + random() % 9);
    const auto columns = static_cast<uint32_t>(2 + random() % 9);
    const std::vector<int32_t> pixels =
        RandomPixels(random, uint16_t(rows), uint16_t(columns), 0, round % 2 == 0 ? 4 : 255, 0);
    auto low = static_cast<uint8_t>(random() % (round % 2 == 0 ? 5 : 256));
    auto high = static_cast<uint8_t>(random() % (round % 2 == 0 ? 5 : 256));
    MNdArray<uint8_t> bytes;
    ASSERT_TRUE(bytes.SetSize(columns, rows, 0));
    for (size_t i = 0; i < pixels.size(); ++i) bytes.GetData()[i] = uint8_t(pixels[i]);
    MNdArray<int32_t> dist;
    ASSERT_TRUE(SliceBandBoundaryDistances(bytes, dist, low, high));
    ASSERT_EQ(dist.GetSize(0), columns);
    ASSERT_EQ(dist.GetSize(1), rows);
    // Reversed bounds are handled differently from TraceImageContours, which swaps them: 3 and 1
    // mean the band 1..1 here and 1..3 there.
    if (low > high) low = high;  // the byte form lowers low to high
    const std::vector<int32_t> expected =
        BruteForceDistances(pixels, int32_t(columns), int32_t(rows), BandRule(low, high));
    ASSERT_EQ(std::vector<int32_t>(dist.GetData(), dist.GetData() + dist.GetElementCount()),
              expected)
        << "round " << round;
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(SliceBandBoundaryDistances, RefusesArraysThatAreNoSlice) {
  MNdArray<uint8_t> volume, row, none;
  ASSERT_TRUE(volume.SetSize(3, 3, 2));
  ASSERT_TRUE(row.SetSize(5, 0, 0));
  MNdArray<int32_t> dist;
  EXPECT_FALSE(SliceBandBoundaryDistances(volume, dist, 1, 2));
  EXPECT_FALSE(SliceBandBoundaryDistances(row, dist, 1, 2));
  EXPECT_FALSE(SliceBandBoundaryDistances(none, dist, 1, 2));
  EXPECT_EQ(dist.GetElementCount(), 0u);
}

TEST(ClassifyBandEdge, NamesTheBoundTheEdgeCrosses) {
  struct Case {
    int32_t a, b;
    // 1 stands for the lower bound, 2 for the upper and 0 for an edge that gives no crossing;
    // swapping a and b changes nothing.
    int expected;
  };
  const Case cases[] = {
      {5, 20, 1},  {20, 5, 1},   // below against inside
      {90, 20, 2}, {20, 90, 2},  // above against inside
      {10, 80, 0}, {20, 30, 0},  // both inside, bounds included
      {5, 9, 0},   {81, 99, 0},  // both outside on one side
      {5, 90, 0},  {90, 5, 0},   // below against above
      {9, 10, 1},  {80, 81, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyBandEdge(c.a, c.b, 10, 80), c.expected) << c.a << " / " << c.b;
}

TEST(KeepNearerDistance, KeepsTheSmallerMagnitudeAndTheFirstOnTies) {
  struct Case {
    int32_t held, d, expected;
  };
  const Case cases[] = {
      {32000, -49, -49}, {50, -30, -30}, {50, -50, 50}, {-50, 50, -50}, {-7, 8, -7}, {0, 1, 0},
  };
  for (const Case& c : cases) {
    MImage32 image;
    FillImage(image, 2, 2, std::vector<int32_t>(4, c.held));
    KeepNearerDistance(&image, 1, 1, c.d);
    EXPECT_EQ(image.GetPixels()[3], c.expected) << c.held << " with " << c.d;
    MNdArray<int32_t> array;
    ASSERT_TRUE(array.SetSize(2, 2, 0));
    std::fill(array.GetData(), array.GetData() + 4, c.held);
    KeepNearerDistance(array, 0, 1, c.d);
    // Column 0 of row 1 in an array two wide is element 2; the image call above uses column 1 of
    // row 1, pixel 3.
    EXPECT_EQ(array.GetData()[2], c.expected) << c.held << " with " << c.d;
  }
  MImage32 image;
  FillImage(image, 2, 2, std::vector<int32_t>(4, 100));
  // A distance of 1 would beat the held 100, so unchanged pixels show that positions outside are
  // ignored. Without a column check, column 2 of row 0 would land on the first pixel of row 1.
  for (auto [c, r] : {std::pair{-1, 0}, {2, 0}, {0, 2}, {0, -1}})
    KeepNearerDistance(&image, c, r, 1);
  EXPECT_EQ(PixelsOf(image), Pixels(4, 100));
}

}  // namespace
