#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace vx::platform {

uint32_t RgbOfColor(COLORREF colour, const GdiPalette* palette) {
  if ((colour >> 24) == 1) {
    const uint32_t index = colour & 0xFFFF;
    colour = palette != nullptr ? palette->GetColor(index) : 0;
  }
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

Raster::Raster(GdiDC& dc)
    : dc_(dc),
      bitmap_(dc.GetState().bitmap),
      clip_(dc.GetDeviceClip()),
      mask_(bitmap_ != nullptr && bitmap_->GetBitCount() == 8 ? 0xFF : 0xFFFFFF) {}

uint32_t Raster::ValueOf(COLORREF colour) const {
  return bitmap_->ValueOf(RgbOfColor(colour, dc_.GetState().palette));
}

Paint Raster::PaintOf(COLORREF colour) const {
  Paint paint;
  paint.value = ValueOf(colour);
  return paint;
}

Paint Raster::PaintOf(const GdiBrush* brush) const {
  Paint paint;
  if (brush->GetStyle() == BS_PATTERN) {
    paint.pattern = true;
    paint.brush = brush;
    paint.one = ValueOf(brush->GetPatternColor(true));
    paint.zero = ValueOf(brush->GetPatternColor(false));
    paint.origin = dc_.GetState().brushOrg;
  } else {
    paint.value = ValueOf(brush->GetColor());
  }
  return paint;
}

uint32_t Raster::Get(int32_t x, int32_t y) const {
  return LoadPixel(bitmap_->GetRow(y), x, bitmap_->GetBytesPerPixel());
}

void Raster::Put(int32_t x, int32_t y, uint32_t value) {
  StorePixel(bitmap_->GetRow(y), x, bitmap_->GetBytesPerPixel(), value);
}

void Raster::Span(int64_t y, int64_t x0, int64_t x1, const Paint& paint, int32_t rop2) {
  if (y < clip_.top || y >= clip_.bottom || rop2 == R2_NOP) return;
  const int32_t from = int32_t(std::max<int64_t>(x0, clip_.left));
  const int32_t to = int32_t(std::min<int64_t>(x1, clip_.right));
  if (from >= to) return;
  const int32_t row = int32_t(y);
  if (!paint.pattern && rop2 == R2_COPYPEN) {
    uint8_t* p = bitmap_->GetRow(row);
    switch (bitmap_->GetBytesPerPixel()) {
      case 1:
        std::memset(p + from, int(paint.value), size_t(to - from));
        return;
      case 4:
        // wchar_t is 32 bits here: the C library's vectorised fill of words.
        static_assert(sizeof(wchar_t) == 4);
        std::wmemset(reinterpret_cast<wchar_t*>(p) + from, wchar_t(paint.value & 0xFFFFFF),
                     size_t(to - from));
        return;
      default:
        break;
    }
  }
  for (int32_t x = from; x < to; ++x) PutRop(x, row, paint.At(x, row), rop2);
}

void Raster::PatternSpan(int64_t y, int64_t x0, int64_t x1, const Paint& paint, uint32_t rop3) {
  if (y < clip_.top || y >= clip_.bottom) return;
  const int32_t from = int32_t(std::max<int64_t>(x0, clip_.left));
  const int32_t to = int32_t(std::min<int64_t>(x1, clip_.right));
  const int32_t row = int32_t(y);
  if (rop3 == PATCOPY) {
    Span(y, from, to, paint, R2_COPYPEN);
    return;
  }
  for (int32_t x = from; x < to; ++x) {
    Put(x, row, Rop3(rop3, paint.At(x, row), 0, Get(x, row)) & mask_);
  }
}

}  // namespace vx::platform
