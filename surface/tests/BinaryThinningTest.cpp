/*
 * Checks in-place thinning of 8-bit images in two ways: small drawings with a known result, and
 * random images that must obey two rules whatever their content. Drawings pass through
 * FillFromRows into pixels and come back through RowsOf, so a mismatch prints as text. The random
 * test keeps the values it started from, because the image itself is overwritten.
 */
#include "surface/contours/BinaryThinning.h"

#include <string>

#include <gtest/gtest.h>

#include "imaging/MImage.h"
#include "surface/tests/SliceImageFixtures.h"

namespace {

// Rows of '#' (0, removable foreground), 'o' (100, fixed foreground) and '.' (255).
void FillFromRows(MImage8& image, const std::vector<std::string>& rows) {
  // The width is taken from the first row, so there must be at least one row and the rows must
  // have equal length.
  std::vector<int> values;
  for (const std::string& row : rows)
    for (char ch : row) values.push_back(ch == '#' ? 0 : ch == 'o' ? 100 : 255);
  FillImage(image, static_cast<uint16_t>(rows.size()), static_cast<uint16_t>(rows[0].size()),
            values);
}

std::vector<std::string> RowsOf(const MImage8& image) {
  std::vector<std::string> rows;
  for (uint32_t r = 0; r < image.GetRows(); ++r) {
    std::string row;
    for (uint32_t c = 0; c < image.GetColumns(); ++c) {
      const uint8_t v = image.GetPixels()[r * image.GetColumns() + c];
      // Each value other than 0 and 255 prints as 'o', so a drawing tells three classes apart, not
      // exact grey values.
      row += v == 0 ? '#' : v == 255 ? '.' : 'o';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ThinBinaryImage, ThinsShapesToTheirSkeleton) {
  struct Case {
    const char* name;
    std::vector<std::string> in, expected;
  };
  // In the bar, columns 2 to 8 of three rows shrink to columns 3 to 6 of the middle row: the ends
  // erode too, by one pixel on the left and two on the right.
  const std::vector<Case> cases = {
      {"three-pixel bar",
       {"...........", "...........", "..#######..", "..#######..", "..#######..", "...........",
        "..........."},
       {"...........", "...........", "...........", "...####....", "...........", "...........",
        "..........."}},
      {"one-pixel line stays",
       {".......", ".#####.", "......."},
       {".......", ".#####.", "......."}},
      {"step corner of an L is removed by the last pass",
       {"........", "..#.....", "..#.....", "..####..", "........"},
       {"........", "..#.....", "..#.....", "...###..", "........"}},
      {"a pixel arm ending in a corner is eroded",
       {"......", ".#....", ".####.", "......"},
       {"......", "......", ".####.", "......"}},
      {"the frame becomes background", {"#####", "#...#", "#####"}, {".....", ".....", "....."}},
      {"fixed foreground is never removed",
       {"......", ".oooo.", ".oooo.", "......"},
       {"......", ".oooo.", ".oooo.", "......"}},
  };
  for (const Case& c : cases) {
    MImage8 image;
    FillFromRows(image, c.in);
    ThinBinaryImage(&image);
    EXPECT_EQ(RowsOf(image), c.expected) << c.name;
  }
}

TEST(ThinBinaryImage, LeavesNoRemovableBlockAndRemovesOnlyForeground) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const auto rows = static_cast<uint16_t>(4 + random() % 10);
    const auto columns = static_cast<uint16_t>(4 + random() % 10);
    std::vector<int> values = RandomPixels(random, rows, columns, 0, 2, -1);
    for (int& v : values) v = v == 0 ? 255 : 0;  // two thirds foreground
    MImage8 image;
    FillImage(image, rows, columns, values);
    ThinBinaryImage(&image);
    for (uint32_t i = 0; i < image.GetPixelCount(); ++i) {
      // A pixel that began as 0 may end either way here; only former background is held to its
      // value.
      if (values[i] == 255) {
        ASSERT_EQ(image.GetPixels()[i], 255);
      }
    }
    // No 2 x 2 block of foreground survives a full thinning.
    for (uint32_t r = 0; r + 1 < rows; ++r)
      for (uint32_t c = 0; c + 1 < columns; ++c) {
        // Both loops stop one short, which keeps p[columns + 1] inside the image.
        const uint8_t* p = image.GetPixels() + r * columns + c;
        ASSERT_FALSE(p[0] == 0 && p[1] == 0 && p[columns] == 0 && p[columns + 1] == 0)
            << "round " << round << " at " << r << ", " << c;
      }
  }
}

}  // namespace
