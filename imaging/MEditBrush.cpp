#include "imaging/MEditBrush.h"

#include <cmath>
#include <cstdint>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

namespace {

// Into 1 .. kMaxSize, then odd.
int32_t OddSize(int32_t size) {
  if (size < 1) size = 1;
  if (size > MEditBrush::kMaxSize) size = MEditBrush::kMaxSize;
  return (size % 2 == 0) ? size - 1 : size;
}

}  // namespace

MEditBrush::MEditBrush() { Rebuild(3, 3, kDefaultRowStride, kCircle); }

void MEditBrush::SetAspect(float aspect) {
  aspect_ = (std::isfinite(aspect) && aspect > 0.0f) ? aspect : 1.0f;
}

int32_t MEditBrush::PixelHeight(int32_t h) const {
  const double pixels = std::trunc(double(h) / double(aspect_));
  if (!(pixels >= 1.0)) return 1;
  if (pixels > double(kMaxSize)) return kMaxSize;
  return int32_t(pixels);
}

bool MEditBrush::Rebuild(int32_t width, int32_t height, int32_t rowStride, uint16_t shape) {
  rowStride_ = rowStride;
  shape_ = shape;
  width_ = OddSize(width);
  height_ = OddSize(PixelHeight(sameSize_ ? width : height));
  return Build();
}

bool MEditBrush::BuildFor(int32_t rowStride) {
  rowStride_ = rowStride;
  return Build();
}

bool MEditBrush::Build() {
  offsets_.Free();
  spans_.Free();
  built_ = false;
  const int32_t w = width_;
  const int32_t h = height_;
  const int32_t hw = w / 2;
  const int32_t hh = h / 2;
  const int32_t stride = rowStride_;
  // Every offset must fit 32 bits.
  if (int64_t(hh) * (stride < 0 ? -int64_t(stride) : int64_t(stride)) + hw > INT32_MAX) return false;
  if (shape_ == kSquare) {
    if (!offsets_.SetSize(uint32_t(w) * uint32_t(h)) || !spans_.SetSize(uint32_t(h))) {
      offsets_.Free();
      spans_.Free();
      return false;
    }
    int32_t* out = offsets_.GetData();
    uint32_t position = 0;
    for (int32_t r = 0; r < h; ++r) {
      const int32_t rowStart = (r - hh) * stride - hw;
      BrushSpan& span = spans_.GetData()[r];
      span.first = rowStart;
      span.last = rowStart + w - 1;
      span.position = position;
      for (int32_t c = 0; c < w; ++c) out[position++] = rowStart + c;
    }
  } else if (shape_ == kCircle) {
    const float a = (float(w) * 0.5f) * (float(w) * 0.5f);
    const float b = (float(h) * 0.5f) * (float(h) * 0.5f);
    const float ab = a * b;
    // The columns outside the ellipse at height y, counted from the outer column inwards.
    auto outside = [&](int32_t y) {
      int32_t i = 0;
      for (int32_t x = hw; x >= 1; --x) {
        if (float(x) * float(x) * b + float(y) * float(y) * a < ab) break;
        ++i;
      }
      return i;
    };
    uint32_t count = 2 * uint32_t(hh + 1) + 2 * uint32_t(hw + 1);
    for (int32_t y = hh; y >= 1; --y) count += 4 * uint32_t(hw - outside(y));
    if (!offsets_.SetSize(count)) return false;
    int32_t* out = offsets_.GetData();
    uint32_t n = 0;
    for (int32_t y = hh; y >= 1; --y) {
      for (int32_t x = hw - outside(y); x >= 1; --x) {
        out[n++] = -y * stride - x;
        out[n++] = y * stride - x;
        out[n++] = -y * stride + x;
        out[n++] = y * stride + x;
      }
    }
    for (int32_t k = 0; k <= hh; ++k) {
      out[n++] = (hh - k) * stride;
      out[n++] = (k - hh) * stride;
    }
    for (int32_t k = 0; k <= hw; ++k) {
      out[n++] = k - hw;
      out[n++] = hw - k;
    }
  }
  built_ = true;
  return true;
}

bool MEditBrush::SetSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight) {
  int32_t w = width < 1 ? 1 : width;
  int32_t h = sameSize_ ? w : (height < 1 ? 1 : height);
  if (sameSize_) {
    const int32_t limit = maxWidth < maxHeight ? maxWidth : maxHeight;
    if (w > limit) w = limit;
    if (h > limit) h = limit;
  } else {
    if (w > maxWidth) w = maxWidth;
    if (h > maxHeight) h = maxHeight;
  }
  w = OddSize(w);
  h = OddSize(PixelHeight(h));
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  built_ = false;
  return true;
}

void MEditBrush::DrawShape(CDC& dc, uint16_t shape, const RECT& rect) {
  if (shape == kSquare) {
    dc.Rectangle(&rect);
  } else {
    dc.Ellipse(&rect);
  }
}

void MEditBrush::FillShape(CDC& dc, uint16_t shape, const RECT& rect, COLORREF colour) {
  CBrush fill(colour);
  const HGDIOBJ oldPen = dc.SelectStockObject(NULL_PEN);
  const HBRUSH oldBrush = dc.SelectObject(&fill);
  const int32_t oldMode = dc.SetROP2(R2_COPYPEN);
  DrawShape(dc, shape, rect);
  dc.SetROP2(oldMode);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void MEditBrush::DrawOutline(CDC& dc, int32_t x, int32_t y, bool eraseOld, COLORREF fillColour) {
  const int32_t saved = dc.SaveDC();
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SetROP2(R2_NOT);
  CRect rect(x - width_ / 2, y - height_ / 2, 0, 0);
  rect.right = rect.left + width_;
  rect.bottom = rect.top + height_;
  dc.LPtoDP(&rect);
  rect.NormalizeRect();
  rect.InflateRect(1, 1);
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowOrg(0, 0);
  if (eraseOld && outlineShown_) DrawShape(dc, lastShape_, lastRect_);
  if (fillColour != 0) FillShape(dc, shape_, rect, fillColour);
  DrawShape(dc, shape_, rect);
  lastRect_ = rect;
  outlineShown_ = true;
  lastShape_ = shape_;
  dc.RestoreDC(saved);
}

void MEditBrush::Redraw(CDC& dc, COLORREF fillColour) {
  if (!outlineShown_) return;
  const int32_t saved = dc.SaveDC();
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowOrg(0, 0);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SetROP2(R2_NOT);
  if (fillColour != 0) FillShape(dc, shape_, lastRect_, fillColour);
  DrawShape(dc, shape_, lastRect_);
  dc.RestoreDC(saved);
}

CRect MEditBrush::RedrawArea(int32_t x, int32_t y) const {
  CRect brush(x - width_ / 2, y - height_ / 2, 0, 0);
  brush.right = brush.left + width_;
  brush.bottom = brush.top + height_;
  brush.InflateRect(10, 10);
  CRect area;
  area.UnionRect(lastRect_, brush);
  return area;
}
