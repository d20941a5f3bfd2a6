#pragma once
// MPlane: the plane a·x + b·y + c·z = d of the mesh kernel, over integer points (MVertex,
// Point3i: int32 in units of 1/10000 mm) and double points (Vector3d).
//
// After Fit and Normalize (a, b, c) has unit length; the constructors from points leave it
// unnormalised. The point sums that Fit reads are the foundation's MPlaneFitSums, filled with
// MPlaneFitSums::Reset and MPlaneFitSums::Add (one call per vertex or double point).
//
// The projection and rotation forms are those of PlanarProjection.h with the plane's own
// dominant axis code and normal; the vertex forms keep the same transform counter. Rounding of
// the rotations into and out of the plane's frame:
//   vertices:      into the frame truncated toward zero, back rounded (halves away from zero);
//   double points: the same, the results kept as doubles.
#include <cstdint>

#include "foundation/LeastSquares.h"
#include "foundation/NumericHelpers.h"
#include "surface/mesh/PlanarProjection.h"
#include "surface/mesh/Vector3d.h"

class MTriangleMesh;

class MPlane {
 public:
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double d = 0.0;

  // All four 0.
  MPlane() = default;
  // (a, b, c) as doubles, d = 0.
  MPlane(float pa, float pb, float pc) : a(pa), b(pb), c(pc) {}

  // n = (p1 − p0) × (p2 − p1) of the triangle's corners, d = n·p0; not normalised.
  void SetFromTriangle(const MTriangle& t);
  template <IntegerPoint P>
  void SetFromPoints(const P& p0, const P& p1, const P& p2) {
    SetFromPoints(Vector3d::FromInt(p0), Vector3d::FromInt(p1), Vector3d::FromInt(p2));
  }
  // The same with a double third point.
  template <IntegerPoint P>
  void SetFromPoints(const P& p0, const P& p1, const Vector3d& q) {
    SetFromPoints(Vector3d::FromInt(p0), Vector3d::FromInt(p1), q);
  }

  // The least-squares plane of the summed points in the form a·x + b·y + c·z ≈ 1, solved by
  // Cramer's rule (MPlaneFitSums::Solve): normalised, or a coordinate plane (1, 0, 0, 0),
  // (0, 1, 0, 0), (0, 0, 1, 0) when one sum of squares alone is 0 → true. Points on a line,
  // at the origin, or on another plane through the origin have no such plane: the trace
  // "Plane calculation :" / "co-linear points" is issued, the plane keeps its value → false.
  bool Fit(const MPlaneFitSums& sums);
  // The plane z = a·x + b·y through the origin, as (a, b, −1, 0) / √(a² + b² + 1) → true.
  // When Σx²·Σy² − Σxy² = 0: (1, 0, 0, 0) when only Σx²·Σz² − Σxz² is 0, (0, 1, 0, 0) when only
  // Σy²·Σz² − Σyz² is 0 (true); otherwise the plane keeps its value → false.
  bool FitThroughOrigin(const MPlaneFitSums& sums);
  // Divides a, b, c and d by the length of (a, b, c) when it is not 0.
  void Normalize();
  // (a, b, c) divided by its length; (0, 0, 0) when the length is 0.
  void GetUnitNormal(float normal[3]) const;

  // a·x + b·y + c·z − d.
  template <IntegerPoint P>
  double Evaluate(const P& p) const {
    return a * p.x + b * p.y + c * p.z - d;
  }
  // |Evaluate(p)|.
  template <IntegerPoint P>
  double Distance(const P& p) const {
    const double e = Evaluate(p);
    return e < 0.0 ? -e : e;
  }
  // a·vx + b·vy + c·vz.
  double DotNormal(const float v[3]) const { return a * v[0] + b * v[1] + c * v[2]; }
  // a1·d2 = a2·d1, b1·d2 = b2·d1 and c1·d2 = c2·d1, compared exactly (so every two planes
  // through the origin are the same).
  bool IsSame(const MPlane& o) const;

  // Moves the point onto the plane (for a unit normal): e = Evaluate(p), each coordinate less
  // e × its normal component, the correction truncated toward zero.
  template <IntegerPoint P>
  void ProjectVertexOnto(P& p) const {
    const double e = Evaluate(p);
    p.x = static_cast<int32_t>(int64_t(p.x) - TruncateToInt(e * a));
    p.y = static_cast<int32_t>(int64_t(p.y) - TruncateToInt(e * b));
    p.z = static_cast<int32_t>(int64_t(p.z) - TruncateToInt(e * c));
  }
  // The same in doubles, without rounding.
  void ProjectPointOnto(Vector3d& p) const;
  // The point where the line through p and q meets the plane, p + t·(q − p) with
  // t = (d − n·p) / (n·(q − p)) → true. False (out untouched) when the line is parallel to the
  // plane (n·(q − p) = 0).
  template <IntegerPoint P>
  bool IntersectSegment(const P& p, const P& q, Vector3d& out) const {
    return IntersectLine(Vector3d::FromInt(p), Vector3d::FromInt(q), out);
  }

  // Turns every vertex of the mesh about the plane's normal (normalised first) through the
  // centre by `angle` degrees (π as 3.14159265359), results truncated toward zero; the vertex
  // set is relinked (vertices that now coincide are moved apart as MTriangleMesh::Rotate
  // does), box and triangle normals recomputed, cached measures refreshed, the
  // unchanged-since-read mark cleared.
  void RotateMesh(MTriangleMesh& mesh, double angle, double cx, double cy, double cz);

  // --- Projection and rotation with the plane's code and normal ---------------------------

  // DominantAxisOfNormal of (a, b, c); the zero-normal trace is "Projection ..." /
  // "Zero plane".
  ProjectionCode DominantAxis() const;
  int ProjectPoint(Vector3d& p) const { return ::ProjectPoint(p, DominantAxis()); }
  void UnprojectPoint(Vector3d& p) const { ::UnprojectPoint(p, DominantAxis()); }
  void ProjectVertex(MVertex& v) const { ::ProjectVertex(v, DominantAxis()); }
  void UnprojectVertex(MVertex& v) const { ::UnprojectVertex(v, DominantAxis()); }
  void ProjectTriangle(MTriangle& t) const { ::ProjectTriangle(t, DominantAxis()); }
  void UnprojectTriangle(MTriangle& t) const { ::UnprojectTriangle(t, DominantAxis()); }
  void ProjectVertexList(const MNodeList& list) const { ::ProjectVertexList(list, DominantAxis()); }
  void UnprojectVertexList(const MNodeList& list) const {
    ::UnprojectVertexList(list, DominantAxis());
  }

  void RotatePointToFrame(Vector3d& p) const;
  void RotatePointFromFrame(Vector3d& p) const;
  void RotateVertexToFrame(MVertex& v) const;
  void RotateVertexFromFrame(MVertex& v) const;
  void RotateTriangleToFrame(MTriangle& t) const;
  void RotateTriangleFromFrame(MTriangle& t) const;

 private:
  void SetFromPoints(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2);
  bool IntersectLine(const Vector3d& p, const Vector3d& q, Vector3d& out) const;
};

// Moves the double point onto the plane of the triangle (MPlane::SetFromTriangle,
// MPlane::ProjectPointOnto). That plane is not normalised, so the result is exact only for a
// triangle whose cross product has unit length.
void ProjectPointOntoTrianglePlane(Vector3d& point, const MTriangle& t);

// The mesh vertex at the rounded point: inserted into the vertex set (the box widened), or the
// vertex already there. Null when it cannot be allocated.
MVertex* AddPointAsVertex(const Vector3d& point, MTriangleMesh& mesh);
