#pragma once
// Predicates and measures on the integer points of the mesh kernel (MVertex: int32 in units of
// 1/10000 mm) for the ring, triangulation and fixing code: how two segments meet in the x/y
// plane, the angle at a corner, the position of a point along a segment. Most work on the x and
// y of vertices that were projected or rotated into a plane beforehand (PlanarProjection.h).
//
// Exactness: differences of int32 coordinates need 33 bits and their products 66, so every sign,
// equality and order below (line values, cross and dot products, which side, which way) is
// formed in 128 bits and holds for every int32 input. Only the angle values themselves (acos)
// and the double-point forms round.
#include <cstdint>

#include "surface/mesh/MVertex.h"
#include "surface/mesh/Vector3d.h"

// How two segments meet (SegmentIntersection2D).
inline constexpr int kSegmentsApart = 0;      // no common point
inline constexpr int kSegmentEndTouches = 1;  // an end point lies on the other segment
inline constexpr int kSegmentsShareEnd = 2;   // collinear, one common end point
inline constexpr int kSegmentsCross = 3;      // proper crossing of the interiors
inline constexpr int kSegmentsOverlap = 4;    // collinear, overlapping in more than a point
inline constexpr int kSegmentZeroLength = 5;  // one of them has equal end points

inline bool PointsEqual(const MVertex& p, const MVertex& q) {
  return p.x == q.x && p.y == q.y && p.z == q.z;
}
inline bool PointsEqual2D(const MVertex& p, const MVertex& q) { return p.x == q.x && p.y == q.y; }

// Segment A from p1 to p2 and segment B from p3 to p4, x and y only → a code above:
//   boxes of the two apart → 0; a zero-length segment → 5; crossing lines: the crossing point
//   of the lines is written to `out` (z = 0), then the segments miss → 0, cross in their
//   interiors → 3, or an end point lies on the other segment → that end point is written and 1;
//   parallel: not on one line → 0; on one line: apart → 0, overlapping in more than a point → 4,
//   one common end point → that point written and 2.
int SegmentIntersection2D(Vector3d& out, const MVertex& p1, const MVertex& p2, const MVertex& p3,
                          const MVertex& p4);

// The angle at b from a to c in degrees, 0 to 360: the counter-clockwise turn from the ray
// b → a to the ray b → c. 180 when a or c equals b (x and y); on one line 0 when the path turns
// back, else 180; exactly 90 or 270 when the directions are perpendicular.
double Angle2D(const MVertex& a, const MVertex& b, const MVertex& c);
// The same with b a double point (rounding in every step).
double Angle2D(const MVertex& a, const Vector3d& b, const MVertex& c);

// Whether x lies strictly inside the angle at `apex` swept counter-clockwise from the ray to
// `from` to the ray to `to` (the angle Angle2D(from, apex, to) measures), x and y only. False
// when x coincides with the apex.
bool IsInsideAngle(const MVertex& x, const MVertex& apex, const MVertex& from, const MVertex& to);

// The angle test of a touching point X between segment A (a1 → a2) and segment B (b1 → b2),
// angles measured from the ray X → a2: 4 when a1, b1 or b2 lies on that ray or b1, b2 and a1
// share a direction; 3 when the ray to a1 lies strictly between the rays to b1 and b2 (B passes
// through A at X); 0 when B only touches A. A reference angle that is not 0 gives the trace
// "Error case" / "angle not zero".
int ContourEdgeRelationAt(const MVertex& x, const MVertex& a1, const MVertex& a2, const MVertex& b1,
                          const MVertex& b2);

// The position of p along a → b on the axis where b − a is largest (x before y before z on
// ties): (p − a)/(b − a) there, snapped to 0.0 or 1.0 within 1e-8. A zero-length segment gives
// 1.0 when p is its point, else −100.0. Whether p lies on the line does not matter.
double ParameterOnSegment(const MVertex& p, const MVertex& a, const MVertex& b);
double ParameterOnSegmentD(const Vector3d& p, const Vector3d& a, const MVertex& b);
double ParameterOnSegmentD(const Vector3d& p, const MVertex& a, const MVertex& b);

// p lies on the line a–b (exactly, x and y) strictly between a and b.
bool IsBetween(const MVertex& p, const MVertex& a, const MVertex& b);

// Whether p0 → p1 and q0 → q1 point the same way: dot product of the unit directions > 0.9 →
// true, < −0.9 → false; otherwise the trace "Error case" / "directions not parallel" and false.
bool SegmentsSameDirection(const MVertex& p0, const MVertex& p1, const MVertex& q0,
                           const MVertex& q1);
bool SegmentsSameDirection(const MVertex& p0, const MVertex& p1, const Vector3d& q0,
                           const Vector3d& q1);

// Euclidean distances in 3D.
double Distance(const MVertex& a, const MVertex& b);
double Distance(const MVertex& a, const Vector3d& b);
// Distance from p to the line through a and b; the distance to a when a = b.
double DistanceToLine(const MVertex& p, const MVertex& a, const MVertex& b);
double DistanceToLine(const Vector3d& p, const Vector3d& a, const MVertex& b);
