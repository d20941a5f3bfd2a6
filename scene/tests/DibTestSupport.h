#pragma once
// A 32-bit target device context for the DIB tests, and a grey-ramp palette.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/MHandle.h"
#include "objects/MPalette.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Raster.h"

// A top-down 32-bit bitmap of width x height in a memory device context, filled with `fill`.
class Target {
 public:
  Target(int32_t width, int32_t height, COLORREF fill = RGB(1, 2, 3)) {
    BITMAPINFO info{};
    info.bmiHeader = {40, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = vx::platform::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr);
    dc_.CreateCompatibleDC(nullptr);
    previous_ = dc_.SelectObject(bitmap_);
    dc_.FillSolidRect(0, 0, width, height, fill);
  }
  ~Target() {
    dc_.SelectObject(previous_);
    vx::platform::DeleteObject(bitmap_);
  }
  CDC* dc() { return &dc_; }
  uint32_t At(int32_t x, int32_t y) const {
    return vx::platform::LoadPixel(bitmap_->GetRow(y), x, 4);
  }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> all;
    for (int32_t y = 0; y < bitmap_->GetHeight(); ++y) {
      for (int32_t x = 0; x < bitmap_->GetWidth(); ++x) all.push_back(At(x, y));
    }
    return all;
  }

 private:
  HBITMAP bitmap_ = nullptr;
  HBITMAP previous_ = nullptr;
  CDC dc_;
};

// A palette whose entry k is the grey (k, k, k).
inline MHandle<MPalette> GreyPalette() {
  MHandle<MPalette> palette;
  EXPECT_TRUE(palette.Get()->SetEntries(0, 256, MColor::Black, MColor::White));
  return palette;
}

// The pixel value of grey k on a 32-bit target.
inline uint32_t Grey(uint32_t k) { return k << 16 | k << 8 | k; }
