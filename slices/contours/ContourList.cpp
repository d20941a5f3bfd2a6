#include "slices/contours/ContourList.h"

#include <algorithm>
#include <cmath>

#include "slices/contours/ContourPoints.h"
#include "slices/contours/IntegerGeometry.h"
#include "slices/contours/MContourOp.h"
#include "slices/contours/MIntersectionList.h"
#include "slices/contours/MSegmentTable.h"

namespace {

// A copy of the contour's points without equal consecutive points (the last compared with the
// first). False when memory ran out.
bool CopyWithoutRepeats(const MPolyline& contour, MPolyline& copy) {
  if (!copy.AllocatePoints(contour.count)) return false;
  int32_t kept = 0;
  for (int32_t i = 0; i < contour.count; ++i) {
    const int32_t x = contour.X(i);
    const int32_t y = contour.Y(i);
    if (kept > 0 && copy.points[2 * kept - 2] == x && copy.points[2 * kept - 1] == y) continue;
    copy.points[2 * kept] = x;
    copy.points[2 * kept + 1] = y;
    ++kept;
  }
  while (kept > 1 && copy.points[2 * kept - 2] == copy.points[0] &&
         copy.points[2 * kept - 1] == copy.points[1]) {
    --kept;
  }
  copy.count = kept;
  copy.orientation = contour.orientation;
  return true;
}

bool FindSelfCrossings(const MPolyline& contour, MIntersectionList& crossings) {
  MSegmentTable table;
  return table.AddContour(contour, 0) && MContourOp::FindIntersections(crossings, table);
}

}  // namespace

namespace ContourList {

bool SplitAtCrossings(int mode, MPolyline*& slot) {
  if (mode != 0 && mode != 1) return true;
  MPolyline* contour = slot;
  if (contour == nullptr || contour->count < 4) return true;
  MPolyline simple;
  if (!CopyWithoutRepeats(*contour, simple)) return false;
  if (simple.count < 3) return true;
  MIntersectionList crossings;
  if (!FindSelfCrossings(simple, crossings)) return false;
  bool crosses = false;
  for (int32_t k = 0; k < crossings.Count() && !crosses; ++k) {
    // A copy decides whether one is real; the pieces are built from all of them.
    MIntersection probe = crossings[k];
    crosses = MContourOp::IsCrossing(probe);
  }
  if (!crosses) return true;
  MPolyline* pieces = nullptr;
  if (!MContourOp::Combine(simple, crossings, contour->orientation != kPolylineCounterClockwise,
                           pieces)) {
    return false;
  }
  for (MPolyline* piece = pieces; piece != nullptr; piece = piece->next)
    piece->outer = contour->outer;
  delete contour;
  slot = pieces;
  return true;
}

bool Normalize(MPolyline& contour, int32_t loopLimit) {
  if (contour.count < 4) return true;
  MIntersectionList crossings;
  if (!FindSelfCrossings(contour, crossings)) return false;
  crossings.Purge();
  if (crossings.Count() == 0) return true;
  crossings.OrderByLoops();
  return MContourOp::ResolveLoops(contour, crossings, loopLimit);
}

int ComputeAreaAndOrientation(const MPolyline& contour) {
  const int32_t n = contour.count;
  if (n < 3) return 2;
  // The first point that differs from the one before it starts the walk, so that every run of
  // equal points is met from its start.
  int32_t start = -1;
  for (int32_t i = 0; i < n && start < 0; ++i) {
    const int32_t before = i == 0 ? n - 1 : i - 1;
    if (!SamePoint(PointOfContour(contour, i), PointOfContour(contour, before))) start = i;
  }
  if (start < 0) return 0;
  // The turning sum Σ (180 − vertex angle) of a closed contour is a whole number of turns; it is
  // counted exactly as the times the edge direction passes +x, counter-clockwise less
  // clockwise (a full reversal turns clockwise, as its vertex angle 0 says).
  int32_t turns = 0;
  int32_t edges = 0;
  Vector2l firstEdge{0, 0}, previous{0, 0};
  Point2i last = PointOfContour(contour, start);
  auto turn = [&turns](const Vector2l& u, const Vector2l& v) {
    const Int128 c = Cross(u, v);
    if (c > 0) {
      if (AngleBefore(v, u)) ++turns;
    } else if (c < 0) {
      if (AngleBefore(u, v)) --turns;
    } else if (Dot(u, v) < 0 && HalfPlane(u) == 0) {
      --turns;
    }
  };
  for (int32_t k = 1; k <= n; ++k) {
    const Point2i p = PointOfContour(contour, (start + k) % n);
    if (SamePoint(p, last)) continue;
    const Vector2l edge = Difference(p, last);
    if (edges == 0) {
      firstEdge = edge;
    } else {
      turn(previous, edge);
    }
    previous = edge;
    last = p;
    ++edges;
  }
  if (edges < 3) return 0;
  turn(previous, firstEdge);
  const double area = contour.AreaSum();
  if (area == 0.0) return 0;
  if (area < 0.0) return turns == 1 ? 1 : 0;
  return turns == -1 ? 2 : 0;
}

bool Invert(MPolyline& contour) {
  if (contour.count < 1) return false;
  contour.Reverse();
  return true;
}

bool AddContour(const MPolyline& contour, MPolyline*& head) {
  if (contour.count < 1) return false;
  MPolyline* copy = MPolyline::CreateCopy(contour);
  if (copy == nullptr) return false;
  copy->next = head;
  head = copy;
  return true;
}

double SignedArea(const MPolyline& contour) { return contour.count < 3 ? 0.0 : contour.AreaSum(); }

double Area(const MPolyline& contour) { return std::fabs(SignedArea(contour)); }

double ListSignedArea(const MPolyline* head) {
  double sum = 0.0;
  for (; head != nullptr; head = head->next) sum += SignedArea(*head);
  return sum;
}

double ListArea(const MPolyline* head) {
  double sum = 0.0;
  for (; head != nullptr; head = head->next) sum += Area(*head);
  return sum;
}

int PointInContour(int32_t x, int32_t y, const MPolyline& contour) {
  const int32_t n = contour.count;
  const Point2i point(x, y);
  bool inside = false;
  for (int32_t i = 0; i < n; ++i) {
    const Point2i p = PointOfContour(contour, i);
    const Point2i q = PointOfContour(contour, i + 1 == n ? 0 : i + 1);
    const Int128 side = SideOf(p, q, point);
    if (side == 0 && std::min(p.x, q.x) <= x && x <= std::max(p.x, q.x) &&
        std::min(p.y, q.y) <= y && y <= std::max(p.y, q.y)) {
      return -1;
    }
    // An edge that crosses the horizontal line through the point, right of the point.
    if ((p.y > y) != (q.y > y) && (q.y > p.y ? side > 0 : side < 0)) inside = !inside;
  }
  return inside ? 1 : 0;
}

bool AnyPointInside(const int32_t* points, int32_t n, const MPolyline& contour) {
  for (int32_t i = 0; i < n; ++i) {
    const int where = PointInContour(points[2 * i], points[2 * i + 1], contour);
    if (where == 1) return true;
    if (where == 0) return false;
  }
  return false;
}

bool AllPointsOutside(const int32_t* points, int32_t n, const MPolyline& contour) {
  for (int32_t i = 0; i < n; ++i) {
    const int where = PointInContour(points[2 * i], points[2 * i + 1], contour);
    if (where == 0) return true;
    if (where == 1) return false;
  }
  return false;
}

bool ContourInContour(const MPolyline& a, const MPolyline& b) {
  return AnyPointInside(a.points, a.count, b);
}

int32_t NestingDepth(const MPolyline& contour, const MPolyline* head) {
  int32_t depth = 0;
  for (; head != nullptr; head = head->next) {
    if (head != &contour && ContourInContour(contour, *head)) ++depth;
  }
  return depth;
}

bool IsConsistentlyNested(const MPolyline& contour, const MPolyline* head) {
  const bool even = NestingDepth(contour, head) % 2 == 0;
  return contour.outer == kPolylineOuter ? even : !even;
}

}  // namespace ContourList
