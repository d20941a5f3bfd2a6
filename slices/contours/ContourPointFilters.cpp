/*
 * Thins out and smooths the points of one closed contour before it is offset. Each filter walks
 * the contour cyclically, collects the points to keep in a ContourPoints block and hands that
 * block over at the end, so the input stays readable during the walk and a failed allocation
 * changes nothing. The tests use exact integers, turns from TurnAt or angles from VertexAngle, the
 * last also where an edge has no length. The list versions at the end apply one filter to each
 * polyline and stop at the first failure.
 */
#include "slices/contours/ContourPointFilters.h"

#include <cmath>
#include <utility>

#include "foundation/NumericHelpers.h"
#include "slices/contours/ContourPoints.h"
#include "slices/contours/IntegerGeometry.h"
#include "slices/contours/OffsetGeometry.h"
#include "slices/contours/VertexAngle.h"

namespace {

constexpr double kStraightTolerance = 0.0001;  // radians of t near 0 and near π
constexpr double kSpikeLimit = 0.1;            // radians of t below which a spike is cut

// NearStraight and NearReversal take the tangent of the limit instead of the angle, so it is
// computed once here.
const double kTanStraight = std::tan(kStraightTolerance);
const double kTanSpike = std::tan(kSpikeLimit);

// The vertex angle within kStraightTolerance of straight on or of a full reversal: its turning
// measure t within that of π or of 0.
bool IsStraightOrReversal(const Point2i& a, const Point2i& b, const Point2i& c) {
  const VertexTurn turn = TurnAt(a, b, c);
  // An edge of no length has no direction to take a turn from, so the decision falls back on the
  // vertex angle.
  if (turn.zeroEdge) {
    const double t = TurningMeasure(VertexAngle(a, b, c));
    return t < kStraightTolerance || kContourPi - t < kStraightTolerance;
  }
  return NearStraight(turn, kTanStraight) || NearReversal(turn, kTanStraight);
}

// Hands `kept` to the contour when it holds more than 2 points.
void ReplaceIfMoreThanTwo(ContourPoints& kept, MPolyline& contour) {
  // Otherwise the contour keeps its old array and the block is freed by its destructor.
  if (kept.Count() > 2) kept.HandTo(contour);
}

// True when a and b lie no further than e apart (exactly: the squared distance against e²).
bool WithinDistance(const Point2i& a, const Point2i& b, int32_t e) {
  // Coordinate differences reach almost 2^32 and their squares almost 2^64, which an int64 cannot
  // hold; hence 128 bits.
  const Int128 dx = int64_t(a.x) - b.x;
  const Int128 dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy <= Int128(e) * e;
}

// The distance of p from the line through base and last: |cross| / |last − base|, the edge
// base → last taken along +x when it has no length, as its vertex angle does.
double DistanceFromLine(const Point2i& base, const Point2i& last, const Point2i& p) {
  if (SamePoint(base, last)) return std::fabs(double(int64_t(p.y) - last.y));
  // The cross product is the edge length times the height of p. For base (0, 0), last (100, 0) and
  // p (150, 7) it is 700 in size, and 700 / 100 gives 7.
  return std::fabs(TurnAt(base, last, p).cross) / PointDistance(base, last);
}

void ReversePoints(MPolyline& contour) {
  for (int32_t i = 0, j = contour.count - 1; i < j; ++i, --j) {
    std::swap(contour.points[2 * i], contour.points[2 * j]);
    std::swap(contour.points[2 * i + 1], contour.points[2 * j + 1]);
  }
}

}  // namespace

// As neighbours come from the input, a gentle arc whose vertices each bend by less than the
// tolerance loses all of them in one pass, not every other one.
bool RemoveStraightPoints(MPolyline& contour) {
  const int32_t n = contour.count;
  if (n < 3) return true;
  ContourPoints kept;
  if (!kept.Allocate(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (!IsStraightOrReversal(CyclicPoint(contour, i - 1), CyclicPoint(contour, i),
                              CyclicPoint(contour, i + 1))) {
      kept.Push(CyclicPoint(contour, i));
    }
  }
  ReplaceIfMoreThanTwo(kept, contour);
  return true;
}

bool RemoveCoincidentPoints(MPolyline& contour) {
  const int32_t n = contour.count;
  if (n < 2) return true;
  ContourPoints kept;
  if (!kept.Allocate(n)) return false;
  for (int32_t i = 0; i < n; ++i) kept.PushNew(CyclicPoint(contour, i));
  // One check is enough: neighbouring kept points differ, so once the last one equals point 0 the
  // one before it cannot.
  if (kept.Count() >= 2 && SamePoint(kept.Last(), kept.At(0))) kept.Truncate(kept.Count() - 1);
  if (kept.Count() == n) return true;
  kept.HandTo(contour);
  return true;
}

bool ReduceEqualPoints(MPolyline& contour, int32_t e) {
  const int32_t n = contour.count;
  if (n < 3) return true;
  ContourPoints kept;
  if (!kept.Allocate(n)) return false;
  const Point2i first = CyclicPoint(contour, 0);
  // Trimming from the end handles the seam, where points close to point 0 would otherwise survive
  // because the walk compares only with earlier points. It stops at index 0 when all points are
  // that close.
  int32_t last = n - 1;
  while (last >= 1 && WithinDistance(CyclicPoint(contour, last), first, e)) --last;
  Point2i anchor = first;
  kept.Push(first);
  for (int32_t j = 1; j <= last; ++j) {
    const Point2i p = CyclicPoint(contour, j);
    // The anchor stays at the last kept point, so small steps add up: with e = 10 and x values 0,
    // 6, 12, the 6 goes and the 12 stays.
    if (WithinDistance(p, anchor, e)) continue;
    kept.Push(p);
    anchor = p;
  }
  ReplaceIfMoreThanTwo(kept, contour);
  return true;
}

bool MergeNearPoints(MPolyline& contour, int32_t e, int32_t d) {
  const int32_t n = contour.count;
  if (e <= 0 || n < 4) return true;
  ContourPoints kept;
  if (!kept.Allocate(n)) return false;
  Point2i prev = CyclicPoint(contour, n - 1);
  Point2i a = CyclicPoint(contour, 0);
  Point2i b = CyclicPoint(contour, 1);
  Point2i next = CyclicPoint(contour, 2);
  int32_t j = 2;  // the input index of next
  // k is the input index of a, and j stays equal to k + 2. The window holds input points only, so
  // a merged point never affects the next decision.
  for (int32_t k = 0; k < n;) {
    const double length = PointDistance(a, b);
    bool merge = length == 0.0;
    // On the last edge b is point 0, which the walk has already dealt with, so a merely short edge
    // there is not merged.
    if (!merge && length <= e && k < n - 1) {
      Point2i q1(0, 0), q2(0, 0);
      // An end point that cannot be offset within range keeps the edge as it is.
      merge = OffsetCorner(prev, a, b, d, q1) && OffsetCorner(a, b, next, d, q2) &&
              !SameDirection(&a, &b, &q1, &q2);
    }
    if (!merge) {
      kept.Push(a);
      k += 1;
      prev = a;
      a = b;
      b = next;
      next = CyclicPoint(contour, ++j);
      continue;
    }
    // The end that bends more pulls the merged point towards itself. With wa = 90 and wb = 30, fa
    // is 0.75 and fb 0.25, so a = (0, 0) and b = (8, 0) merge into (2, 0). If both ends are
    // straight, the middle is taken.
    const double wa = std::fabs(VertexAngle(prev, a, b) - 180.0);
    const double wb = std::fabs(VertexAngle(a, b, next) - 180.0);
    const double s = wa + wb;
    const double fa = s == 0.0 ? 0.5 : wa / s;
    const double fb = s == 0.0 ? 0.5 : wb / s;
    kept.Push(Point2i(TruncateToInt(a.x * fa + b.x * fb), TruncateToInt(a.y * fa + b.y * fb)));
    k += 2;
    prev = b;
    a = next;
    b = CyclicPoint(contour, ++j);
    next = CyclicPoint(contour, ++j);
  }
  ReplaceIfMoreThanTwo(kept, contour);
  return true;
}

// With e = 5 and the points (0, 0), (100, 0), (200, 3), (300, 20), the third is 3 off the first
// line and the fourth 20, so the third is kept. The fourth is then 13 off the line through the
// second and third and is kept as well.
bool ReduceDataForward(MPolyline& contour, int32_t e) {
  const int32_t n = contour.count;
  if (n < 3) return true;
  ContourPoints kept;
  if (!kept.Allocate(n)) return false;
  kept.Push(CyclicPoint(contour, 0));
  kept.Push(CyclicPoint(contour, 1));
  Point2i base = CyclicPoint(contour, 0);
  Point2i last = CyclicPoint(contour, 1);
  int32_t lastIndex = 1;
  while (lastIndex != n - 1) {
    for (int32_t j = lastIndex + 1;; ++j) {
      const Point2i p = CyclicPoint(contour, j);
      const int32_t off = TruncateToInt(DistanceFromLine(base, last, p));
      if (off > e) {
        // When the very next point is already off the line, it is kept itself, since the point
        // before it is `last`. Either way lastIndex grows, so the outer loop ends.
        lastIndex = j == lastIndex + 1 ? j : j - 1;
        kept.Push(CyclicPoint(contour, lastIndex));
        base = kept.At(kept.Count() - 2);
        last = kept.Last();
        break;
      }
      if (j == n - 1) {
        kept.Push(p);
        lastIndex = j;
        break;
      }
    }
  }
  ReplaceIfMoreThanTwo(kept, contour);
  return true;
}

// The second reversal restores the running direction, on which the side of the offset depends. It
// also runs after a failure, so the contour comes back unchanged.
bool ReduceData(MPolyline& contour, int32_t e) {
  ReversePoints(contour);
  const bool ok = ReduceDataForward(contour, e);
  ReversePoints(contour);
  return ok;
}

bool SmoothSpikes(MPolyline& contour, int32_t d) {
  const int32_t n = contour.count;
  if (n < 3) return true;
  ContourPoints kept;
  if (!kept.Allocate(n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    const Point2i prev = CyclicPoint(contour, i - 1);
    const Point2i cur = CyclicPoint(contour, i);
    const Point2i next = CyclicPoint(contour, i + 1);
    if (IsStraightOrReversal(prev, cur, next)) continue;
    const VertexTurn turn = TurnAt(prev, cur, next);
    bool right, left, blunt;
    if (turn.zeroEdge) {
      const double theta = VertexAngle(prev, cur, next);
      right = theta < 180.0;
      left = theta > 180.0;
      blunt = TurningMeasure(theta) >= kSpikeLimit;
    } else {
      right = TurnsRight(turn);
      left = TurnsLeft(turn);
      blunt = !NearReversal(turn, kTanSpike);
    }
    // Only a sharp spike on the side the offset moves into gets past this test.
    if ((d > 0 && right) || (d < 0 && left) || blunt) {
      kept.Push(cur);
      continue;
    }
    // A sharp corner into which the offset moves: cut it back to the shorter edge's length.
    const double a = PointDistance(prev, cur);
    const double b = PointDistance(cur, next);
    // With equal edges the moved point would land on a neighbour, so the corner is simply left
    // out.
    if (a == b) continue;
    Point2i moved(0, 0);
    // Between cur and one of its neighbours: always within range.
    if (a > b ? PointTowards(cur, prev, b / a, moved) : PointTowards(cur, next, a / b, moved))
      kept.Push(moved);
  }
  ReplaceIfMoreThanTwo(kept, contour);
  return true;
}

bool RemoveStraightPointsInList(MPolylineList& list) {
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    if (!RemoveStraightPoints(*p)) return false;
  }
  return true;
}

bool ReduceDataInList(MPolylineList& list, int32_t tolerance) {
  if (tolerance <= 0) return true;
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    if (!ReduceData(*p, tolerance)) return false;
  }
  return true;
}

bool ReduceEqualPointsInList(MPolylineList& list) {
  for (MPolyline* p = list.head; p != nullptr; p = p->next) {
    for (int32_t round = p->count; round > 0; --round) {
      const int32_t before = p->count;
      if (!ReduceEqualPoints(*p, 0)) return false;
      // The count also stays the same when a pass would leave 2 points or fewer, since that result
      // is not taken over.
      if (p->count == before) break;
    }
  }
  return true;
}
