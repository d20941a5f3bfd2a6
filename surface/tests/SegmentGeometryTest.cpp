/*
 * Checks plane segment predicates, angles, parameters, distances and triangle functions against
 * results worked out by hand. The tables for segment intersection and for turns hold small points
 * that pass through Scale before each call, so one row is tried near the origin and again far out,
 * where rounding would show. The triangle tests build their input through Triangle, which fills a
 * mesh local to the test. Several cases sit one unit from a different answer at coordinates near
 * ±2·10⁹, so they fail if the arithmetic loses the last digit.
 */
#include "surface/mesh/SegmentGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/TriangleGeometry.h"

namespace {

// A point in table units; it becomes a coordinate only through Scale. The members are 64-bit, so
// the multiplication by the factor is done in 64 bits.
struct Point {
  int64_t x, y;
};

// The points of the cases, at the scale of the table and at ±10⁹: ×10⁸, shifted by −10⁹, where
// products of line values pass 10³⁶.
struct Scale {
  int64_t factor;
  int64_t shift;
  // The casts need results that fit int32_t. At the large scale that limits table coordinates to
  // -11..31: 20 becomes 1000000000 and -5 becomes -1500000000, while 32 would give 2200000000 and
  // no longer fit.
  MVertex Of(Point p) const {
    return MVertex(int32_t(p.x * factor + shift), int32_t(p.y * factor + shift), 0);
  }
  // The expected coordinate for a table value, by the same formula as Of but left in double, which
  // holds these whole numbers exactly.
  double At(int64_t v) const { return double(v * factor + shift); }
};
constexpr Scale kScales[] = {{1, 0}, {100000000, -1000000000}};

TEST(SegmentIntersection2D, CodesAndMeetingPoints) {
  // `at` is in table units and is read only when hasPoint is set, so rows without a single meeting
  // point leave it empty.
  struct Case {
    Point p1, p2, p3, p4;
    int code;
    bool hasPoint;
    Point at;
  };
  // A common end gives kSegmentEndTouches when the segments meet at a bend, as in the second row,
  // and kSegmentsShareEnd when they continue each other on one line. More than one common point is
  // an overlap and has no meeting point. A segment of length zero gets its own code even where its
  // point lies on the other segment.
  const Case cases[] = {
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, kSegmentsCross, true, {5, 0}},
      {{0, 0}, {10, 0}, {10, 0}, {10, 5}, kSegmentEndTouches, true, {10, 0}},
      {{0, 0}, {10, 0}, {5, 0}, {5, 5}, kSegmentEndTouches, true, {5, 0}},
      {{0, 0}, {10, 0}, {10, 0}, {20, 0}, kSegmentsShareEnd, true, {10, 0}},
      {{0, 0}, {10, 0}, {-5, 0}, {0, 0}, kSegmentsShareEnd, true, {0, 0}},
      {{0, 0}, {10, 0}, {5, 0}, {20, 0}, kSegmentsOverlap, false, {}},
      {{0, 0}, {10, 0}, {-5, 0}, {20, 0}, kSegmentsOverlap, false, {}},  // B covers A
      {{0, 0}, {10, 0}, {0, 0}, {10, 0}, kSegmentsOverlap, false, {}},
      {{0, 0}, {10, 0}, {11, 0}, {20, 0}, kSegmentsApart, false, {}},  // boxes apart
      {{0, 0}, {10, 10}, {12, 12}, {20, 20}, kSegmentsApart, false, {}},
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, kSegmentsApart, false, {}},   // parallel lines
      {{0, 0}, {10, 10}, {0, 10}, {4, 6}, kSegmentsApart, false, {}},  // lines cross later
      {{0, 0}, {0, 0}, {-5, -5}, {5, 5}, kSegmentZeroLength, false, {}},
      {{0, 0}, {10, 0}, {3, 0}, {3, 0}, kSegmentZeroLength, false, {}},
  };
  for (const Scale& scale : kScales) {
    for (const Case& c : cases) {
      // No expected point has a coordinate of -1 at either scale, so a call that reports a meeting
      // point but leaves `out` unwritten fails the checks below.
      Vector3d out(-1, -1, -1);
      const int code = SegmentIntersection2D(out, scale.Of(c.p1), scale.Of(c.p2), scale.Of(c.p3),
                                             scale.Of(c.p4));
      EXPECT_EQ(code, c.code) << c.p3.x << "," << c.p3.y << " scale " << scale.factor;
      if (c.hasPoint) {
        EXPECT_DOUBLE_EQ(out.x, scale.At(c.at.x)) << c.p3.x << " scale " << scale.factor;
        EXPECT_DOUBLE_EQ(out.y, scale.At(c.at.y)) << c.p3.x << " scale " << scale.factor;
      }
    }
  }
}

TEST(SegmentIntersection2D, NearlyParallelSegmentsFarOutAreStillExact) {
  // Two segments across the whole int32 range whose lines differ by one unit at one end: the
  // line values round to equal doubles, the exact test keeps them apart.
  const MVertex p1(-2000000000, -2000000000, 0), p2(2000000000, 2000000000, 0);
  // Both ends lie on y = x + 1, parallel to the first segment on y = x, so the two never meet
  // although their boxes overlap almost entirely.
  const MVertex p3(-2000000000, -1999999999, 0), p4(2000000000, 2000000001, 0);
  Vector3d out;
  EXPECT_EQ(SegmentIntersection2D(out, p1, p2, p3, p4), kSegmentsApart);
  // Moving the far end down by one unit puts it on p2. The code is kSegmentEndTouches and not
  // kSegmentsShareEnd, because p3 is still one unit off the line and the segments are not
  // collinear.
  const MVertex q4(2000000000, 2000000000, 0);
  EXPECT_EQ(SegmentIntersection2D(out, p1, p2, p3, q4), kSegmentEndTouches);
  EXPECT_EQ(out.x, 2000000000.0);
}

// The angle is the counterclockwise turn at b from the ray towards a to the ray towards c. With a
// to the west of b at 180° and c to the north at 90°, the turn is 90 - 180 = -90, given as 270.
// Going straight back gives 0. If a or c coincides with b there is no ray, and the result is 180.
TEST(Angle2D, TurnsOfThePathInDegrees) {
  struct Case {
    Point a, b, c;
    double degrees;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {20, 0}, 180.0},   {{0, 0}, {10, 0}, {0, 0}, 0.0},
      {{0, 0}, {10, 0}, {10, 10}, 270.0},  {{0, 0}, {10, 0}, {10, -10}, 90.0},
      {{0, 0}, {10, 0}, {20, -10}, 135.0}, {{0, 0}, {10, 0}, {0, 10}, 315.0},
      {{0, 0}, {0, 0}, {10, 10}, 180.0},   {{0, 0}, {10, 0}, {10, 0}, 180.0},
  };
  for (const Scale& scale : kScales) {
    for (const Case& c : cases) {
      // EXPECT_NEAR knows nothing of the wrap at 360, so the path that turns straight back must
      // come out at 0 and not just below 360.
      EXPECT_NEAR(Angle2D(scale.Of(c.a), scale.Of(c.b), scale.Of(c.c)), c.degrees, 1e-9)
          << c.c.x << "," << c.c.y;
      // The same turn with the middle point given in doubles, which is allowed a wider tolerance
      // than the integer form.
      const MVertex b = scale.Of(c.b);
      EXPECT_NEAR(Angle2D(scale.Of(c.a), Vector3d::FromInt(b), scale.Of(c.c)), c.degrees, 1e-6);
    }
  }
}

TEST(SegmentGeometry, InsideAngleAndTouchingPoints) {
  const MVertex apex(0, 0, 0), east(10, 0, 0), north(0, 10, 0), west(-10, 0, 0);
  // The sector runs counterclockwise from the first ray to the second, without the rays
  // themselves. Swapping east and north therefore selects the other 270°, which is why (5, -5) is
  // outside in one order and inside in the other.
  EXPECT_TRUE(IsInsideAngle(MVertex(5, 5, 0), apex, east, north));
  EXPECT_FALSE(IsInsideAngle(MVertex(5, -5, 0), apex, east, north));
  EXPECT_FALSE(IsInsideAngle(MVertex(20, 0, 0), apex, east, north)) << "on the first ray";
  EXPECT_FALSE(IsInsideAngle(MVertex(0, 20, 0), apex, east, north)) << "on the second ray";
  EXPECT_TRUE(IsInsideAngle(MVertex(5, -5, 0), apex, north, east)) << "the reflex side";
  // The apex has no direction of its own, so it is in no sector.
  EXPECT_FALSE(IsInsideAngle(apex, apex, east, north));
  // East to west is a straight angle, and the sector is the half plane above it.
  EXPECT_TRUE(IsInsideAngle(MVertex(1, 5, 0), apex, east, west));

  // A touches B at X; the angles are measured from the ray X → a2.
  const MVertex x(0, 0, 0), a1(-10, 0, 0), a2(10, 0, 0);
  // From the ray to a2, a1 lies at 180°, b1 at 90° and b2 at 270°. The ends of B are on different
  // sides of A, so the contours cross.
  EXPECT_EQ(ContourEdgeRelationAt(x, a1, a2, MVertex(0, 10, 0), MVertex(0, -10, 0)),
            kSegmentsCross);
  // Here b1 is at about 63° and b2 at about 117°, both below the 180° of a1: B touches A at X and
  // stays on one side.
  EXPECT_EQ(ContourEdgeRelationAt(x, a1, a2, MVertex(5, 10, 0), MVertex(-5, 10, 0)),
            kSegmentsApart);
  EXPECT_EQ(ContourEdgeRelationAt(x, a1, a2, MVertex(20, 0, 0), MVertex(0, 10, 0)),
            kSegmentsOverlap)
      << "b1 on the reference ray";
  EXPECT_EQ(ContourEdgeRelationAt(x, a1, a2, MVertex(-20, 0, 0), MVertex(0, 10, 0)),
            kSegmentsOverlap)
      << "b1 along a1";
  EXPECT_EQ(ContourEdgeRelationAt(x, a1, x, MVertex(0, 10, 0), MVertex(0, -10, 0)),
            kSegmentsOverlap)
      << "no reference direction";
}

TEST(SegmentGeometry, ParametersAndBetween) {
  // c coincides with a, so the segment from a to c has length zero.
  const MVertex a(0, 0, 0), b(10, 0, 0), c(0, 0, 0);
  EXPECT_DOUBLE_EQ(ParameterOnSegment(MVertex(5, 7, 0), a, b), 0.5) << "off the line counts too";
  EXPECT_DOUBLE_EQ(ParameterOnSegment(MVertex(-5, 0, 0), a, b), -0.5);
  // On a segment of length zero the parameter is 1 for the point itself and the marker -100 for
  // any other point. Callers must test for -100 before they use the value as a position.
  EXPECT_DOUBLE_EQ(ParameterOnSegment(a, a, c), 1.0);
  EXPECT_DOUBLE_EQ(ParameterOnSegment(b, a, c), -100.0);
  // The largest component picks the axis, x before y before z on ties.
  EXPECT_DOUBLE_EQ(ParameterOnSegment(MVertex(3, 6, 9), a, MVertex(10, 10, 10)), 0.3);
  // The z difference of 10 is the largest, so the result is 9 / 10; along x it would have been 3.
  EXPECT_DOUBLE_EQ(ParameterOnSegment(MVertex(3, 6, 9), a, MVertex(1, 1, 10)), 0.9);
  // The double form snaps to the ends: 1e-8 becomes 0, and a value 1e-11 short of 1 becomes 1.
  // Both differences are far larger than EXPECT_DOUBLE_EQ would forgive.
  EXPECT_DOUBLE_EQ(ParameterOnSegmentD(Vector3d(1e-8, 0, 0), a, MVertex(1, 0, 0)), 0.0);
  EXPECT_DOUBLE_EQ(ParameterOnSegmentD(Vector3d(0.99999999999, 0, 0), a, MVertex(1, 0, 0)), 1.0);
  EXPECT_DOUBLE_EQ(ParameterOnSegmentD(Vector3d(0, 0, 1), Vector3d(0, 0, 0), a), -100.0);

  EXPECT_TRUE(IsBetween(MVertex(5, 0, 0), a, b));
  EXPECT_FALSE(IsBetween(a, a, b)) << "an end point is not between";
  EXPECT_FALSE(IsBetween(b, a, b));
  // One unit off the line is enough to fail, so the point must lie exactly on the segment in x and
  // y.
  EXPECT_FALSE(IsBetween(MVertex(5, 1, 0), a, b));
  EXPECT_FALSE(IsBetween(MVertex(15, 0, 0), a, b));
  EXPECT_TRUE(IsBetween(MVertex(0, 5, 99), MVertex(0, 0, 0), MVertex(0, 10, 0))) << "x and y only";
}

TEST(SegmentGeometry, DirectionsAndDistances) {
  const MVertex o(0, 0, 0), e(10, 0, 0), n(0, 10, 0);
  EXPECT_TRUE(SegmentsSameDirection(o, e, MVertex(5, 1, 0), MVertex(25, 1, 0)));
  EXPECT_FALSE(SegmentsSameDirection(o, e, e, o));
  EXPECT_FALSE(SegmentsSameDirection(o, e, o, n)) << "perpendicular: false with the trace";
  // The second direction rises 0.1 over 3 and still counts as the same, so the segments need not
  // be exactly parallel.
  EXPECT_TRUE(SegmentsSameDirection(o, e, Vector3d(0, 0, 0), Vector3d(3, 0.1, 0)));

  EXPECT_DOUBLE_EQ(Distance(o, MVertex(3, 4, 0)), 5.0);
  EXPECT_DOUBLE_EQ(Distance(o, Vector3d(0, 0, -2.5)), 2.5);
  EXPECT_DOUBLE_EQ(DistanceToLine(MVertex(5, 7, 0), o, e), 7.0);
  EXPECT_DOUBLE_EQ(DistanceToLine(MVertex(3, 4, 0), o, o), 5.0) << "a = b: distance to a";
  // The distance is taken in space: the line is the y axis and the point is 3 above it in z.
  EXPECT_DOUBLE_EQ(DistanceToLine(Vector3d(0, 0, 3), Vector3d(0, 0, 0), n), 3.0);
}

// --- Triangles -------------------------------------------------------------------------------

MTriangle* Triangle(MTriangleMesh& mesh, Point3i a, Point3i b, Point3i c) {
  // The corners reach AddTriangle in the order a, b, c, which fixes the orientation the tests rely
  // on. C++ leaves open which AddVertex call runs first, so no test may depend on the order in
  // which the vertices are created.
  return mesh.AddTriangle(mesh.AddVertex(a.x, a.y, a.z), mesh.AddVertex(b.x, b.y, b.z),
                          mesh.AddVertex(c.x, c.y, c.z));
}

TEST(TriangleGeometry, AreaAndOrientationClassInThePlane) {
  MTriangleMesh mesh;
  MTriangle* clockwise = Triangle(mesh, {0, 0, 0}, {0, 10, 0}, {10, 0, 0});
  MTriangle* counter = Triangle(mesh, {0, 0, 5}, {10, 0, 5}, {0, 10, 5});
  MTriangle* flat = Triangle(mesh, {0, 0, 9}, {5, 0, 9}, {10, 0, 9});
  // Clockwise is positive, with x to the right and y up: half of 10 · 10 is 50, and the opposite
  // order gives -50.
  EXPECT_DOUBLE_EQ(TriangleSignedArea2D(*clockwise), 50.0);
  EXPECT_DOUBLE_EQ(TriangleSignedArea2D(*counter), -50.0);
  EXPECT_DOUBLE_EQ(TriangleSignedArea2D(*flat), 0.0);
  EXPECT_EQ(TriangleOrientationClass(*clockwise), 2);
  EXPECT_EQ(TriangleOrientationClass(*counter), 1);
  EXPECT_EQ(TriangleOrientationClass(*flat), 2) << "a flat triangle turns back twice";
  MTriangle* huge = Triangle(mesh, {-2000000000, -2000000000, 1}, {-2000000000, 2000000000, 1},
                             {2000000000, -2000000000, 1});
  // Both legs are 4·10⁹ long. Twice the area is 1.6·10¹⁹, beyond the signed 64-bit range, although
  // the area of 8·10¹⁸ would fit.
  EXPECT_DOUBLE_EQ(TriangleSignedArea2D(*huge), 8e18);
}

TEST(TriangleGeometry, AxisLinesThroughATriangle) {
  MTriangleMesh mesh;
  MTriangle* t = Triangle(mesh, {0, 0, 0}, {100, 0, 0}, {0, 100, 0});
  // Axis 1 runs along z, through the face of this triangle in z = 0: (50, 50) is on the long edge
  // x + y = 100 and touches, while (60, 60) is past it. Lines along axes 2 and 3 are parallel to
  // the triangle, so they touch it when they start in its plane at z = 0 and miss it otherwise.
  const struct {
    float p[3];
    int axis;
    uint8_t hit;
  } cases[] = {
      {{10, 10, 50}, 1, kAxisLineInside}, {{50, 50, 50}, 1, kAxisLineTouches},
      {{0, 0, -5}, 1, kAxisLineTouches},  {{60, 60, 0}, 1, kAxisLineMisses},
      {{10, 10, 5}, 2, kAxisLineMisses},  {{10, 10, 0}, 2, kAxisLineTouches},
      {{0, 0, 50}, 3, kAxisLineMisses},   {{5, 50, 0}, 3, kAxisLineTouches},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AxisLineHitsTriangle(*t, c.axis, c.p), c.hit)
        << c.p[0] << "," << c.p[1] << "," << c.p[2] << " axis " << c.axis;
  }
  EXPECT_EQ(PointInTriangleAlongNormal(Vector3d(20, 20, -300), *t), kAxisLineInside);
  // This triangle stands in the plane x = 0, so the point is moved along x and judged by y = 10
  // and z = 20, inside the corner at (0, 10).
  MTriangle* wall = Triangle(mesh, {0, 0, 10}, {0, 100, 10}, {0, 0, 110});
  EXPECT_EQ(PointInTriangleAlongNormal(Vector3d(55, 10, 20), *wall), kAxisLineInside);
}

TEST(TriangleGeometry, HeightOnTheTrianglePlane) {
  MTriangleMesh mesh;
  // The plane z = 100 + x / 2.
  MTriangle* t = Triangle(mesh, {0, 0, 100}, {100, 0, 150}, {0, 100, 100});
  MVertex p(31, 7, 0);
  EXPECT_TRUE(SetZOnTrianglePlane(p, *t));
  EXPECT_EQ(p.z, 115) << "115.5 truncated";
  // The plane gives 100 - 15.5 = 84.5 here. The double form ends at a whole number as well, 84.
  Vector3d q(-31, 7, 0);
  EXPECT_TRUE(SetZOnTrianglePlane(q, *t));
  EXPECT_DOUBLE_EQ(q.z, 84.0);
  // A vertical plane has no single height over a point, so both forms return false and leave z as
  // it was.
  MTriangle* wall = Triangle(mesh, {0, 0, 0}, {0, 100, 0}, {0, 0, 100});
  MVertex r(1, 2, 3);
  EXPECT_FALSE(SetZOnTrianglePlane(r, *wall)) << "n.z = 0";
  EXPECT_EQ(r.z, 3);
  Vector3d s(1, 2, 3);
  EXPECT_FALSE(SetZOnTrianglePlane(s, *wall));
  EXPECT_EQ(s.z, 3.0);
  // Far out, where n · P0 alone passes 2^63.
  MTriangle* far =
      Triangle(mesh, {-2000000000, -2000000000, 2000000000}, {2000000000, -2000000000, 2000000000},
               {-2000000000, 2000000000, 2000000000});
  // The triangle is level, so the height is 2000000000 wherever the point lies. The cross product
  // of the edges is 1.6·10¹⁹ in z, and multiplied by that height it reaches 3.2·10²⁸.
  MVertex f(1234567, -7654321, 0);
  EXPECT_TRUE(SetZOnTrianglePlane(f, *far));
  EXPECT_EQ(f.z, 2000000000);
}

TEST(TriangleGeometry, AnglesAroundTwoPlanes) {
  const MPlane u(0.0f, 1.0f, 0.0f);  // eu = y
  const MPlane v(1.0f, 0.0f, 0.0f);  // ev = x
  // The angle has ev as its cosine part and eu as its sine part, in degrees from 0 up to 360. For
  // (0, -5) ev is 0 and eu is -5, which gives 270 and not -90. Where both are 0 the result is 0.
  EXPECT_DOUBLE_EQ(AngleAroundPlanes(MVertex(5, 0, 0), u, v), 0.0);
  EXPECT_DOUBLE_EQ(AngleAroundPlanes(MVertex(-5, 0, 0), u, v), 180.0);
  EXPECT_DOUBLE_EQ(AngleAroundPlanes(MVertex(0, 5, 0), u, v), 90.0);
  EXPECT_DOUBLE_EQ(AngleAroundPlanes(MVertex(0, -5, 0), u, v), 270.0);
  EXPECT_NEAR(AngleAroundPlanes(MVertex(-5, -5, 0), u, v), 225.0, 1e-12);
  EXPECT_DOUBLE_EQ(AngleAroundPlanes(MVertex(0, 0, 7), u, v), 0.0) << "on the line";
}

TEST(TriangleGeometry, ExactCoplanarAndCollinear) {
  const MVertex p(0, 0, 0), a(2000000000, 0, 0), b(0, 2000000000, 0);
  EXPECT_TRUE(PointsCoplanar(p, a, b, MVertex(-2000000000, 1999999999, 0)));
  // One unit of height changes the determinant from 0 to 2·10⁹ · 2·10⁹ · 1 = 4·10¹⁸ in magnitude;
  // there is no tolerance that would absorb it.
  EXPECT_FALSE(PointsCoplanar(p, a, b, MVertex(-2000000000, 1999999999, 1)));
  // The points lie on the diagonal x = y = z. Differences between them reach 4·10⁹, which no
  // longer fits 32 bits, and the last check moves one coordinate by a single unit.
  const MVertex q0(-2000000000, -2000000000, -2000000000), q1(0, 0, 0);
  const MVertex q2(1000000000, 1000000000, 1000000000), q3(2000000000, 2000000000, 2000000000);
  EXPECT_TRUE(PointsCollinear(q0, q1, q2, q3));
  EXPECT_FALSE(PointsCollinear(q0, q1, q2, MVertex(2000000000, 2000000000, 1999999999)));
}

}  // namespace
