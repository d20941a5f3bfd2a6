#include "foundation/Geometry3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/NumericHelpers.h"

double SquaredDistance3(const Point3f& a, const Point3f& b) {
  return SquareF(b.x - a.x) + SquareF(b.y - a.y) + SquareF(b.z - a.z);
}

double Distance3(const Point3f& a, const Point3f& b) { return std::sqrt(SquaredDistance3(a, b)); }

long double SquaredDistance3Extended(const Point3f& a, const Point3f& b) {
  const long double dx = (long double)b.x - a.x;
  const long double dy = (long double)b.y - a.y;
  const long double dz = (long double)b.z - a.z;
  return dx * dx + dy * dy + dz * dz;
}

long double Distance3Extended(const Point3f& a, const Point3f& b) {
  return std::sqrt(SquaredDistance3Extended(a, b));
}

bool PointsEqual3(const Point3f& a, const Point3f& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

void UnitDirection(float& outX, float& outY, float& outZ, const Point3f& a, const Point3f& b) {
  const double length = Distance3(a, b);
  outX = float((b.x - a.x) / length);
  outY = float((b.y - a.y) / length);
  outZ = float((b.z - a.z) / length);
}

double CosAngleBetween(const Point3f& a, const Point3f& b, const Point3f& c, const Point3f& d) {
  Point3f u, v;
  UnitDirection(u.x, u.y, u.z, a, b);
  UnitDirection(v.x, v.y, v.z, c, d);
  return u.Dot(v);
}

double AngleBetween(const Point3f& a, const Point3f& b, const Point3f& c, const Point3f& d) {
  // Unit vectors rounded to float can give a cosine just past ±1, where acos has no value.
  return std::acos(std::clamp(CosAngleBetween(a, b, c, d), -1.0, 1.0));
}

void ProjectPointOnLine(Point3f& out, const Point3f& p, const Point3f& a, const Point3f& b) {
  if (PointsEqual3(p, a)) {
    out = p;
    return;
  }
  Point3f unit;
  UnitDirection(unit.x, unit.y, unit.z, a, b);
  const double along = Distance3(a, p) * CosAngleBetween(a, b, a, p);
  out.Set(float(a.x + along * unit.x), float(a.y + along * unit.y), float(a.z + along * unit.z));
}

bool IsPointNearSegment(const Point3f& a, const Point3f& b, const Point3f& p, float tolerance) {
  const Point3f e = b.Subtract3(a);
  if (p.Subtract3(a).Dot(e) < 0.0 || p.Subtract3(b).Dot(e) > 0.0) return false;
  const double length = e.Length();
  if (length == 0.0) return Distance3(p, b) < tolerance;
  const double scale = Distance3(a, p) / length;
  const Point3f q(float(a.x + scale * e.x), float(a.y + scale * e.y), float(a.z + scale * e.z));
  return Distance3(p, q) < tolerance;
}

namespace {

// An axis-parallel segment from s0 to s1 along one axis, p at offset along that axis and
// `across` it: see IsPointOnSegment2D.
bool OnAxisSegment(float s0, float s1, float along, float across, float lineAcross,
                   float tolerance) {
  if (FloatAbs(across - lineAcross) > tolerance) return false;
  const float fromStart = along - s0;
  const float toEnd = s1 - along;
  return (fromStart >= 0.0f && toEnd >= 0.0f) || (fromStart < 0.0f && toEnd < 0.0f);
}

}  // namespace

bool IsPointOnSegment2D(const Point3f& a, const Point3f& b, const Point3f& p, float tolerance) {
  if (a.x == b.x) return OnAxisSegment(a.y, b.y, p.y, p.x, b.x, tolerance);
  if (a.y == b.y) return OnAxisSegment(a.x, b.x, p.x, p.y, b.y, tolerance);
  const double ex = double(b.x) - a.x;
  const double ey = double(b.y) - a.y;
  const double qx = double(p.x) - a.x;
  const double qy = double(p.y) - a.y;
  const double along = qx * ex + qy * ey;
  const double lengthSquared = ex * ex + ey * ey;
  if (along > lengthSquared || along < 0.0) return false;
  return std::fabs(qy * ex - qx * ey) <= std::sqrt(lengthSquared) * tolerance;
}

float ClosestPointOnSegment2D(float& outX, float& outY, float px, float py, float ax, float ay,
                              float bx, float by, bool& nearerToB) {
  nearerToB = false;
  if (ax == bx && ay == by) return FLT_MAX;
  float x, y;
  if (by - ay == 0.0f) {
    x = std::clamp(px, std::min(ax, bx), std::max(ax, bx));
    y = ay;
  } else if (bx - ax == 0.0f) {
    x = ax;
    y = std::clamp(py, std::min(ay, by), std::max(ay, by));
  } else {
    const float m = (by - ay) / (bx - ax);
    const float mPerp = -1.0f / m;
    const float c1 = ay - m * ax;
    const float c2 = py - mPerp * px;
    x = (c2 - c1) / (m - mPerp);
    y = (c2 * m - mPerp * c1) / (m - mPerp);
    const bool aIsLeft = ax < bx;
    const float leftX = aIsLeft ? ax : bx, leftY = aIsLeft ? ay : by;
    const float rightX = aIsLeft ? bx : ax, rightY = aIsLeft ? by : ay;
    if (x < leftX) {
      x = leftX;
      y = leftY;
    } else if (x > rightX) {
      x = rightX;
      y = rightY;
    }
  }
  nearerToB = SquareF(bx - px) + SquareF(by - py) < SquareF(ax - px) + SquareF(ay - py);
  outX = x;
  outY = y;
  return float(SquareF(x - px) + SquareF(y - py));
}

void FootOnPlane(Point3f& out, const Point3f& p, float a, float b, float c, float d) {
  const double distance = double(a) * p.x + double(b) * p.y + double(c) * p.z + d;
  out.Set(float(p.x - distance * a), float(p.y - distance * b), float(p.z - distance * c));
}

void ClearPlane4(DVector4& plane) { plane.x = plane.y = plane.z = plane.w = 0.0; }

void PlaneThrough3PointsF(DVector4& plane, const Point3f& p1, const Point3f& p2,
                          const Point3f& p3) {
  PlaneThroughThreePoints(plane, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z);
}

void BisectorPlane(DVector4& plane, const Point3f& a, const Point3f& b) {
  const Point3f m((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  const Point3f n = b.Subtract3(a);
  plane.x = double(b.x) - a.x;
  plane.y = double(b.y) - a.y;
  plane.z = double(b.z) - a.z;
  plane.w = n.x * m.x + n.y * m.y + n.z * m.z;
}

void IntersectPlanes3(Point3f& out, const DVector4& p1, const DVector4& p2, const DVector4& p3) {
  double x, y, z;
  IntersectThreePlanesD(x, y, z, p1, p2, p3);
  out.Set(float(x), float(y), float(z));
}

float& CircleThrough3Points(Point3f& centre, float& radius, const Point3f& p1, const Point3f& p2,
                            const Point3f& p3) {
  DVector4 plane, first, second;
  PlaneThrough3PointsF(plane, p1, p2, p3);
  BisectorPlane(first, p1, p2);
  BisectorPlane(second, p2, p3);
  IntersectPlanes3(centre, plane, first, second);
  radius = float(Distance3(centre, p1));
  return radius;
}

void TriangleCentroidAndNormal(Point3f& centroid, Point3f& normal, const Point3f& a,
                               const Point3f& b, const Point3f& c) {
  const float third = 0.33333334f;
  centroid.Set((a.x + b.x + c.x) * third, (a.y + b.y + c.y) * third, (a.z + b.z + c.z) * third);
  normal = b.Subtract3(a).Cross(c.Subtract3(a));
  normal.Normalize();
}

void RotationAnglesToAxis(float angles[3], const float direction[3], int axis) {
  // With M = R_x(ax)·R_y(ay)·R_z(az) (SetRotationTranslation's order):
  //   M·e_x = (cos ay cos az, sin az, −sin ay cos az)          for ax = 0,
  //   M·e_y = (−sin az, cos ax cos az, sin ax cos az)          for ay = 0,
  //   M·e_z = (sin ay, −sin ax cos ay, cos ax cos ay)          for az = 0.
  constexpr double kZero = 1e-5;
  constexpr double kDegrees = 180.0 / 3.14159265358979323846;
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = std::fabs(direction[i]) < kZero ? 0.0 : direction[i];
  double a[3] = {0.0, 0.0, 0.0};
  switch (axis) {
    case 0:
      a[2] = std::atan2(d[1], std::hypot(d[0], d[2]));
      a[1] = std::atan2(-d[2], d[0]);
      break;
    case 1:
      a[2] = std::atan2(-d[0], std::hypot(d[1], d[2]));
      a[0] = std::atan2(d[2], d[1]);
      break;
    default:
      a[1] = std::atan2(d[0], std::hypot(d[1], d[2]));
      a[0] = std::atan2(-d[1], d[2]);
      break;
  }
  for (int i = 0; i < 3; ++i) angles[i] = static_cast<float>(a[i] * kDegrees);
}
