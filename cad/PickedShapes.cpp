/*
 * Turns picked points into the parameters of a line, plane, circle, sphere, cylinder or cone. Each
 * builder first refuses degenerate picks, then computes into locals, and writes to the shape only
 * when nothing can fail any more, which is how a refused shape stays untouched. The builders share
 * no state; they have in common the exact coincidence test, the tolerant Collinear test and, for
 * the radii of cylinder and cone, DistanceFromAxis.
 */
#include "cad/PickedShapes.h"

#include <cmath>

#include "cad/CSphere.h"
#include "foundation/CPointList.h"
#include "foundation/Geometry3D.h"

namespace {

Point3f P(const float p[3]) { return {p[0], p[1], p[2]}; }

void Put(const Point3f& p, float out[3]) { out[0] = p.x, out[1] = p.y, out[2] = p.z; }

bool Finite(double v) { return std::isfinite(v); }

// The normal of the triangle, zero for collinear points.
Point3f TriangleNormal(const float (*p)[3]) {
  Point3f centroid, normal;
  TriangleCentroidAndNormal(centroid, normal, P(p[0]), P(p[1]), P(p[2]));
  return normal;
}

// Whether the three points lie on one line, within the rounding of picks converted through the
// view chain: the sine of the angle at p0 below 1e-5 (coinciding points included).
bool Collinear(const float a[3], const float b[3], const float c[3]) {
  double e1[3], e2[3];
  // Widening before the subtraction keeps the small differences between large coordinates from
  // being rounded to float.
  for (int i = 0; i < 3; ++i) e1[i] = double(b[i]) - a[i], e2[i] = double(c[i]) - a[i];
  const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
  const auto length = [](const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  };
  // The cross product's length is |e1| · |e2| · sin α, so this compares the sine without a
  // division. Coinciding points give 0 <= 0 and count as collinear. Two picks 100 away from a,
  // 0.0005 apart sideways, have a sine of 5e-6 and are collinear as well.
  return length(cross) <= 1e-5 * length(e1) * length(e2);
}

}  // namespace

float DistanceFromAxis(const float q[3], const float a[3], const float b[3]) {
  const Point3f pq = P(q), pa = P(a), pb = P(b);
  // Both coincidence tests come before the angle, which needs two directions of non-zero length.
  // For a = (0, 0, 0), b = (10, 0, 0) and q = (3, 4, 0), d is 5 and the sine 0.8, giving 4.
  if (PointsEqual3(pa, pq)) return 0;
  const double d = Distance3(pa, pq);
  if (PointsEqual3(pa, pb)) return float(d);
  return float(std::fabs(d * std::sin(AngleBetween(pa, pb, pa, pq))));
}

bool LineFromPicks(const float (*p)[3], LineShape& line) {
  if (PointsEqual3(P(p[0]), P(p[1]))) return false;
  for (int i = 0; i < 3; ++i) line.start[i] = p[0][i], line.end[i] = p[1][i];
  return true;
}

bool PlaneFromPicks(const float (*p)[3], PlaneShape& plane) {
  if (Collinear(p[0], p[1], p[2])) return false;
  Point3f centroid, normal;
  TriangleCentroidAndNormal(centroid, normal, P(p[0]), P(p[1]), P(p[2]));
  Put(centroid, plane.point);
  Put(normal, plane.normal);
  return true;
}

bool CircleFromPicks(const float (*p)[3], CircleShape& circle) {
  if (Collinear(p[0], p[1], p[2])) return false;
  const Point3f normal = TriangleNormal(p);
  Point3f centre;
  float radius = 0;
  CircleThrough3Points(centre, radius, P(p[0]), P(p[1]), P(p[2]));
  // Picks that pass the collinear test can still lie almost on a line, where the circle grows
  // without bound, so the numbers are checked before use.
  if (!Finite(centre.x) || !Finite(centre.y) || !Finite(centre.z) || !Finite(radius)) return false;
  Put(centre, circle.centre);
  Put(normal, circle.normal);
  circle.radius = radius;
  return true;
}

bool SphereFromPicks(const float (*p)[3], SphereShape& sphere) {
  // Compares all six pairs of the four picks.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (PointsEqual3(P(p[i]), P(p[j]))) return false;
  CSphere fit;
  CPointList points;
  for (int i = 0; i < 4; ++i) points.AddTail(new CPoint3(p[i][0], p[i][1], p[i][2]));
  const double deviation = fit.Fit(points, 2.5e-05, 0);
  points.RemoveAll();
  const CPoint3& c = fit.centre;
  if (deviation == kFitFailed) return false;
  const float centre[3] = {float(c.x), float(c.y), float(c.z)};
  const float radius = float(fit.radius);
  // Tested after narrowing, so the values checked are the ones the shape receives.
  if (!Finite(centre[0]) || !Finite(centre[1]) || !Finite(centre[2]) || !Finite(radius))
    return false;
  for (int i = 0; i < 3; ++i) sphere.centre[i] = centre[i];
  sphere.radius = radius;
  return true;
}

bool CylinderFromPicks(const float (*p)[3], CylinderShape& cylinder) {
  if (PointsEqual3(P(p[0]), P(p[1])) || Collinear(p[0], p[1], p[2])) return false;
  // Only the distance across the axis counts; how far along it the third pick lies has no effect.
  const float radius = DistanceFromAxis(p[2], p[0], p[1]);
  if (!Finite(radius)) return false;
  Point3f direction = P(p[1]).Subtract3(P(p[0]));
  direction.Normalize();
  Put(direction, cylinder.direction);
  for (int i = 0; i < 3; ++i) cylinder.point1[i] = p[0][i], cylinder.point2[i] = p[1][i];
  cylinder.radius = radius;
  return true;
}

bool ConeFromPicks(const float (*p)[3], ConeShape& cone) {
  // One radius pick may lie on the axis: its radius then comes out at about 0 and the cone runs to
  // a point at that end.
  if (PointsEqual3(P(p[0]), P(p[1])) ||
      (Collinear(p[0], p[1], p[2]) && Collinear(p[0], p[1], p[3])))
    return false;
  const float radius1 = DistanceFromAxis(p[2], p[0], p[1]);
  const float radius2 = DistanceFromAxis(p[3], p[0], p[1]);
  if (!Finite(radius1) || !Finite(radius2)) return false;
  for (int i = 0; i < 3; ++i) cone.point1[i] = p[0][i], cone.point2[i] = p[1][i];
  cone.radius1 = radius1;
  cone.radius2 = radius2;
  return true;
}
