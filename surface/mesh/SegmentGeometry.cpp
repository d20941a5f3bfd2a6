/*
 * Answers planar and spatial questions about segments, angles and lines between mesh vertices.
 * Decisions on integer vertices, such as which side, which angle is larger or whether segments
 * meet, rest on the signs of 128-bit cross products and are therefore exact; floating point enters
 * for crossing points, angles in degrees, parameters and distances. Most planar functions ignore
 * z. The public overloads convert vertices to Vector3d where needed and share the helpers at the
 * top, so a change to a tolerance there reaches all its callers.
 */
#include "surface/mesh/SegmentGeometry.h"

#include <cmath>

#include "foundation/MeshDiagnostics.h"
#include "slices/contours/IntegerGeometry.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr double kSnap = 1e-8;

// Widened to 64 bits before subtracting, as int32 differences can overflow.
Vector2l Difference2D(const MVertex& to, const MVertex& from) {
  return {int64_t(to.x) - from.x, int64_t(to.y) - from.y};
}

// The sign of the line value of p against the line through a and b, x and y only.
int SideSign(const MVertex& a, const MVertex& b, const MVertex& p) {
  return Sign(Cross(Difference2D(b, a), Difference2D(p, a)));
}

// Compares the counter-clockwise angles of u and v from `reference` (all non-zero) → −1, 0 or
// 1, exactly.
int CompareAngles(const Vector2l& reference, const Vector2l& u, const Vector2l& v) {
  const int hu = RelativeHalf(reference, u);
  const int hv = RelativeHalf(reference, v);
  if (hu != hv) return hu < hv ? -1 : 1;
  return -Sign(Cross(u, v));
}

// A direction from a corner; a zero one stands for the angle 180 that Angle2D gives it.
Vector2l CornerDirection(const MVertex& to, const MVertex& from, const Vector2l& reference) {
  const Vector2l d = Difference2D(to, from);
  return IsZero(d) ? Negated(reference) : d;
}

double Degrees(double cosine) {
  // Rounding can push a cosine slightly past ±1, where acos would return NaN.
  cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
  return std::acos(cosine) * kDegreesPerRadian;
}

// The position along one axis of a segment, with the zero-length and snapping rules.
double ParameterAlong(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
  const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const double q[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
  // Dividing along the longest axis loses the least precision, but p is measured on that axis
  // alone, so its distance from the line goes unnoticed; callers that care must test it
  // separately.
  int axis = 0;
  for (int k = 1; k < 3; ++k) {
    if (std::fabs(d[k]) > std::fabs(d[axis])) axis = k;
  }
  // A zero-length segment yields 1 for its own point and −100, well outside [0, 1], for any other.
  if (d[axis] == 0.0) return (q[0] == 0.0 && q[1] == 0.0 && q[2] == 0.0) ? 1.0 : -100.0;
  const double s = q[axis] / d[axis];
  // Snapping makes comparisons with 0 and 1 dependable. The tolerance is relative to the length:
  // one unit along a segment of 200000000 units gives 5e-9 and counts as the start.
  if (std::fabs(s) <= kSnap) return 0.0;
  if (std::fabs(s - 1.0) <= kSnap) return 1.0;
  return s;
}

bool SameDirection(const Vector3d& p, const Vector3d& q) {
  // With unit vectors the dot product is the cosine, so 0.9 allows about 26 degrees of deviation.
  // Anything between the two limits is reported and answered with false.
  const double dot = p.Dot(q);
  if (dot > 0.9) return true;
  if (dot < -0.9) return false;
  ReportError("Error case", "directions not parallel");
  return false;
}

double LineDistance(const Vector3d& p, const Vector3d& a, const Vector3d& b) {
  const Vector3d d = b.Subtract(a);
  const double length = d.Length();
  if (length == 0.0) return p.Distance(a);
  // The parallelogram's area over its base gives the height above the infinite line, not the
  // segment: p = (3, 4, 0) against (0, 0, 0)–(10, 0, 0) gives 40 / 10 = 4.
  return p.Subtract(a).Cross(d).Length() / length;
}

}  // namespace

int SegmentIntersection2D(Vector3d& out, const MVertex& p1, const MVertex& p2, const MVertex& p3,
                          const MVertex& p4) {
  auto apart = [](int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    const int32_t aLo = a1 < a2 ? a1 : a2, aHi = a1 < a2 ? a2 : a1;
    const int32_t bLo = b1 < b2 ? b1 : b2, bHi = b1 < b2 ? b2 : b1;
    return aHi < bLo || bHi < aLo;
  };
  // The box test comes first, so a zero-length segment away from the other one is reported as
  // apart, not as zero length.
  if (apart(p1.x, p2.x, p3.x, p4.x) || apart(p1.y, p2.y, p3.y, p4.y)) return kSegmentsApart;
  if (PointsEqual2D(p1, p2) || PointsEqual2D(p3, p4)) return kSegmentZeroLength;

  // Line values in 128 bits: r1, r2 of p1, p2 against B, r3, r4 of p3, p4 against A.
  const int r1 = SideSign(p3, p4, p1);
  const int r2 = SideSign(p3, p4, p2);
  const int r3 = SideSign(p1, p2, p3);
  const int r4 = SideSign(p1, p2, p4);
  const Vector2l a = Difference2D(p2, p1);
  const Vector2l b = Difference2D(p4, p3);
  const Int128 d = Cross(a, b);

  if (d != 0) {
    // The crossing point of the lines: p1 + a · Cross(p3 − p1, b) / Cross(a, b).
    const long double t =
        static_cast<long double>(Cross(Difference2D(p3, p1), b)) / static_cast<long double>(d);
    // For (0, 0)–(10, 0) and (4, −2)–(4, 6), t = 32 / 80 = 0.4 and the point is (4, 0). It is
    // written before the side tests, so out also changes when non-parallel segments turn out to be
    // apart.
    out.Assign(double(p1.x + t * a.x), double(p1.y + t * a.y), 0.0);
    if (r1 * r2 > 0 || r3 * r4 > 0) return kSegmentsApart;
    if (r1 != 0 && r2 != 0 && r3 != 0 && r4 != 0) return kSegmentsCross;
    // A zero sign puts that end on the other segment, since both straddle tests have passed. Its
    // integer coordinates replace the rounded crossing point. Non-parallel segments with a common
    // end finish here too, not as kSegmentsShareEnd.
    const MVertex& end = r1 == 0 ? p1 : r2 == 0 ? p2 : r3 == 0 ? p3 : p4;
    out.Assign(end.x, end.y, 0.0);
    return kSegmentEndTouches;
  }

  if (r3 != 0 || r4 != 0) return kSegmentsApart;
  // On one line: positions of p3 and p4 along A on A's longer axis, as numerators over the
  // positive length `span` of A there.
  const bool alongX = (a.x < 0 ? -a.x : a.x) > (a.y < 0 ? -a.y : a.y);
  const int64_t along = alongX ? a.x : a.y;
  // The sign makes positions run from 0 at p1 to span at p2 whichever way A points: with A from x
  // = 10 to 0 and B from 4 to 14, span is 10, u3 = 6 and u4 = −4, an overlap.
  const int64_t sign = along < 0 ? -1 : 1;
  const int64_t span = along * sign;
  const int64_t u3 = (alongX ? int64_t(p3.x) - p1.x : int64_t(p3.y) - p1.y) * sign;
  const int64_t u4 = (alongX ? int64_t(p4.x) - p1.x : int64_t(p4.y) - p1.y) * sign;
  if ((u3 < 0 && u4 < 0) || (u3 > span && u4 > span)) return kSegmentsApart;
  const bool inside3 = u3 > 0 && u3 < span;
  const bool inside4 = u4 > 0 && u4 < span;
  // Catches a B that equals or contains A, where neither of its ends is strictly inside. out is
  // not written for an overlap.
  const bool covers = (u3 <= 0 && u4 >= span) || (u4 <= 0 && u3 >= span);
  if (inside3 || inside4 || covers) return kSegmentsOverlap;
  // Exactly one end of B is an end of A.
  const bool atThree = u3 == 0 || u3 == span;
  const MVertex& shared = atThree ? p3 : p4;
  const MVertex& onA = (atThree ? u3 : u4) == 0 ? p1 : p2;
  if (!PointsEqual2D(shared, onA)) ReportError("Error parallel lines", "");
  out.Assign(shared.x, shared.y, 0.0);
  return kSegmentsShareEnd;
}

// The angle at b, counter-clockwise from the direction of a to that of c. For a = (0, 0), b = (10,
// 0), the point c = (10, −10) gives 90, (10, 10) gives 270 and (20, 10) gives 180 + 45 = 225.
// Straight, reversed and right angles are decided from integer signs, so they come out exact.
double Angle2D(const MVertex& a, const MVertex& b, const MVertex& c) {
  if (PointsEqual2D(a, b) || PointsEqual2D(c, b)) return 180.0;
  const Vector2l u = Difference2D(b, a);
  const Vector2l v = Difference2D(c, b);
  // s = (c − a) × (b − a): positive for a turn to the right.
  const int s = Sign(Cross(Difference2D(c, a), Difference2D(b, a)));
  const Int128 dot = Dot(u, v);
  if (s == 0) return dot <= 0 ? 0.0 : 180.0;
  if (dot == 0) return s > 0 ? 90.0 : 270.0;
  const double lengths = std::sqrt(double(u.x) * double(u.x) + double(u.y) * double(u.y)) *
                         std::sqrt(double(v.x) * double(v.x) + double(v.y) * double(v.y));
  const double t = Degrees(double(dot) / lengths);
  return s > 0 ? 180.0 - t : 180.0 + t;
}

// The same angle for a corner off the integer grid; here the special cases depend on exact
// equality of doubles.
double Angle2D(const MVertex& a, const Vector3d& b, const MVertex& c) {
  if ((a.x == b.x && a.y == b.y) || (c.x == b.x && c.y == b.y)) return 180.0;
  const double ux = b.x - a.x, uy = b.y - a.y;
  const double vx = c.x - b.x, vy = c.y - b.y;
  const double s = (double(c.x) - a.x) * (b.y - a.y) - (double(c.y) - a.y) * (b.x - a.x);
  const double dot = ux * vx + uy * vy;
  if (s == 0.0) return dot <= 0.0 ? 0.0 : 180.0;
  if (dot == 0.0) return s > 0.0 ? 90.0 : 270.0;
  const double t = Degrees(dot / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy)));
  return s > 0.0 ? 180.0 - t : 180.0 + t;
}

bool IsInsideAngle(const MVertex& x, const MVertex& apex, const MVertex& from, const MVertex& to) {
  const Vector2l reference = Difference2D(from, apex);
  const Vector2l toX = Difference2D(x, apex);
  if (IsZero(reference) || IsZero(toX)) return false;
  const Vector2l toEnd = CornerDirection(to, apex, reference);
  // 0 < angle of x: not on the reference ray.
  if (RelativeHalf(reference, toX) == 0 && Cross(reference, toX) == 0) return false;
  // Both bounds are exclusive: with from along +x and to along +y, (1, 1) is inside but points on
  // either ray are not. If both rays coincide, nothing is inside.
  return CompareAngles(reference, toX, toEnd) < 0;
}

int ContourEdgeRelationAt(const MVertex& x, const MVertex& a1, const MVertex& a2, const MVertex& b1,
                          const MVertex& b2) {
  const Vector2l reference = Difference2D(a2, x);
  if (IsZero(reference)) {
    // Every angle from a point to itself is 180, so all of them are equal.
    ReportError("Error case", "angle not zero");
    return kSegmentsOverlap;
  }
  const Vector2l dA = CornerDirection(a1, x, reference);
  const Vector2l d1 = CornerDirection(b1, x, reference);
  const Vector2l d2 = CornerDirection(b2, x, reference);
  auto isZeroAngle = [&reference](const Vector2l& d) {
    return RelativeHalf(reference, d) == 0 && Cross(reference, d) == 0;
  };
  // A direction along x → a2 has angle 0 and shares that edge, so it must be settled before the
  // ordering below.
  if (isZeroAngle(dA) || isZeroAngle(d1) || isZeroAngle(d2)) return kSegmentsOverlap;
  const int c12 = CompareAngles(reference, d1, d2);
  const int c1A = CompareAngles(reference, d1, dA);
  const int c2A = CompareAngles(reference, d2, dA);
  if (c12 == 0 || c1A == 0 || c2A == 0) return kSegmentsOverlap;
  // The edges cross when the ray to a1 separates those to b1 and b2. With a2 at 0 and a1 at 180
  // degrees, b1 at 90 and b2 at 270 cross, while 90 and 120 stay on one side and count as apart.
  if ((c1A < 0 && c2A > 0) || (c2A < 0 && c1A > 0)) return kSegmentsCross;
  return kSegmentsApart;
}

double ParameterOnSegment(const MVertex& p, const MVertex& a, const MVertex& b) {
  return ParameterAlong(Vector3d::FromInt(p), Vector3d::FromInt(a), Vector3d::FromInt(b));
}

double ParameterOnSegmentD(const Vector3d& p, const Vector3d& a, const MVertex& b) {
  return ParameterAlong(p, a, Vector3d::FromInt(b));
}

double ParameterOnSegmentD(const Vector3d& p, const MVertex& a, const MVertex& b) {
  return ParameterAlong(p, Vector3d::FromInt(a), Vector3d::FromInt(b));
}

bool IsBetween(const MVertex& p, const MVertex& a, const MVertex& b) {
  if (SideSign(a, b, p) != 0) return false;
  // The side test looks at x and y only and lets every p through when a and b coincide there; if
  // they are the same point, the parameter is 1 or −100 and the answer false.
  const double s = ParameterOnSegment(p, a, b);
  return s > 0.0 && s < 1.0;
}

bool SegmentsSameDirection(const MVertex& p0, const MVertex& p1, const MVertex& q0,
                           const MVertex& q1) {
  return SegmentsSameDirection(p0, p1, Vector3d::FromInt(q0), Vector3d::FromInt(q1));
}

bool SegmentsSameDirection(const MVertex& p0, const MVertex& p1, const Vector3d& q0,
                           const Vector3d& q1) {
  Vector3d p = Vector3d::FromInt(p1).Subtract(Vector3d::FromInt(p0));
  Vector3d q = q1.Subtract(q0);
  // Both vectors must have unit length before SameDirection, whose limits are meant for cosines.
  p.Normalize();
  q.Normalize();
  return SameDirection(p, q);
}

double Distance(const MVertex& a, const MVertex& b) {
  return Vector3d::FromInt(a).Distance(Vector3d::FromInt(b));
}

double Distance(const MVertex& a, const Vector3d& b) { return Vector3d::FromInt(a).Distance(b); }

double DistanceToLine(const MVertex& p, const MVertex& a, const MVertex& b) {
  return LineDistance(Vector3d::FromInt(p), Vector3d::FromInt(a), Vector3d::FromInt(b));
}

double DistanceToLine(const Vector3d& p, const Vector3d& a, const MVertex& b) {
  return LineDistance(p, a, Vector3d::FromInt(b));
}
