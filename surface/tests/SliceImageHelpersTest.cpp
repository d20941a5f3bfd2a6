/*
 * Checks the small image helpers for borders, freeing, combining, filling, reading, copying and
 * grey value mapping. Most tests fill an image with a known value, call one helper and compare the
 * whole pixel list, so a write outside the intended area shows up too. Sizes that do not match,
 * empty images and areas beyond the edge are part of the cases, since the helpers either clip or
 * return false there. The grey mapping is also compared with WindowValue, a plain restatement of
 * the linear window.
 */
#include "surface/contours/SliceImageHelpers.h"

#include <cmath>

#include <gtest/gtest.h>

#include "foundation/MMemFile.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "surface/tests/SliceImageFixtures.h"

namespace {

using Pixels = std::vector<int64_t>;

TEST(SetImageBorder, WritesFirstAndLastRowAndTheEndsOfTheRowsBetween) {
  struct Case {
    uint16_t rows, columns;
    Pixels expected;
  };
  // With one row, one column or two columns there is no interior, so each pixel is border.
  const Case cases[] = {
      {4, 5, {0, 0, 0, 0, 0,  //
              0, 7, 7, 7, 0,  //
              0, 7, 7, 7, 0,  //
              0, 0, 0, 0, 0}},
      {1, 3, {0, 0, 0}},
      {3, 1, {0, 0, 0}},
      {3, 2, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    MImage16 image;
    FillImage(image, c.rows, c.columns, std::vector<int>(size_t(c.rows) * c.columns, 7));
    SetImageBorder16(&image, 0);
    EXPECT_EQ(PixelsOf(image), c.expected) << c.rows << " x " << c.columns;
  }
}

TEST(SetImageBorder, EightAndThirtyTwoBitImagesTakeTheirValue) {
  MImage8 bytes;
  FillImage(bytes, 3, 3, std::vector<int>(9, 1));
  SetImageBorder8(&bytes, 255);
  EXPECT_EQ(PixelsOf(bytes), (Pixels{255, 255, 255, 255, 1, 255, 255, 255, 255}));
  MImage32 wide;
  FillImage(wide, 3, 3, std::vector<int>(9, 1));
  SetImageBorder32(&wide, -32000);
  EXPECT_EQ(PixelsOf(wide),
            (Pixels{-32000, -32000, -32000, -32000, 1, -32000, -32000, -32000, -32000}));
  // An image that was never allocated has no pixel buffer; the call must return without touching
  // it.
  MImage16 empty;
  SetImageBorder16(&empty, 0);  // nothing to write
  EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(FreeImage, ReleasesPixelsAndThePlainImageOfACompressedOne) {
  MImage16 image(2, 2);
  FreeImageData(&image);
  EXPECT_EQ(image.GetData(), nullptr);
  EXPECT_EQ(image.GetPixelCount(), 0u);
  MImage16 other(2, 2);
  FreeImageDataAlt(&other);
  EXPECT_EQ(other.GetData(), nullptr);

  MCompressedImage compressed;
  ASSERT_TRUE(compressed.Allocate(2, 3));
  // The plain image has to exist before the free calls, or the checks after them would show
  // nothing.
  ASSERT_NE(compressed.GetPlain(), nullptr);
  FreeImageData(&compressed);
  EXPECT_NE(compressed.GetPlain(), nullptr);  // Free keeps the plain pixels
  // Unlike FreeImageData, this call releases the plain pixels as well.
  FreeImageBuffers(&compressed);
  EXPECT_EQ(compressed.GetPlain(), nullptr);
}

TEST(CombineImages, KeepsTheLargerUnsignedValue) {
  MImage16 a, b;
  // 32767 against 32768 is the telling pair: read as signed 16-bit numbers, 32768 would be
  // negative and lose.
  FillImage(a, 2, 3, std::vector<int>{0, 65535, 32767, 100, 7, 40000});
  FillImage(b, 2, 3, std::vector<int>{1, 0, 32768, 100, 6, 39999});
  ASSERT_TRUE(CombineImages(&a, &b));
  EXPECT_EQ(PixelsOf(a), (Pixels{1, 65535, 32768, 100, 7, 40000}));
}

TEST(CombineImages, RefusesImagesOfAnotherSize) {
  MImage16 a, b, transposed;
  FillImage(a, 2, 3, std::vector<int>(6, 5));
  FillImage(b, 2, 2, std::vector<int>(4, 9));
  // Six pixels as in `a`, but three rows of two: the shape has to match, not just the count. A
  // refused call leaves `a` unchanged.
  FillImage(transposed, 3, 2, std::vector<int>(6, 9));
  EXPECT_FALSE(CombineImages(&a, &b));
  EXPECT_FALSE(CombineImages(&a, &transposed));
  EXPECT_EQ(PixelsOf(a), Pixels(6, 5));
  MImage16 none;
  EXPECT_FALSE(CombineImages(&a, &none));
}

TEST(RectangleDistanceImage, EncodesTheDistanceInsideBesideAndAtTheCorners) {
  // Columns 3..7, rows 2..6 of a 12-column, 10-row image.
  MImage16 image(10, 12);
  ASSERT_TRUE(RectangleDistanceImage(&image, 3, 2, 7, 6));
  struct Case {
    int c, r;
    int expected;
  };
  // An edge pixel holds 32716. Each pixel of distance to the nearest edge adds 100 inside the
  // rectangle and takes 100 away outside. Beside a corner the distance is the root of the squared
  // offsets, cut to a whole number before it is multiplied, so 3.6 counts as 3.
  const Case cases[] = {
      {3, 4, 32716},   // left edge pixel: -51 with the 32767 offset
      {7, 2, 32716},   // corner pixel of the rectangle
      {4, 4, 32816},   // one pixel inside: +49
      {5, 4, 32916},   // centre, two pixels from every edge
      {1, 4, 32516},   // two pixels left of it
      {5, 9, 32416},   // three pixels above it
      {11, 6, 32316},  // four pixels right of it
      {0, 0, 32416},   // corner offsets (3, 2): trunc(sqrt(13)) = 3
      {10, 9, 32316},  // corner offsets (3, 3): trunc(sqrt(18)) = 4
  };
  for (const Case& c : cases)
    EXPECT_EQ(image.GetPixels()[c.r * 12 + c.c], c.expected) << c.c << ", " << c.r;
}

TEST(RectangleDistanceImage, ClampsToTheSixteenBitRangeAndAcceptsBoundsInEitherOrder) {
  MImage16 wide(700, 700);
  ASSERT_TRUE(RectangleDistanceImage(&wide, 0, 0, 699, 699));
  // Column 350 is 349 pixels from the right edge, which would give 67616, above the largest 16-bit
  // value.
  EXPECT_EQ(wide.GetPixels()[350 * 700 + 350], 65535);  // 32716 + 100 * 349 clamps
  EXPECT_EQ(wide.GetPixels()[0], 32716);

  MImage16 far(1, 400);
  ASSERT_TRUE(RectangleDistanceImage(&far, 0, 0, 0, 0));
  // The rectangle is the single pixel at column 0, so column 399 is 399 pixels away and the value
  // would be negative.
  EXPECT_EQ(far.GetPixels()[399], 0);  // 32716 - 39900 clamps

  MImage16 ordered(8, 9), reversed(8, 9);
  ASSERT_TRUE(RectangleDistanceImage(&ordered, 2, 1, 5, 4));
  ASSERT_TRUE(RectangleDistanceImage(&reversed, 5, 4, 2, 1));
  EXPECT_EQ(PixelsOf(ordered), PixelsOf(reversed));

  MImage16 none;
  EXPECT_FALSE(RectangleDistanceImage(&none, 0, 0, 1, 1));
}

TEST(FillSquare16, ClipsTheSquareToTheImage) {
  struct Case {
    int x, y, size;
    Pixels expected;
  };
  // The position is the corner with the lowest column and row, and it may be negative. Size 3 at
  // (-1, -1) covers -1..1, of which 0..1 remain. A square wholly to the right or left of the
  // image, or of size 0, writes nothing.
  const Case cases[] = {
      {1,
       1,
       2,
       {0, 0, 0, 0,  //
        0, 9, 9, 0,  //
        0, 9, 9, 0}},
      {-1,
       -1,
       3,
       {9, 9, 0, 0,  //
        9, 9, 0, 0,  //
        0, 0, 0, 0}},
      {3,
       2,
       5,
       {0, 0, 0, 0,  //
        0, 0, 0, 0,  //
        0, 0, 0, 9}},
      {4, 0, 2, Pixels(12, 0)},
      {-5, 0, 3, Pixels(12, 0)},
      {0, 0, 0, Pixels(12, 0)},
  };
  for (const Case& c : cases) {
    MImage16 image;
    FillImage(image, 3, 4, std::vector<int>(12, 0));
    FillSquare16(&image, c.x, c.y, 9, static_cast<uint16_t>(c.size));
    EXPECT_EQ(PixelsOf(image), c.expected) << c.x << ", " << c.y << " size " << c.size;
  }
}

TEST(ClearColumnRun8, ClearsOneColumnBetweenTwoRowsInEitherOrder) {
  struct Case {
    uint16_t column, row0, row1;
    Pixels expected;
  };
  // Both end rows are included. An end row of 60000 is cut to the last row, and column 3 of a
  // three-column image is ignored.
  const Case cases[] = {
      {1, 1, 2, {5, 5, 5, 5, 0, 5, 5, 0, 5, 5, 5, 5}},
      {1, 2, 1, {5, 5, 5, 5, 0, 5, 5, 0, 5, 5, 5, 5}},
      {2, 0, 60000, {5, 5, 0, 5, 5, 0, 5, 5, 0, 5, 5, 0}},
      {3, 0, 3, Pixels(12, 5)},
  };
  for (const Case& c : cases) {
    MImage8 image;
    FillImage(image, 4, 3, std::vector<int>(12, 5));
    ClearColumnRun8(&image, c.column, c.row0, c.row1);
    EXPECT_EQ(PixelsOf(image), c.expected) << c.column << ": " << c.row0 << ".." << c.row1;
  }
}

TEST(ReadImagePixels32, ReadsInTheFilesByteOrderIntoTheExistingBuffer) {
  uint8_t bytes[] = {0x00, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFE};
  MMemFile file;
  ASSERT_TRUE(file.OpenRead(sizeof bytes, bytes));
  // The order applies to the file being read: the first four bytes give 0x00000102 = 258, and the
  // last four give -2 in two's complement.
  file.GetByteOrder().SetFileOrder(0);  // big-endian
  MImage32 image;
  // This allocates the buffer the read fills; the read takes its length from the image, here two
  // pixels or eight bytes.
  FillImage(image, 1, 2, std::vector<int>{7, 7});
  ASSERT_TRUE(ReadImagePixels32(&image, file));
  EXPECT_EQ(PixelsOf(image), (Pixels{0x0102, -2}));

  MMemFile shortFile;
  // Six bytes hold only one and a half pixels, so the read must fail.
  ASSERT_TRUE(shortFile.OpenRead(6, bytes));
  EXPECT_FALSE(ReadImagePixels32(&image, shortFile));
  MImage32 none;
  EXPECT_FALSE(ReadImagePixels32(&none, file));
}

TEST(CopyImagePixels16, CopiesTheSourcesPixelsWhenTheTargetHoldsThem) {
  MImage16 source, target, small;
  FillImage(source, 2, 2, std::vector<int>{1, 2, 3, 4});
  // Only the pixel count matters for the copy: 2 x 2 fits into 1 x 5, and the fifth pixel keeps
  // its 9.
  FillImage(target, 1, 5, std::vector<int>{9, 9, 9, 9, 9});
  FillImage(small, 1, 3, std::vector<int>{9, 9, 9});
  ASSERT_TRUE(CopyImagePixels16(&target, &source));
  EXPECT_EQ(PixelsOf(target), (Pixels{1, 2, 3, 4, 9}));
  // Three pixels cannot hold four, and nothing is copied, not even the part that would fit.
  EXPECT_FALSE(CopyImagePixels16(&small, &source));
  EXPECT_EQ(PixelsOf(small), (Pixels{9, 9, 9}));
}

int32_t WindowValue(int32_t v, int32_t low, int32_t high, int32_t outLow, int32_t outHigh) {
  // The order of the two tests matters when low is not below high: each value then leaves at one
  // of them, and the division below is not reached with a zero or negative span.
  if (v <= low) return outLow;
  if (v >= high) return outHigh;
  // The expected values are compared for equality, so the float arithmetic and the final cut
  // towards zero are part of the result. For the window 100..200 to 0..255, 101 gives 2.55 and
  // becomes 2.
  const float slope = float(outHigh - outLow) / float(high - low);
  return static_cast<int32_t>(float(v - low) * slope + float(outLow));
}

TEST(MapImageGreyValues, MapsThroughALinearWindow) {
  struct Case {
    int32_t low, high, outLow, outHigh;
    std::vector<int> in;
    Pixels expected;
  };
  // A falling window works the same way: 150 in 100..200 to 255..0 gives 127.5 and becomes 127.
  // With low 200 and high 100, values up to 200 give the lower output and 201 the upper one.
  const Case cases[] = {
      {100, 200, 0, 255, {50, 100, 101, 150, 199, 200, 250}, {0, 0, 2, 127, 252, 255, 255}},
      {100, 200, 255, 0, {50, 150, 250}, {255, 127, 0}},
      {200, 100, 1, 2, {99, 150, 200, 201}, {1, 1, 1, 2}},  // no value lies between
      {0, 10000, 0, 100, {0, 5000, 9999, 10000}, {0, 50, 99, 100}},
  };
  for (const Case& c : cases) {
    MImage32 image;
    FillImage(image, 1, static_cast<uint16_t>(c.in.size()), c.in);
    MapImageGreyValues(&image, c.low, c.high, c.outLow, c.outHigh);
    EXPECT_EQ(PixelsOf(image), c.expected) << c.low << ".." << c.high;
  }
}

TEST(MapImageGreyValues, TabulatedAndDirectWindowsAgree) {
  // Spans up to 4096 are tabulated, longer ones computed per pixel.
  for (int32_t span : {4095, 4096, 4097, 9000}) {
    std::vector<int> in;
    // The values start below the window and end above it, so both clamped ends are covered as
    // well.
    for (int v = -10; v < span + 20; v += 7) in.push_back(v);
    MImage32 image;
    FillImage(image, 1, static_cast<uint16_t>(in.size()), in);
    MapImageGreyValues(&image, 0, span, -300, 1000);
    for (size_t i = 0; i < in.size(); ++i)
      ASSERT_EQ(image.GetPixels()[i], WindowValue(in[i], 0, span, -300, 1000))
          << "span " << span << " value " << in[i];
  }
}

TEST(MapImageGreyValues, WritesThroughTheVirtualPixelAccessOfAnyWidth) {
  MImage8 bytes;
  FillImage(bytes, 1, 3, std::vector<int>{0, 128, 255});
  // The mapping inverts the bytes: 128 becomes 255 - 128 = 127.
  MapImageGreyValues(&bytes, 0, 255, 255, 0);
  EXPECT_EQ(PixelsOf(bytes), (Pixels{255, 127, 0}));
}

}  // namespace
