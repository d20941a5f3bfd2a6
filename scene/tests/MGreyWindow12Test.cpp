/*
 * Checks a window that maps 12-bit greys onto display values 0 to 255 and keeps a second table
 * leading from display values back to greys. SetRange rebuilds both tables from two bounds, and
 * every expected entry is recomputed here with integers, so no floating-point tolerance is needed.
 * The cases cover the default window, empty and narrow windows, bounds that must be reduced, and
 * copies.
 */
#include "scene/MGreyWindow12.h"

#include <gtest/gtest.h>

namespace {

// Half-up rounding of (g - low) * 255 / (high - low) in exact integer arithmetic.
int ExpectedDisplay(int g, int low, int high) {
  // The white fill comes last, so it wins for an empty window.
  if (g >= high) return 255;
  // With high at or below low, one of the two returns takes every grey, so the division below
  // cannot meet a zero width.
  if (g <= low) return 0;
  const int d = high - low;
  // Adding d before dividing by 2 * d rounds a half up: grey 228 in 100..356 gives (65280 + 256) /
  // 512 = 128 for 127.5.
  return (2 * (g - low) * 255 + d) / (2 * d);
}

// Half-up rounding of low + k * (high - low) / 255 in exact integer arithmetic.
int ExpectedGrey(int k, int low, int high) {
  if (k == 0) return low;
  if (k == 255) return high;
  // Display value 128 in 0..4095 gives (1048320 + 255) / 510 = 2056.
  return (2 * k * (high - low) + 255) / 510 + low;
}

TEST(MGreyWindow12, DefaultIsTheFullRangeWindow) {
  const MGreyWindow12 w;
  EXPECT_EQ(w.GetLow(), 0);
  EXPECT_EQ(w.GetHigh(), 4095);
  const uint8_t* t = w.GetTable();
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 0);  // 255 / 4095 rounds down
  EXPECT_EQ(t[2048], 128);
  EXPECT_EQ(t[4094], 255);
  EXPECT_EQ(t[4095], 255);
  EXPECT_EQ(t[4096], 255);
  EXPECT_EQ(w.GreyOf(0), 0);
  EXPECT_EQ(w.GreyOf(128), 2056);
  EXPECT_EQ(w.GreyOf(255), 4095);
}

TEST(MGreyWindow12, EmptyWindowIsAStepAtItsBound) {
  MGreyWindow12 w;
  w.SetRange(1000, 1000);
  EXPECT_EQ(w.GetTable()[999], 0);
  EXPECT_EQ(w.GetTable()[1000], 255);
  EXPECT_EQ(w.GetTable()[1001], 255);
  for (int k = 0; k < MGreyWindow12::kInverseSize; ++k) EXPECT_EQ(w.GreyOf(k), 1000) << k;
}

TEST(MGreyWindow12, RampRoundsHalvesUp) {
  MGreyWindow12 w;
  w.SetRange(100, 356);
  EXPECT_EQ(w.GetTable()[100], 0);
  EXPECT_EQ(w.GetTable()[101], 1);    // 0.996
  EXPECT_EQ(w.GetTable()[228], 128);  // 127.5
  EXPECT_EQ(w.GetTable()[355], 254);  // 254.0
  EXPECT_EQ(w.GetTable()[356], 255);
}

TEST(MGreyWindow12, TablesMatchTheExactRamp) {
  // In 0..510 each odd grey falls exactly on a half, 0..1 and 4094..4095 have no grey between
  // their bounds, and 0..4096 reaches the last index used for clipped greys.
  const struct {
    uint16_t low, high;
  } cases[] = {{0, 4095}, {0, 1},   {0, 2},    {1, 3},       {100, 356},   {2000, 2100},
               {0, 255},  {0, 510}, {7, 4000}, {4094, 4095}, {4095, 4095}, {0, 4096}};
  for (const auto& c : cases) {
    MGreyWindow12 w;
    w.SetRange(c.low, c.high);
    ASSERT_EQ(w.GetLow(), c.low);
    ASSERT_EQ(w.GetHigh(), c.high);
    for (int g = 0; g < MGreyWindow12::kTableSize; ++g)
      ASSERT_EQ(w.GetTable()[g], ExpectedDisplay(g, c.low, c.high))
          << c.low << ".." << c.high << " grey " << g;
    for (int k = 0; k < MGreyWindow12::kInverseSize; ++k)
      ASSERT_EQ(w.GetInverse()[k], ExpectedGrey(k, c.low, c.high))
          << c.low << ".." << c.high << " display " << k;
  }
}

TEST(MGreyWindow12, BoundsOutsideTheTableAreReduced) {
  // Bounds above 4096 become 4096, and a low bound above the high one drops to it, so 300..200
  // turns into the empty window at 200.
  const struct {
    uint16_t low, high, wantLow, wantHigh;
  } cases[] = {{5000, 6000, 4096, 4096}, {100, 65535, 100, 4096}, {300, 200, 200, 200}};
  for (const auto& c : cases) {
    MGreyWindow12 w;
    w.SetRange(c.low, c.high);
    EXPECT_EQ(w.GetLow(), c.wantLow);
    EXPECT_EQ(w.GetHigh(), c.wantHigh);
    for (int g = 0; g < MGreyWindow12::kTableSize; ++g)
      ASSERT_EQ(w.GetTable()[g], ExpectedDisplay(g, c.wantLow, c.wantHigh)) << g;
    EXPECT_EQ(w.GreyOf(255), c.wantHigh);
  }
}

TEST(MGreyWindow12, DisplayOfClipsAboveTheTable) {
  MGreyWindow12 w;
  w.SetRange(0, 4096);
  EXPECT_EQ(w.DisplayOf(4095), 255);  // 254.94 rounds up
  EXPECT_EQ(w.DisplayOf(2048), 128);
  EXPECT_EQ(w.DisplayOf(60000), w.GetTable()[4096]);
}

TEST(MGreyWindow12, CopyIsIndependentOfItsSource) {
  MGreyWindow12 a;
  a.SetRange(100, 356);
  const MGreyWindow12 b(a);
  // If the copy shared its table with a, entry 228 of b would now read 14 instead of 128.
  a.SetRange(0, 4095);
  EXPECT_EQ(b.GetLow(), 100);
  EXPECT_EQ(b.GetHigh(), 356);
  EXPECT_EQ(b.GetTable()[228], 128);
  EXPECT_EQ(a.GetTable()[228], ExpectedDisplay(228, 0, 4095));
}

}  // namespace
