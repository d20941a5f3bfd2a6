#pragma once
// The geometry of the primitives that the creation modes build from points picked in a view,
// as pure functions of the picks (floats, in the coordinates the picks were converted into).
// Each fills its shape's fields and returns true, or returns false, the shape unchanged, when
// the picks make no such primitive: coinciding picks for a line; collinear picks for a plane or
// a circle; coinciding picks, or a fit without a finite result, for a sphere; a zero-length axis
// or a third pick on the axis for a cylinder; a zero-length axis or both radius picks on it for
// a cone. Collinear means within the rounding of picks converted through the view chain: the
// sine of the angle between the two directions from the first pick below 1e-5.
#include "cad/CadShapes.h"

// The distance of q from the axis through a and b, compared exactly: 0 when q equals a; |q − a|
// when a equals b; else |d · sin α| with d = |q − a| and α the angle between a→b and a→q
// (AngleBetween, the cosine clamped).
float DistanceFromAxis(const float q[3], const float a[3], const float b[3]);

// start = p0, end = p1.
bool LineFromPicks(const float (*p)[3], LineShape& line);
// point = the centroid (p0 + p1 + p2) · 0.33333334, normal = (p1 − p0) × (p2 − p0) normalised.
bool PlaneFromPicks(const float (*p)[3], PlaneShape& plane);
// The circle through the three picks: centre and radius of CircleThrough3Points, normal as the
// plane's.
bool CircleFromPicks(const float (*p)[3], CircleShape& circle);
// The least-squares sphere (CSphere) through the four picks widened to doubles, target residual
// 2.5e-05, narrowed to floats.
bool SphereFromPicks(const float (*p)[3], SphereShape& sphere);
// Axis p0 → p1 (direction normalised), radius the distance of p2 from the axis.
bool CylinderFromPicks(const float (*p)[3], CylinderShape& cylinder);
// Axis p0 → p1, radius 1 the distance of p2 and radius 2 that of p3 from the axis.
bool ConeFromPicks(const float (*p)[3], ConeShape& cone);
