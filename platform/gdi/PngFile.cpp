#include "platform/gdi/PngFile.h"

#include <png.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/ReplacingFile.h"
#include "platform/gdi/Raster.h"

namespace vx::platform {

namespace {

bool Fail(std::string* message, const std::string& text) {
  if (message != nullptr) *message = text;
  return false;
}

void PutU16(std::string& out, uint32_t value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char((value >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

bool ReadPngRgba(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                 std::vector<uint8_t>& rgba, std::string* message) {
  rgba.clear();
  width = height = 0;
  if (data == nullptr || size == 0) return Fail(message, "The PNG picture is empty.");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    const std::string why = image.message;
    png_image_free(&image);
    return Fail(message, "The PNG picture cannot be read: " + why);
  }
  if (image.width == 0 || image.height == 0 ||
      uint64_t(image.width) * image.height > kMaxPngPixels) {
    png_image_free(&image);
    return Fail(message, "The PNG picture is larger than the program reads.");
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    return Fail(message, "The PNG picture cannot be read: " + why);
  }
  width = image.width;
  height = image.height;
  rgba = std::move(pixels);
  return true;
}

bool PngToPackedDib(const uint8_t* data, size_t size, std::string& dib, std::string* message) {
  dib.clear();
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  if (!ReadPngRgba(data, size, width, height, rgba, message)) return false;
  // The colours in the order they first appear, while there are at most 256.
  std::map<uint32_t, uint8_t> index;
  std::vector<uint32_t> table;
  bool indexed = true;
  for (size_t k = 0; k < rgba.size(); k += 4) {
    const uint32_t colour = uint32_t(rgba[k]) << 16 | uint32_t(rgba[k + 1]) << 8 | rgba[k + 2];
    if (index.count(colour) != 0) continue;
    if (table.size() == 256) {
      indexed = false;
      break;
    }
    index[colour] = uint8_t(table.size());
    table.push_back(colour);
  }
  const uint32_t bits = indexed ? 8 : 24;
  const uint32_t rowBytes = ((width * bits / 8) + 3) & ~3u;
  dib.reserve(40 + (indexed ? table.size() * 4 : 0) + size_t(rowBytes) * height);
  PutU32(dib, 40);
  PutU32(dib, width);
  PutU32(dib, height);
  PutU16(dib, 1);
  PutU16(dib, bits);
  PutU32(dib, 0);  // BI_RGB
  PutU32(dib, rowBytes * height);
  PutU32(dib, 0);
  PutU32(dib, 0);
  PutU32(dib, indexed ? uint32_t(table.size()) : 0);
  PutU32(dib, 0);
  if (indexed) {
    for (uint32_t colour : table) PutU32(dib, colour);  // blue, green, red, 0
  }
  std::string row(rowBytes, '\0');
  for (uint32_t y = height; y-- > 0;) {
    const uint8_t* in = rgba.data() + size_t(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, in += 4) {
      if (indexed) {
        row[x] = char(index[uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2]]);
      } else {
        row[3 * x] = char(in[2]);
        row[3 * x + 1] = char(in[1]);
        row[3 * x + 2] = char(in[0]);
      }
    }
    dib += row;
  }
  return true;
}

bool SaveBitmapAsPng(HBITMAP bitmap, const char* path, std::string* message) {
  if (path == nullptr) return Fail(message, "No file name for the PNG picture.");
  if (bitmap == nullptr) return Fail(message, std::string("No picture to save as ") + path + ".");
  const int32_t width = bitmap->GetWidth();
  const int32_t height = bitmap->GetHeight();
  if (width > INT32_MAX / 3) {
    return Fail(message, std::string("The picture is too wide to save as ") + path + ".");
  }
  std::vector<uint8_t> rgb;
  try {
    rgb.resize(size_t(width) * size_t(height) * 3);
  } catch (const std::bad_alloc&) {
    return Fail(message, std::string("Not enough memory to save ") + path + ".");
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bitmap->GetRow(y);
    uint8_t* out = rgb.data() + size_t(y) * size_t(width) * 3;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = bitmap->ColorOf(LoadPixel(row, x, bitmap->GetBytesPerPixel()));
      out[3 * x] = uint8_t(c >> 16);
      out[3 * x + 1] = uint8_t(c >> 8);
      out[3 * x + 2] = uint8_t(c);
    }
  }
  ReplacingFile file;
  if (!file.Open(path, true)) {
    return Fail(message, std::string("Cannot write ") + path + ": " + file.SystemError());
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_stdio(&image, file.Stream(), 0, rgb.data(),
                                                png_int_32(width) * 3, nullptr) != 0;
  if (!written) {
    const std::string why = image.message;
    png_image_free(&image);
    file.Abandon();
    return Fail(message, std::string("Cannot write ") + path + ": " + why);
  }
  png_image_free(&image);
  if (!file.Commit()) {
    return Fail(message, std::string("Cannot write ") + path + ": " + file.SystemError());
  }
  return true;
}

bool SaveDCAsPng(HDC dc, const char* path, std::string* message) {
  if (dc == nullptr) return Fail(message, "No device context to save as PNG.");
  return SaveBitmapAsPng(dc->GetState().bitmap, path, message);
}

}  // namespace vx::platform
