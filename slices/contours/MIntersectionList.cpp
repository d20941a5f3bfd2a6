/*
 * Holds the elements of a sweep, thins them to real crossings and sorts them by starting segment,
 * shortest loop first, for a walk along the contour.
 */
#include "slices/contours/MIntersectionList.h"

#include <algorithm>
#include <new>
#include <utility>

#include "slices/contours/MContourOp.h"

void MIntersection::SwapSides() { std::swap(a, b); }

bool MIntersectionList::Add(const MIntersection& element) {
  try {
    // A failed allocation here leaves the vector unchanged, so the elements found so far stay
    // usable.
    elements_.push_back(element);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void MIntersectionList::Purge() {
  const auto kept = std::remove_if(elements_.begin(), elements_.end(),
                                   [](MIntersection& e) { return !MContourOp::IsCrossing(e); });
  elements_.erase(kept, elements_.end());
}

void MIntersectionList::OrderByLoops() {
  for (MIntersection& e : elements_) {
    if (e.a.contour != e.b.contour) continue;
    if (e.b.index < e.a.index) e.SwapSides();
    const int32_t n = e.a.contour->count;
    const int32_t d = e.b.index - e.a.index;
    // With n = 10 and indices 1 and 8, d is 7, so the loop length becomes 3 and side A takes 8:
    // the shorter way wraps past point 0.
    if (d >= n - d) {
      e.loopLength = n - d;
      e.SwapSides();
    } else {
      e.loopLength = d;
    }
  }
  std::stable_sort(elements_.begin(), elements_.end(),
                   [](const MIntersection& p, const MIntersection& q) {
                     if (p.a.index != q.a.index) return p.a.index < q.a.index;
                     return p.loopLength < q.loopLength;
                   });
}

// Swapping with an empty temporary also releases the capacity, which clear() would keep.
void MIntersectionList::Clear() { std::vector<MIntersection>().swap(elements_); }
