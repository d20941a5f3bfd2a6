#pragma once
// What the fit primitives share of plain vector geometry: points as the mesh code's Vector3d for
// the residual and gradient loops, and the tests of unit vectors and finite values that keep a
// fit from ever dividing by a zero length.
#include <cfloat>
#include <cmath>

#include "cad/FitPrimitive.h"
#include "foundation/CPoint3.h"
#include "foundation/CPointList.h"
#include "platform/Archive.h"
#include "surface/mesh/Vector3d.h"

inline Vector3d ToVector(const CPoint3& p) { return {p.x, p.y, p.z}; }
inline void SetFromVector(CPoint3& p, const Vector3d& v) { p.Set(v.x, v.y, v.z); }

inline double LengthOf(const Vector3d& v) { return std::sqrt(v.Dot(v)); }

inline bool IsFinite(const CPoint3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether v can serve as a unit direction: finite and longer than FLT_MIN.
inline bool IsUsableDirection(const CPoint3& v) {
  if (!IsFinite(v)) return false;
  const double length = std::sqrt(v.Dot(v));
  return length > FLT_MIN && length < DBL_MAX;
}

// Divides v by its length → true; false, v unchanged, when the length is 0 or not finite.
inline bool NormalizeDirection(CPoint3& v) {
  const double length = std::sqrt(v.Dot(v));
  if (!(length > 0.0) || !(length < DBL_MAX)) return false;
  v *= 1.0 / length;
  return true;
}

// Whether every component of the primitive (or parameter-space vector) is a finite number.
inline bool HasFiniteComponents(const CFitPrimitive& primitive) {
  double x[CFitPrimitive::kMaxComponents];
  primitive.GetComponents(x);
  for (int i = 0; i < primitive.ComponentCount(); ++i)
    if (!std::isfinite(x[i])) return false;
  return true;
}

// Whether every coordinate of every point is a finite number.
inline bool HasFinitePoints(const CPointList& points) {
  for (CPointList::Position p = points.GetHeadPosition(); p != nullptr;)
    if (!IsFinite(*points.GetNext(p))) return false;
  return true;
}

// Calls f(const Vector3d&) for every point of the list, in order.
template <class F>
void ForEachPoint(const CPointList& points, F&& f) {
  for (CPointList::Position p = points.GetHeadPosition(); p != nullptr;)
    f(ToVector(*points.GetNext(p)));
}

// The mean of the points, (0, 0, 0) for an empty list.
inline Vector3d Centroid(const CPointList& points) {
  if (points.IsEmpty()) return {};
  const CPoint3 sum = points.Sum();
  return ToVector(sum).Scale(1.0 / points.GetCount());
}

// The seven components of the circle and the cylinders: the point (centre or axis point) x, y,
// z, the direction (normal or axis) x, y, z, the radius.
inline void GetPointDirectionRadius(const CPoint3& point, const CPoint3& direction, double radius,
                                    double* out) {
  out[0] = point.x;
  out[1] = point.y;
  out[2] = point.z;
  out[3] = direction.x;
  out[4] = direction.y;
  out[5] = direction.z;
  out[6] = radius;
}
inline void SetPointDirectionRadius(CPoint3& point, CPoint3& direction, double& radius,
                                    const double* in) {
  point.Set(in[0], in[1], in[2]);
  direction.Set(in[3], in[4], in[5]);
  radius = in[6];
}

// The stored part of the circle and the cylinders after their CObject part: the point (a
// CPoint3) and the radius; the direction is not stored, a loaded object keeps its own.
inline void SerializePointRadius(CArchive& archive, CPoint3& point, double& radius) {
  point.Serialize(archive);
  if (archive.IsStoring()) {
    archive.WriteDouble(radius);
  } else {
    radius = archive.ReadDouble();
  }
}
