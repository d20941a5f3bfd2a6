#include "surface/files/ThreeDdSegmentCoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/MImage.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t U = k3ddUnknownDistance;

struct Slice {
  MImage32 distances;
  MImage16 grey;

  Slice(uint16_t rows, uint16_t columns, const std::vector<int32_t>& d,
        const std::vector<uint16_t>& g) {
    EXPECT_TRUE(distances.Allocate(rows, columns));
    EXPECT_TRUE(grey.Allocate(rows, columns));
    for (uint32_t i = 0; i < distances.GetPixelCount(); ++i) {
      distances.GetPixels()[i] = d[i];
      grey.GetPixels()[i] = g[i];
    }
  }
};

Bytes Encode(const Slice& slice, uint16_t low, uint16_t high, ThreeDdEncoding* info = nullptr) {
  Bytes out(ThreeDdCodeCapacity(slice.distances.GetRows(), slice.distances.GetColumns()));
  ThreeDdEncoding result;
  EXPECT_TRUE(EncodeThreeDdSlice(slice.distances, slice.grey, low, high, out.data(),
                                 uint32_t(out.size()), result));
  out.resize(result.length);
  if (info != nullptr) *info = result;
  return out;
}

Bytes WithChecksum(Bytes bytes, uint32_t sum) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(sum >> shift));
  return bytes;
}

// Decodes and completes → the full distance image.
std::vector<int32_t> Reconstruct(const Bytes& code, uint16_t rows, uint16_t columns) {
  MImage32 decoded;
  EXPECT_TRUE(decoded.Allocate(rows, columns));
  std::vector<uint8_t> marks(decoded.GetPixelCount());
  EXPECT_EQ(DecodeThreeDdSlice(code.data(), uint32_t(code.size()), rows, columns,
                               decoded.GetPixels(), marks.data()),
            ThreeDdDecodeStatus::kDecoded);
  MImage32 result;
  EXPECT_TRUE(CompleteThreeDdDistances(decoded, marks.data(), result));
  return std::vector<int32_t>(result.GetPixels(), result.GetPixels() + result.GetPixelCount());
}

TEST(ThreeDdCoding, RowsCodeAsSegments) {
  struct Case {
    const char* name;
    uint16_t rows, columns;
    std::vector<int32_t> d;
    std::vector<uint16_t> grey;
    Bytes expected;  // counts and segments, the checksum follows
    uint32_t sum;
  };
  std::vector<int32_t> sixteen(20, U);
  std::vector<uint16_t> sixteenGrey(20, 0);
  for (int c = 2; c < 18; ++c) sixteen[c] = c - 10;
  Bytes sixteenCode = {2, (15 << 4), 2};
  // The zero at column 10 is an outside pixel's: it is stored as -1.
  for (int c = 2; c < 17; ++c) sixteenCode.push_back(c == 10 ? uint8_t(-1) : uint8_t(c - 10));
  sixteenCode.insert(sixteenCode.end(), {(1 << 4), 17, 7});

  std::vector<int32_t> far(320, U);
  std::vector<uint16_t> farGrey(320, 0);
  far[300] = 42;
  far[301] = -7;
  far[302] = 200;
  far[303] = -100;
  Bytes farCode = {1, (2 << 4) | 1, 44, 42, uint8_t(-7)};

  const Case cases[] = {
      {"no band pixel",
       2,
       4,
       {U, 100, -100, 150, U, U, 32000, -141},
       {0, 9, 9, 0, 0, 0, 9, 0},
       {0, 0},
       0},
      {"sixteen band pixels", 1, 20, sixteen, sixteenGrey, sixteenCode, (15 << 4) + (1 << 4)},
      {"column 300", 1, 320, far, farGrey, farCode, (2 << 4) | 1},
      {"segment at the row end",
       2,
       3,
       {U, 5, -99, 99, U, U},
       {0, 9, 0, 9, 0, 0},
       {1, 1, (2 << 4), 1, 5, uint8_t(-99), (1 << 4), 0, 99},
       (2 << 4) + (1 << 4)},
  };
  for (const Case& c : cases) {
    const Slice slice(c.rows, c.columns, c.d, c.grey);
    EXPECT_EQ(Encode(slice, 5, k3ddSingleLevel), WithChecksum(c.expected, c.sum)) << c.name;
  }
}

// A zero distance is stored as the smallest magnitude of the pixel's own side, 1 inside and -1
// outside, whatever the side of the pixels around it: a stored 0 would read as inside and 0x80
// as outside.
TEST(ThreeDdCoding, ZeroDistanceIsStoredOnThePixelsOwnSide) {
  struct Case {
    const char* name;
    std::vector<uint16_t> grey;  // 2 rows x 3 columns, band 10 .. 20
    uint8_t stored[6];           // value bytes of the zeros at every pixel
  };
  const uint8_t in = 1, out = 0xFF;
  const Case cases[] = {
      {"inside pixels, outside next", {15, 5, 15, 15, 25, 15}, {in, out, in, in, out, in}},
      {"outside pixels, inside next", {5, 15, 5, 5, 15, 5}, {out, in, out, out, in, out}},
      {"the last column beside the next row", {5, 5, 15, 25, 15, 15}, {out, out, in, out, in, in}},
  };
  for (const Case& c : cases) {
    const Slice slice(2, 3, std::vector<int32_t>(6, 0), c.grey);
    const Bytes code = Encode(slice, 10, 20);
    ASSERT_EQ(code.size(), 2u + 2 * 5 + 4) << c.name;
    EXPECT_EQ(code[0], 1);
    EXPECT_EQ(code[1], 1);
    for (int i = 0; i < 6; ++i) {
      const size_t at = i < 3 ? 4 + i : 9 + (i - 3);
      EXPECT_EQ(code[at], c.stored[i]) << c.name << " pixel " << i;
    }
  }
}

TEST(ThreeDdCoding, AZeroReadsBackOnItsPixelsSideAndStoredZerosAsTheyAre) {
  // Pixel 1 is inside with distance 0 and its successor outside: stored as 1, it reads back
  // inside, where a stored 0x80 would have put it outside (and a thin part of the mask with it).
  const Slice slice(1, 4, {30, 0, -40, U}, {15, 15, 5, 5});
  const Bytes code = Encode(slice, 10, k3ddSingleLevel);
  ASSERT_EQ(code, WithChecksum({1, (3 << 4), 0, 30, 1, uint8_t(-40)}, 3 << 4));
  std::vector<int32_t> d(4);
  std::vector<uint8_t> marks(4);
  ASSERT_EQ(DecodeThreeDdSlice(code.data(), uint32_t(code.size()), 1, 4, d.data(), marks.data()),
            ThreeDdDecodeStatus::kDecoded);
  EXPECT_EQ(d, (std::vector<int32_t>{30, 1, -40, U}));
  EXPECT_EQ(marks, (std::vector<uint8_t>{k3ddMarkInside, k3ddMarkInside, k3ddMarkOutside,
                                         k3ddMarkUnknown}));
  EXPECT_EQ(Reconstruct(code, 1, 4), (std::vector<int32_t>{30, 1, -40, -140}));

  // Files of older writers hold 0 (inside) and 0x80 (distance 0 outside); they read so.
  const Bytes old = WithChecksum({1, (3 << 4), 0, 30, 0x80, 0}, 3 << 4);
  ASSERT_EQ(DecodeThreeDdSlice(old.data(), uint32_t(old.size()), 1, 4, d.data(), marks.data()),
            ThreeDdDecodeStatus::kDecoded);
  EXPECT_EQ(d, (std::vector<int32_t>{30, 0, 0, U}));
  EXPECT_EQ(marks, (std::vector<uint8_t>{k3ddMarkInside, k3ddMarkOutside, k3ddMarkInside,
                                         k3ddMarkUnknown}));
}

// Unknown pixels take the side of the pixel before them, then the two chamfer passes give them
// their distances: inside ones from the positive pass, outside ones from the negative one.
TEST(ThreeDdCoding, ReconstructionFillsUnknownPixels) {
  struct Case {
    const char* name;
    uint16_t rows, columns;
    std::vector<int32_t> d;
    std::vector<uint16_t> grey;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {"inside run between band pixels",
       1,
       6,
       {U, 20, U, U, -30, U},
       {0, 9, 9, 9, 0, 0},
       {-80, 20, 120, 70, -30, -130}},
      {"nothing stored", 2, 2, {U, U, U, U}, {0, 0, 0, 0}, {-U, -U, -U, -U}},
      {"side carried into the next row",
       2,
       3,
       {U, U, 40, U, -20, U},
       {0, 0, 9, 9, 0, 0},
       {-160, -60, 40, 80, -20, -60}},
  };
  for (const Case& c : cases) {
    const Slice slice(c.rows, c.columns, c.d, c.grey);
    EXPECT_EQ(Reconstruct(Encode(slice, 5, k3ddSingleLevel), c.rows, c.columns), c.expected)
        << c.name;
  }
}

// A row of 512 columns whose band pixels alternate with far ones needs 256 plain segments; it
// is coded densely and keeps every band value and every pixel's side.
TEST(ThreeDdCoding, RowOfMoreThan255SegmentsStaysReadable) {
  const uint16_t columns = 512;
  std::vector<int32_t> d(2 * columns, U);
  std::vector<uint16_t> grey(2 * columns, 0);
  for (uint16_t c = 0; c < columns; ++c) {
    const bool inside = (c / 4) % 2 == 0;
    grey[c] = inside ? 50 : 0;
    if (c % 2 == 0) d[c] = inside ? 40 : -40;
  }
  const Slice slice(2, columns, d, grey);
  ThreeDdEncoding info;
  const Bytes code = Encode(slice, 10, k3ddSingleLevel, &info);
  EXPECT_EQ(info.denseRows, 1u);
  EXPECT_EQ(info.cutRows, 0u);
  // Segments of 15 columns from every 16th column: the column after each is far and left out.
  EXPECT_EQ(code[0], 32);
  EXPECT_EQ(code[1], 0);

  std::vector<int32_t> decoded(2 * columns);
  std::vector<uint8_t> marks(2 * columns);
  ASSERT_EQ(DecodeThreeDdSlice(code.data(), uint32_t(code.size()), 2, columns, decoded.data(),
                               marks.data()),
            ThreeDdDecodeStatus::kDecoded);
  for (uint16_t c = 0; c < 511; ++c) {
    const int32_t expected = c % 2 == 0 ? d[c] : (c % 16 == 15 ? U : (grey[c] != 0 ? 99 : -99));
    EXPECT_EQ(decoded[c], expected) << c;
  }
  const std::vector<int32_t> full = Reconstruct(code, 2, columns);
  for (uint32_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ(full[i] > 0, grey[i] != 0) << i;
  }
}

TEST(ThreeDdCoding, RowTooWideForItsSegmentsKeepsTheFirst255) {
  const uint16_t columns = 4096;
  std::vector<int32_t> d(columns, U);
  for (uint16_t c = 0; c < columns; c += 2) d[c] = 10;
  const Slice slice(1, columns, d, std::vector<uint16_t>(columns, 50));
  ThreeDdEncoding info;
  const Bytes code = Encode(slice, 10, k3ddSingleLevel, &info);
  EXPECT_EQ(info.cutRows, 1u);
  EXPECT_EQ(code[0], 255);
  std::vector<int32_t> decoded(columns);
  std::vector<uint8_t> marks(columns);
  ASSERT_EQ(DecodeThreeDdSlice(code.data(), uint32_t(code.size()), 1, columns, decoded.data(),
                               marks.data()),
            ThreeDdDecodeStatus::kDecoded);
  // Segment 255 covers columns 4064 .. 4078; the 256th it would need is left out.
  EXPECT_EQ(decoded[4078], 10);
  EXPECT_EQ(decoded[4077], 99);
  EXPECT_EQ(decoded[4080], U);
}

TEST(ThreeDdCoding, EncoderRefusesWhatItCannotCode) {
  const Slice slice(2, 3, std::vector<int32_t>(6, U), std::vector<uint16_t>(6, 0));
  MImage16 otherGrey(3, 2);
  MImage32 empty;
  Bytes out(ThreeDdCodeCapacity(2, 3));
  ThreeDdEncoding result;
  EXPECT_FALSE(EncodeThreeDdSlice(slice.distances, otherGrey, 1, 2, out.data(),
                                  uint32_t(out.size()), result));
  EXPECT_FALSE(
      EncodeThreeDdSlice(empty, slice.grey, 1, 2, out.data(), uint32_t(out.size()), result));
  EXPECT_FALSE(EncodeThreeDdSlice(slice.distances, slice.grey, 1, 2, out.data(),
                                  uint32_t(out.size()) - 1, result));
  MImage32 wide;
  MImage16 wideGrey;
  ASSERT_TRUE(wide.Allocate(1, 4097));
  ASSERT_TRUE(wideGrey.Allocate(1, 4097));
  Bytes wideOut(ThreeDdCodeCapacity(1, 4097));
  EXPECT_FALSE(
      EncodeThreeDdSlice(wide, wideGrey, 1, 2, wideOut.data(), uint32_t(wideOut.size()), result));
}

TEST(ThreeDdCoding, MalformedCodesAreRefused) {
  // 2 rows x 20 columns.
  struct Case {
    const char* name;
    Bytes code;
    ThreeDdDecodeStatus expected;
  };
  const Case cases[] = {
      {"empty", {}, ThreeDdDecodeStatus::kShortRecord},
      {"counts cut", {0}, ThreeDdDecodeStatus::kShortRecord},
      {"no checksum", {0, 0}, ThreeDdDecodeStatus::kShortRecord},
      {"checksum cut", {0, 0, 0, 0, 0}, ThreeDdDecodeStatus::kShortRecord},
      {"segment head cut", {1, 0, 0x10}, ThreeDdDecodeStatus::kShortRecord},
      {"values cut", {1, 0, 0x30, 2, 1, 1}, ThreeDdDecodeStatus::kShortRecord},
      {"more segments than bytes", {255, 255, 0x10, 0, 1}, ThreeDdDecodeStatus::kShortRecord},
      {"column past the row",
       {1, 0, 0x20, 19, 1, 1, 0x20, 0, 0, 0},
       ThreeDdDecodeStatus::kColumnOutside},
      {"column beyond 12 bits' use",
       {1, 0, 0x1F, 0xFF, 1, 0, 0, 0, 0},
       ThreeDdDecodeStatus::kColumnOutside},
      {"checksum differs",
       {1, 0, 0x10, 3, 1, 0x11, 0, 0, 0},
       ThreeDdDecodeStatus::kChecksumMismatch},
      {"good", {1, 0, 0x10, 3, 1, 0x10, 0, 0, 0}, ThreeDdDecodeStatus::kDecoded},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> d(40, 7);
    std::vector<uint8_t> marks(40, 7);
    const uint8_t* bytes = c.code.empty() ? nullptr : c.code.data();
    EXPECT_EQ(DecodeThreeDdSlice(bytes, uint32_t(c.code.size()), 2, 20, d.data(), marks.data()),
              c.expected)
        << c.name;
    // A code without room for its two counts and checksum is refused before the arrays are
    // filled, so a slice of many rows costs nothing to refuse.
    if (c.code.size() < ThreeDdShortestCode(2)) {
      EXPECT_EQ(d, std::vector<int32_t>(40, 7)) << c.name;
      EXPECT_EQ(marks, std::vector<uint8_t>(40, 7)) << c.name;
    }
  }
  EXPECT_EQ(ThreeDdShortestCode(2), 6u);
}

}  // namespace
