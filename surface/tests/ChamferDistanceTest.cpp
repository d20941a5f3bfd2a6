/*
 * Checks the chamfer propagations against a plain model of their two passes. ForwardCandidates and
 * BackwardCandidates list what a pixel may take from its neighbours, PlainChamfer runs them over
 * the slice, and a Combine function picks the winner. The forms under test differ in that choice
 * and in their weights: AbsMinOf models the image forms, LatestAbsMin the signed array form and
 * SaturatedMin the byte form. Ties of opposite sign go to different candidates, so the order
 * within the lists is part of the rule. Small fixed slices then show single effects by number.
 */
#include "surface/calculation/ChamferDistance.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "imaging/MImage.h"
#include "surface/tests/SliceImageFixtures.h"

namespace {

using Values = std::vector<int64_t>;

// The neighbour rule spelled out case by case: the candidates of pixel (c, r) in the order the
// two passes combine them, the pixel's own value first.
Values ForwardCandidates(const Values& v, int w, int r, int c, int64_t w1, int64_t w2) {
  auto at = [&](int cc, int rr) { return v[size_t(rr) * w + cc]; };
  // The first row has nothing above it, so only the left neighbour can contribute.
  if (r == 0) return c == 0 ? Values{at(c, r)} : Values{at(c, r), at(c - 1, r) + w1};
  // This test must come before the one for column 0: with a width of 1, column c + 1 of the row
  // above has the index of the pixel itself.
  if (w == 1) return {at(c, r), at(c, r - 1) + w1};
  if (c == 0) return {at(c, r), at(c, r - 1) + w1, at(c + 1, r - 1) + w2};
  if (c == w - 1) return {at(c, r), at(c - 1, r) + w1, at(c, r - 1) + w1, at(c - 1, r - 1) + w2};
  return {at(c, r), at(c - 1, r) + w1, at(c, r - 1) + w1, at(c - 1, r - 1) + w2,
          at(c + 1, r - 1) + w2};
}

// Mirrors the forward list with the neighbours to the right and below, which the backward pass has
// already finished. The lower left diagonal still comes before the lower right one, and that order
// decides ties.
Values BackwardCandidates(const Values& v, int w, int h, int r, int c, int64_t w1, int64_t w2) {
  auto at = [&](int cc, int rr) { return v[size_t(rr) * w + cc]; };
  if (r == h - 1) return c == w - 1 ? Values{at(c, r)} : Values{at(c, r), at(c + 1, r) + w1};
  if (w == 1) return {at(c, r), at(c, r + 1) + w1};
  if (c == w - 1) return {at(c, r), at(c, r + 1) + w1, at(c - 1, r + 1) + w2};
  if (c == 0) return {at(c, r), at(c + 1, r) + w1, at(c, r + 1) + w1, at(c + 1, r + 1) + w2};
  return {at(c, r), at(c + 1, r) + w1, at(c, r + 1) + w1, at(c - 1, r + 1) + w2,
          at(c + 1, r + 1) + w2};
}

using Combine = std::function<int64_t(const Values&)>;
using WeightsAt = std::function<std::pair<int64_t, int64_t>(size_t)>;

Values PlainChamfer(Values v, int w, int h, const WeightsAt& weights, const Combine& combine) {
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const size_t i = size_t(r) * w + c;
      // The weights belong to the pixel that receives the distance, not to the neighbour that
      // offers it.
      const auto [w1, w2] = weights(i);
      // Writing in place is essential: the left and upper neighbours already hold this pass's
      // results, so a distance can travel across the slice in a single pass.
      v[i] = combine(ForwardCandidates(v, w, r, c, w1, w2));
    }
  // The second pass starts from the results of the first and runs in the opposite order, which
  // carries distances up and to the left.
  for (int r = h - 1; r >= 0; --r)
    for (int c = w - 1; c >= 0; --c) {
      const size_t i = size_t(r) * w + c;
      const auto [w1, w2] = weights(i);
      v[i] = combine(BackwardCandidates(v, w, h, r, c, w1, w2));
    }
  return v;
}

// Start from 32767 and take each candidate whose magnitude is strictly smaller.
int64_t AbsMinOf(const Values& candidates) {
  // The random slices hold magnitudes up to 32000, so the pixel's own value, first in the list,
  // always beats this start value, and on a tie the earliest candidate stays.
  int64_t held = 32767;
  for (int64_t x : candidates)
    if (std::abs(x) < std::abs(held)) held = x;
  return held;
}

// Fold: a candidate replaces the value unless the value's magnitude is strictly smaller.
int64_t LatestAbsMin(const Values& candidates) {
  int64_t held = candidates[0];
  for (size_t k = 1; k < candidates.size(); ++k)
    if (!(std::abs(held) < std::abs(candidates[k]))) held = candidates[k];
  return held;
}

int64_t SaturatedMin(const Values& candidates) {
  int64_t held = candidates[0];
  // Bytes have no sign, so the plain minimum serves, and a sum above 255 counts as 255.
  for (size_t k = 1; k < candidates.size(); ++k)
    held = std::min(held, std::min<int64_t>(candidates[k], 255));
  return held;
}

WeightsAt Fixed(int64_t w1, int64_t w2) {
  // The weights are captured by copy because the returned function outlives the parameters.
  return [=](size_t) { return std::pair<int64_t, int64_t>{w1, w2}; };
}

// A seeded distance slice: unknown pixels with a few boundary values.
Values RandomSeeds(std::mt19937& random, size_t n, int64_t unknown) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> near(-120, 120);
  Values v(n);
  for (int64_t& x : v) {
    const int k = pick(random);
    // Two in ten pixels are unknown with the opposite sign. Adding a weight brings these closer to
    // zero, as in -32000 + 100 = -31900, so they spread to neighbours as well and exercise mixed
    // signs.
    x = k < 6 ? unknown : k < 8 ? near(random) : -unknown;
  }
  return v;
}

void FillArray(MNdArray<int32_t>& array, int w, int h, const Values& v) {
  // The width comes first, and a third size of 0 makes a flat slice. A failed assertion leaves
  // only this helper, not the test that called it.
  ASSERT_TRUE(array.SetSize(uint32_t(w), uint32_t(h), 0));
  for (size_t i = 0; i < v.size(); ++i) array.GetData()[i] = static_cast<int32_t>(v[i]);
}

template <typename T>
Values ArrayValues(MNdArray<T>& array) {
  return Values(array.GetData(), array.GetData() + array.GetElementCount());
}

TEST(ChamferDistance, FollowsTheNeighbourRuleOnRandomSlices) {
  std::mt19937 random(21);
  for (int round = 0; round < 1500; ++round) {
    const int w = 1 + int(random() % 9), h = 1 + int(random() % 9);
    const bool negative = round % 2 == 1;
    const Values seeds = RandomSeeds(random, size_t(w) * h, negative ? -32000 : 32000);
    const int64_t w1 = negative ? -100 : 100, w2 = negative ? -141 : 141;
    MImage32 image;
    // Images take rows before columns, so the height goes first here, unlike in FillArray.
    FillImage(image, uint16_t(h), uint16_t(w), seeds);
    ChamferDistance(&image, int32_t(w1), int32_t(w2));
    ASSERT_EQ(PixelsOf(image), PlainChamfer(seeds, w, h, Fixed(w1, w2), AbsMinOf))
        << "round " << round << ", " << w << " x " << h;
  }
}

TEST(ChamferSlice, FollowsTheNeighbourRuleWithTheLatestTieOnRandomSlices) {
  std::mt19937 random(22);
  for (int round = 0; round < 1500; ++round) {
    const int w = 1 + int(random() % 9), h = 1 + int(random() % 9);
    const bool negative = round % 2 == 1;
    const Values seeds = RandomSeeds(random, size_t(w) * h, negative ? -32000 : 32000);
    const int64_t w1 = negative ? -100 : 100, w2 = negative ? -141 : 141;
    MNdArray<int32_t> array;
    FillArray(array, w, h, seeds);
    ASSERT_TRUE(ChamferSlice(array, int32_t(w1), int32_t(w2)));
    ASSERT_EQ(ArrayValues(array), PlainChamfer(seeds, w, h, Fixed(w1, w2), LatestAbsMin))
        << "round " << round << ", " << w << " x " << h;
  }
}

TEST(ChamferSlice8, TakesThePlainMinimumOnRandomBytes) {
  std::mt19937 random(23);
  for (int round = 0; round < 1000; ++round) {
    const int w = 1 + int(random() % 9), h = 1 + int(random() % 9);
    Values bytes(size_t(w) * h);
    // About two thirds of the bytes are 255, the far value, so distances have room to spread from
    // the others.
    for (int64_t& b : bytes) b = random() % 3 == 0 ? int64_t(random() % 256) : 255;
    MNdArray<uint8_t> array;
    ASSERT_TRUE(array.SetSize(uint32_t(w), uint32_t(h), 0));
    for (size_t i = 0; i < bytes.size(); ++i) array.GetData()[i] = uint8_t(bytes[i]);
    ASSERT_TRUE(ChamferSlice8(array, 3, 4));
    ASSERT_EQ(ArrayValues(array), PlainChamfer(bytes, w, h, Fixed(3, 4), SaturatedMin))
        << "round " << round;
  }
}

TEST(ChamferSignedByLevel, NegatesTheWeightsBelowTheLevel) {
  std::mt19937 random(24);
  for (int round = 0; round < 1000; ++round) {
    const int w = 1 + int(random() % 9), h = 1 + int(random() % 9);
    const Values seeds = RandomSeeds(random, size_t(w) * h, 32000);
    std::vector<int> grey(size_t(w) * h);
    for (int& g : grey) g = int(random() % 10);
    MImage32 dist;
    MImage16 image;
    FillImage(dist, uint16_t(h), uint16_t(w), seeds);
    FillImage(image, uint16_t(h), uint16_t(w), grey);
    ASSERT_TRUE(ChamferSignedByLevel(&dist, image, 100, 141, 4.5f));
    const WeightsAt weights = [&](size_t i) {
      // Grey values are whole numbers from 0 to 9, so none equals 4.5: pixels of 5 and more add
      // the weights, the rest subtract them.
      return grey[i] >= 4.5f ? std::pair<int64_t, int64_t>{100, 141}
                             : std::pair<int64_t, int64_t>{-100, -141};
    };
    ASSERT_EQ(PixelsOf(dist), PlainChamfer(seeds, w, h, weights, AbsMinOf)) << "round " << round;
  }
}

TEST(ChamferDistance, EqualMagnitudesOfOppositeSignKeepTheEarliestOrTakeTheLatest) {
  // Pixel 1 meets -150 + 100 = -50 against its own 50; pixel 0 then meets the right neighbour.
  MImage32 image;
  FillImage(image, 1, 2, std::vector<int>{-150, 50});
  ChamferDistance(&image, 100, 141);
  // The earliest candidate wins, so pixel 1 keeps 50. Pixel 0 then meets 50 + 100 = 150 against
  // its -150, a tie again, and keeps its value too.
  EXPECT_EQ(PixelsOf(image), (Values{-150, 50}));

  MNdArray<int32_t> array;
  FillArray(array, 2, 1, {-150, 50});
  ASSERT_TRUE(ChamferSlice(array, 100, 141));
  // The latest candidate wins, so pixel 1 becomes -50. Pixel 0 is then offered -50 + 100 = 50,
  // which is nearer than -150, and takes it.
  EXPECT_EQ(ArrayValues(array), (Values{50, -50}));
}

TEST(ChamferDistance, GrowsByAnEdgeStepOrADiagonalStepFromTheBoundary) {
  MImage32 image;
  std::vector<int> seeds(49, 32000);
  seeds[3 * 7 + 3] = 20;
  FillImage(image, 7, 7, seeds);
  ChamferDistance(&image, 100, 141);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) {
      const int dx = std::abs(c - 3), dy = std::abs(r - 3);
      // The shortest path takes as many diagonal steps as the smaller offset and edge steps for
      // the rest: an offset of 3 and 1 gives 20 + 141 + 2 * 100 = 361.
      const int expected =
          20 + 141 * std::min(dx, dy) + 100 * (std::max(dx, dy) - std::min(dx, dy));
      EXPECT_EQ(image.GetPixels()[r * 7 + c], expected) << c << ", " << r;
    }
}

TEST(ChamferDistance, KeepsValuesBeyondTheUnknownMarkers) {
  // Pixels of magnitude 32767 or more keep their sign and value unless a neighbour is nearer.
  MImage32 single;
  FillImage(single, 1, 1, std::vector<int>{-32768});
  ChamferDistance(&single, 100, 141);
  EXPECT_EQ(PixelsOf(single), (Values{-32768}));
  MImage32 pair;
  FillImage(pair, 1, 2, std::vector<int>{-40000, -32768});
  ChamferDistance(&pair, -100, -141);
  // Going forward, -40000 - 100 is farther than -32768 and changes nothing. Going back, -32768 -
  // 100 = -32868 is nearer than -40000 and replaces it.
  EXPECT_EQ(PixelsOf(pair), (Values{-32868, -32768}));
}

TEST(ChamferSlice8, SumsAboveTwoHundredFiftyFiveSaturate) {
  MNdArray<uint8_t> array;
  ASSERT_TRUE(array.SetSize(4, 1, 0));
  const uint8_t bytes[] = {0, 255, 255, 254};
  std::copy(bytes, bytes + 4, array.GetData());
  ASSERT_TRUE(ChamferSlice8(array, 3, 4));
  // The forward pass carries the 0 along the row as 3, 6 and 9, and the 254 at the end loses to 6
  // + 3.
  EXPECT_EQ(ArrayValues(array), (Values{0, 3, 6, 9}));
  MNdArray<uint8_t> unseeded;
  ASSERT_TRUE(unseeded.SetSize(3, 1, 0));
  std::fill(unseeded.GetData(), unseeded.GetData() + 3, uint8_t(255));
  ASSERT_TRUE(ChamferSlice8(unseeded, 3, 4));
  // In byte arithmetic 255 + 3 would wrap to 2 and look like a nearby boundary, so a slice without
  // seeds must stay at 255.
  EXPECT_EQ(ArrayValues(unseeded), (Values{255, 255, 255}));
}

TEST(ChamferSlice, RefusesArraysThatAreNoSlice) {
  MNdArray<int32_t> volume, empty;
  ASSERT_TRUE(volume.SetSize(2, 2, 2));
  EXPECT_FALSE(ChamferSlice(volume, 100, 141));
  EXPECT_FALSE(ChamferSlice(empty, 100, 141));
  MImage32 a;
  MImage16 b;
  FillImage(a, 2, 2, std::vector<int>(4, 1));
  FillImage(b, 2, 3, std::vector<int>(6, 1));
  // The grey image has one column more than the distances, so its pixels cannot be paired with
  // them.
  EXPECT_FALSE(ChamferSignedByLevel(&a, b, 100, 141, 0.5f));
}

}  // namespace
