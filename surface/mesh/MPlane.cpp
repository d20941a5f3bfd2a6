/*
 * Computes planes from three points or from accumulated sums, and uses them to project points, cut
 * lines and turn points, vertices or a whole mesh. SetFromPoints leaves the normal at the length
 * of the cross product, and Fit and FitThroughOrigin keep the old plane when they fail.
 * ProjectPointOnto relies on a unit normal and does not scale by itself, whereas RotateMesh
 * normalises the plane first and so changes it.
 */
#include "surface/mesh/MPlane.h"

#include <cmath>

#include "foundation/DVector4.h"
#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

// v rounded to the nearest integer, halves away from zero, as RoundDoubleToInt does, but kept
// as a double.
double RoundHalfAway(double v) { return v < 0.0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5); }

}  // namespace

// The normal follows the winding: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1) with d = 0.
// Points on a line give four zeros.
void MPlane::SetFromPoints(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2) {
  const Vector3d n = p1.Subtract(p0).Cross(p2.Subtract(p1));
  a = n.x;
  b = n.y;
  c = n.z;
  d = n.Dot(p0);
}

void MPlane::SetFromTriangle(const MTriangle& t) {
  SetFromPoints(*t.vertex[0], *t.vertex[1], *t.vertex[2]);
}

bool MPlane::Fit(const MPlaneFitSums& sums) {
  DVector4 plane;
  if (!sums.Solve(plane)) {
    ReportError("Plane calculation :", "co-linear points");
    return false;
  }
  a = plane.x;
  b = plane.y;
  c = plane.z;
  d = plane.w;
  return true;
}

bool MPlane::FitThroughOrigin(const MPlaneFitSums& sums) {
  const double det = sums.sumXX * sums.sumYY - sums.sumXY * sums.sumXY;
  if (det != 0.0) {
    // Cramer's rule on the normal equations of z = pa·x + pb·y; a non-zero determinant makes the
    // division valid.
    const double pa = (sums.sumXZ * sums.sumYY - sums.sumYZ * sums.sumXY) / det;
    const double pb = (sums.sumYZ * sums.sumXX - sums.sumXZ * sums.sumXY) / det;
    const double length = std::sqrt(pa * pa + pb * pb + 1.0);
    a = pa / length;
    b = pb / length;
    c = -1.0 / length;
    d = 0.0;
    return true;
  }
  // x and y do not determine z here, so an upright plane is tried. Points in x = 0 make the sums
  // containing x zero, so xzFlat holds; if they spread in y and z, yzFlat does not, and the result
  // is (1, 0, 0, 0).
  const bool xzFlat = sums.sumXX * sums.sumZZ - sums.sumXZ * sums.sumXZ == 0.0;
  const bool yzFlat = sums.sumYY * sums.sumZZ - sums.sumYZ * sums.sumYZ == 0.0;
  if (xzFlat == yzFlat) return false;
  a = xzFlat ? 1.0 : 0.0;
  b = xzFlat ? 0.0 : 1.0;
  c = 0.0;
  d = 0.0;
  return true;
}

// d is scaled with the normal so that the plane stays in place: (0, 0, 2, 10) becomes (0, 0, 1,
// 5).
void MPlane::Normalize() {
  const double length = std::sqrt(a * a + b * b + c * c);
  if (length != 0.0) {
    a /= length;
    b /= length;
    c /= length;
    d /= length;
  }
}

void MPlane::GetUnitNormal(float normal[3]) const {
  const double length = std::sqrt(a * a + b * b + c * c);
  if (length == 0.0) {
    normal[0] = normal[1] = normal[2] = 0.0f;
    return;
  }
  normal[0] = static_cast<float>(a / length);
  normal[1] = static_cast<float>(b / length);
  normal[2] = static_cast<float>(c / length);
}

// Cross-multiplying ignores scale and sign: (0, 0, 1, 5) matches (0, 0, 2, 10) and also (0, 0, −1,
// −5).
bool MPlane::IsSame(const MPlane& o) const {
  return a * o.d == o.a * d && b * o.d == o.b * d && c * o.d == o.c * d;
}

void MPlane::ProjectPointOnto(Vector3d& p) const {
  const double e = a * p.x + b * p.y + c * p.z - d;
  p.x -= e * a;
  p.y -= e * b;
  p.z -= e * c;
}

bool MPlane::IntersectLine(const Vector3d& p, const Vector3d& q, Vector3d& out) const {
  const Vector3d n(a, b, c);
  const Vector3d direction = q.Subtract(p);
  const double den = n.Dot(direction);
  if (den == 0.0) return false;
  // The parameter is not held to 0..1, so the point may lie beyond p or q. For the plane z = 5 and
  // z running from 0 to 10 it is 0.5.
  out = p.Add(direction.Scale((d - n.Dot(p)) / den));
  return true;
}

void MPlane::RotateMesh(MTriangleMesh& mesh, double angle, double cx, double cy, double cz) {
  Normalize();
  const double theta = angle * 3.14159265359 / 180.0;
  const double cosine = std::cos(theta);
  const double sine = std::sin(theta);
  const double k = 1.0 - cosine;
  // Rotation matrix about the axis (a, b, c), valid only for a unit axis, hence the Normalize
  // above.
  const double r[3][3] = {
      {cosine + a * a * k, a * b * k - c * sine, a * c * k + b * sine},
      {b * a * k + c * sine, cosine + b * b * k, b * c * k - a * sine},
      {c * a * k - b * sine, c * b * k + a * sine, cosine + c * c * k},
  };
  // The nodes leave the set before their coordinates change, and each is filed again under its new
  // position. The successor is read first because filing relinks the node.
  HashSetNode* node = mesh.VertexSet().DetachAll();
  while (node) {
    HashSetNode* next = node->next;
    node->next = nullptr;
    MVertex& v = node->vertex;
    const double x = v.x - cx, y = v.y - cy, z = v.z - cz;
    v.x = TruncateToInt(r[0][0] * x + r[0][1] * y + r[0][2] * z + cx);
    v.y = TruncateToInt(r[1][0] * x + r[1][1] * y + r[1][2] * z + cy);
    v.z = TruncateToInt(r[2][0] * x + r[2][1] * y + r[2][2] * z + cz);
    mesh.AddVertexNodeUnique(node);
    node = next;
  }
  mesh.ResetBoundingBox();
  mesh.SetCornerPoints();
  for (MTriangle* t = mesh.LiveTriangles().Head(); t; t = t->next) t->ComputePlane();
  // A measure that stands at −1.0 is left so; others are computed again from the moved vertices.
  if (mesh.Volume() != -1.0) mesh.ComputeVolume();
  if (mesh.WallArea() != -1.0) mesh.ComputeWallArea();
  mesh.SetUnchangedSinceRead(false);
}

ProjectionCode MPlane::DominantAxis() const {
  if (a == 0.0 && b == 0.0 && c == 0.0) ReportError("Projection ...", "Zero plane");
  return DominantAxisCode(a, b, c);
}

void MPlane::RotatePointToFrame(Vector3d& p) const {
  if (RotateToFrame(a, b, c, p.x, p.y, p.z))
    p.Assign(std::trunc(p.x), std::trunc(p.y), std::trunc(p.z));
}

void MPlane::RotatePointFromFrame(Vector3d& p) const {
  if (RotateFromFrame(a, b, c, p.x, p.y, p.z))
    p.Assign(RoundHalfAway(p.x), RoundHalfAway(p.y), RoundHalfAway(p.z));
}

void MPlane::RotateVertexToFrame(MVertex& v) const {
  // A vertex shared by several triangles can arrive here more than once; when EnterVertexTransform
  // returns false its coordinates stay as they are.
  if (!EnterVertexTransform(v)) return;
  double x = v.x, y = v.y, z = v.z;
  if (RotateToFrame(a, b, c, x, y, z)) {
    v.x = TruncateToInt(x);
    v.y = TruncateToInt(y);
    v.z = TruncateToInt(z);
  }
}

void MPlane::RotateVertexFromFrame(MVertex& v) const {
  if (!LeaveVertexTransform(v)) return;
  double x = v.x, y = v.y, z = v.z;
  if (RotateFromFrame(a, b, c, x, y, z)) {
    v.x = RoundDoubleToInt(x);
    v.y = RoundDoubleToInt(y);
    v.z = RoundDoubleToInt(z);
  }
}

void MPlane::RotateTriangleToFrame(MTriangle& t) const {
  for (MVertex* v : t.vertex) RotateVertexToFrame(*v);
}

void MPlane::RotateTriangleFromFrame(MTriangle& t) const {
  for (MVertex* v : t.vertex) RotateVertexFromFrame(*v);
}

void ProjectPointOntoTrianglePlane(Vector3d& point, const MTriangle& t) {
  MPlane plane;
  plane.SetFromTriangle(t);
  plane.ProjectPointOnto(point);
}

MVertex* AddPointAsVertex(const Vector3d& point, MTriangleMesh& mesh) {
  return mesh.AddVertex(RoundDoubleToInt(point.x), RoundDoubleToInt(point.y),
                        RoundDoubleToInt(point.z));
}
