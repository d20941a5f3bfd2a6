#pragma once
// MZBuffer: the render buffer of the software rasteriser. It draws into pixels and a depth
// array that its owner (the render engine) points it at, and owns only the span arrays of the
// triangle scan. Frame coordinates: x the pixel column, y the storage row (pixel (x, y) at
// element y · width + x), depth z a float growing towards the viewer, so the greater depth is
// the nearer; −FLT_MAX is the depth of a pixel nothing was drawn on.
//
// Targets: 8-bit palette indices (the plain operations) or 32-bit pixels, blue, green, red, 0
// in memory (the RGB operations). Every drawing operation writes only inside width × height.
//
// Depth tests: a fragment at depth z is written where z ≥ the stored depth, so of two equal
// depths the later one wins. A clip plane (c, a, b) has the depth c + a·x + b·y at pixel (x, y)
// (see ClipPlaneToScreen); the clipped operations keep only what lies behind it.
//
// The running depth range is widened by every scanned triangle and by 32-bit lines; the depth
// shading passes darken drawn pixels by it.
//
// Points and lines: a point is a cross of pixels whose depth is tested but not written; a line
// is drawn as runs along its major axis with its depth biased 0.1 towards the viewer, so it
// shows on a surface it lies on or up to 0.1 behind.
#include <cfloat>
#include <cstdint>

#include "foundation/Point3.h"
#include "scene/raster/MDepthRange.h"
#include "scene/raster/MTriangleSpans.h"

class MTransform;

class MZBuffer {
 public:
  // The depth bias of lines.
  static constexpr float kLineBias = 0.1f;

  // No target, empty span arrays, background depth −FLT_MAX.
  MZBuffer() = default;
  MZBuffer(const MZBuffer&) = delete;
  MZBuffer& operator=(const MZBuffer&) = delete;

  // Points the buffer at width × height pixels (bytes or 32-bit words, row length = width) and
  // as many depths, neither owned; (null, null, 0, 0) drops the target. A null pointer or a
  // size that is not positive counts as no target: nothing is drawn.
  void SetTarget(void* pixels, float* depths, int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const float* Depths() const { return depths_; }
  const MDepthRange& Range() const { return range_; }
  float BackgroundDepth() const { return background_; }

  // Sizes the span arrays to n entries → false when memory is short.
  bool AllocSpans(uint32_t n) { return spans_.Alloc(n); }

  // Every depth := depth, which becomes the background depth; the running range becomes
  // [depth, depth], or empty for −FLT_MAX. A depth that is not a number or lies below −FLT_MAX
  // counts as −FLT_MAX.
  void Clear(float depth);
  // Clear(−FLT_MAX), then every 8-bit pixel := index / every 32-bit pixel := value.
  void ClearIndexed(uint8_t index);
  void ClearRGB(uint32_t value);
  // The depth at (x, y); the background depth outside the target (a negative coordinate
  // compares as a large unsigned one).
  float GetDepth(uint32_t x, uint32_t y) const;
  // Every depth (x, y) := c + a·x + b·y; background and range unchanged.
  void FillDepthPlane(float c, float a, float b);
  // When z ≥ *cell: *cell := z → true; otherwise false.
  static bool DepthTest(float* cell, float z) {
    if (z >= *cell) {
      *cell = z;
      return true;
    }
    return false;
  }

  // --- Triangles: one of the scans, then exactly one fill --------------------------------
  // See MTriangleSpans: vertices sorted by y; false when there is nothing to fill.
  bool ScanTriangle(const Point3f& top, const Point3f& middle, const Point3f& bottom) {
    return spans_.Scan(top, middle, bottom, height_, range_);
  }
  void ClampSpans() { spans_.Clamp(width_); }
  // Rejection, sorting, scan and clamping of three vertices in any order.
  bool PrepareTriangle(const Point3f& a, const Point3f& b, const Point3f& c) {
    return spans_.Prepare(a, b, c, width_, height_, range_);
  }
  const MTriangleSpans& Spans() const { return spans_; }

  // Fill the spans of the last scan with the depth test: the first pixel of each span gets
  // `first`, the others `other`. The clipped fills write a pixel only where the stored depth ≤
  // its depth < the plane's depth there.
  void FillSpans(uint8_t first, uint8_t other);
  void FillSpansClipped(uint8_t first, uint8_t other, float c, float a, float b);
  void FillSpansRGB(uint32_t first, uint32_t other);
  void FillSpansRGBClipped(uint32_t first, uint32_t other, float c, float a, float b);

  // --- Depth shading, after everything was drawn --------------------------------------------
  // Nothing happens while the range is empty. Every pixel whose depth is not −FLT_MAX gets the
  // factor f of its depth (DepthCue): 32-bit pixels have blue, green and red multiplied by f
  // (truncated), the fourth byte kept; an 8-bit index c at or above ramps[0] becomes
  // base + trunc(f · (c − base)), base being the greatest ramp start not above c (the starts
  // ascending). An index below ramps[0], or an empty table, is left.
  void DepthToColorIndex(const uint8_t* ramps, uint16_t count, float minimum);
  void DepthToRGB(float minimum);

  // --- Points and lines -----------------------------------------------------------------------
  // A cross about the point's pixel: arms of n pixels (8-bit) or n / 2 (32-bit), n held in
  // [0, max(width, height)], cut at the borders; each pixel where z ≥ the stored depth takes
  // the colour, no depth is written. False, nothing drawn, when the point's pixel lies outside
  // (x or y not finite, ≤ −1, or ≥ the size). The clipped forms also refuse a point whose z
  // is greater than the plane's depth at its pixel.
  bool DrawPoint(const Point3f& p, uint8_t index, int32_t n);
  bool DrawPointClipped(const Point3f& p, uint8_t index, int32_t n, float c, float a, float b);
  bool DrawPointRGB(const Point3f& p, uint32_t value, int32_t n);
  bool DrawPointRGBClipped(const Point3f& p, uint32_t value, int32_t n, float c, float a, float b);
  // The segment cut to the target (ClipSegmentToRect) and drawn from its end with the smaller
  // x + y as runs along the major axis, each pixel depth-tested and written at its depth +
  // kLineBias. Both ends in one pixel draw nothing. The 32-bit line widens the running range
  // by the depths of both ends as given. The clipped forms write only where the unbiased depth
  // is less than the plane's. False when nothing of the segment lies on the target or a
  // coordinate is not finite.
  bool DrawLine(const Point3f& p, const Point3f& q, uint8_t index);
  bool DrawLineClipped(const Point3f& p, const Point3f& q, uint8_t index, float c, float a,
                       float b);
  bool DrawLineRGB(const Point3f& p, const Point3f& q, uint32_t value);
  bool DrawLineRGBClipped(const Point3f& p, const Point3f& q, uint32_t value, float c, float a,
                          float b);

 private:
  template <class Pixel, bool kClipped>
  void Fill(Pixel first, Pixel other, float c, float a, float b);
  template <class Pixel, bool kClipped>
  bool Point(const Point3f& p, Pixel colour, int32_t arm, float c, float a, float b);
  template <class Pixel, bool kClipped>
  bool Line(const Point3f& p, const Point3f& q, Pixel colour, float c, float a, float b,
            bool widenRange);
  bool HasTarget() const { return pixels_ != nullptr && depths_ != nullptr; }

  void* pixels_ = nullptr;
  float* depths_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  MTriangleSpans spans_;
  float background_ = -FLT_MAX;
  MDepthRange range_;
};

// The depth plane (c, a, b) in frame coordinates of the plane through `point` with `normal`
// (object coordinates) under the object-to-device transform: n′ = M·n, p′ = transform(p),
// a = −n′x / n′z, b = −n′y / n′z, c = (p′ · n′) / n′z. A plane seen edge-on (n′z = 0), or one
// whose a, b or c would not be a finite float (a tiny n′z, a non-finite input), gives a = b = 0
// and c = FLT_MAX: nothing is cut away.
void ClipPlaneToScreen(float& c, float& a, float& b, const MTransform& transform,
                       const float normal[3], const float point[3]);
