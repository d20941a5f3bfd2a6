#include "foundation/Geometry3D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "foundation/MTransform.h"

namespace {

void ExpectPoint(const Point3f& p, float x, float y, float z, float tolerance = 0.0f) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
  EXPECT_NEAR(p.z, z, tolerance);
}

TEST(Point3f, NormalizeLengthAndCross) {
  Point3f zero;
  zero.Normalize();
  ExpectPoint(zero, 0, 0, 0);

  Point3f p(3, 4, 0);
  EXPECT_EQ(p.Length(), 5.0);
  p.Normalize();
  ExpectPoint(p, 0.6f, 0.8f, 0.0f);

  ExpectPoint(Point3f(1, 0, 0).Cross(Point3f(0, 1, 0)), 0, 0, 1);
  ExpectPoint(Point3f(0, 1, 0).Cross(Point3f(1, 0, 0)), 0, 0, -1);
  ExpectPoint(Point3f(1, 2, 3).Cross(Point3f(4, 5, 6)), -3, 6, -3);
  EXPECT_EQ(Point3f(1, 2, 3).Dot(Point3f(4, 5, 6)), 32.0);
  ExpectPoint(Point3f(1, 2, 3).Subtract3(Point3f(4, 6, 8)), -3, -4, -5);
}

TEST(Geometry3D, DistancesAndDirections) {
  const Point3f a(1, 2, 3), b(4, 6, 3);
  EXPECT_EQ(SquaredDistance3(a, b), 25.0);
  EXPECT_EQ(Distance3(a, b), 5.0);
  EXPECT_TRUE(PointsEqual3(a, Point3f(1, 2, 3)));
  EXPECT_FALSE(PointsEqual3(a, Point3f(1, 2, 3.0001f)));

  float ux, uy, uz;
  UnitDirection(ux, uy, uz, a, b);
  EXPECT_FLOAT_EQ(ux, 0.6f);
  EXPECT_FLOAT_EQ(uy, 0.8f);
  EXPECT_EQ(uz, 0.0f);

  const Point3f o(0, 0, 0);
  EXPECT_NEAR(AngleBetween(o, Point3f(1, 0, 0), o, Point3f(0, 5, 0)), 3.14159265359 / 2, 1e-7);
  EXPECT_NEAR(AngleBetween(o, Point3f(1, 0, 0), o, Point3f(-2, 0, 0)), 3.14159265359, 1e-7);
  EXPECT_NEAR(CosAngleBetween(o, Point3f(1, 0, 0), o, Point3f(1, 1, 0)), std::sqrt(0.5), 1e-7);
  // The float unit vector of (1, 1, 2) has a squared length just above 1: the angle of the
  // direction with itself is 0, not acos's NaN.
  const Point3f d(1, 1, 2);
  EXPECT_GT(CosAngleBetween(o, d, o, d), 1.0);
  EXPECT_EQ(AngleBetween(o, d, o, d), 0.0);
  EXPECT_NEAR(AngleBetween(o, d, o, Point3f(-1, -1, -2)), 3.14159265359, 1e-6);
}

TEST(Geometry3D, ProjectPointOnLine) {
  Point3f out;
  ProjectPointOnLine(out, Point3f(3, 4, 0), Point3f(0, 0, 0), Point3f(10, 0, 0));
  ExpectPoint(out, 3, 0, 0, 1e-6f);
  ProjectPointOnLine(out, Point3f(-2, 5, 7), Point3f(0, 0, 0), Point3f(10, 0, 0));
  ExpectPoint(out, -2, 0, 0, 1e-5f);
  ProjectPointOnLine(out, Point3f(1, 1, 1), Point3f(1, 1, 1), Point3f(10, 0, 0));
  ExpectPoint(out, 1, 1, 1);
}

TEST(Geometry3D, IsPointNearSegment) {
  const Point3f a(0, 0, 0), b(10, 0, 0);
  const struct {
    Point3f a, b, p;
    float tolerance;
    bool expected;
  } cases[] = {
      {a, b, {5, 0.5f, 0}, 1.0f, true},
      {a, b, {5, 0, 0}, 0.001f, true},
      {a, b, {5, 2, 0}, 1.0f, false},
      {a, b, {-0.1f, 0, 0}, 1.0f, false},  // before a, though within the tolerance of a
      {a, b, {10.1f, 0, 0}, 1.0f, false},  // beyond b, likewise
      {a, b, {10, 0, 0}, 0.001f, true},    // the end point itself
      {a, b, {5, 1, 0}, 1.0f, false},      // the tolerance is strict
      {a, a, {0.5f, 0, 0}, 1.0f, true},    // zero length: |p − b| < tolerance
      {a, a, {1, 0, 0}, 1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " tol " << c.tolerance);
    EXPECT_EQ(IsPointNearSegment(c.a, c.b, c.p, c.tolerance), c.expected);
  }
}

TEST(Geometry3D, IsPointOnSegment2D) {
  const struct {
    Point3f a, b, p;
    float tolerance;
    bool expected;
  } cases[] = {
      // Vertical upward: both end points are on it.
      {{0, 0, 0}, {0, 5, 0}, {0, 0, 0}, 0.0f, true},
      {{0, 0, 0}, {0, 5, 0}, {0, 5, 0}, 0.0f, true},
      {{0, 0, 0}, {0, 5, 0}, {0, 2, 0}, 0.0f, true},
      {{0, 0, 0}, {0, 5, 0}, {0.05f, 2, 0}, 0.1f, true},
      {{0, 0, 0}, {0, 5, 0}, {0.2f, 2, 0}, 0.1f, false},
      {{0, 0, 0}, {0, 5, 0}, {0, 6, 0}, 0.1f, false},
      {{0, 0, 0}, {0, 5, 0}, {0, -1, 0}, 0.1f, false},
      // Vertical downward: neither end point is.
      {{0, 5, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f, false},
      {{0, 5, 0}, {0, 0, 0}, {0, 5, 0}, 0.0f, false},
      {{0, 5, 0}, {0, 0, 0}, {0, 2, 0}, 0.0f, true},
      // Horizontal, the same with x and y exchanged.
      {{0, 3, 0}, {5, 3, 0}, {0, 3, 0}, 0.0f, true},
      {{0, 3, 0}, {5, 3, 0}, {5, 3.05f, 0}, 0.1f, true},
      {{5, 3, 0}, {0, 3, 0}, {5, 3, 0}, 0.0f, false},
      {{5, 3, 0}, {0, 3, 0}, {2, 3, 0}, 0.0f, true},
      // General segments: projection inside and perpendicular distance at most the tolerance.
      {{0, 0, 0}, {10, 10, 0}, {5, 5, 0}, 0.0f, true},
      {{0, 0, 0}, {10, 10, 0}, {5, 5.1f, 0}, 0.1f, true},  // 0.0707 from the line
      {{0, 0, 0}, {10, 10, 0}, {5, 6, 0}, 0.1f, false},
      {{0, 0, 0}, {10, 10, 0}, {11, 11, 0}, 1.0f, false},
      {{0, 0, 0}, {10, 10, 0}, {-1, -1, 0}, 1.0f, false},
      {{0, 0, 0}, {10, 10, 0}, {10, 10, 0}, 0.0f, true},
      {{0, 0, 0}, {10, 10, 0}, {0, 0, 7}, 0.0f, true},  // z is ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << ","
                                    << c.b.y << ") p (" << c.p.x << "," << c.p.y << ")");
    EXPECT_EQ(IsPointOnSegment2D(c.a, c.b, c.p, c.tolerance), c.expected);
  }
}

TEST(Geometry3D, ClosestPointOnSegment2D) {
  const struct {
    float px, py, ax, ay, bx, by;
    float x, y, squared;
    bool nearerToB;
  } cases[] = {
      {15, 3, 0, 0, 10, 0, 10, 0, 34, true},  // horizontal, clamped to b
      {4, 3, 0, 0, 10, 0, 4, 0, 9, false},
      {2, -3, 0, 0, 0, 10, 0, 0, 13, false},  // vertical, clamped to a
      {2, 4, 0, 10, 0, 0, 0, 4, 4, true},
      {10, 0, 0, 0, 10, 10, 5, 5, 50, false},     // equidistant ends: the flag stays clear
      {20, 10, 0, 0, 10, 10, 10, 10, 100, true},  // beyond the larger x
      {-5, -1, 0, 0, 10, 10, 0, 0, 26, false},    // before the smaller x
      {-5, -1, 10, 10, 0, 0, 0, 0, 26, true},     // the same with the ends swapped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "p (" << c.px << "," << c.py << ")");
    float x = -1, y = -1;
    bool nearer = !c.nearerToB;
    EXPECT_FLOAT_EQ(ClosestPointOnSegment2D(x, y, c.px, c.py, c.ax, c.ay, c.bx, c.by, nearer),
                    c.squared);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
    EXPECT_EQ(nearer, c.nearerToB);
  }

  float x = 7, y = 8;
  bool nearer = true;
  EXPECT_EQ(ClosestPointOnSegment2D(x, y, 1, 1, 3, 3, 3, 3, nearer), FLT_MAX);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_FALSE(nearer);
}

TEST(Geometry3D, FootOnPlane) {
  Point3f out;
  FootOnPlane(out, Point3f(1, 2, 3), 0, 0, 1, -1);
  ExpectPoint(out, 1, 2, 1);
  const float s = float(std::sqrt(0.5));
  FootOnPlane(out, Point3f(2, 0, 5), s, s, 0, 0);
  ExpectPoint(out, 1, -1, 5, 1e-6f);
}

TEST(Geometry3D, PlanesThroughPointsAndBisectors) {
  DVector4 plane;
  PlaneThrough3PointsF(plane, Point3f(1, 0, 0), Point3f(0, 1, 0), Point3f(0, 0, 1));
  EXPECT_EQ(plane.x, 1.0);
  EXPECT_EQ(plane.y, 1.0);
  EXPECT_EQ(plane.z, 1.0);
  EXPECT_EQ(plane.w, 1.0);

  // Not normalised: the normal is (p2 − p1) × (p3 − p1).
  PlaneThrough3PointsF(plane, Point3f(0, 0, 2), Point3f(3, 0, 2), Point3f(0, 4, 2));
  EXPECT_EQ(plane.x, 0.0);
  EXPECT_EQ(plane.y, 0.0);
  EXPECT_EQ(plane.z, 12.0);
  EXPECT_EQ(plane.w, 24.0);

  PlaneThrough3PointsF(plane, Point3f(0, 0, 0), Point3f(1, 1, 1), Point3f(2, 2, 2));
  EXPECT_EQ(plane.x, 0.0);
  EXPECT_EQ(plane.y, 0.0);
  EXPECT_EQ(plane.z, 0.0);
  EXPECT_EQ(plane.w, 0.0);

  BisectorPlane(plane, Point3f(0, 0, 0), Point3f(2, 0, 0));
  EXPECT_EQ(plane.x, 2.0);
  EXPECT_EQ(plane.w, 2.0);
  BisectorPlane(plane, Point3f(1, 2, 3), Point3f(3, 6, 3));
  EXPECT_EQ(plane.x, 2.0);
  EXPECT_EQ(plane.y, 4.0);
  EXPECT_EQ(plane.z, 0.0);
  EXPECT_EQ(plane.w, 2.0 * 2 + 4.0 * 4);

  ClearPlane4(plane);
  EXPECT_EQ(plane.x, 0.0);
  EXPECT_EQ(plane.y, 0.0);
  EXPECT_EQ(plane.z, 0.0);
  EXPECT_EQ(plane.w, 0.0);
}

TEST(Geometry3D, IntersectPlanes3) {
  Point3f out;
  IntersectPlanes3(out, {1, 0, 0, 1}, {0, 2, 0, 4}, {0, 0, 1, 3});
  ExpectPoint(out, 1, 2, 3);
  IntersectPlanes3(out, {1, 1, 0, 3}, {1, -1, 0, 1}, {0, 0, 2, 2});
  ExpectPoint(out, 2, 1, 1);
  // Determinant 0: divided by 1.0 instead, so the numerators come back as they are.
  IntersectPlanes3(out, {1, 1, 0, 3}, {1, 1, 0, 1}, {0, 0, 1, 4});
  ExpectPoint(out, 2, -2, 0);
}

TEST(Geometry3D, CircleThrough3Points) {
  const struct {
    Point3f p1, p2, p3;
    Point3f centre;
    float radius;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, 1.0f},
      {{11, 0, 5}, {10, 1, 5}, {9, 0, 5}, {10, 0, 5}, 1.0f},
      {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {5, 5, 0}, float(std::sqrt(50.0))},
      {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {1, 1, 1}, float(std::sqrt(6.0))},
      // Collinear: zero determinant replaced by 1 and zero numerators give the origin.
      {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {0, 0, 0}, float(std::sqrt(2.0))},
      {{5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {0, 0, 0}, 5.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << "," << c.p1.z);
    Point3f centre(9, 9, 9);
    float radius = -1;
    float& result = CircleThrough3Points(centre, radius, c.p1, c.p2, c.p3);
    EXPECT_EQ(&result, &radius);
    ExpectPoint(centre, c.centre.x, c.centre.y, c.centre.z, 1e-5f);
    EXPECT_NEAR(radius, c.radius, 1e-5f);
  }
}

TEST(Geometry3D, TriangleCentroidAndNormal) {
  Point3f centroid, normal;
  TriangleCentroidAndNormal(centroid, normal, Point3f(0, 0, 0), Point3f(3, 0, 0), Point3f(0, 3, 0));
  EXPECT_FLOAT_EQ(centroid.x, 3 * 0.33333334f);
  EXPECT_FLOAT_EQ(centroid.y, 3 * 0.33333334f);
  EXPECT_EQ(centroid.z, 0.0f);
  ExpectPoint(normal, 0, 0, 1);

  TriangleCentroidAndNormal(centroid, normal, Point3f(0, 0, 0), Point3f(0, 3, 0), Point3f(3, 0, 0));
  ExpectPoint(normal, 0, 0, -1);

  TriangleCentroidAndNormal(centroid, normal, Point3f(1, 1, 1), Point3f(2, 2, 2), Point3f(1, 1, 1));
  ExpectPoint(normal, 0, 0, 0);
  ExpectPoint(centroid, 4 * 0.33333334f, 4 * 0.33333334f, 4 * 0.33333334f);
}

}  // namespace

TEST(Geometry3D, RotationAnglesToAxisTurnsTheAxisOntoTheDirection) {
  const float directions[][3] = {{0, 0, 1},   {0, 0, -1}, {1, 0, 0},      {0, -3, 0},    {1, 2, 3},
                                 {-4, 1, -2}, {0, 5, 5},  {1e-6f, 0, -2}, {7, -7, 1e-6f}};
  for (int axis = 0; axis < 3; ++axis) {
    for (const auto& d : directions) {
      float angles[3];
      RotationAnglesToAxis(angles, d, axis);
      EXPECT_EQ(angles[axis], 0.0f);
      MTransform t;
      t.SetRotationTranslation(angles[0], angles[1], angles[2], 0, 0, 0);
      float v[3] = {0, 0, 0};
      v[axis] = 1;
      t.Apply(v[0], v[1], v[2]);
      const double length =
          std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i], d[i] / length, 2e-5) << "axis " << axis << " component " << i;
      }
    }
  }
  float angles[3] = {9, 9, 9};
  const float zero[3] = {0, 0, 0};
  RotationAnglesToAxis(angles, zero, 2);
  EXPECT_EQ(angles[0], 0.0f);
  EXPECT_EQ(angles[1], 0.0f);
  EXPECT_EQ(angles[2], 0.0f);
  // The z axis onto −z: a half turn.
  const float down[3] = {0, 0, -1};
  RotationAnglesToAxis(angles, down, 2);
  EXPECT_NEAR(std::fabs(angles[0]), 180.0f, 1e-4);
}
