#pragma once
// The crossings that the sweep of MContourOp::FindIntersections finds between contour
// segments, in the order found, and the operations that sort and thin them out.
//
// An element names both segments (index, contour, input flag) and where the point lies on each
// of them. Its point is exact for a touch or an overlap end (an integer vertex, kind 2 or 4)
// and rounded to double for a proper crossing (kind 1), whose exact place is the crossing of the
// two segments' lines. The list points into the contours of its elements.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "slices/MPolyline.h"
#include "slices/contours/SegmentMeeting.h"

struct MIntersectionSide {
  int32_t index = 0;
  const MPolyline* contour = nullptr;
  uint8_t input = 0;
  SegmentPlace place = SegmentPlace::kInside;
};

// Marks of an element.
inline constexpr uint8_t kMarkNone = 0;
inline constexpr uint8_t kMarkAlong = 1;  // the second segment runs along the first

struct MIntersection {
  double x = 0.0;
  double y = 0.0;
  MIntersectionSide a;
  MIntersectionSide b;
  uint8_t mark = kMarkNone;
  uint8_t kind = 0;  // the result of MContourOp::SegmentIntersection: 1, 2 or 4
  // For a crossing of a contour with itself, once ordered: the number of segments of the
  // shorter loop between the two sides.
  int32_t loopLength = 0;

  // Exchanges sides A and B.
  void SwapSides();
};

class MIntersectionList {
 public:
  MIntersectionList() = default;
  MIntersectionList(const MIntersectionList&) = delete;
  MIntersectionList& operator=(const MIntersectionList&) = delete;

  // Appends an element; false when memory ran out (the list is then as it was).
  bool Add(const MIntersection& element);
  int32_t Count() const { return int32_t(elements_.size()); }
  MIntersection& operator[](int32_t i) { return elements_[size_t(i)]; }
  const MIntersection& operator[](int32_t i) const { return elements_[size_t(i)]; }

  // Removes every element that is no crossing by MContourOp::IsCrossing (which may exchange the
  // sides of those it keeps); the others keep their order.
  void Purge();
  // Orders the crossings of a contour with itself for the loop walk of
  // MContourOp::ResolveLoops: in every element side A takes the smaller segment index, d is
  // index B − index A, and when d >= n − d (n the contour's point count) the loop length is
  // n − d and the sides are exchanged, otherwise it is d. The elements are then sorted by side
  // A's index and, for equal indices, by loop length (the order of equal ones kept).
  void OrderByLoops();
  // Frees every element.
  void Clear();

 private:
  std::vector<MIntersection> elements_;
};
