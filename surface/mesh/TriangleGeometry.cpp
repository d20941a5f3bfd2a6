/*
 * Answers geometric questions about single triangles and small groups of points, without keeping
 * any state. Integer corners are widened to 64 bits for differences and to 128 bits for products,
 * so that rounding does not decide the exact predicates. The tests against a line work on floating
 * coordinates instead, with PointInTriangleAlongNormal choosing the axis and AxisLineHitsTriangle
 * deciding the hit.
 */
#include "surface/mesh/TriangleGeometry.h"

#include <cmath>

#include "foundation/MeshDiagnostics.h"
#include "slices/contours/IntegerGeometry.h"
#include "surface/mesh/SegmentGeometry.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

struct Vector3l {
  int64_t x, y, z;
};

// Widened before subtracting, since the difference of two int32 values can need 33 bits.
Vector3l Difference3D(const MVertex& to, const MVertex& from) {
  return {int64_t(to.x) - from.x, int64_t(to.y) - from.y, int64_t(to.z) - from.z};
}

// The cross product of two 3D differences, each component in 128 bits (below 2^66).
struct Cross3 {
  Int128 x, y, z;
};

Cross3 CrossProduct(const Vector3l& u, const Vector3l& v) {
  return {Int128(u.y) * v.z - Int128(u.z) * v.y, Int128(u.z) * v.x - Int128(u.x) * v.z,
          Int128(u.x) * v.y - Int128(u.y) * v.x};
}

bool IsZero(const Cross3& c) { return c.x == 0 && c.y == 0 && c.z == 0; }

// The two coordinates a line parallel to the axis (1 = z, 2 = y, 3 = x) leaves free.
void FreeCoordinates(const MVertex& v, int axis, long double& u, long double& w) {
  // AxisLineHitsTriangle splits its point in this same order; both must change together.
  if (axis == 1) {
    u = v.x;
    w = v.y;
  } else if (axis == 2) {
    u = v.z;
    w = v.x;
  } else {
    u = v.y;
    w = v.z;
  }
}

}  // namespace

double TriangleSignedArea2D(const MTriangle& t) {
  Int128 twice = 0;
  for (int k = 0; k < 3; ++k) {
    const MVertex& a = *t.vertex[k];
    const MVertex& b = *t.vertex[(k + 1) % 3];
    // Corners (0,0), (0,10), (10,10) add 0 + 200 − 100 = 100, an area of 50. The sum stays an
    // integer until the final conversion.
    twice += Int128(int64_t(a.y) + b.y) * (int64_t(b.x) - a.x);
  }
  return 0.5 * double(twice);
}

int TriangleOrientationClass(const MTriangle& t) {
  double turning = 0.0;
  for (int k = 0; k < 3; ++k) {
    turning += 180.0 - Angle2D(*t.vertex[(k + 2) % 3], *t.vertex[k], *t.vertex[(k + 1) % 3]);
  }
  // Three angles of 60 turn by 360 and give 2; three of 300 turn by −360 and give 1.
  if (std::fabs(turning - 360.0) < 10.0) return 2;
  if (std::fabs(turning + 360.0) < 10.0) return 1;
  return 0;
}

bool NormalsFaceSameWay(const float a[3], const float b[3]) {
  // Perpendicular normals and a zero normal give false.
  return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2] > 0.0;
}

uint8_t AxisLineHitsTriangle(const MTriangle& t, int axis, const float point[3]) {
  long double pu, pw;
  if (axis == 1) {
    pu = point[0];
    pw = point[1];
  } else if (axis == 2) {
    pu = point[2];
    pw = point[0];
  } else {
    pu = point[1];
    pw = point[2];
  }
  long double u[3], w[3];
  for (int k = 0; k < 3; ++k) FreeCoordinates(*t.vertex[k], axis, u[k], w[k]);
  int positive = 0, negative = 0;
  for (int k = 0; k < 3; ++k) {
    const int j = (k + 1) % 3;
    // The sign tells on which side of edge k the point lies. For corners (0,0), (10,0), (0,10),
    // the point (2,2) gives 20, 60, 20 and is inside; (5,0) gives 0, 50, 50 and touches.
    const long double e = (u[j] - u[k]) * (pw - w[k]) - (w[j] - w[k]) * (pu - u[k]);
    positive += e > 0;
    negative += e < 0;
  }
  if (positive == 3 || negative == 3) return kAxisLineInside;
  if (positive > 0 && negative > 0) return kAxisLineMisses;
  if (positive > 0 || negative > 0) return kAxisLineTouches;
  // Seen edge-on: the point lies on the line of the outline; it touches within its extent.
  for (int k = 0; k < 3; ++k) {
    const int j = (k + 1) % 3;
    // The product is at most 0 when the point lies between the two ends, whichever is larger.
    const bool withinU = (pu - u[k]) * (pu - u[j]) <= 0;
    const bool withinW = (pw - w[k]) * (pw - w[j]) <= 0;
    if (withinU && withinW) return kAxisLineTouches;
  }
  return kAxisLineMisses;
}

uint8_t PointInTriangleAlongNormal(const Vector3d& point, const MTriangle& t) {
  const double nx = std::fabs(t.normal[0]), ny = std::fabs(t.normal[1]),
               nz = std::fabs(t.normal[2]);
  // Looking along the largest component keeps the projected outline as open as possible. A zero
  // normal stays with axis 3.
  int axis = 3;
  double largest = nx;
  if (ny > largest) {
    axis = 2;
    largest = ny;
  }
  if (nz > largest) axis = 1;
  const float p[3] = {float(point.x), float(point.y), float(point.z)};
  return AxisLineHitsTriangle(t, axis, p);
}

bool SetZOnTrianglePlane(MVertex& point, const MTriangle& t) {
  const MVertex& p0 = *t.vertex[0];
  const Cross3 n =
      CrossProduct(Difference3D(*t.vertex[1], p0), Difference3D(*t.vertex[2], *t.vertex[1]));
  if (n.z == 0) return false;
  // For corners (0,0,0), (10,0,10), (0,10,0), n is (−100, 0, 100); at x 5, y 0 the numerator is
  // 500 and z is 5. The products stay below about 2^99, within the 128 bits.
  const Int128 numerator =
      n.x * (int64_t(p0.x) - point.x) + n.y * (int64_t(p0.y) - point.y) + n.z * Int128(p0.z);
  const Int128 z = numerator / n.z;
  // Checked before the store, so a refused height leaves the point as it was.
  if (z < INT32_MIN || z > INT32_MAX) return false;
  point.z = int32_t(z);
  return true;
}

bool SetZOnTrianglePlane(Vector3d& point, const MTriangle& t) {
  const Vector3d p0 = Vector3d::FromInt(*t.vertex[0]);
  const Vector3d p1 = Vector3d::FromInt(*t.vertex[1]);
  const Vector3d p2 = Vector3d::FromInt(*t.vertex[2]);
  const Vector3d n = p1.Subtract(p0).Cross(p2.Subtract(p1));
  if (n.z == 0.0) return false;
  // No range check is needed for the store, as z is a double here.
  point.z = std::trunc((n.Dot(p0) - n.x * point.x - n.y * point.y) / n.z);
  return true;
}

double AngleAroundPlanes(const MVertex& point, const MPlane& u, const MPlane& v) {
  const double eu = u.Evaluate(point);
  const double ev = v.Evaluate(point);
  if (eu == 0.0 && ev == 0.0) {
    ReportError("Error case", "Unable to determine angle");
    return 0.0;
  }
  // The cases on an axis return exact angles without going through atan2.
  if (eu == 0.0) return ev > 0.0 ? 0.0 : 180.0;
  if (ev == 0.0) return eu > 0.0 ? 90.0 : 270.0;
  const double angle = std::atan2(eu, ev) * kDegreesPerRadian;
  // atan2 gives −180 to 180; eu = −1 with ev = 1 is −45 and becomes 315.
  return angle < 0.0 ? angle + 360.0 : angle;
}

bool PointsCoplanar(const MVertex& p, const MVertex& a, const MVertex& b, const MVertex& q) {
  const Cross3 n = CrossProduct(Difference3D(a, p), Difference3D(b, a));
  const Vector3l d = Difference3D(q, p);
  // When p, a and b lie on one line, n is 0 and the result is true for any q.
  return n.x * d.x + n.y * d.y + n.z * d.z == 0;
}

bool PointsCollinear(const MVertex& p0, const MVertex& p1, const MVertex& p2, const MVertex& p3) {
  // If p0 and p1 coincide, u is 0 and both products vanish, so the result is true.
  const Vector3l u = Difference3D(p1, p0);
  return IsZero(CrossProduct(u, Difference3D(p2, p1))) &&
         IsZero(CrossProduct(u, Difference3D(p3, p1)));
}
