/*
 * Checks the table that stretches a run of source pixels over a run of destination pixels: entry i
 * is the number of destination pixels source pixel i fills, 0 when it is skipped. Build computes
 * the entries from two starts and two lengths, and the tests then read them through GetData,
 * GetCount and GetAt. Exact tables come first, then properties that hold for other spans, refused
 * input, and the reuse of the array. SpanOf, a static helper, is checked apart from any table.
 */
#include "scene/MZoomTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Copies GetCount entries rather than GetCapacity, because the array may be longer than the
// current table.
std::vector<uint16_t> Entries(const MZoomTable& t) {
  return std::vector<uint16_t>(t.GetData(), t.GetData() + t.GetCount());
}

// Lengths as the callers pass them: pixel counts reduced by 0.9998.
float Reduced(int pixels) { return static_cast<float>(pixels) - 0.9998f; }

TEST(MZoomTable, StretchTables) {
  // Whole-number starts leave the entries unchanged, as 20 and 10 show. A source length of exactly
  // 0 still gives one entry, the destination length truncated: 5.7 becomes 5.
  const struct {
    float dstStart, srcStart, dstLen, srcLen;
    std::vector<uint16_t> want;
  } cases[] = {
      {0, 0, Reduced(8), Reduced(2), {7, 1}},
      {0, 0, Reduced(4), Reduced(4), {1, 1, 1, 1}},
      {0, 0, Reduced(7), Reduced(3), {3, 3, 1}},
      {0, 0, Reduced(2), Reduced(8), {1, 0, 0, 0, 0, 0, 1, 0}},
      {0, 0, Reduced(1), Reduced(1), {1}},
      {0, 0, Reduced(5), Reduced(1), {5}},
      {20, 10, Reduced(7), Reduced(3), {3, 3, 1}},
      {0, 0, 5.7f, 0.0f, {5}},
  };
  for (const auto& c : cases) {
    MZoomTable t;
    ASSERT_TRUE(t.Build(c.dstStart, c.srcStart, c.dstLen, c.srcLen));
    EXPECT_EQ(Entries(t), c.want) << c.dstLen << " over " << c.srcLen;
  }
}

// Whatever the spans, the entries give out every destination pixel the span touches, once.
TEST(MZoomTable, EntriesSumToTheDestinationPixels) {
  const struct {
    float dstStart, srcStart, dstLen, srcLen;
  } cases[] = {
      {0, 0, Reduced(512), Reduced(256)},
      {0, 0, Reduced(256), Reduced(512)},
      {0, 0, Reduced(1000), Reduced(3)},
      {0, 0, Reduced(3), Reduced(1000)},
      {17, 5, Reduced(333), Reduced(97)},
      {0.25f, 0.5f, 40.3f, 11.7f},
      {3.9f, 0.1f, 12.0f, 12.0f},
      {0.0f, 2.75f, 100.0f, 7.5f},
      {0, 0, Reduced(32767), Reduced(32767)},
  };
  for (const auto& c : cases) {
    MZoomTable t;
    ASSERT_TRUE(t.Build(c.dstStart, c.srcStart, c.dstLen, c.srcLen)) << c.dstLen << " " << c.srcLen;
    // Touched pixels run from the truncated start to the end rounded up by adding 0.9999. For
    // start 0.5 and length 11.7 that is int(13.1999) - int(0.5) = 13. A reduced length of 3 is
    // 2.0002, and int(3.0001) gives back 3.
    const int wantCount =
        static_cast<int>(c.srcLen + c.srcStart + 0.9999f) - static_cast<int>(c.srcStart);
    const int wantSum =
        static_cast<int>(c.dstLen + c.dstStart + 0.9999f) - static_cast<int>(c.dstStart);
    ASSERT_EQ(t.GetCount(), static_cast<uint32_t>(wantCount));
    int sum = 0;
    for (uint32_t i = 0; i < t.GetCount(); ++i) sum += t.GetAt(i);
    EXPECT_EQ(sum, wantSum) << c.dstLen << " over " << c.srcLen;
  }
}

// A magnification spreads every source pixel over about dstLen / srcLen destination pixels.
TEST(MZoomTable, MagnifiedEntriesStayWithinOneOfTheRatio) {
  MZoomTable t;
  ASSERT_TRUE(t.Build(0, 0, Reduced(700), Reduced(300)));
  const float ratio = Reduced(700) / Reduced(300);
  // The first and last entries are left out because the span's ends can cut them short: 8 over 2
  // gives 7 and 1 at a ratio of about 7. Here the ratio is about 2.34, so each inner entry must be
  // 2 or 3.
  for (uint32_t i = 1; i + 1 < t.GetCount(); ++i)
    EXPECT_LT(std::fabs(t.GetAt(i) - ratio), 1.0f) << i;
}

TEST(MZoomTable, SpansThatGiveNoUsableTableAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    float dstStart, srcStart, dstLen, srcLen;
  } cases[] = {
      {"not a number", 0, 0, nan, Reduced(4)},
      {"infinite start", inf, 0, Reduced(4), Reduced(4)},
      {"source of no pixel", 0, 0, Reduced(4), Reduced(0)},
      {"source running backwards", 0, 0, Reduced(4), -5.0f},
      {"source wider than 16 bits", 0, 0, Reduced(4), 1.0e6f},
      {"source beyond 32 bits", 0, 0, Reduced(4), 1.0e12f},
      {"destination of no pixel", 0, 0, Reduced(0), Reduced(5)},
      {"destination running backwards", 0, 0, -20.0f, Reduced(5)},
      {"destination wider than 16 bits", 0, 0, 1.0e6f, Reduced(5)},
      {"single entry below zero", 0, 0, -3.0f, 0.0f},
      {"single entry beyond 16 bits", 0, 0, 1.0e10f, 0.0f},
  };
  for (const auto& c : cases) {
    MZoomTable t;
    // A good table is built first, so the checks below prove that a refused Build also drops the
    // earlier entries.
    ASSERT_TRUE(t.Build(0, 0, Reduced(4), Reduced(4)));
    EXPECT_FALSE(t.Build(c.dstStart, c.srcStart, c.dstLen, c.srcLen)) << c.what;
    EXPECT_EQ(t.GetCount(), 0u) << c.what;
    EXPECT_EQ(t.GetAt(0), 0) << c.what;
  }
}

TEST(MZoomTable, ArrayOnlyGrowsUntilFreed) {
  MZoomTable t;
  EXPECT_EQ(t.GetData(), nullptr);
  ASSERT_TRUE(t.Build(0, 0, Reduced(10), Reduced(10)));
  EXPECT_EQ(t.GetCapacity(), 10u);
  ASSERT_TRUE(t.Build(0, 0, Reduced(8), Reduced(2)));
  EXPECT_EQ(t.GetCount(), 2u);
  EXPECT_EQ(t.GetCapacity(), 10u);
  EXPECT_EQ(Entries(t), (std::vector<uint16_t>{7, 1}));
  // Index 2 lies within the capacity of 10 but past the count of 2, so it reads as 0.
  EXPECT_EQ(t.GetAt(2), 0);
  t.Free();
  EXPECT_EQ(t.GetData(), nullptr);
  EXPECT_EQ(t.GetCount(), 0u);
  EXPECT_EQ(t.GetCapacity(), 0u);
}

TEST(MZoomTable, SpanOfCountsTouchedPixels) {
  const struct {
    float x0, y0, width, height;
    int32_t wantX, wantY;
  } cases[] = {
      {0.5f, 0.0f, 2.0f, 3.0f, 3, 3},
      {0.0f, 0.0f, Reduced(4), Reduced(6), 4, 6},
      {2.0f, 5.0f, 0.0f, 0.0f, 0, 0},
      {1.9f, 0.2f, 0.2f, 0.7f, 2, 1},
  };
  for (const auto& c : cases) {
    // The -1 values show that SpanOf writes its results even when they are 0. Width 0.2 from 1.9
    // touches columns 1 and 2, hence 2.
    int32_t x = -1, y = -1;
    EXPECT_TRUE(MZoomTable::SpanOf(c.x0, c.y0, c.width, c.height, x, y));
    EXPECT_EQ(x, c.wantX) << c.x0 << " + " << c.width;
    EXPECT_EQ(y, c.wantY) << c.y0 << " + " << c.height;
  }
  int32_t x = -1, y = -1;
  // One bad length zeroes both results, the valid height's included.
  EXPECT_FALSE(MZoomTable::SpanOf(0, 0, std::numeric_limits<float>::quiet_NaN(), 1, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Both ends, -2e9 and 2e9, fit in 32 bits, but their distance of 4e9 does not.
  EXPECT_FALSE(MZoomTable::SpanOf(-2.0e9f, 0, 4.0e9f, 1, x, y));
}

}  // namespace
