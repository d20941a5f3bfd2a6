/*
 * Checks the true-colour frame with 24 and 32 bits a pixel in its three kinds of storage. Put
 * writes pixels straight into the frame's array, Shown draws a source rectangle between BeginDraw
 * and EndDraw onto a 32-bit target, and the tests compare the target's pixels. Because both count
 * rows from the top of the picture, one expected result serves top-down and bottom-up frames.
 */
#include "scene/image/MDibFrame.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "scene/tests/DibTestSupport.h"

namespace {

// Writes the pixel (x, y) of the picture (row 0 at its top) as blue, green, red.
void Put(MDibFrame& frame, uint32_t x, uint32_t y, uint32_t rgb) {
  // A bottom-up frame stores its last row first: with height 5, picture row 0 goes to stored row
  // 4. The subtraction is unsigned and there is no bounds check, so x and y must lie inside the
  // frame.
  const uint32_t bytes = frame.GetBitsPerPixel() / 8u;
  const uint32_t stored = frame.IsTopDown() ? y : frame.GetHeight() - 1 - y;
  // GetSize(0) is the row length in bytes and not in pixels, for example 36 for a 24-bit row of 12
  // pixels.
  uint8_t* p = frame.GetPixelArray().GetData() + size_t(stored) * frame.GetPixelArray().GetSize(0) +
               size_t(x) * bytes;
  p[0] = uint8_t(rgb);
  p[1] = uint8_t(rgb >> 8);
  p[2] = uint8_t(rgb >> 16);
}

std::vector<uint32_t> Shown(MDibFrame& frame, int32_t w, int32_t h, int32_t sx, int32_t sy,
                            int32_t sw, int32_t sh) {
  Target target(w, h);
  frame.BeginDraw(target.dc());
  EXPECT_TRUE(frame.Draw(target.dc(), 0, 0, w, h, sx, sy, sw, sh, SRCCOPY));
  frame.EndDraw(target.dc());
  return target.Pixels();
}

// Widths go up to the next multiple of 4, so 10 becomes 12, which gives rows of 12 * 4 = 48 or 12
// * 3 = 36 bytes. The header height is negative because the frames are top-down.
TEST(MDibFrame, CreateRoundsTheWidthAndSizesTheRows) {
  struct Case {
    int32_t width;
    uint8_t bits;
    int32_t headerWidth;
    uint32_t rowLength;
  };
  for (const Case& c : {Case{10, 32, 12, 48}, Case{10, 24, 12, 36}, Case{4, 32, 4, 16}}) {
    for (uint16_t kind : {1, 2, 3}) {
      MDibFrame frame;
      ASSERT_TRUE(frame.Create(c.width, 7, c.bits, kind, 1));
      EXPECT_EQ(frame.GetHeader().biSize, 40u);
      EXPECT_EQ(frame.GetHeader().biWidth, c.headerWidth);
      EXPECT_EQ(frame.GetHeader().biHeight, -7);
      EXPECT_EQ(frame.GetHeader().biBitCount, c.bits);
      EXPECT_EQ(frame.GetHeader().biCompression, BI_RGB);
      EXPECT_EQ(frame.GetPixelArray().GetSize(0), c.rowLength);
      EXPECT_EQ(frame.GetWidth(), uint32_t(c.headerWidth));
      EXPECT_EQ(frame.GetHeight(), 7u);
      // Kind 2 lives in plain memory and has no device context to offer.
      EXPECT_EQ(frame.GetMemoryDC() != nullptr, kind != 2);
    }
  }
  MDibFrame frame;
  for (uint8_t bits : {8, 16, 0}) EXPECT_FALSE(frame.Create(4, 4, bits, 2, 0));
  EXPECT_FALSE(frame.Create(0, 4, 32, 2, 0));
  EXPECT_FALSE(frame.Create(4, -4, 32, 1, 0));
  // 40000 * 40000 * 4 is 6,400,000,000 bytes, more than 32 bits can count.
  EXPECT_FALSE(frame.Create(40000, 40000, 32, 2, 0));
  EXPECT_FALSE(frame.Create(4, 4, 32, 7, 0));
  EXPECT_EQ(frame.GetHeight(), 0u);
}

TEST(MDibFrame, EveryKindShowsTheSamePixels) {
  for (uint8_t bits : {24, 32}) {
    for (uint8_t topDown : {0, 1}) {
      std::map<int, std::vector<uint32_t>> part;
      for (uint16_t kind : {1, 2, 3}) {
        MDibFrame frame;
        ASSERT_TRUE(frame.Create(8, 5, bits, kind, topDown));
        for (uint32_t y = 0; y < 5; ++y) {
          // Red carries the row and blue the column, so a shifted or flipped rectangle changes the
          // pixels. The largest values, 160 and 210, still fit a byte.
          for (uint32_t x = 0; x < 8; ++x) Put(frame, x, y, (y * 40) << 16 | x * 30);
        }
        part[kind] = Shown(frame, 4, 2, 3, 2, 4, 2);
      }
      EXPECT_EQ(part[1], part[2]);
      EXPECT_EQ(part[1], part[3]);
      EXPECT_EQ(part[2][0], uint32_t(80 << 16 | 90));  // picture pixel (3, 2)
    }
  }
}

// Eight target columns span seven steps between the two source columns, and fractions are cut off:
// column 4 has 100 * 4 / 7 = 57 in red and 200 * 4 / 7 = 114 in blue.
TEST(MDibFrame, SmoothZoomInterpolatesEachColourAndKeepsItsBuffer) {
  for (uint8_t bits : {24, 32}) {
    MDibFrame frame;
    ASSERT_TRUE(frame.Create(2, 2, bits, 2, 0));
    Put(frame, 0, 0, 0x000000);
    Put(frame, 1, 0, 0x6400C8);  // red 100, blue 200
    Put(frame, 0, 1, 0x000000);
    Put(frame, 1, 1, 0x6400C8);
    frame.SetSmoothZoom(1);
    Target target(8, 3);
    ASSERT_TRUE(frame.Draw(target.dc(), 0, 0, 8, 3, 0, 0, 2, 2, SRCCOPY));
    const uint32_t reds[8] = {0, 14, 28, 42, 57, 71, 85, 100};
    const uint32_t blues[8] = {0, 28, 57, 85, 114, 142, 171, 200};
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(target.At(x, 2) >> 16, reds[x]) << int(bits) << " " << x;
      EXPECT_EQ(target.At(x, 2) & 0xFF, blues[x]) << x;
    }
    const uint8_t* buffer = frame.GetZoomBuffer().GetData();
    ASSERT_TRUE(frame.Draw(target.dc(), 0, 0, 8, 3, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(frame.GetZoomBuffer().GetData(), buffer);  // same size: the same buffer
    frame.SetSmoothZoom(0);
    ASSERT_TRUE(frame.Draw(target.dc(), 0, 0, 8, 3, 0, 0, 2, 2, SRCCOPY));
    // Drawing with smooth zoom off leaves no buffer behind. Replication then gives each source
    // column four target columns.
    EXPECT_EQ(frame.GetZoomBuffer().GetElementCount(), 0u);
    EXPECT_EQ(target.At(3, 0), 0u);  // replicated again
    EXPECT_EQ(target.At(4, 0), 0x6400C8u);
  }
}

// Width 5 is stored as 8, and all eight columns are drawn. Column 8 of the target keeps its fill
// colour.
TEST(MDibFrame, DrawScaledShowsTheRoundedWidth) {
  MDibFrame frame;
  ASSERT_TRUE(frame.Create(5, 2, 32, 2, 1));
  for (uint32_t x = 0; x < 8; ++x) Put(frame, x, 0, x + 1);
  Target target(10, 2);
  EXPECT_TRUE(frame.DrawScaled(target.dc(), 1.0f, 1.0f, SRCCOPY));
  EXPECT_EQ(target.At(7, 0), 8u);
  EXPECT_EQ(target.At(8, 0), 0x010203u);
}

TEST(MDibFrame, MemoryContextDrawsIntoTheFramePixels) {
  MDibFrame frame;
  ASSERT_TRUE(frame.Create(4, 2, 32, 1, 0));
  Target target(4, 2);
  CDC* memory = frame.BeginDraw(target.dc());
  ASSERT_NE(memory, nullptr);
  memory->FillSolidRect(0, 0, 1, 1, RGB(10, 20, 30));
  frame.EndDraw(target.dc());
  // Bottom-up: the picture's top row is the second stored row.
  const uint8_t* p = frame.GetPixelArray().GetData() + 16;
  // The offset 16 skips one row of 4 pixels with 4 bytes each. Bytes are stored blue first, so
  // RGB(10, 20, 30) reads back as 30, 20, 10.
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], 0);
  MDibFrame memoryOnly;
  ASSERT_TRUE(memoryOnly.Create(4, 2, 32, 2, 0));
  EXPECT_EQ(memoryOnly.BeginDraw(target.dc()), nullptr);
}

}  // namespace
