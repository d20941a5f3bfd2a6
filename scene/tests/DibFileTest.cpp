/*
 * Tests reading and writing 8-bit bitmaps: whole BMP files, packed DIBs in memory and the
 * run-length coder beneath them. Small helpers build headers byte by byte, so that a test can
 * place a wrong value in one field and leave the others valid. Round trips compare a picture with
 * what is read back after writing, while tables of hand-made byte strings fix how the decoder
 * treats escapes and truncated data. Refused input has to leave a message, and for files also an
 * empty pixel buffer.
 */
#include "scene/DibFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/tests/TempFile.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  // Low byte first, the byte order of BMP fields: 1078, which is 0x0436, becomes 0x36, 0x04.
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A header of `size` bytes (its first 40 the fields), field by field.
std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                            uint32_t colours = 0, uint32_t sizeImage = 0, uint32_t size = 40) {
  std::vector<uint8_t> b;
  Put32(b, size);
  Put32(b, uint32_t(width));
  // The cast keeps the bit pattern, so a negative height such as -3 is stored as 0xFFFFFFFD.
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, compression);
  Put32(b, sizeImage);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, colours);
  Put32(b, 0);
  while (b.size() < size) b.push_back(0);
  return b;
}

// A 40-byte header that claims to be `size` bytes long.
std::vector<uint8_t> LongHeader(uint32_t size) {
  // Only the size field is replaced; the vector keeps its 40 bytes, so a reader that believed the
  // field would run past the end.
  std::vector<uint8_t> b = Header(2, 2, 8, BI_RGB);
  for (int k = 0; k < 4; ++k) b[size_t(k)] = uint8_t(size >> (8 * k));
  return b;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

DibPicture SmallPicture(int32_t height) {
  DibPicture picture;
  picture.header.biSize = 40;
  picture.header.biWidth = 5;
  picture.header.biHeight = height;
  picture.header.biBitCount = 8;
  // Rows are padded to a multiple of four bytes, so five columns take eight.
  picture.rowLength = 8;
  // Three rows whatever the sign of the height, so callers pass 3 or -3.
  picture.rows = 3;
  for (int k = 0; k < 256; ++k) picture.colors[k] = {uint8_t(k), uint8_t(255 - k), 7, 0};
  // The first nine bytes are equal and reach into the second row, so a run must be broken at the
  // row end; the later values 27, 30 up to 69 all differ and give no runs.
  for (uint32_t k = 0; k < 24; ++k) picture.pixels.push_back(uint8_t(k < 9 ? 4 : k * 3));
  return picture;
}

TEST(DibFile, BitmapFileWrittenRawAndRunLengthReadsBack) {
  for (bool rle : {false, true}) {
    for (int32_t height : {3, -3}) {
      SCOPED_TRACE(::testing::Message() << rle << " " << height);
      const DibPicture picture = SmallPicture(height);
      TempFile temp;
      MString message;
      ASSERT_TRUE(WriteBmpFile(temp.File(), picture, rle, message)) << message.c_str();
      const std::vector<uint8_t> bytes = temp.Bytes();
      // 1078 is 14 bytes of file header, 40 of info header and 256 * 4 of colour table; the pixel
      // data start there.
      ASSERT_GT(bytes.size(), 1078u);
      EXPECT_EQ(bytes[0], 'B');
      EXPECT_EQ(bytes[1], 'M');
      EXPECT_EQ(uint32_t(bytes[2] | bytes[3] << 8 | bytes[4] << 16), bytes.size());
      EXPECT_EQ(bytes[10] | bytes[11] << 8, 1078);
      EXPECT_EQ(bytes[30], rle ? 1 : 0);  // compression
      // The image size field has to equal what follows the colour table, in both the raw and the
      // run-length form.
      EXPECT_EQ(uint32_t(bytes[34] | bytes[35] << 8), bytes.size() - 1078);
      DibPicture back;
      // Reading shares the handle used for writing, which has to go back to the start first.
      temp.File().Rewind();
      ASSERT_TRUE(ReadBmpFile(temp.File(), back, message)) << message.c_str();
      EXPECT_EQ(back.header.biWidth, 5);
      EXPECT_EQ(back.header.biHeight, height);
      // The reader hands out decoded pixels, so the compression is BI_RGB even when the file was
      // written with run lengths.
      EXPECT_EQ(back.header.biCompression, BI_RGB);
      EXPECT_EQ(back.rowLength, 8u);
      EXPECT_EQ(back.rows, 3u);
      EXPECT_EQ(back.colors[200].rgbGreen, 55);
      // Run-length data cover the first five columns; the padding reads as 0.
      for (uint32_t k = 0; k < 24; ++k) {
        // For k = 5 the picture holds 4 in the padding: the raw file returns 4, the run-length
        // file 0.
        const uint8_t expected = rle && k % 8 >= 5 ? 0 : picture.pixels[k];
        EXPECT_EQ(back.pixels[k], expected) << k;
      }
    }
  }
}

TEST(DibFile, RunLengthEscapesAndTheirSkippedPixels) {
  // Rows of 4 columns (row length 4), 4 rows, stored order.
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool ok;
    std::vector<uint8_t> pixels;
  };
  // A pair is a count and a value; a count of 0 starts an escape: 0 ends the row, 1 ends the
  // bitmap, 2 is a delta, and 3 or more is an absolute run padded to an even length. In "delta
  // skips" the position after one pixel is column 1, and the delta (2, 1) leads to column 3 of row
  // 1, which is index 7.
  const Case cases[] = {
      {"encoded runs",
       {3, 7, 1, 8, 0, 0, 4, 9, 0, 1},
       true,
       {7, 7, 7, 8, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"absolute run padded",
       {0, 3, 1, 2, 3, 0, 1, 5, 0, 1},
       true,
       {1, 2, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"delta skips",
       {1, 1, 0, 2, 2, 1, 1, 2, 0, 1},
       true,
       {1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"run past the width is cut",
       {9, 6, 0, 0, 1, 4, 0, 1},
       true,
       {6, 6, 6, 6, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"delta past the last row",
       {0, 2, 0, 9, 5, 5, 0, 1},
       true,
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no end of bitmap after the last row",
       {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 4, 4, 0, 0},
       true,
       {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}},
      {"ends inside an escape", {2, 1, 0}, false, {}},
      {"ends inside an absolute run", {0, 5, 1, 2}, false, {}},
      {"ends inside a delta", {0, 2, 1}, false, {}},
      {"ends before the bitmap does", {2, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from zeros makes skipped pixels show up as 0 in the comparison.
    std::vector<uint8_t> pixels(16, 0);
    EXPECT_EQ(DecodeRle8(c.data.data(), uint32_t(c.data.size()), pixels.data(), 4, 4, 4), c.ok);
    // After a failure the pixels are left unchecked, as the decoder may have written some of them.
    if (c.ok) {
      EXPECT_EQ(pixels, c.pixels);
    }
  }
}

TEST(DibFile, EncoderSplitsLongRunsAndEndsEveryRow) {
  std::vector<uint8_t> rows(2 * 300, 9);
  rows[300] = 1;
  std::vector<uint8_t> out;
  EncodeRle8(rows.data(), 300, 2, out);
  // 300 equal pixels exceed the largest count, so they become 255 + 45. The second row is one 1
  // and 299 nines, 255 + 44. The last row closes with the end of bitmap 0, 1 in place of an end of
  // row.
  const std::vector<uint8_t> expected = {255, 9, 45, 9, 0, 0, 1, 1, 255, 9, 44, 9, 0, 0, 0, 1};
  EXPECT_EQ(out, expected);
  std::vector<uint8_t> back(600, 0);
  EXPECT_TRUE(DecodeRle8(out.data(), uint32_t(out.size()), back.data(), 300, 300, 2));
  EXPECT_EQ(back, rows);
}

TEST(DibFile, PackedDibOfAResourceWithRunLengthDelta) {
  std::vector<uint8_t> data = Header(4, 2, 8, BI_RLE8, 2);
  // Colour entries are stored blue, green, red, reserved, so entry 1 has red 60. The header
  // announces two colours, and the pixel data follow right after them.
  Append(data, {10, 20, 30, 0, 40, 50, 60, 0});
  Append(data, {2, 1, 0, 2, 1, 1, 1, 1, 0, 1});  // two 1s, delta (1, 1), one 1
  DibPicture picture;
  MString message;
  ASSERT_TRUE(ReadPackedDib(data.data(), uint32_t(data.size()), picture, message))
      << message.c_str();
  EXPECT_EQ(picture.colors[1].rgbRed, 60);
  // Entries past the two supplied ones have to read as 0.
  EXPECT_EQ(picture.colors[2].rgbRed, 0);
  // The two 1s end at column 2 of row 0; the delta leads to column 3 of row 1, index 7.
  const std::vector<uint8_t> expected = {1, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(picture.pixels, expected);
}

TEST(DibFile, MalformedInputsAreRefusedWithAMessage) {
  auto file = [](const std::vector<uint8_t>& info, const std::vector<uint8_t>& rest,
                 uint32_t offset) {
    // Tag, file size and reserved field come to 10 bytes, then the pixel offset, 14 bytes in all.
    // The size is written as 0 in every case.
    std::vector<uint8_t> b = {'B', 'M'};
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, offset);
    Append(b, info);
    Append(b, rest);
    return b;
  };
  const std::vector<uint8_t> colours(1024, 0);
  std::vector<uint8_t> withPixels = colours;
  // Eight bytes are exactly two rows of width 2, each padded to four. A height of 3 would need
  // twelve, which is the "pixels missing" case.
  withPixels.resize(1024 + 8, 3);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"no tag", file(Header(2, 2, 8, BI_RGB), withPixels, 1078)},
      {"24 bits", file(Header(2, 2, 24, BI_RGB), withPixels, 1078)},
      {"zero width", file(Header(0, 2, 8, BI_RGB), withPixels, 1078)},
      {"zero height", file(Header(2, 0, 8, BI_RGB), withPixels, 1078)},
      {"lowest height", file(Header(2, INT32_MIN, 8, BI_RGB), withPixels, 1078)},
      {"huge size", file(Header(60000, 60000, 8, BI_RGB), withPixels, 1078)},
      {"pixels missing", file(Header(2, 3, 8, BI_RGB), withPixels, 1078)},
      {"offset past the end", file(Header(2, 2, 8, BI_RGB), withPixels, 5000)},
      {"offset inside the header", file(Header(2, 2, 8, BI_RGB), withPixels, 20)},
      {"colour table cut", file(Header(2, 2, 8, BI_RGB), {1, 2, 3}, 54)},
      {"short header size", file(Header(2, 2, 8, BI_RGB, 0, 0, 12), withPixels, 1078)},
      {"header size past the end", file(LongHeader(4000), {}, 54)},
      {"compression 3", file(Header(2, 2, 8, BI_BITFIELDS), withPixels, 1078)},
      {"run-length data cut", file(Header(2, 2, 8, BI_RLE8), {2, 7, 0}, 54)},
      {"run-length too large for its data", file(Header(30000, 30000, 8, BI_RLE8), {0, 1}, 54)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.bytes;
    // The helper always writes a valid tag, so this case is spoilt after it is built.
    if (std::string(c.name) == "no tag") bytes[0] = 'X';
    TempFile temp(bytes);
    DibPicture picture;
    MString message;
    EXPECT_FALSE(ReadBmpFile(temp.File(), picture, message));
    EXPECT_GT(message.GetLength(), 0);
    EXPECT_TRUE(picture.pixels.empty());
  }
  // Packed DIBs check the same headers; more than 256 colours count as 256.
  struct Packed {
    std::vector<uint8_t> info;
    bool ok;
  };
  // 300 colours would take 1200 bytes, more than the 1032 that follow the header; the case
  // succeeds because the count is held at 256. A height of 3 again lacks four bytes of pixels.
  const Packed packed[] = {
      {Header(2, 2, 4, BI_RGB), false}, {Header(-1, 2, 8, BI_RGB), false},
      {LongHeader(4000), false},        {Header(2, 2, 8, BI_RGB, 300), true},
      {Header(2, 3, 8, BI_RGB), false},
  };
  for (const Packed& p : packed) {
    std::vector<uint8_t> data = p.info;
    Append(data, withPixels);
    DibPicture picture;
    MString message;
    EXPECT_EQ(ReadPackedDib(data.data(), uint32_t(data.size()), picture, message), p.ok);
    // A message is expected exactly when reading fails, so success must leave it empty.
    EXPECT_EQ(message.GetLength() > 0, !p.ok);
  }
  DibPicture picture;
  MString message;
  // Ten bytes are too few even for the 40-byte header; the call after it covers a null pointer
  // with length 0.
  const uint8_t few[10] = {};
  EXPECT_FALSE(ReadPackedDib(few, 10, picture, message));
  EXPECT_FALSE(ReadPackedDib(nullptr, 0, picture, message));
}

}  // namespace
