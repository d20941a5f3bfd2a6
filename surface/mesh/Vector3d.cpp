/*
 * Computes the length, normalisation and comparisons of a vector of doubles.
 */
#include "surface/mesh/Vector3d.h"

#include <cmath>

double Vector3d::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector3d::Normalize() {
  const double length = Length();
  if (length > 0.0) {
    x /= length;
    y /= length;
    z /= length;
  }
}

bool Vector3d::IsParallel(const Vector3d& o) const {
  const Vector3d c = Cross(o);
  // The test has no tolerance; a zero vector counts as parallel to any finite one.
  return c.x == 0.0 && c.y == 0.0 && c.z == 0.0;
}

bool Vector3d::IsEqual(const Vector3d& o) const {
  return std::fabs(x - o.x) <= 1e-8 && std::fabs(y - o.y) <= 1e-8 && std::fabs(z - o.z) <= 1e-8;
}
