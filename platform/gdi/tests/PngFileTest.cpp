#include "platform/gdi/PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/gdi/tests/GdiTestSupport.h"

namespace {

using namespace vx::platform;
using vx::platform::testing::Canvas;
using vx::platform::testing::PictureFolder;

std::vector<uint8_t> ReadRgb(const std::string& path, uint32_t& width, uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGB;
  width = image.width;
  height = image.height;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  return pixels;
}

TEST(PngFile, SavedPictureReadsBackPixelForPixel) {
  for (uint16_t bits : {8, 24, 32}) {
    for (bool topDown : {true, false}) {
      Canvas canvas(3, 2, bits, topDown);
      canvas.dc().SetPixel(0, 0, RGB(10, 20, 30));
      canvas.dc().SetPixel(2, 1, RGB(200, 100, 50));
      const std::string path = (PictureFolder() / "png_round_trip.png").string();
      std::string message;
      ASSERT_TRUE(SaveDCAsPng(canvas.hdc(), path.c_str(), &message)) << message;
      uint32_t width = 0, height = 0;
      const std::vector<uint8_t> rgb = ReadRgb(path, width, height);
      ASSERT_EQ(rgb.size(), 18u);
      EXPECT_EQ(width, 3u);
      EXPECT_EQ(height, 2u);
      for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
          const COLORREF c = canvas.dc().GetPixel(x, y);
          const size_t at = size_t(y * 3 + x) * 3;
          EXPECT_EQ(rgb[at], GetRValue(c));
          EXPECT_EQ(rgb[at + 1], GetGValue(c));
          EXPECT_EQ(rgb[at + 2], GetBValue(c));
        }
      }
    }
  }
}

TEST(PngFile, FailureNamesThePathAndLeavesNoFile) {
  Canvas canvas(2, 2);
  std::string message;
  const std::string path = (PictureFolder() / "no such folder" / "x.png").string();
  EXPECT_FALSE(SaveDCAsPng(canvas.hdc(), path.c_str(), &message));
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_FALSE(SaveBitmapAsPng(nullptr, "x.png", &message));
  EXPECT_FALSE(SaveDCAsPng(canvas.hdc(), nullptr, &message));
}

// A PNG in memory of width x height RGBA pixels.
std::string EncodeRgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int k = 3; k >= 0; --k) value = value << 8 | uint8_t(bytes[at + size_t(k)]);
  return value;
}

TEST(PngFile, PicturesOfFewColoursBecomeEightBitDibsWithTheirColours) {
  // Two rows: red, green, red / blue (transparent), red, green.
  const std::vector<uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0, 255, 255, 0,   0, 255,
                                     0,   0, 255, 0,   255, 0,   0, 255, 0,   255, 0, 255};
  const std::string png = EncodeRgba(3, 2, rgba);
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> read;
  ASSERT_TRUE(ReadPngRgba(Bytes(png), png.size(), width, height, read));
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  EXPECT_EQ(read[15], 0);  // the transparent pixel's alpha

  std::string dib;
  ASSERT_TRUE(PngToPackedDib(Bytes(png), png.size(), dib));
  EXPECT_EQ(U32(dib, 0), 40u);
  EXPECT_EQ(U32(dib, 4), 3u);
  EXPECT_EQ(U32(dib, 8), 2u);              // bottom-up
  EXPECT_EQ(U32(dib, 12), 1u | 8u << 16);  // one plane, 8 bits
  EXPECT_EQ(U32(dib, 32), 3u);             // three colours
  EXPECT_EQ(U32(dib, 40), 0xFF0000u);      // red, green, blue as they first appear
  EXPECT_EQ(U32(dib, 44), 0x00FF00u);
  EXPECT_EQ(U32(dib, 48), 0x0000FFu);
  ASSERT_EQ(dib.size(), 40u + 12u + 2u * 4u);
  EXPECT_EQ(dib.substr(52, 3), std::string("\x02\x00\x01", 3));  // the bottom row first
  EXPECT_EQ(dib.substr(56, 3), std::string("\x00\x01\x00", 3));
}

TEST(PngFile, PicturesOfManyColoursBecomeTwentyFourBitDibs) {
  std::vector<uint8_t> rgba;
  for (uint32_t k = 0; k < 300; ++k) {
    rgba.insert(rgba.end(), {uint8_t(k), uint8_t(k >> 8), 7, 255});
  }
  const std::string png = EncodeRgba(300, 1, rgba);
  std::string dib;
  ASSERT_TRUE(PngToPackedDib(Bytes(png), png.size(), dib));
  EXPECT_EQ(U32(dib, 12), 1u | 24u << 16);
  EXPECT_EQ(U32(dib, 32), 0u);
  ASSERT_EQ(dib.size(), 40u + 900u);
  EXPECT_EQ(dib.substr(40 + 3 * 299, 3), std::string("\x07\x01\x2B", 3));  // 299: blue, green, red
}

// The CRC of a PNG chunk (type and data).
uint32_t ChunkCrc(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= uint8_t(c);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

void PutBigEndian(std::string& bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = char(value >> (24 - 8 * k));
}

TEST(PngFile, MalformedPicturesAreRefusedWithAMessage) {
  const std::string good = EncodeRgba(2, 2, std::vector<uint8_t>(16, 200));
  // A header claiming 5000 x 4000 pixels, its checksum right.
  std::string huge = good;
  PutBigEndian(huge, 16, 5000);
  PutBigEndian(huge, 20, 4000);
  PutBigEndian(huge, 29, ChunkCrc(huge.substr(12, 17)));
  std::string badCrc = good;
  badCrc[18] = char(badCrc[18] ^ 1);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a PNG", "GIF89a and more bytes than a signature"},
      {"signature only", good.substr(0, 8)},
      {"cut in its pixels", good.substr(0, good.size() - 20)},
      {"header checksum wrong", badCrc},
      {"too many pixels", huge},
  };
  for (const auto& c : cases) {
    std::string message, dib = "old";
    uint32_t width = 1, height = 1;
    std::vector<uint8_t> rgba(4);
    EXPECT_FALSE(ReadPngRgba(Bytes(c.bytes), c.bytes.size(), width, height, rgba, &message))
        << c.what;
    EXPECT_FALSE(message.empty()) << c.what;
    EXPECT_TRUE(rgba.empty()) << c.what;
    EXPECT_EQ(width, 0u) << c.what;
    EXPECT_FALSE(PngToPackedDib(Bytes(c.bytes), c.bytes.size(), dib)) << c.what;
    EXPECT_TRUE(dib.empty()) << c.what;
  }
}

}  // namespace
