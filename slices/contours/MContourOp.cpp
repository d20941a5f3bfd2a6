#include "slices/contours/MContourOp.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "foundation/NumericHelpers.h"
#include "slices/contours/ContourPoints.h"

namespace {

// The direction from `at` to the first point of the contour, starting at index `from` and
// stepping by `step` (+1 or −1), that differs from `at`. The contour holds such a point: the
// segment through `at` has a second end.
Vector2l DirectionAlong(const MPolyline& contour, const Point2i& at, int32_t from, int32_t step) {
  for (int32_t k = 0; k < contour.count; ++k) {
    const Point2i p = CyclicPoint(contour, from + step * k);
    if (!SamePoint(p, at)) return Difference(p, at);
  }
  return Vector2l{0, 0};
}

void SideDirections(const MIntersectionSide& side, Vector2l& in, Vector2l& out) {
  const MPolyline& c = *side.contour;
  const Point2i start = CyclicPoint(c, side.index);
  const Point2i end = CyclicPoint(c, side.index + 1);
  in = side.place == SegmentPlace::kStart ? DirectionAlong(c, start, side.index - 1, -1)
                                          : Difference(start, end);
  out = side.place == SegmentPlace::kEnd ? DirectionAlong(c, end, side.index + 2, 1)
                                         : Difference(end, start);
}

}  // namespace

int MContourOp::SegmentIntersection(const MSegmentRecord& a, const MSegmentRecord& b,
                                    MIntersection out[2]) {
  if (b.maxY < a.minY) return 0;
  const SegmentMeeting meeting = MeetSegments(a.start, a.end, b.start, b.end);
  for (int32_t k = 0; k < meeting.count; ++k) {
    MIntersection& e = out[k];
    e = MIntersection();
    e.x = meeting.point[k].x;
    e.y = meeting.point[k].y;
    e.a = MIntersectionSide{a.index, a.contour, a.input, meeting.point[k].onA};
    e.b = MIntersectionSide{b.index, b.contour, b.input, meeting.point[k].onB};
    e.kind = uint8_t(meeting.kind);
  }
  return meeting.kind;
}

bool MContourOp::FindIntersections(MIntersectionList& list, MSegmentTable& table) {
  table.SortByMinX();
  const int32_t count = table.Count();
  std::vector<const MSegmentRecord*> active;
  try {
    active.reserve(64);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t first = 0;  // the active list is active[first ..]
  for (int32_t i = 0; i < count; ++i) {
    const MSegmentRecord& record = table.Record(i);
    for (size_t k = first; k < active.size(); ++k) {
      const MSegmentRecord& other = *active[k];
      if (record.maxY < other.minY || other.maxY < record.minY) continue;
      MIntersection found[2];
      const int kind = SegmentIntersection(other, record, found);
      const int elements = kind == 4 ? 2 : kind == 0 ? 0 : 1;
      for (int e = 0; e < elements; ++e) {
        if (!list.Add(found[e])) return false;
      }
    }
    const auto at =
        std::upper_bound(active.begin() + ptrdiff_t(first), active.end(), record.maxX,
                         [](int32_t maxX, const MSegmentRecord* r) { return maxX < r->maxX; });
    try {
      active.insert(at, &record);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const int64_t nextMinX = i + 1 < count ? int64_t(table.Record(i + 1).minX) : INT64_MAX;
    while (first < active.size() && active[first]->maxX < nextMinX) ++first;
    if (first > 4096 && first * 2 > active.size()) {
      active.erase(active.begin(), active.begin() + ptrdiff_t(first));
      first = 0;
    }
  }
  return true;
}

MContourOp::Directions MContourOp::CrossingGeometry(const MIntersection& element) {
  Directions d;
  SideDirections(element.a, d.aIn, d.aOut);
  SideDirections(element.b, d.bIn, d.bOut);
  return d;
}

bool MContourOp::IsCrossing(MIntersection& element) {
  const Directions d = CrossingGeometry(element);
  const Vector2l& reference = d.aIn;
  auto same = [](const Vector2l& u, const Vector2l& v) { return SameWay(u, v); };
  // Angles measured counter-clockwise from aIn, in [0, 2π).
  auto before = [&](const Vector2l& u, const Vector2l& v) {
    return RelativeAngleBefore(reference, u, v);
  };
  auto isSmallest = [&](const Vector2l& v) {
    return !before(d.aOut, v) && !before(d.bIn, v) && !before(d.bOut, v);
  };
  auto isLargest = [&](const Vector2l& v) {
    return !before(v, d.aOut) && !before(v, d.bIn) && !before(v, d.bOut);
  };

  if (same(d.aIn, d.bOut) && same(d.aOut, d.bIn)) return false;
  if (same(d.aIn, d.bIn) && same(d.aOut, d.bOut)) {
    element.mark = kMarkAlong;
    return true;
  }
  if (same(d.aIn, d.bOut)) {
    if (isLargest(d.aOut)) return false;
    if (isLargest(d.bIn)) return true;
  }
  if (same(d.bIn, d.aOut)) {
    if (isSmallest(d.bOut)) return false;
    if (isSmallest(d.bIn)) {
      element.SwapSides();
      return true;
    }
  }
  if (same(d.aIn, d.bIn)) {
    if (!before(d.bOut, d.aOut)) element.SwapSides();
    return true;
  }
  if (same(d.aOut, d.bOut)) return true;
  if (isSmallest(d.bIn)) {
    if (isLargest(d.bOut)) {
      element.SwapSides();
      return true;
    }
    return false;
  }
  if (isSmallest(d.bOut)) return isLargest(d.bIn);
  return false;
}

bool MContourOp::ResolveLoops(MPolyline& contour, MIntersectionList& crossings, int32_t loopLimit) {
  const int32_t n = contour.count;
  const int32_t total = crossings.Count();
  // The last element whose side A index is `index` and whose loop is at most the limit, with
  // `cursor` moved to the first element of that index or beyond (indices only grow).
  auto lastLoopAt = [&](int32_t index, int32_t& cursor) -> const MIntersection* {
    while (cursor < total && crossings[cursor].a.index < index) ++cursor;
    const MIntersection* found = nullptr;
    for (int32_t k = cursor; k < total && crossings[k].a.index == index; ++k) {
      if (crossings[k].loopLength <= loopLimit) found = &crossings[k];
    }
    return found;
  };

  std::vector<int32_t> walk;
  try {
    walk.reserve(size_t(n) * 2 + 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto append = [&walk](int32_t x, int32_t y) {
    const size_t m = walk.size();
    if (m >= 2 && walk[m - 2] == x && walk[m - 1] == y) return;
    walk.push_back(x);
    walk.push_back(y);
  };
  auto rounded = [](const MIntersection& e) {
    return Point2i(RoundDoubleToInt(e.x), RoundDoubleToInt(e.y));
  };

  // The start: after a loop that closes over point 0, else point 0.
  int32_t index = 0;
  Point2i start(contour.X(0), contour.Y(0));
  int32_t cursor = 0;
  for (int32_t i = 0; i < n;) {
    const MIntersection* e = lastLoopAt(i, cursor);
    if (e == nullptr) {
      ++i;
      continue;
    }
    if (e->b.index < e->a.index) {
      start = rounded(*e);
      index = e->b.index;
      break;
    }
    i = e->b.index;
  }
  append(start.x, start.y);

  cursor = 0;
  while (index < n - 1) {
    const MIntersection* e = lastLoopAt(index, cursor);
    if (e != nullptr) {
      if (e->b.index < e->a.index) break;
      const Point2i p = rounded(*e);
      append(p.x, p.y);
      index = e->b.index;
    } else {
      append(contour.X(index + 1), contour.Y(index + 1));
      ++index;
    }
  }
  size_t m = walk.size();
  while (m > 2 && walk[m - 2] == walk[0] && walk[m - 1] == walk[1]) m -= 2;
  crossings.Clear();
  return contour.SetPoints(walk.data(), int32_t(m / 2));
}
