#pragma once
// Painted bitmaps as PNG files, so that a test, and a person, can look at them; and the
// program's own pictures and icons, kept as PNG files, read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace vx::platform {

// Writes the bitmap as an 8-bit RGB PNG, top row first, through a replacing file (a failed
// save leaves any previous file as it was) → true; false with a message naming the path.
bool SaveBitmapAsPng(HBITMAP bitmap, const char* path, std::string* message = nullptr);
// The same for the bitmap selected into the device context.
bool SaveDCAsPng(HDC dc, const char* path, std::string* message = nullptr);

// PNG pictures read from memory (the program's bitmaps and icons are PNG files). Pictures of
// more than kMaxPngPixels pixels are refused.
inline constexpr uint32_t kMaxPngPixels = 1u << 24;

// The picture as rows of red, green, blue, alpha (straight, not premultiplied), top row first
// → false with a message for bytes that are not one whole PNG or a picture that is too large;
// `rgba` is then empty.
bool ReadPngRgba(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                 std::vector<uint8_t>& rgba, std::string* message = nullptr);
// The picture as a packed DIB (the 40-byte header, the colour table, the rows bottom row
// first), as bitmap resources are: 8 bits with a table of its colours in the order they first
// appear when it has at most 256, 24 bits otherwise. Alpha is dropped: a transparent pixel
// keeps the colour it carries. → false with a message as ReadPngRgba; `dib` is then empty.
bool PngToPackedDib(const uint8_t* data, size_t size, std::string& dib,
                    std::string* message = nullptr);

}  // namespace vx::platform
