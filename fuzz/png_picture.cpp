// PNG pictures as the program's bitmaps and icons are read: any bytes are read or refused with a
// reason; a picture read has its pixels whole, and the packed DIB made of it is one that the
// bitmap loader takes, of the same size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/PngFile.h"
#include "platform/ui/CImageList.h"

VX_FUZZ_SEEDS(seeds) {
  using namespace std::string_view_literals;
  seeds.Add("rgba",
            "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x03"
            "\x00\x00\x00\x02\x08\x06\x00\x00\x00\x9D\x74\x66\x1A\x00\x00\x00\x16\x49\x44\x41"
            "\x54\x78\x9C\x63\xF8\xCF\xC0\xF0\x1F\x0C\x41\x88\x93\x93\xF3\x3F\x0C\x03\x00\x74"
            "\xDE\x08\x4A\x12\x33\xF5\x9D\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82"sv);
  seeds.Add("palette",
            "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02"
            "\x00\x00\x00\x02\x08\x03\x00\x00\x00\x45\x68\xFD\x16\x00\x00\x00\x06\x50\x4C\x54"
            "\x45\x00\x80\x80\xFA\xFA\x00\xAF\xD8\x40\x57\x00\x00\x00\x01\x74\x52\x4E\x53\x00"
            "\x40\xE6\xD8\x66\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63\x60\x60\x04\x42\x00"
            "\x00\x0C\x00\x03\x2B\x63\xCB\x50\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82"sv);
  seeds.Add("grey",
            "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x04"
            "\x00\x00\x00\x01\x01\x00\x00\x00\x00\xD1\x47\x32\x60\x00\x00\x00\x0A\x49\x44\x41"
            "\x54\x78\x9C\x63\x58\x00\x00\x00\xA2\x00\xA1\xDC\x8D\xB1\xCC\x00\x00\x00\x00\x49"
            "\x45\x4E\x44\xAE\x42\x60\x82"sv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string message;
  const bool read = vx::platform::ReadPngRgba(data, size, width, height, rgba, &message);
  if (read != message.empty()) std::abort();
  if (read && (uint64_t(width) * height > vx::platform::kMaxPngPixels ||
               rgba.size() != size_t(width) * height * 4))
    std::abort();
  std::string dib;
  if (vx::platform::PngToPackedDib(data, size, dib) != read) std::abort();
  if (!read) {
    if (!dib.empty()) std::abort();
    return 0;
  }
  HBITMAP bitmap =
      LoadPackedDib(reinterpret_cast<const uint8_t*>(dib.data()), uint32_t(dib.size()));
  if (bitmap == nullptr || bitmap->GetWidth() != int32_t(width) ||
      bitmap->GetHeight() != int32_t(height))
    std::abort();
  vx::platform::DeleteObject(bitmap);
  return 0;
}
