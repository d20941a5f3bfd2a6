#include "scene/raster/MZBuffer.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "foundation/MTransform.h"
#include "scene/raster/DepthCue.h"
#include "scene/raster/PointLineWalk.h"
#include "scene/raster/SegmentClipper.h"

void MZBuffer::SetTarget(void* pixels, float* depths, int32_t width, int32_t height) {
  const bool usable = pixels != nullptr && depths != nullptr && width > 0 && height > 0;
  pixels_ = usable ? pixels : nullptr;
  depths_ = usable ? depths : nullptr;
  width_ = usable ? width : 0;
  height_ = usable ? height : 0;
}

void MZBuffer::Clear(float depth) {
  const float value = ClearDepth(depth);
  background_ = value;
  range_.Reset();
  const size_t count = size_t(width_) * size_t(height_);
  for (size_t i = 0; i < count; ++i) depths_[i] = value;
  if (value != -FLT_MAX) range_.Widen(value);
}

void MZBuffer::ClearIndexed(uint8_t index) {
  Clear(-FLT_MAX);
  if (HasTarget()) std::memset(pixels_, index, size_t(width_) * size_t(height_));
}

void MZBuffer::ClearRGB(uint32_t value) {
  Clear(-FLT_MAX);
  uint32_t* pixels = static_cast<uint32_t*>(pixels_);
  const size_t count = size_t(width_) * size_t(height_);
  for (size_t i = 0; i < count; ++i) pixels[i] = value;
}

float MZBuffer::GetDepth(uint32_t x, uint32_t y) const {
  if (x >= uint32_t(width_) || y >= uint32_t(height_)) return background_;
  return depths_[size_t(y) * size_t(width_) + x];
}

void MZBuffer::FillDepthPlane(float c, float a, float b) {
  for (int32_t y = 0; y < height_; ++y) {
    float* row = depths_ + size_t(y) * size_t(width_);
    for (int32_t x = 0; x < width_; ++x) row[x] = float(PlaneDepthAt(c, a, b, x, y));
  }
}

template <class Pixel, bool kClipped>
void MZBuffer::Fill(Pixel first, Pixel other, float c, float a, float b) {
  if (!HasTarget()) return;
  Pixel* pixels = static_cast<Pixel*>(pixels_);
  const double dzdx = spans_.DzDx();
  spans_.ForEachSpan([&](int32_t y, int32_t x0, int32_t n, double z) {
    const size_t start = size_t(y) * size_t(width_) + size_t(x0);
    float* depth = depths_ + start;
    Pixel* pixel = pixels + start;
    double plane = kClipped ? PlaneDepthAt(c, a, b, x0, y) : 0.0;
    for (int32_t k = 0; k < n; ++k) {
      // The running depth stays in double along the row and is tested as it is stored.
      const float zf = float(z);
      if (zf >= depth[k] && (!kClipped || zf < plane)) {
        depth[k] = zf;
        pixel[k] = k == 0 ? first : other;
      }
      z += dzdx;
      if (kClipped) plane += a;
    }
  });
}

void MZBuffer::FillSpans(uint8_t first, uint8_t other) {
  Fill<uint8_t, false>(first, other, 0, 0, 0);
}
void MZBuffer::FillSpansClipped(uint8_t first, uint8_t other, float c, float a, float b) {
  Fill<uint8_t, true>(first, other, c, a, b);
}
void MZBuffer::FillSpansRGB(uint32_t first, uint32_t other) {
  Fill<uint32_t, false>(first, other, 0, 0, 0);
}
void MZBuffer::FillSpansRGBClipped(uint32_t first, uint32_t other, float c, float a, float b) {
  Fill<uint32_t, true>(first, other, c, a, b);
}

void MZBuffer::DepthToColorIndex(const uint8_t* ramps, uint16_t count, float minimum) {
  if (!HasTarget() || count == 0 || range_.IsEmpty()) return;
  const DepthCue cue(range_, minimum);
  uint8_t* pixels = static_cast<uint8_t*>(pixels_);
  const size_t total = size_t(width_) * size_t(height_);
  for (size_t i = 0; i < total; ++i) {
    const uint8_t index = pixels[i];
    if (depths_[i] == -FLT_MAX || index < ramps[0]) continue;
    uint8_t base = ramps[count - 1];
    for (uint16_t j = 1; j < count; ++j) {
      if (index < ramps[j]) {
        base = ramps[j - 1];
        break;
      }
    }
    const double f = cue.Factor(depths_[i]);
    pixels[i] = uint8_t(base + int32_t(f * double(index - base)));
  }
}

void MZBuffer::DepthToRGB(float minimum) {
  if (!HasTarget() || range_.IsEmpty()) return;
  const DepthCue cue(range_, minimum);
  uint32_t* pixels = static_cast<uint32_t*>(pixels_);
  const size_t total = size_t(width_) * size_t(height_);
  for (size_t i = 0; i < total; ++i) {
    if (depths_[i] == -FLT_MAX) continue;
    const double f = cue.Factor(depths_[i]);
    const uint32_t v = pixels[i];
    const uint32_t blue = uint32_t(f * double(v & 0xFF));
    const uint32_t green = uint32_t(f * double((v >> 8) & 0xFF));
    const uint32_t red = uint32_t(f * double((v >> 16) & 0xFF));
    pixels[i] = (v & 0xFF000000u) | (red << 16) | (green << 8) | blue;
  }
}

void ClipPlaneToScreen(float& c, float& a, float& b, const MTransform& transform,
                       const float normal[3], const float point[3]) {
  float nx = normal[0], ny = normal[1], nz = normal[2];
  float px = point[0], py = point[1], pz = point[2];
  transform.RotateVector(nx, ny, nz);
  transform.Apply(px, py, pz);
  c = FLT_MAX;
  a = 0.0f;
  b = 0.0f;
  if (nz == 0.0f) return;
  const double ra = -double(nx) / nz;
  const double rb = -double(ny) / nz;
  const double rc = (double(px) * nx + double(py) * ny + double(pz) * nz) / nz;
  const auto isFloat = [](double v) { return std::fabs(v) <= double(FLT_MAX); };
  if (!isFloat(ra) || !isFloat(rb) || !isFloat(rc)) return;
  a = float(ra);
  b = float(rb);
  c = float(rc);
}

// --- Points and lines ----------------------------------------------------------------------------

// The points and lines of the render buffer.

template <class Pixel, bool kClipped>
bool MZBuffer::Point(const Point3f& p, Pixel colour, int32_t arm, float c, float a, float b) {
  PointCross cross;
  if (!HasTarget() || !CrossOf(p, arm, width_, height_, cross)) return false;
  if (kClipped && double(p.z) > PlaneDepthAt(c, a, b, cross.x, cross.y)) return false;
  Pixel* pixels = static_cast<Pixel*>(pixels_);
  const auto test = [&](int32_t x, int32_t y) {
    const size_t i = size_t(y) * size_t(width_) + size_t(x);
    if (p.z >= depths_[i]) pixels[i] = colour;
  };
  for (int32_t x = cross.x0; x <= cross.x1; ++x) test(x, cross.y);
  for (int32_t y = cross.y0; y <= cross.y1; ++y) test(cross.x, y);
  return true;
}

bool MZBuffer::DrawPoint(const Point3f& p, uint8_t index, int32_t n) {
  return Point<uint8_t, false>(p, index, n, 0, 0, 0);
}
bool MZBuffer::DrawPointClipped(const Point3f& p, uint8_t index, int32_t n, float c, float a,
                                float b) {
  return Point<uint8_t, true>(p, index, n, c, a, b);
}
bool MZBuffer::DrawPointRGB(const Point3f& p, uint32_t value, int32_t n) {
  return Point<uint32_t, false>(p, value, n / 2, 0, 0, 0);
}
bool MZBuffer::DrawPointRGBClipped(const Point3f& p, uint32_t value, int32_t n, float c, float a,
                                   float b) {
  return Point<uint32_t, true>(p, value, n / 2, c, a, b);
}

template <class Pixel, bool kClipped>
bool MZBuffer::Line(const Point3f& p, const Point3f& q, Pixel colour, float c, float a, float b,
                    bool widenRange) {
  Point3f s = p, e = q;
  if (!HasTarget() || !ClipSegmentToRect(s, e, width_, height_)) return false;
  Pixel* pixels = static_cast<Pixel*>(pixels_);
  const bool drawn =
      WalkSegment<kClipped>(s, e, c, a, b, [&](int32_t x, int32_t y, double z, double plane) {
        if (kClipped && !(z < plane)) return;
        const size_t i = size_t(y) * size_t(width_) + size_t(x);
        if (DepthTest(depths_ + i, float(z + kLineBias))) pixels[i] = colour;
      });
  if (drawn && widenRange) {
    range_.Widen(p.z);
    range_.Widen(q.z);
  }
  return true;
}

bool MZBuffer::DrawLine(const Point3f& p, const Point3f& q, uint8_t index) {
  return Line<uint8_t, false>(p, q, index, 0, 0, 0, false);
}
bool MZBuffer::DrawLineClipped(const Point3f& p, const Point3f& q, uint8_t index, float c, float a,
                               float b) {
  return Line<uint8_t, true>(p, q, index, c, a, b, false);
}
bool MZBuffer::DrawLineRGB(const Point3f& p, const Point3f& q, uint32_t value) {
  return Line<uint32_t, false>(p, q, value, 0, 0, 0, true);
}
bool MZBuffer::DrawLineRGBClipped(const Point3f& p, const Point3f& q, uint32_t value, float c,
                                  float a, float b) {
  return Line<uint32_t, true>(p, q, value, c, a, b, false);
}
