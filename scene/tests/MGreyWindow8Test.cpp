/*
 * Checks an 8-bit window that maps input greys onto a chosen output range and keeps the inverse
 * mapping beside it. SetLimits stores the output range and Build then fills both tables from the
 * input bounds, so the limits have to be set first. One reference ramp serves both directions,
 * with the input and output ranges exchanged.
 */
#include "scene/MGreyWindow8.h"

#include <gtest/gtest.h>

namespace {

// Half-up rounding of from + (x - x0) * (to - from) / (x1 - x0) in exact integer arithmetic,
// with from below and at x0 and to at and above x1 (the upper fill winning where both apply).
int ExpectedRamp(int x, int x0, int x1, int from, int to) {
  // Testing x1 first also settles x0 == x1, where the ramp has no width to divide by.
  if (x >= x1) return to;
  if (x <= x0) return from;
  const int d = x1 - x0;
  return from + (2 * (x - x0) * (to - from) + d) / (2 * d);
}

TEST(MGreyWindow8, DefaultIsTheIdentity) {
  const MGreyWindow8 w;
  EXPECT_EQ(w.GetOutputMinimum(), 0);
  EXPECT_EQ(w.GetOutputMaximum(), 255);
  for (int i = 0; i < MGreyWindow8::kTableSize; ++i) {
    ASSERT_EQ(w.GetTable()[i], i);
    ASSERT_EQ(w.GetInverse()[i], i);
  }
}

TEST(MGreyWindow8, WindowOntoANarrowOutputRange) {
  MGreyWindow8 w;
  w.SetLimits(50, 200);
  w.Build(100, 150);
  EXPECT_EQ(w.GetTable()[0], 50);
  EXPECT_EQ(w.GetTable()[100], 50);
  // 50 + (2 * 1 * 150 + 50) / 100 = 53, as one grey step of the window covers three output steps.
  EXPECT_EQ(w.GetTable()[101], 53);
  EXPECT_EQ(w.GetTable()[125], 125);
  EXPECT_EQ(w.GetTable()[150], 200);
  EXPECT_EQ(w.GetTable()[255], 200);
  EXPECT_EQ(w.GetInverse()[0], 100);
  EXPECT_EQ(w.GetInverse()[50], 100);
  EXPECT_EQ(w.GetInverse()[125], 125);
  EXPECT_EQ(w.GetInverse()[200], 150);
  EXPECT_EQ(w.GetInverse()[255], 150);
}

TEST(MGreyWindow8, TablesMatchTheExactRamp) {
  // Equal limits such as 0, 0 make the forward table constant, and its inverse a step: with input
  // 40..40 each inverse entry is 40.
  const struct {
    uint8_t m, M, low, high;
  } cases[] = {{0, 255, 0, 255},   {0, 255, 10, 20},   {50, 200, 100, 150}, {0, 1, 0, 255},
               {0, 255, 127, 128}, {255, 255, 0, 255}, {0, 0, 40, 40},      {10, 250, 0, 3}};
  for (const auto& c : cases) {
    MGreyWindow8 w;
    w.SetLimits(c.m, c.M);
    w.Build(c.low, c.high);
    for (int i = 0; i < MGreyWindow8::kTableSize; ++i) {
      ASSERT_EQ(w.GetTable()[i], ExpectedRamp(i, c.low, c.high, c.m, c.M)) << "input " << i;
      ASSERT_EQ(w.GetInverse()[i], ExpectedRamp(i, c.m, c.M, c.low, c.high)) << "output " << i;
    }
  }
}

TEST(MGreyWindow8, LimitsTakeEffectAtTheNextBuild) {
  MGreyWindow8 w;
  w.SetLimits(50, 200);
  // SetLimits alone leaves the identity tables of the constructor in place.
  EXPECT_EQ(w.GetTable()[0], 0);
  EXPECT_EQ(w.GetTable()[255], 255);
  w.Build(0, 255);
  EXPECT_EQ(w.GetTable()[0], 50);
  EXPECT_EQ(w.GetTable()[255], 200);
}

TEST(MGreyWindow8, AssignmentCopiesTheWholeWindow) {
  MGreyWindow8 a;
  a.SetLimits(50, 200);
  a.Build(100, 150);
  MGreyWindow8 b;
  b = a;
  a.SetLimits(0, 255);
  a.Build(0, 255);
  EXPECT_EQ(b.GetLow(), 100);
  EXPECT_EQ(b.GetOutputMaximum(), 200);
  EXPECT_EQ(b.GetTable()[125], 125);
  EXPECT_EQ(b.GetInverse()[125], 125);
}

}  // namespace
