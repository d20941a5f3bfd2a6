#pragma once
// A growing block of contour points (x, y pairs) on the C heap that a polyline can take over:
// the point filters and the offsetting build their results in one and replace a contour's
// array with it only when they keep the result.
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "foundation/Point2i.h"
#include "slices/MPolyline.h"

class ContourPoints {
 public:
  ContourPoints() = default;
  ~ContourPoints() { std::free(xy_); }
  ContourPoints(const ContourPoints&) = delete;
  ContourPoints& operator=(const ContourPoints&) = delete;

  // Room for `capacity` points, count 0. False when memory ran out.
  bool Allocate(int32_t capacity) {
    std::free(xy_);
    xy_ = capacity > 0 ? static_cast<int32_t*>(std::malloc(size_t(capacity) * 2 * sizeof(int32_t)))
                       : nullptr;
    count_ = 0;
    capacity_ = xy_ != nullptr ? capacity : 0;
    return capacity <= 0 || xy_ != nullptr;
  }
  int32_t Count() const { return count_; }
  Point2i At(int32_t i) const { return Point2i(xy_[2 * i], xy_[2 * i + 1]); }
  Point2i Last() const { return At(count_ - 1); }
  void Push(const Point2i& p) {
    assert(count_ < capacity_);
    xy_[2 * count_] = p.x;
    xy_[2 * count_ + 1] = p.y;
    ++count_;
  }
  // Push unless the point equals the last one.
  void PushNew(const Point2i& p) {
    if (count_ > 0 && xy_[2 * count_ - 2] == p.x && xy_[2 * count_ - 1] == p.y) return;
    Push(p);
  }
  void Truncate(int32_t count) { count_ = count; }
  // Gives the block to `polyline` in place of its array (freed); this object is left empty.
  void HandTo(MPolyline& polyline) {
    std::free(polyline.points);
    polyline.points = xy_;
    polyline.count = count_;
    xy_ = nullptr;
    count_ = capacity_ = 0;
  }

 private:
  int32_t* xy_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// Point i of the contour, 0 <= i < count.
inline Point2i PointOfContour(const MPolyline& contour, int32_t i) {
  return Point2i(contour.X(i), contour.Y(i));
}

// Point i of the closed contour taken cyclically: any i, count > 0.
inline Point2i CyclicPoint(const MPolyline& contour, int32_t i) {
  const int32_t n = contour.count;
  i %= n;
  return PointOfContour(contour, i < 0 ? i + n : i);
}
