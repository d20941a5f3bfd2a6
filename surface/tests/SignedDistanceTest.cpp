/*
 * Checks the conversion of grey slices into signed distance images, and the operations that
 * combine, shift and narrow such images. A pixel within the level or band gets a positive
 * distance, one outside a negative distance, and 32000 in magnitude stands for no boundary found;
 * the mask form uses the opposite signs. Small cases are worked out by hand, while random slices
 * are compared with AssembledBand, which repeats the steps one by one from the contour and chamfer
 * functions.
 */
#include "surface/calculation/SignedDistance.h"

#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "imaging/MImage.h"
#include "surface/calculation/BoundaryDistances.h"
#include "surface/calculation/ChamferDistance.h"
#include "surface/tests/SliceImageFixtures.h"

namespace {

using Pixels = std::vector<int64_t>;

template <typename T>
Pixels ArrayValues(const MNdArray<T>& array) {
  // The values are widened to int64_t so that they compare directly with the Pixels lists used for
  // images.
  return Pixels(array.GetData(), array.GetData() + array.GetElementCount());
}

// The width comes first here, whereas FillImage takes rows first; a 4 x 5 image corresponds to (5,
// 4). The list must not be longer than w · h. A failed ASSERT only leaves this helper, and the
// calling test goes on.
void FillBytes(MNdArray<uint8_t>& bytes, uint32_t w, uint32_t h, const std::vector<int32_t>& v) {
  ASSERT_TRUE(bytes.SetSize(w, h, 0));
  for (size_t i = 0; i < v.size(); ++i) bytes.GetData()[i] = static_cast<uint8_t>(v[i]);
}

TEST(SignedDistance, ASliceWithoutBoundaryIsUnknownOnEitherSide) {
  MImage16 below, inside;
  FillImage(below, 4, 5, std::vector<int>(20, 3), 9);
  FillImage(inside, 4, 5, std::vector<int>(20, 50), 9);
  MImage32 dist;
  ASSERT_TRUE(SignedLevelDistanceImage(&dist, below, 10));
  // All pixels are on one side of the level, so there is no seed to measure from and the whole
  // slice keeps the marker for its side.
  EXPECT_EQ(PixelsOf(dist), Pixels(20, -32000));
  EXPECT_EQ(dist.GetPositionTag(), 9u);
  ASSERT_TRUE(SignedBandDistanceImage(&dist, inside, 10, 60));
  EXPECT_EQ(PixelsOf(dist), Pixels(20, 32000));
  ASSERT_TRUE(SignedBandDistanceImage(&dist, below, 10, 60));
  EXPECT_EQ(PixelsOf(dist), Pixels(20, -32000));

  MNdArray<uint8_t> bytes;
  // 200 is above the band 10..60, which counts as outside just like a value below it.
  FillBytes(bytes, 5, 4, std::vector<int32_t>(20, 200));
  MNdArray<int32_t> slice;
  ASSERT_TRUE(SignedBandDistanceSlice(bytes, slice, 10, 60));
  EXPECT_EQ(ArrayValues(slice), Pixels(20, -32000));
}

TEST(SignedDistance, ASinglePixelRegionGrowsByChamferSteps) {
  // 7 x 7, centre 200, level 100: the centre holds 50 and its four neighbours -49. The
  // negative side grows from every seed, the centre's 50 included: 50 - 141 = -91 on the
  // diagonals, then 100 per edge and 141 per diagonal further out.
  std::vector<int> grey(49, 0);
  grey[3 * 7 + 3] = 200;
  MImage16 image;
  FillImage(image, 7, 7, grey);
  MImage32 dist;
  ASSERT_TRUE(SignedLevelDistanceImage(&dist, image, 100));
  // Takes the column first, then the row.
  auto at = [&](int c, int r) { return dist.GetPixels()[r * 7 + c]; };
  EXPECT_EQ(at(3, 3), 50);
  EXPECT_EQ(at(2, 3), -49);
  EXPECT_EQ(at(3, 4), -49);
  // The diagonal takes the value closest to zero: -91 from the centre beats -49 - 100 = -149 from
  // an edge neighbour.
  EXPECT_EQ(at(2, 2), -91);
  // One edge step beyond the neighbour at -49 gives -149.
  EXPECT_EQ(at(3, 1), -149);
  // One diagonal step beyond -91 gives -232.
  EXPECT_EQ(at(1, 1), -232);
  // Two edge steps beyond the neighbour at -49 give -249.
  EXPECT_EQ(at(0, 3), -249);
}

// The assembly written out: seed, propagate both sides, take the negative side outside.
std::vector<int32_t> AssembledBand(const std::vector<int32_t>& grey, uint16_t rows,
                                   uint16_t columns, uint16_t low, uint16_t high) {
  MImage16 image;
  FillImage(image, rows, columns, grey);
  MImage32 positive, negative;
  // The function returns a value, so it has to use EXPECT_TRUE; the ASSERT macros work only in
  // functions returning void.
  EXPECT_TRUE(TraceImageContours(&positive, image, low, high));
  FillImage(negative, rows, columns, std::vector<int>(grey.size(), 0));
  // Both sides start from the same seeds. Only the marker for pixels without a seed changes sign,
  // so that the negative pass can raise it towards zero as the positive pass lowers 32000.
  for (uint32_t i = 0; i < grey.size(); ++i)
    negative.GetPixels()[i] = positive.GetPixels()[i] == 32000 ? -32000 : positive.GetPixels()[i];
  ChamferDistance(&positive, 100, 141);
  ChamferDistance(&negative, -100, -141);
  std::vector<int32_t> result(grey.size());
  for (size_t i = 0; i < grey.size(); ++i) {
    // The grey value decides which result counts, not the sign of the distance, since each pass
    // also fills the pixels of the other side.
    const bool outside = grey[i] < low || grey[i] > high;
    result[i] = outside ? negative.GetPixels()[i] : positive.GetPixels()[i];
  }
  return result;
}

TEST(SignedDistance, TheBandImageAndTheByteSliceAgreeWithTheAssembly) {
  // The fixed seed makes each run try the same slices, so a round number in a failure message can
  // be reproduced.
  std::mt19937 random(31);
  RecordedBoxes boxes;
  for (int round = 0; round < 1500; ++round) {
    const auto rows = static_cast<uint16_t>(2 + random() % 10);
    const auto columns = static_cast<uint16_t>(2 + random() % 10);
    const std::vector<int32_t> grey = RandomPixels(random, rows, columns, 0, 255, 0);
    const auto low = static_cast<uint8_t>(random() % 200);
    // low is at most 199 and high at most 55 more, so the bounds stay ordered and fit the uint8_t
    // of the byte slice.
    const auto high = static_cast<uint8_t>(low + random() % 56);
    const std::vector<int32_t> expected = AssembledBand(grey, rows, columns, low, high);

    MImage16 image;
    FillImage(image, rows, columns, grey);
    MImage32 dist;
    ASSERT_TRUE(SignedBandDistanceImage(&dist, image, low, high));
    ASSERT_EQ(std::vector<int32_t>(dist.GetPixels(), dist.GetPixels() + dist.GetPixelCount()),
              expected)
        << "round " << round;

    // The arrays keep the latest of equal magnitudes, which only differs where a pixel meets
    // a candidate of the same magnitude and the other sign; the signs agree everywhere.
    MNdArray<uint8_t> bytes;
    FillBytes(bytes, columns, rows, grey);
    MNdArray<int32_t> slice;
    ASSERT_TRUE(SignedBandDistanceSlice(bytes, slice, low, high));
    for (size_t i = 0; i < grey.size(); ++i) {
      const bool inside = grey[i] >= low && grey[i] <= high;
      const int32_t d = slice.GetData()[i];
      // Zero is accepted on either side.
      ASSERT_TRUE(inside ? d >= 0 : d <= 0) << "round " << round << " pixel " << i << ": " << d;
    }
  }
  // None of the calls may have shown a message box.
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST(SignedDistance, InsideIsNeverNegativeAndOutsideNeverPositive) {
  std::mt19937 random(32);
  for (int round = 0; round < 1500; ++round) {
    const auto rows = static_cast<uint16_t>(2 + random() % 10);
    const auto columns = static_cast<uint16_t>(2 + random() % 10);
    const std::vector<int32_t> grey = RandomPixels(random, rows, columns, 0, 4095, 0);
    const auto level = static_cast<uint16_t>(random() % 4096);
    MImage16 image;
    FillImage(image, rows, columns, grey);
    MImage32 dist;
    ASSERT_TRUE(SignedLevelDistanceImage(&dist, image, level));
    for (size_t i = 0; i < grey.size(); ++i) {
      const int32_t d = dist.GetPixels()[i];
      // A pixel equal to the level belongs to the inside.
      ASSERT_TRUE(grey[i] >= level ? d >= 0 : d <= 0) << "round " << round << ": " << d;
    }
  }
}

TEST(SignedDistance, ReversedBandBoundsAreTakenInOrder) {
  std::mt19937 random(33);
  const std::vector<int32_t> grey = RandomPixels(random, 8, 9, 0, 255, 0);
  MImage16 image;
  FillImage(image, 8, 9, grey);
  MImage32 ordered, reversed;
  ASSERT_TRUE(SignedBandDistanceImage(&ordered, image, 40, 180));
  // The image form swaps reversed bounds, so 180..40 gives the same distances as 40..180.
  ASSERT_TRUE(SignedBandDistanceImage(&reversed, image, 180, 40));
  EXPECT_EQ(PixelsOf(ordered), PixelsOf(reversed));

  // The byte slice lowers low to high: the band 90..90.
  MNdArray<uint8_t> bytes;
  FillBytes(bytes, 9, 8, grey);
  MNdArray<int32_t> lowered, single;
  ASSERT_TRUE(SignedBandDistanceSlice(bytes, lowered, 200, 90));
  ASSERT_TRUE(SignedBandDistanceSlice(bytes, single, 90, 90));
  EXPECT_EQ(ArrayValues(lowered), ArrayValues(single));
}

TEST(RebuildOutsideDistances, RecomputesTheNegativePartFromTheRest) {
  MImage32 dist;
  // The old -5000 and -7 leave no trace: the new values step down by 100 from the 50 that is kept,
  // to -50 and then -150.
  FillImage(dist, 1, 5, std::vector<int>{-5000, -7, 50, 150, 250});
  ASSERT_TRUE(RebuildOutsideDistances(&dist));
  EXPECT_EQ(PixelsOf(dist), (Pixels{-150, -50, 50, 150, 250}));
}

TEST(SignedMaskDistance34, PositiveOutsideNegativeInsideInThreeFourUnits) {
  struct Case {
    const char* name;
    std::vector<int> mask;
    Pixels expected;
  };
  // Edge neighbours are 3 away and diagonal ones 4. The single pixel holds 7, as each nonzero
  // value counts as set, and its own distance is -3.
  const std::vector<Case> cases = {
      {"empty mask", std::vector<int>(9, 0), Pixels(9, 32000)},
      {"full mask", std::vector<int>(9, 1), Pixels(9, -32000)},
      {"single pixel", {0, 0, 0, 0, 7, 0, 0, 0, 0}, {4, 3, 4, 3, -3, 3, 4, 3, 4}},
  };
  for (const Case& c : cases) {
    MImage8 mask;
    FillImage(mask, 3, 3, c.mask, 77);
    MImage32 dist;
    ASSERT_TRUE(SignedMaskDistance34(&dist, mask));
    EXPECT_EQ(PixelsOf(dist), c.expected) << c.name;
    EXPECT_EQ(dist.GetPositionTag(), 77u);
  }
}

TEST(DistanceUnionAndDifference, CombinePixelByPixel) {
  // The lowest value has no positive counterpart in 32 bits, so it tests the negation inside the
  // difference.
  const int32_t lowest = std::numeric_limits<int32_t>::min();
  MImage32 a, b;
  FillImage(a, 1, 4, std::vector<int32_t>{5, -3, lowest, 7}, 12);
  FillImage(b, 1, 4, std::vector<int32_t>{-2, 7, 1, lowest}, 99);
  MImage32 out;
  ASSERT_TRUE(DistanceUnion(&out, a, b));
  // The union keeps the larger value of each pair, and the position tag comes from the first
  // image.
  EXPECT_EQ(PixelsOf(out), (Pixels{5, 7, 1, 7}));
  EXPECT_EQ(out.GetPositionTag(), 12u);
  ASSERT_TRUE(DistanceDifference(&out, a, b));
  // The difference keeps the smaller of a and -b: for 5 and -2 that is 2. In the last pixel the
  // negated lowest value must act as a very large one, so that 7 remains.
  EXPECT_EQ(PixelsOf(out), (Pixels{2, -7, lowest, 7}));
  ASSERT_TRUE(DistanceUnion(&a, a, b));  // in place
  EXPECT_EQ(PixelsOf(a), (Pixels{5, 7, 1, 7}));
  MImage32 other;
  // 2 x 2 has as many pixels as 1 x 4, but the shapes differ and the union is refused.
  FillImage(other, 2, 2, std::vector<int32_t>(4, 0));
  EXPECT_FALSE(DistanceUnion(&out, a, other));
}

TEST(DistanceImageHelpers, InitAddAndSixteenBitForm) {
  MImage32 image;
  ASSERT_TRUE(InitDistanceImage(&image, 2, 3, 555, 0));
  EXPECT_EQ(PixelsOf(image), Pixels(6, 0));
  EXPECT_EQ(image.GetPositionTag(), 555u);
  ASSERT_TRUE(InitDistanceImage(&image, 1, 4, 1, -32000));
  EXPECT_EQ(PixelsOf(image), Pixels(4, -32000));
  EXPECT_FALSE(InitDistanceImage(&image, 0, 4, 1, 5));

  FillImage(image, 1, 4, std::vector<int32_t>{-40000, 0, 2147483000, -2147483000});
  // The result is the number of pixels. Sums are clamped to the 32-bit range: 2147483000 + 1000
  // stops at 2147483647.
  EXPECT_EQ(AddToDistanceImage(&image, 1000), 4u);
  EXPECT_EQ(PixelsOf(image), (Pixels{-39000, 1000, 2147483647, -2147482000}));

  MImage32 wide;
  FillImage(wide, 1, 5, std::vector<int32_t>{-40000, -32768, 0, 32767, 40000});
  MImage16 narrow(1, 5), small(1, 4);
  ASSERT_TRUE(DistanceImageTo16(&narrow, wide));
  // The 16-bit form adds 32768 and clamps to 0..65535, so 0 becomes 32768 and -40000 becomes 0.
  // The target must already have the right size.
  EXPECT_EQ(PixelsOf(narrow), (Pixels{0, 0, 32768, 65535, 65535}));
  EXPECT_FALSE(DistanceImageTo16(&small, wide));
}

}  // namespace
