/*
 * Thins out a linked list of polylines in place, by point count, length, type code, turn, spacing,
 * grid or distance from a box. The point filters only overwrite coordinates, so that unwanted
 * points become repeats of a neighbour; RemoveDuplicatePoints then squeezes out the repeats and
 * removes polylines left too short. Whole polylines leave through RemoveWhere, which unlinks nodes
 * during its walk. Only RemoveByTypeCode and a completed SimplifyOutsideBox refresh the list box,
 * so after the other filters it may be out of date.
 */
#include "slices/contours/LayerFilters.h"

#include <cmath>
#include <cstdlib>

#include "foundation/NumericHelpers.h"

namespace {

// Slightly above π, which shows after truncation: a step straight along −x comes out just under
// 360 degrees and yields 359, where a closer value could reach 360 and wrap to 0.
constexpr double kPi = 3.14159265359;

// Sets the count to `kept` (≤ count) and gives the unused end of the block back.
void ShrinkPoints(MPolyline& polyline, int32_t kept) {
  if (kept >= polyline.count) return;
  polyline.count = kept;
  // Kept apart from realloc, which may return null for size zero; that would look like a refused
  // shrink and leave the old pointer in place.
  if (kept == 0) {
    std::free(polyline.points);
    polyline.points = nullptr;
    return;
  }
  void* smaller = std::realloc(polyline.points, sizeof(int32_t) * 2 * static_cast<size_t>(kept));
  if (smaller != nullptr) polyline.points = static_cast<int32_t*>(smaller);
}

// Removes every node for which `drop` holds.
template <class Predicate>
void RemoveWhere(MPolylineList& list, Predicate drop) {
  MPolyline* previous = nullptr;
  MPolyline* node = list.head;
  while (node != nullptr) {
    if (drop(*node)) {
      node = list.Remove(previous, node);
    } else {
      previous = node;
      node = node->next;
    }
  }
}

// Keeps each point that differs from the one examined before it, starting with (prevX, prevY)
// at point `from`; points before `from` stay.
void DropRepeats(MPolyline& p, int32_t from, int32_t prevX, int32_t prevY) {
  int32_t kept = from;
  for (int32_t i = from; i < p.count; ++i) {
    const int32_t x = p.points[2 * i];
    const int32_t y = p.points[2 * i + 1];
    if (x != prevX || y != prevY) {
      p.points[2 * kept] = x;
      p.points[2 * kept + 1] = y;
      ++kept;
    }
    prevX = x;
    prevY = y;
  }
  ShrinkPoints(p, kept);
}

bool InWidenedBox(int32_t x, int32_t y, int64_t minX, int64_t maxX, int64_t minY, int64_t maxY) {
  return x >= minX && x <= maxX && y >= minY && y <= maxY;
}

}  // namespace

void RemoveSmall(MPolylineList& list, int32_t limit, bool innerOnly) {
  // The cast wraps: 65536 becomes 0 and removes nothing, −1 becomes 65535.
  const int32_t minimum = static_cast<uint16_t>(limit);
  RemoveWhere(list, [&](const MPolyline& p) {
    return p.count < minimum && (!innerOnly || p.outer == kPolylineInner);
  });
}

void RemoveDuplicatePoints(MPolylineList& list, int32_t limit) {
  if (limit < 2) limit = 2;
  RemoveSmall(list, limit, false);
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    // A limit of 65536 wraps to 0 in RemoveSmall, so an empty polyline can get this far, and
    // X(count - 1) would read before its array.
    if (p->count < 1) continue;
    if (p->kind == kPolylineClosed) {
      DropRepeats(*p, 0, p->X(p->count - 1), p->Y(p->count - 1));
    } else if (p->kind == kPolylineOpen) {
      DropRepeats(*p, 1, p->X(0), p->Y(0));
    }
  }
  // A closed contour whose points all coincide has just lost every one of them, its first being
  // equal to its last, so a second pass is needed; an open one keeps its first point.
  RemoveSmall(list, limit, false);
}

int16_t StepDirectionAngle(float dx, float dy) {
  if (dx != 0.0f) {
    const double degrees = std::atan2(double(dy), double(dx)) * 180.0 / kPi + 180.0;
    return static_cast<int16_t>(static_cast<int32_t>(degrees) % 360);
  }
  // Vertical steps get exact values; the formula above would truncate to 269 for dy > 0.
  if (dy > 0.0f) return 270;
  if (dy < 0.0f) return 90;
  return 180;
}

void RemoveFlatPoints(MPolylineList& list, int32_t minAngle, int32_t maxAngle) {
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    if (p->count <= 2) continue;
    int32_t* pts = p->points;
    int32_t prev = 0;
    int32_t cur = 1;
    for (int32_t i = 2; i < p->count; ++i) {
      const int a1 = StepDirectionAngle(float(pts[2 * cur]) - float(pts[2 * prev]),
                                        float(pts[2 * cur + 1]) - float(pts[2 * prev + 1]));
      const int a2 = StepDirectionAngle(float(pts[2 * i]) - float(pts[2 * cur]),
                                        float(pts[2 * i + 1]) - float(pts[2 * cur + 1]));
      int t = std::abs(a1 - a2);
      if (t > 180) t -= 180;
      if (t <= minAngle || t >= maxAngle) {
        pts[2 * cur] = pts[2 * prev];
        pts[2 * cur + 1] = pts[2 * prev + 1];
      }
      // `prev` may now hold the copied coordinates, so the next incoming direction starts at the
      // last surviving position. With (0,0), (10,0), (20,0), (20,10) and minAngle 5, the second
      // point becomes (0,0), and the third is judged by the step from (0,0) to (20,0).
      prev = cur;
      cur = i;
    }
  }
  RemoveDuplicatePoints(list, 2);
}

void RemoveClosePoints(MPolylineList& list, int32_t distance) {
  if (distance < 1) return;
  // Also guarantees a last point to start the reference from.
  RemoveSmall(list, 3, false);
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    int32_t* pts = p->points;
    int32_t refX = p->X(p->count - 1);
    int32_t refY = p->Y(p->count - 1);
    for (int32_t i = 0; i < p->count; ++i) {
      const double dx = double(pts[2 * i]) - refX;
      const double dy = double(pts[2 * i + 1]) - refY;
      if (std::trunc(std::sqrt(dx * dx + dy * dy)) < distance) {
        pts[2 * i] = refX;
        pts[2 * i + 1] = refY;
      } else {
        // The reference moves only to surviving points, so a dense run is thinned, not collapsed:
        // with distance 10 and reference x = 0, points at 4 and 8 become 0, while 12 stays and is
        // the next reference.
        refX = pts[2 * i];
        refY = pts[2 * i + 1];
      }
    }
  }
  RemoveDuplicatePoints(list, 3);
}

int32_t PolylineLength(const MPolyline& polyline) {
  double sum = 0.0;
  auto add = [&](int32_t a, int32_t b) {
    const double dx = double(polyline.X(b)) - polyline.X(a);
    const double dy = double(polyline.Y(b)) - polyline.Y(a);
    sum += std::sqrt(dx * dx + dy * dy);
  };
  for (int32_t i = 1; i < polyline.count; ++i) add(i - 1, i);
  // A square of side 10 measures 40 when closed and 30 when open.
  if (polyline.kind != 0 && polyline.count > 1) add(polyline.count - 1, 0);
  return TruncateToInt(sum);
}

void RemoveShorterThan(MPolylineList& list, int32_t limit, bool innerOnly) {
  RemoveWhere(list, [&](const MPolyline& p) {
    // As unsigned, a limit of −1 is 4294967295, above every non-negative length.
    return static_cast<uint32_t>(PolylineLength(p)) < static_cast<uint32_t>(limit) &&
           (!innerOnly || p.outer == kPolylineInner);
  });
}

void SnapToGrid(MPolylineList& list, int32_t step) {
  if (step < 1) return;
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    for (int32_t i = 0; i < 2 * p->count; ++i) {
      const int64_t snapped =
          int64_t(RoundDoubleToInt(double(p->points[i]) / double(step))) * int64_t(step);
      // With step 10, 2147483647 would round to 2147483650, which does not fit, so it stays off
      // the grid.
      if (snapped >= INT32_MIN && snapped <= INT32_MAX)
        p->points[i] = static_cast<int32_t>(snapped);
    }
  }
  RemoveDuplicatePoints(list, 3);
}

void RemoveByTypeCode(MPolylineList& list, uint8_t code) {
  RemoveWhere(list, [&](const MPolyline& p) { return p.typeCode == code; });
  list.UpdateBox();
}

int SimplifyOutsideBox(MPolylineList& list, const MSliceBox& box, int32_t tolerance) {
  const int64_t d = tolerance < 0 ? -int64_t(tolerance) : int64_t(tolerance);
  const int64_t minX = int64_t(box.minX) - 8 * d;
  const int64_t maxX = int64_t(box.maxX) + 8 * d;
  const int64_t minY = int64_t(box.minY) - 8 * d;
  const int64_t maxY = int64_t(box.maxY) + 8 * d;
  // Relies on a current list box: one that is too small would skip the work.
  if (list.box.minX >= minX && list.box.maxX <= maxX && list.box.minY >= minY &&
      list.box.maxY <= maxY) {
    return 0;
  }
  RemoveSmall(list, 3, false);
  // For tolerance 10 the box grows by 80 on each side and the jump is 500. Tolerance 0 gives a
  // jump of 0, so no point is overwritten below.
  const int64_t jump = 50 * d;
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    int32_t start = 0;
    while (start < p->count && !InWidenedBox(p->X(start), p->Y(start), minX, maxX, minY, maxY)) {
      ++start;
    }
    if (start == p->count) return 1;
    int32_t keptX = p->X(start);
    int32_t keptY = p->Y(start);
    for (int32_t k = 1; k < p->count; ++k) {
      // Wraps past the end, so points before `start` are also compared with a point already kept.
      const int32_t i = (start + k) % p->count;
      int32_t* pt = p->points + 2 * i;
      if (InWidenedBox(pt[0], pt[1], minX, maxX, minY, maxY) ||
          std::llabs(int64_t(pt[0]) - keptX) >= jump ||
          std::llabs(int64_t(pt[1]) - keptY) >= jump) {
        keptX = pt[0];
        keptY = pt[1];
      } else {
        pt[0] = keptX;
        pt[1] = keptY;
      }
    }
  }
  RemoveDuplicatePoints(list, 2);
  RemoveSmall(list, 3, false);
  // Needed because removed polylines and overwritten points can both shrink the extent.
  list.UpdateBox();
  return 1;
}
