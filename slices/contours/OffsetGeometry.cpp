/*
 * Computes where a contour's vertices go when its edges move sideways, and the line crossings that
 * lie beyond segment ends. OffsetVertex handles one vertex: it chooses a rounded tip or the single
 * point of OffsetCorner, appends to the caller's list and checks the new edge against its source
 * with SameDirection. Positions are worked out in double and become int32 only through
 * RoundInRange or OffsetInRange. No state is kept between calls.
 */
#include "slices/contours/OffsetGeometry.h"

#include <cmath>

#include "foundation/NumericHelpers.h"
#include "slices/contours/IntegerGeometry.h"
#include "slices/contours/SegmentMeeting.h"
#include "slices/contours/VertexAngle.h"

namespace {

int SignOf(double v) { return (v > 0.0) - (v < 0.0); }

// Corners sharper than 40 degrees get a rounded tip.
const double kTanSharpCorner = std::tan(40.0 * kContourPi / 180.0);

// The nearest int32 to v (halves away from zero); false when v rounds outside the range or is
// not a number.
bool RoundInRange(double v, int32_t& out) {
  // Halves round away from zero, so both bounds would already land one step outside int32 and are
  // exclusive. The negated test also refuses NaN.
  if (!(v > -2147483648.5 && v < 2147483647.5)) return false;
  out = RoundDoubleToInt(v);
  return true;
}

// origin + trunc(v) for one coordinate; false outside the range.
bool OffsetInRange(int32_t origin, double v, int32_t& out) {
  // NaN would slip past both range comparisons below and reach the cast.
  if (!std::isfinite(v)) return false;
  const double moved = double(origin) + std::trunc(v);
  if (moved < -2147483648.0 || moved > 2147483647.0) return false;
  out = int32_t(moved);
  return true;
}

// p lies at b or beyond it as seen from a, on each axis.
bool AtOrBeyond(double px, double py, const Point2i& a, const Point2i& b) {
  // With a.x = 0 and b.x = 10, px = 12 gives 1 · −1 = −1 and passes, while px = 9 gives 1 and
  // fails. An axis on which a and b agree sets no condition.
  return SignOf(px - b.x) * Sign(int64_t(a.x) - b.x) <= 0 &&
         SignOf(py - b.y) * Sign(int64_t(a.y) - b.y) <= 0;
}

}  // namespace

double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return std::hypot(double(x2) - x1, double(y2) - y1);
}

double PointDistance(const Point2i& a, const Point2i& b) {
  return PointDistance(a.x, a.y, b.x, b.y);
}

bool SameDirection(const Point2i* a, const Point2i* b, const Point2i* c, const Point2i* d) {
  if (a == nullptr || b == nullptr || c == nullptr || d == nullptr) return true;
  if (SamePoint(*a, *b) || SamePoint(*c, *d)) return false;
  return Sign(int64_t(d->x) - c->x) * Sign(int64_t(b->x) - a->x) >= 0 &&
         Sign(int64_t(d->y) - c->y) * Sign(int64_t(b->y) - a->y) >= 0;
}

bool OffsetCorner(const Point2i& prev, const Point2i& cur, const Point2i& next, int32_t d,
                  Point2i& corner) {
  Vector2l in = Difference(cur, prev);
  Vector2l out = Difference(next, cur);
  if (IsZero(in)) in = out;
  if (IsZero(out)) out = in;
  if (IsZero(in)) {
    corner = cur;
    return true;
  }
  const double inLength = std::hypot(double(in.x), double(in.y));
  const double outLength = std::hypot(double(out.x), double(out.y));
  const double n1x = -double(in.y) / inLength, n1y = double(in.x) / inLength;
  const double n2x = -double(out.y) / outLength, n2y = double(out.x) / outLength;
  double x, y;
  // Reversed edges must stay out of the general formula, where n1·n2 = −1 makes the divisor 0.
  if (Cross(in, out) == 0) {
    x = n2x * d;
    y = n2y * d;
  } else {
    // The point at distance d from both edge lines: d·(n1 + n2) / (1 + n1·n2).
    const double scale = double(d) / (1.0 + n1x * n2x + n1y * n2y);
    // With d = 10, edges (100, 0) and (0, 100) have normals (0, 1) and (−1, 0), so scale is 10 and
    // cur moves by (−10, 10).
    x = (n1x + n2x) * scale;
    y = (n1y + n2y) * scale;
  }
  Point2i result;
  if (!RoundInRange(double(cur.x) + x, result.x) || !RoundInRange(double(cur.y) + y, result.y))
    return false;
  corner = result;
  return true;
}

double SignedLineDistance(const Point2i& p, const Point2i& a, const Point2i& b) {
  const Vector2l ab = Difference(b, a);
  if (IsZero(ab)) return 0.0;
  return double(Cross(ab, Difference(p, a))) / std::hypot(double(ab.x), double(ab.y));
}

int SegmentCrossing(double& x, double& y, bool& found, const Point2i& a1, const Point2i& a2,
                    const Point2i& b1, const Point2i& b2) {
  const SegmentMeeting meeting = MeetSegments(a1, a2, b1, b2);
  found = meeting.linesMeet;
  if (found) {
    x = meeting.lineX;
    y = meeting.lineY;
  }
  return meeting.kind;
}

bool CrossingBeyondEnd(double& x, double& y, const Point2i& a, const Point2i& b, const Point2i& c,
                       const Point2i& d) {
  bool found = false;
  double px = 0.0, py = 0.0;
  SegmentCrossing(px, py, found, a, b, d, c);
  if (!found || SamePoint(a, b) || !AtOrBeyond(px, py, a, b)) return false;
  if (px == c.x && py == c.y) return false;
  // Equal signs put p outside the span of c and d on that axis; a zero, p level with one of them,
  // is allowed.
  if (SignOf(px - d.x) * SignOf(px - c.x) > 0 || SignOf(py - d.y) * SignOf(py - c.y) > 0)
    return false;
  x = px;
  y = py;
  return true;
}

bool CrossingBeyondBoth(double& x, double& y, const Point2i& a, const Point2i& b, const Point2i& c,
                        const Point2i& d) {
  bool found = false;
  double px = 0.0, py = 0.0;
  SegmentCrossing(px, py, found, a, b, d, c);
  if (!found || SamePoint(a, b) || SamePoint(c, d)) return false;
  if (!AtOrBeyond(px, py, a, b) || !AtOrBeyond(px, py, d, c)) return false;
  x = px;
  y = py;
  return true;
}

bool PointTowards(const Point2i& cur, const Point2i& to, double factor, Point2i& point) {
  Point2i result(0, 0);
  // Truncation shortens the step towards cur on either side: from 10 with factor 0.5, a target of
  // 15 gives 12 and one of 5 gives 8.
  if (!OffsetInRange(cur.x, (double(to.x) - cur.x) * factor, result.x) ||
      !OffsetInRange(cur.y, (double(to.y) - cur.y) * factor, result.y)) {
    return false;
  }
  point = result;
  return true;
}

VertexOffset OffsetVertex(const Point2i& prev, const Point2i& cur, const Point2i& next, int32_t d,
                          ContourPoints& out) {
  const bool hadPoint = out.Count() > 0;
  const Point2i lastBefore = hadPoint ? out.Last() : Point2i(0, 0);
  const int32_t countBefore = out.Count();
  const Vector2l in = Difference(cur, prev);
  const Vector2l outward = Difference(next, cur);
  // The vertex angle below 40 degrees with d > 0, or above 320 with d < 0.
  const VertexTurn turn = TurnAt(prev, cur, next);
  // Excluding zero-length edges also keeps the divisors l1 and l2 below from being 0.
  const bool rounded = !turn.zeroEdge && NearReversal(turn, kTanSharpCorner) &&
                       ((d > 0 && TurnsRight(turn)) || (d < 0 && TurnsLeft(turn)));
  Point2i p3(0, 0), p2(0, 0);
  bool withTip = false;
  if (rounded) {
    // The ends of the two offset edges at distance |d| from cur.
    const double l1 = std::hypot(double(in.x), double(in.y));
    const double l2 = std::hypot(double(outward.x), double(outward.y));
    Point2i p1(0, 0);
    if (!OffsetInRange(cur.x, -double(in.y) * d / l1, p1.x) ||
        !OffsetInRange(cur.y, double(in.x) * d / l1, p1.y) ||
        !OffsetInRange(cur.x, -double(outward.y) * d / l2, p3.x) ||
        !OffsetInRange(cur.y, double(outward.x) * d / l2, p3.y)) {
      return VertexOffset::kOutOfRange;
    }
    // The tip lies along the left normal of p1 → p3. With d = 10, in = (100, 0) and outward =
    // (−100, −1), p1 is cur + (0, 10), p3 is cur + (0, −9), u is (0, −19) and p2 is cur + (10, 0),
    // straight ahead of the incoming edge.
    const Vector2l u = Difference(p3, p1);
    if (!IsZero(u)) {
      const double lu = std::hypot(double(u.x), double(u.y));
      if (!OffsetInRange(cur.x, -double(u.y) * d / lu, p2.x) ||
          !OffsetInRange(cur.y, double(u.x) * d / lu, p2.y)) {
        return VertexOffset::kOutOfRange;
      }
      withTip = true;
    }
    // Appended only after p2 and p3 have passed their range checks, so kOutOfRange leaves no
    // partial tip.
    out.PushNew(p1);
  } else {
    Point2i q;
    if (!OffsetCorner(prev, cur, next, d, q)) return VertexOffset::kOutOfRange;
    out.PushNew(q);
  }
  VertexOffset result = VertexOffset::kKept;
  if (hadPoint) {
    const Point2i last = out.Last();
    // Tested before p2 and p3 are appended, since only p1 or q ends the offset of prev → cur. An
    // edge prev → cur of no length also gives kReversed, because SameDirection is false for it.
    if (out.Count() == countBefore || !SameDirection(&prev, &cur, &lastBefore, &last))
      result = VertexOffset::kReversed;
  }
  if (withTip) {
    out.PushNew(p2);
    out.PushNew(p3);
  }
  return result;
}
