#pragma once
// MCylinder: a cylinder of the mesh kernel's fitting tools (a unit axis direction, a point of
// the axis, a radius; all in mesh units), and the projection of integer points onto its
// surface.
#include "surface/mesh/Vector3d.h"

struct MCylinder {
  Vector3d axis;   // unit direction
  Vector3d point;  // a point of the axis
  double radius = 0.0;
};

// The point of the surface nearest to p: with the foot f = point + axis·((p − point)·axis),
// f + radius × unit(p − f), each coordinate truncated toward zero, into `out` → true. A point on
// the axis has no nearest surface point: false, out untouched.
template <IntegerPoint P>
bool ProjectPointOntoCylinder(const MCylinder& cylinder, const P& p, P& out) {
  const Vector3d q = Vector3d::FromInt(p);
  const Vector3d foot =
      cylinder.point.Add(cylinder.axis.Scale(q.Subtract(cylinder.point).Dot(cylinder.axis)));
  const Vector3d away = q.Subtract(foot);
  const double distance = away.Length();
  if (distance == 0.0) return false;
  const Vector3d surface = foot.Add(away.Scale(cylinder.radius / distance));
  out.x = TruncateToInt(surface.x);
  out.y = TruncateToInt(surface.y);
  out.z = TruncateToInt(surface.z);
  return true;
}
