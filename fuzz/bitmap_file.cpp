// 8-bit bitmap files (.bmp) as the setup programs open their pictures, and packed DIBs as the
// DIB images load bitmap resources: the same input goes to both readers, and every row of a
// picture they accept is walked.
#include <cstdint>
#include <string>

#include "foundation/MMemFile.h"
#include "fuzz/FuzzSupport.h"
#include "scene/DibFile.h"

namespace {

DibPicture Seed(int32_t width, int32_t height, uint32_t seed) {
  DibPicture picture;
  picture.header.biSize = 40;
  picture.header.biWidth = width;
  picture.header.biHeight = height;
  picture.header.biBitCount = 8;
  vx::platform::DibRowBytes(width, 8, picture.rowLength);
  picture.rows = uint32_t(height < 0 ? -height : height);
  for (int k = 0; k < 256; ++k) picture.colors[k] = {uint8_t(k), uint8_t(k * seed), 9, 0};
  for (uint32_t k = 0; k < picture.rowLength * picture.rows; ++k) {
    picture.pixels.push_back(uint8_t(k / 7 * seed));
  }
  return picture;
}

uint32_t Walk(const DibPicture& picture) {
  uint32_t sum = 0;
  if (picture.pixels.size() != size_t(picture.rowLength) * picture.rows) __builtin_trap();
  for (uint8_t v : picture.pixels) sum += v;
  for (const RGBQUAD& c : picture.colors) sum += c.rgbRed;
  return sum;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  const DibPicture pictures[] = {Seed(5, 3, 1), Seed(16, -4, 3), Seed(1, 1, 0), Seed(33, 7, 5)};
  int n = 0;
  for (const DibPicture& picture : pictures) {
    for (bool rle : {false, true}) {
      MMemFile file;
      file.OpenWrite(0, nullptr);
      MString message;
      if (!WriteBmpFile(file, picture, rle, message)) continue;
      const std::string bytes(reinterpret_cast<const char*>(file.GetBuffer()),
                              size_t(file.GetLength()));
      seeds.Add("bitmap_" + std::to_string(n), bytes);
      seeds.Add("packed_" + std::to_string(n), bytes.substr(14));  // without the file header
      ++n;
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 26)) return 0;
  static volatile uint32_t sink = 0;
  MMemFile file;
  file.OpenRead(int32_t(size), const_cast<uint8_t*>(data));
  DibPicture picture;
  MString message;
  if (ReadBmpFile(file, picture, message)) sink = sink + Walk(picture);
  if (ReadPackedDib(data, uint32_t(size), picture, message)) sink = sink + Walk(picture);
  return 0;
}
