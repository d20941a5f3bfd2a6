#pragma once
// The order in which the layer-file writers write the points of a polyline.
//
// A closed contour is written from its distinct points (a last point that repeats the first is
// dropped; the formats that close a contour repeat the first point themselves), turned so that
// an outer contour runs counter-clockwise and an inner one clockwise, seen from above with y up,
// whatever order its points were stored in: the direction every layer format here gives outer
// and inner contours. A polyline that is not closed, or whose side is not known, keeps the
// order it was stored in.
#include <cstdint>

#include "slices/MPolyline.h"

class ContourWriteOrder {
 public:
  enum class Side {
    kOuter,     // counter-clockwise
    kInner,     // clockwise
    kAsStored,  // the stored order
  };

  // The side a layer-file class gives a closed polyline: inner for outer flag 0, outer for
  // every other flag (an unclassified contour counts as outer).
  static Side ClassSide(const MPolyline& polyline) {
    return polyline.outer == kPolylineInner ? Side::kInner : Side::kOuter;
  }

  // `closed` says whether the polyline is written as a closed contour.
  ContourWriteOrder(const MPolyline& polyline, bool closed, Side side)
      : count_(polyline.count < 0 ? 0 : polyline.count) {
    if (!closed || count_ < 2) return;
    if (polyline.X(0) == polyline.X(count_ - 1) && polyline.Y(0) == polyline.Y(count_ - 1))
      --count_;
    if (side == Side::kAsStored) return;
    const bool clockwise = MPolyline::IsPositive(&polyline);
    reverse_ = side == Side::kInner ? !clockwise : clockwise;
  }

  // Points to write, without a closing repetition.
  int32_t Count() const { return count_; }
  // The stored index of the i-th point written (0 <= i < Count()).
  int32_t Index(int32_t i) const { return reverse_ ? count_ - 1 - i : i; }

 private:
  int32_t count_;
  bool reverse_ = false;
};
