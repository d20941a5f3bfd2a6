#pragma once
// Vector3d: three doubles, the vectors and double points of the mesh kernel, and the
// conversions between them and the integer points of the mesh (three int32 in units of
// 1/10000 mm: MVertex, Point3i).
#include <concepts>
#include <cstdint>

#include "foundation/NumericHelpers.h"

// A type with int32 members x, y and z: MVertex and Point3i.
template <class P>
concept IntegerPoint = requires(P p) {
  { p.x } -> std::same_as<int32_t&>;
  { p.y } -> std::same_as<int32_t&>;
  { p.z } -> std::same_as<int32_t&>;
};

struct Vector3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  Vector3d() = default;
  constexpr Vector3d(double px, double py, double pz) : x(px), y(py), z(pz) {}

  void Zero() { x = y = z = 0.0; }
  void Assign(double px, double py, double pz) {
    x = px;
    y = py;
    z = pz;
  }
  double Dot(const Vector3d& o) const { return x * o.x + y * o.y + z * o.z; }
  Vector3d Add(const Vector3d& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3d Subtract(const Vector3d& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3d Scale(double factor) const { return {x * factor, y * factor, z * factor}; }
  Vector3d Cross(const Vector3d& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  double Length() const;
  double Distance(const Vector3d& o) const { return Subtract(o).Length(); }
  // Divides by the length when it is greater than 0; a zero vector stays as it is.
  void Normalize();
  // Whether the three components of the cross product are exactly 0.
  bool IsParallel(const Vector3d& o) const;
  // Whether every coordinate differs by at most 1e-8.
  bool IsEqual(const Vector3d& o) const;

  template <IntegerPoint P>
  static Vector3d FromInt(const P& p) {
    return {double(p.x), double(p.y), double(p.z)};
  }
  // Each coordinate rounded to the nearest int32, halves away from zero (RoundDoubleToInt).
  template <IntegerPoint P>
  void ToInt(P& p) const {
    p.x = RoundDoubleToInt(x);
    p.y = RoundDoubleToInt(y);
    p.z = RoundDoubleToInt(z);
  }
};

// Sets both points to their integer midpoint: each sum (taken in 64 bits) halved, truncated
// toward zero.
template <IntegerPoint P, IntegerPoint Q>
void MidpointInt(P& p, Q& q) {
  const int32_t x = static_cast<int32_t>((int64_t(p.x) + q.x) / 2);
  const int32_t y = static_cast<int32_t>((int64_t(p.y) + q.y) / 2);
  const int32_t z = static_cast<int32_t>((int64_t(p.z) + q.z) / 2);
  p.x = q.x = x;
  p.y = q.y = y;
  p.z = q.z = z;
}

// Sets both points to the midpoint of p and q truncated toward zero (p as int32, q as doubles).
template <IntegerPoint P>
void MidpointIntDouble(P& p, Vector3d& q) {
  const Vector3d m = Vector3d::FromInt(p).Add(q).Scale(0.5);
  p.x = TruncateToInt(m.x);
  p.y = TruncateToInt(m.y);
  p.z = TruncateToInt(m.z);
  q = Vector3d::FromInt(p);
}

// The cosine of the angle between the directions p1 − p0 and q1 − q0: the dot product of the
// normalised directions (0 when either has zero length).
template <IntegerPoint P>
double CosAngleBetweenSegments(const P& p0, const P& p1, const P& q0, const P& q1) {
  Vector3d a = Vector3d::FromInt(p1).Subtract(Vector3d::FromInt(p0));
  Vector3d b = Vector3d::FromInt(q1).Subtract(Vector3d::FromInt(q0));
  a.Normalize();
  b.Normalize();
  return a.Dot(b);
}
