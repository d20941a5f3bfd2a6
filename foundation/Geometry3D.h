#pragma once

// Single-precision 3D geometry of picking, the 3D view, the dental planning and the CAD code:
// distances, directions and angles between float points, point-on-segment tests, the closest
// point of a 2D segment, planes through points, the circle through three points, and the
// centroid and normal of a triangle. Stateless; none allocates. Angles are in radians.
//
// Degenerate input gives fixed special values that callers test for: the largest float from
// ClosestPointOnSegment2D for a zero-length segment, 1.0 in place of a zero determinant in
// IntersectPlanes3 (so collinear points give the origin as circle centre), a zero normal for a
// degenerate triangle.

#include "foundation/DVector4.h"
#include "foundation/Point3.h"

// Σ(bᵢ − aᵢ)², the differences taken in single precision and squared exactly in double.
double SquaredDistance3(const Point3f& a, const Point3f& b);
// sqrt(SquaredDistance3(a, b)).
double Distance3(const Point3f& a, const Point3f& b);
// The same pair with the differences kept in extended precision.
long double SquaredDistance3Extended(const Point3f& a, const Point3f& b);
long double Distance3Extended(const Point3f& a, const Point3f& b);

// True when x, y and z are exactly equal.
bool PointsEqual3(const Point3f& a, const Point3f& b);

// (b − a)/Distance3(a, b) into three float outputs. a and b must differ.
void UnitDirection(float& outX, float& outY, float& outZ, const Point3f& a, const Point3f& b);
// The dot product of UnitDirection(a→b) and UnitDirection(c→d); the points of each pair must
// differ.
double CosAngleBetween(const Point3f& a, const Point3f& b, const Point3f& c, const Point3f& d);
// acos(CosAngleBetween(a, b, c, d)) in radians, the cosine clamped to [−1, 1].
double AngleBetween(const Point3f& a, const Point3f& b, const Point3f& c, const Point3f& d);

// The foot of the perpendicular from p on the line through a and b:
// a + |p − a|·cos(angle between a→b and a→p)·unit(a→b); out = p when p equals a exactly.
// a and b must differ.
void ProjectPointOnLine(Point3f& out, const Point3f& p, const Point3f& a, const Point3f& b);

// Whether p lies within tolerance (strictly) of segment a–b. With e = b − a it is false when
// (p − a)·e < 0 or (p − b)·e > 0 (p projects outside the segment), even near an end point.
// Otherwise a zero-length segment compares |p − b| with the tolerance; else
// q = a + |p − a|·e/|e| and the result is |p − q| < tolerance.
bool IsPointNearSegment(const Point3f& a, const Point3f& b, const Point3f& p, float tolerance);

// Whether p lies on segment a–b in the xy plane, within tolerance (inclusive).
// Vertical segments (a.x = b.x): false unless |p.x − b.x| ≤ tolerance, then true when
// p.y − a.y ≥ 0 and b.y − p.y ≥ 0, or both are < 0: for b.y ≥ a.y the end points are on the
// segment, for b.y < a.y neither is. Horizontal segments likewise with x and y exchanged.
// Otherwise p must project into the segment and lie within tolerance of its line.
bool IsPointOnSegment2D(const Point3f& a, const Point3f& b, const Point3f& p, float tolerance);

// The point of segment a–b closest to p in 2D, written to (outX, outY); returns its squared
// distance from p. nearerToB is cleared, then set when b is strictly nearer to p than a.
// When a = b the result is the largest float (3.4028235e38) and outX, outY are not written.
float ClosestPointOnSegment2D(float& outX, float& outY, float px, float py, float ax, float ay,
                              float bx, float by, bool& nearerToB);

// The foot of the perpendicular from p on the plane a·x + b·y + c·z + d = 0, whose normal
// (a, b, c) must have unit length.
void FootOnPlane(Point3f& out, const Point3f& p, float a, float b, float c, float d);

// Sets all four values of the plane to 0.
void ClearPlane4(DVector4& plane);

// The plane through three float points, in double: (a, b, c) = (p2 − p1) × (p3 − p1) (the 3×3
// determinants of the point rows with one column replaced by ones), d = det[p1; p2; p3]. Not
// normalised; collinear points give (0, 0, 0, 0).
void PlaneThrough3PointsF(DVector4& plane, const Point3f& p1, const Point3f& p2, const Point3f& p3);

// The plane through the midpoint m = (a + b)·0.5 with normal b − a (as doubles) and
// d = (b − a)·m evaluated in single precision.
void BisectorPlane(DVector4& plane, const Point3f& a, const Point3f& b);

// The point common to three planes by Cramer's rule; a determinant that is exactly 0 is
// replaced by 1.0, so the result is then the three numerator determinants.
void IntersectPlanes3(Point3f& out, const DVector4& p1, const DVector4& p2, const DVector4& p3);

// The circle through three points: the centre is IntersectPlanes3 of their plane and the
// bisector planes of p1–p2 and p2–p3; radius = Distance3(centre, p1). Returns radius.
// Collinear points give the origin as centre and |p1| as radius.
float& CircleThrough3Points(Point3f& centre, float& radius, const Point3f& p1, const Point3f& p2,
                            const Point3f& p3);

// centroid = (a + b + c)·0.33333334f; normal = (b − a) × (c − a) in single precision, then
// Point3f::Normalize (a degenerate triangle leaves a zero normal).
void TriangleCentroidAndNormal(Point3f& centroid, Point3f& normal, const Point3f& a,
                               const Point3f& b, const Point3f& c);

// The rotation angles, in degrees, for which MTransform::SetRotationTranslation(angles[0],
// angles[1], angles[2], ...) turns coordinate axis `axis` (0 x, 1 y, 2 z) onto `direction`;
// angles[axis] is 0. The direction need not have unit length; components of magnitude below
// 1e-5 count as zero, so a zero direction gives three zero angles. Needs 0 <= axis <= 2.
void RotationAnglesToAxis(float angles[3], const float direction[3], int axis);
