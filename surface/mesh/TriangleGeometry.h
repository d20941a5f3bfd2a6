#pragma once
// Questions about one triangle of a mesh for the orientation, triangulation and fixing code:
// its signed area and turning in the x/y plane, whether a line parallel to an axis meets it, the
// height of its plane, and a few predicates on integer points (exact, formed in 128 bits).
#include <cstdint>

#include "surface/mesh/MPlane.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/Vector3d.h"

// What AxisLineHitsTriangle finds.
inline constexpr uint8_t kAxisLineMisses = 255;
inline constexpr uint8_t kAxisLineInside = 1;
inline constexpr uint8_t kAxisLineTouches = 0;

// Σ ½ (y_i + y_i+1)(x_i+1 − x_i) over the three edges in corner order: positive when the corners
// run clockwise seen from +z, 0 for corners on a line.
double TriangleSignedArea2D(const MTriangle& t);

// From the turning T = Σ (180 − Angle2D) over the three corners: T within 10 of 360 → 2
// (clockwise seen from +z), within 10 of −360 → 1 (counter-clockwise), else 0.
int TriangleOrientationClass(const MTriangle& t);

// a · b > 0.
bool NormalsFaceSameWay(const float a[3], const float b[3]);

// Whether the line through `point` parallel to an axis (1 = z, 2 = y, 3 = x) meets the
// triangle: 255 when it misses, 1 when it passes strictly inside, 0 when it touches an edge or a
// corner. A triangle seen edge-on along the axis is touched where the line meets its outline.
uint8_t AxisLineHitsTriangle(const MTriangle& t, int axis, const float point[3]);

// AxisLineHitsTriangle along the axis of the largest component of the triangle's normal (x 3,
// y 2, z 1; a later axis wins only when strictly larger), with the point as floats.
uint8_t PointInTriangleAlongNormal(const Vector3d& point, const MTriangle& t);

// Sets the point's z to the height of the triangle's plane at its x and y:
// z = (n · P0 − n.x·x − n.y·y)/n.z with n = (P1 − P0) × (P2 − P1), truncated toward zero → true.
// False, z unchanged, for a plane parallel to z (n.z = 0) or a height beyond the int32 range.
bool SetZOnTrianglePlane(MVertex& point, const MTriangle& t);
// The same in doubles; the stored z is the truncated height.
bool SetZOnTrianglePlane(Vector3d& point, const MTriangle& t);

// The polar angle of the point about the line where the planes u and v meet, 0 to 360 degrees,
// from eu = u.Evaluate(p) and ev = v.Evaluate(p): placed in the quadrant of (ev, eu). Both 0:
// the trace "Error case" / "Unable to determine angle" and 0.
double AngleAroundPlanes(const MVertex& point, const MPlane& u, const MPlane& v);

// q lies exactly in the plane through p, a, b: with n = (a − p) × (b − a), n · (q − p) = 0.
bool PointsCoplanar(const MVertex& p, const MVertex& a, const MVertex& b, const MVertex& q);
// (p1 − p0) × (p2 − p1) and (p1 − p0) × (p3 − p1) are both exactly 0.
bool PointsCollinear(const MVertex& p0, const MVertex& p1, const MVertex& p2, const MVertex& p3);
