#include "slices/contours/SegmentMeeting.h"

#include <algorithm>
#include <cstdlib>

#include "slices/contours/IntegerGeometry.h"

namespace {

SegmentPlace PlaceOf(const Point2i& p, const Point2i& start, const Point2i& end) {
  if (SamePoint(p, start)) return SegmentPlace::kStart;
  if (SamePoint(p, end)) return SegmentPlace::kEnd;
  return SegmentPlace::kInside;
}

void SetExact(SegmentMeetingPoint& m, const Point2i& p, const Point2i& a1, const Point2i& a2,
              const Point2i& b1, const Point2i& b2) {
  m.x = p.x;
  m.y = p.y;
  m.onA = PlaceOf(p, a1, a2);
  m.onB = PlaceOf(p, b1, b2);
}

void SetLinePoint(SegmentMeeting& r, double x, double y) {
  r.linesMeet = true;
  r.lineX = x;
  r.lineY = y;
}

// The two ends of the overlap of collinear segments, measured along the axis of A's larger
// extent; kind 4 when the overlap is longer than a point, 2 when it is the shared end a2 = b2,
// otherwise 0.
void MeetCollinear(SegmentMeeting& r, const Point2i& a1, const Point2i& a2, const Point2i& b1,
                   const Point2i& b2) {
  const bool alongX = std::abs(int64_t(a2.x) - a1.x) >= std::abs(int64_t(a2.y) - a1.y);
  auto u = [alongX](const Point2i& p) { return alongX ? p.x : p.y; };
  // A's ends in A's direction.
  const bool aRises = u(a1) < u(a2);
  auto beforeOnA = [&](const Point2i& p, const Point2i& q) {
    return aRises ? u(p) < u(q) : u(p) > u(q);
  };
  // The overlap runs from the later of the two starts to the earlier of the two ends, each
  // measured in A's direction.
  const Point2i& bFirst = beforeOnA(b2, b1) ? b2 : b1;
  const Point2i& bLast = beforeOnA(b2, b1) ? b1 : b2;
  const Point2i& from = beforeOnA(a1, bFirst) ? bFirst : a1;
  const Point2i& to = beforeOnA(bLast, a2) ? bLast : a2;
  if (beforeOnA(to, from)) return;
  if (u(from) == u(to)) {
    // A shared end point only; as for crossing lines, a shared end is a touch and a shared
    // start is none.
    SetLinePoint(r, from.x, from.y);
    if (SamePoint(a2, b2)) {
      r.kind = 2;
      r.count = 1;
      SetExact(r.point[0], a2, a1, a2, b1, b2);
    }
    return;
  }
  r.kind = 4;
  r.count = 2;
  SetExact(r.point[0], from, a1, a2, b1, b2);
  SetExact(r.point[1], to, a1, a2, b1, b2);
  SetLinePoint(r, from.x, from.y);
}

}  // namespace

SegmentMeeting MeetSegments(const Point2i& a1, const Point2i& a2, const Point2i& b1,
                            const Point2i& b2) {
  SegmentMeeting r;
  const Vector2l a = Difference(a2, a1);
  const Vector2l b = Difference(b2, b1);
  if (IsZero(a) || IsZero(b)) return r;
  const Int128 det = Cross(a, b);
  if (det == 0) {
    if (SideOf(a1, a2, b1) == 0) MeetCollinear(r, a1, a2, b1, b2);
    return r;
  }
  if (SamePoint(a2, b2)) {
    r.kind = 2;
    r.count = 1;
    SetExact(r.point[0], a2, a1, a2, b1, b2);
    SetLinePoint(r, a2.x, a2.y);
    return r;
  }
  if (SamePoint(a1, b1) || SamePoint(a2, b1)) {
    SetLinePoint(r, b1.x, b1.y);
    return r;
  }
  if (SamePoint(a1, b2)) {
    SetLinePoint(r, b2.x, b2.y);
    return r;
  }
  // The crossing of the two lines: a1 + a·t with t = (b1 − a1) × b / a × b.
  const double t = double(Cross(Difference(b1, a1), b)) / double(det);
  double x = a1.x + double(a.x) * t;
  double y = a1.y + double(a.y) * t;
  SetLinePoint(r, x, y);

  const int s1 = Sign(SideOf(b1, b2, a1));
  const int s2 = Sign(SideOf(b1, b2, a2));
  const int t1 = Sign(SideOf(a1, a2, b1));
  const int t2 = Sign(SideOf(a1, a2, b2));
  if (s1 * s2 > 0 || t1 * t2 > 0 || s1 == 0 || t1 == 0) return r;
  r.count = 1;
  if (s2 == 0) {
    r.kind = 2;
    SetExact(r.point[0], a2, a1, a2, b1, b2);
    return r;
  }
  if (t2 == 0) {
    r.kind = 2;
    SetExact(r.point[0], b2, a1, a2, b1, b2);
    return r;
  }
  // Inside both segments: keep the rounded point inside both boxes.
  x = std::clamp(x, double(std::max(std::min(a1.x, a2.x), std::min(b1.x, b2.x))),
                 double(std::min(std::max(a1.x, a2.x), std::max(b1.x, b2.x))));
  y = std::clamp(y, double(std::max(std::min(a1.y, a2.y), std::min(b1.y, b2.y))),
                 double(std::min(std::max(a1.y, a2.y), std::max(b1.y, b2.y))));
  r.kind = 1;
  r.point[0].x = x;
  r.point[0].y = y;
  r.point[0].onA = SegmentPlace::kInside;
  r.point[0].onB = SegmentPlace::kInside;
  return r;
}
