#include "foundation/LeastSquares.h"

#include <algorithm>
#include <cmath>

#include "foundation/NumericHelpers.h"

namespace {

double Det3(double a1, double b1, double c1, double a2, double b2, double c2, double a3, double b3,
            double c3) {
  return a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
}

void SetPlane(DVector4& plane, double a, double b, double c, double d) {
  plane.x = a;
  plane.y = b;
  plane.z = c;
  plane.w = d;
}

}  // namespace

bool MPlaneFitSums::Solve(DVector4& plane) const {
  const bool hasX = sumXX != 0.0, hasY = sumYY != 0.0, hasZ = sumZZ != 0.0;
  if (hasX && hasY && !hasZ) {
    SetPlane(plane, 0, 0, 1, 0);
    return true;
  }
  if (hasX && !hasY && hasZ) {
    SetPlane(plane, 0, 1, 0, 0);
    return true;
  }
  if (!hasX && hasY && hasZ) {
    SetPlane(plane, 1, 0, 0, 0);
    return true;
  }
  if (!(hasX && hasY && hasZ)) {
    SetPlane(plane, 0, 0, 0, 0);
    return false;
  }
  // Cramer's rule multiplied through by det M, so a singular M yields no division.
  const double a = Det3(sumX, sumXY, sumXZ, sumY, sumYY, sumYZ, sumZ, sumYZ, sumZZ);
  const double b = Det3(sumXX, sumX, sumXZ, sumXY, sumY, sumYZ, sumXZ, sumZ, sumZZ);
  const double c = Det3(sumXX, sumXY, sumX, sumXY, sumYY, sumY, sumXZ, sumYZ, sumZ);
  const double d = Det3(sumXX, sumXY, sumXZ, sumXY, sumYY, sumYZ, sumXZ, sumYZ, sumZZ);
  SetPlane(plane, a, b, c, d);
  if (a == 0.0 && b == 0.0 && c == 0.0) {
    plane.w = 0.0;
    return false;
  }
  plane.NormalizePlane();
  return true;
}

void MCircleFitSums::Reset() { *this = MCircleFitSums(); }

void MCircleFitSums::Add(double x, double y) {
  ++n;
  sumX += x;
  sumY += y;
  sumXX += x * x;
  sumYY += y * y;
  sumXY += x * y;
  sumXXX += x * x * x;
  sumYYY += y * y * y;
  sumXXY += x * x * y;
  sumXYY += x * y * y;
}

void MCircleFitSums::Add(int32_t x, int32_t y) { Add(double(x), double(y)); }

bool MCircleFitSums::Solve(MFittedCircle& circle) const {
  circle = MFittedCircle();
  if (n == 0) return false;
  const double count = n;
  const double a11 = 2.0 * (sumXX - sumX * sumX / count);
  const double a12 = 2.0 * (sumXY - sumX * sumY / count);
  const double a22 = 2.0 * (sumYY - sumY * sumY / count);
  const double b1 = sumXXX + sumXYY - sumX * (sumXX + sumYY) / count;
  const double b2 = sumYYY + sumXXY - sumY * (sumXX + sumYY) / count;
  const double det = a11 * a22 - a12 * a12;
  if (det == 0.0) return false;
  const double a = (b1 * a22 - b2 * a12) / det;
  const double b = (b2 * a11 - b1 * a12) / det;
  const double squared = (sumXX + sumYY - 2.0 * (a * sumX + b * sumY)) / count + a * a + b * b;
  circle.a = a;
  circle.b = b;
  // Rounding can leave a tiny negative mean square for points at the centre.
  circle.r = std::sqrt(std::max(squared, 0.0));
  return true;
}

bool FitPlaneToPoints(DVector4& plane, MPlaneFitSums& sums, const Point3f* points, int32_t n,
                      const Point3f* extra) {
  sums.Reset();
  for (int32_t i = 0; i < n; ++i)
    sums.Add(double(points[i].x), double(points[i].y), double(points[i].z));
  if (extra) sums.Add(double(extra->x), double(extra->y), double(extra->z));
  return sums.Solve(plane);
}

bool AddPointAndFitPlane(DVector4& plane, MPlaneFitSums& sums, const Point3f& p) {
  sums.Add(double(p.x), double(p.y), double(p.z));
  return sums.Solve(plane);
}

float MaxPlaneDistance(const DVector4& plane, const Point3f* points, int32_t n,
                       const Point3f* extra) {
  const auto offset = [&plane](const Point3f& p) {
    return float(plane.x * p.x + plane.y * p.y + plane.z * p.z - plane.w);
  };
  float largest = 0.0f;
  for (int32_t i = 0; i < n; ++i) largest = FloatMax(largest, offset(points[i]));
  if (extra) largest = FloatMax(largest, offset(*extra));
  return largest;
}
