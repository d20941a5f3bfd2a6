#include "scene/DibSmoothZoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DibSmoothZoom, RowOfTwoPixelsInterpolatesOverItsRun) {
  // Two rows [0, 100] zoomed to 8 x 3.
  const uint8_t source[8] = {0, 100, 0, 0, 0, 100, 0, 0};
  std::vector<uint8_t> out(8 * 3, 0xEE);
  ASSERT_TRUE(SmoothZoom(source, 4, 2, 2, 1, out.data(), 8, 8, 3));
  const uint8_t expected[8] = {0, 14, 28, 42, 57, 71, 85, 100};
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 8; ++k) EXPECT_EQ(out[size_t(row * 8 + k)], expected[k]) << row << "," << k;
  }
}

TEST(DibSmoothZoom, RowsInterpolateBetweenTheRowsTheyLandOn) {
  // A column 0 over 200 zoomed to 3 x 5: the down table puts source row 1 on the last row.
  const uint8_t source[8] = {0, 0, 0, 0, 200, 200, 0, 0};
  std::vector<uint8_t> out(4 * 5, 0xEE);
  ASSERT_TRUE(SmoothZoom(source, 4, 2, 2, 1, out.data(), 4, 3, 5));
  const uint8_t column[5] = {0, 50, 100, 150, 200};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(out[size_t(row * 4)], column[row]) << row;
  // A negative stride reads the source from its last row up.
  ASSERT_TRUE(SmoothZoom(source + 4, -4, 2, 2, 1, out.data(), 4, 3, 5));
  for (int row = 0; row < 5; ++row) EXPECT_EQ(out[size_t(row * 4)], column[4 - row]) << row;
}

TEST(DibSmoothZoom, TrueColourPixelsInterpolateEachByteAndClearTheFourth) {
  const uint8_t source[16] = {0, 10, 200, 99, 100, 30, 0, 99, 0, 10, 200, 99, 100, 30, 0, 99};
  std::vector<uint8_t> out(4 * 4 * 3, 0xEE);
  ASSERT_TRUE(SmoothZoom(source, 8, 2, 2, 4, out.data(), 16, 4, 3));
  // Across table [3, 1]: 0, 33, 66, 100 in the first byte.
  const uint8_t first[4] = {0, 33, 66, 100};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(out[size_t(4 * k)], first[k]);
    EXPECT_EQ(out[size_t(4 * k + 3)], 0);
  }
  EXPECT_EQ(out[4 + 1], 16);   // 10 + (30 - 10) / 3
  EXPECT_EQ(out[4 + 2], 133);  // (2 * 200 + 0) / 3
}

TEST(DibSmoothZoom, RefusesWhatItCannotInterpolate) {
  const uint8_t source[8] = {};
  uint8_t out[64] = {};
  struct Case {
    uint32_t width, height, bytes, outWidth, outHeight, stride;
  };
  const Case cases[] = {
      {1, 2, 1, 8, 8, 8},   // one column: nothing to interpolate between
      {2, 1, 1, 8, 8, 8},   // one row
      {2, 2, 1, 2, 8, 8},   // not larger across
      {2, 2, 1, 8, 2, 8},   // not larger down
      {2, 2, 2, 8, 8, 16},  // two-byte pixels
      {2, 2, 4, 8, 2, 16},  // a row of 8 four-byte pixels does not fit 16 bytes
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(
        SmoothZoom(source, 4, c.width, c.height, c.bytes, out, c.stride, c.outWidth, c.outHeight));
  }
  EXPECT_FALSE(SmoothZoom(nullptr, 4, 2, 2, 1, out, 8, 8, 8));
}

}  // namespace
