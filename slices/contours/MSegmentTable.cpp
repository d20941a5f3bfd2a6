#include "slices/contours/MSegmentTable.h"

#include <algorithm>
#include <new>

MSegmentTable::MSegmentTable(int32_t capacity) {
  if (capacity <= 0) return;
  try {
    records_.reserve(size_t(capacity) * 64);
  } catch (const std::bad_alloc&) {
    // The records are added one contour at a time; reserving was only a guess.
  }
}

bool MSegmentTable::AddContour(const MPolyline& contour, uint8_t inputFlag) {
  const int32_t n = contour.count;
  if (n < 2) return true;
  const size_t before = records_.size();
  try {
    records_.reserve(before + size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = i + 1 == n ? 0 : i + 1;
    const Point2i start(contour.X(i), contour.Y(i));
    const Point2i end(contour.X(j), contour.Y(j));
    if (start.x == end.x && start.y == end.y) continue;
    records_.push_back(MSegmentRecord{i, &contour, inputFlag, std::min(start.x, end.x),
                                      std::min(start.y, end.y), std::max(start.x, end.x),
                                      std::max(start.y, end.y), start, end});
  }
  return true;
}

void MSegmentTable::SortByMinX() {
  // A stable sort by descending position, then stable by min x, puts later records first among
  // equal min x without a sequence field.
  std::reverse(records_.begin(), records_.end());
  std::stable_sort(
      records_.begin(), records_.end(),
      [](const MSegmentRecord& a, const MSegmentRecord& b) { return a.minX < b.minX; });
}

void MSegmentTable::Free() { std::vector<MSegmentRecord>().swap(records_); }
