// The primitives the creation modes build from their picks, as tables: the distance from an
// axis, and each shape from its picks, with the picks that make none.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "cad/PickedShapes.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PickedShapesTest, DistanceFromAxis) {
  const struct {
    float q[3], a[3], b[3], distance;
  } cases[] = {
      {{3, 4, 5}, {0, 0, 0}, {0, 0, 10}, 5},   // beside the axis
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 0},   // q on a
      {{0, 0, 7}, {0, 0, 0}, {0, 0, 10}, 0},   // on the axis
      {{0, 0, -7}, {0, 0, 0}, {0, 0, 10}, 0},  // on the axis behind a: the cosine −1
      {{3, 4, 0}, {1, 1, 1}, {1, 1, 1}, std::sqrt(4.0f + 9 + 1)},  // no axis: |q − a|
      {{2, 0, 0}, {0, 0, 0}, {0, 0, 10}, 2},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(DistanceFromAxis(c.q, c.a, c.b), c.distance, 1e-5f) << c.q[0] << c.q[2];
}

TEST(PickedShapesTest, LinePlaneAndCircle) {
  LineShape line;
  const float line2[2][3] = {{1, 2, 3}, {4, 5, 6}};
  ASSERT_TRUE(LineFromPicks(line2, line));
  EXPECT_EQ(line.start[2], 3);
  EXPECT_EQ(line.end[0], 4);

  PlaneShape plane;
  const float corner[3][3] = {{0, 0, 3}, {3, 0, 3}, {0, 3, 3}};
  ASSERT_TRUE(PlaneFromPicks(corner, plane));
  EXPECT_FLOAT_EQ(plane.point[0], 3 * 0.33333334f);
  EXPECT_FLOAT_EQ(plane.point[2], 9 * 0.33333334f);
  EXPECT_EQ(plane.normal[2], 1);

  CircleShape circle;
  const float three[3][3] = {{5, 0, 0}, {0, 5, 0}, {-5, 0, 0}};
  ASSERT_TRUE(CircleFromPicks(three, circle));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(circle.centre[i], 0, 1e-6f);
  EXPECT_NEAR(circle.radius, 5, 1e-6f);
  EXPECT_EQ(circle.normal[2], 1);
  EXPECT_EQ(circle.normal[0], 0);
}

TEST(PickedShapesTest, CylinderAndCone) {
  CylinderShape cylinder;
  const float picks[3][3] = {{0, 0, 0}, {0, 0, 10}, {3, 4, 5}};
  ASSERT_TRUE(CylinderFromPicks(picks, cylinder));
  EXPECT_EQ(cylinder.direction[2], 1);
  EXPECT_EQ(cylinder.direction[0], 0);
  EXPECT_NEAR(cylinder.radius, 5, 1e-5f);
  EXPECT_EQ(cylinder.point2[2], 10);

  ConeShape cone;
  const float four[4][3] = {{0, 0, 0}, {0, 0, 10}, {2, 0, 0}, {0, 1, 10}};
  ASSERT_TRUE(ConeFromPicks(four, cone));
  EXPECT_NEAR(cone.radius1, 2, 1e-5f);
  EXPECT_NEAR(cone.radius2, 1, 1e-5f);
  EXPECT_EQ(cone.point2[2], 10);
  // An apex on the axis is a cone.
  const float apex[4][3] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 0}, {0, 3, 10}};
  ASSERT_TRUE(ConeFromPicks(apex, cone));
  EXPECT_EQ(cone.radius1, 0);
  EXPECT_NEAR(cone.radius2, 3, 1e-5f);
}

TEST(PickedShapesTest, SphereThroughFourPointsOfAKnownSphere) {
  // Four points of the sphere of radius 10 about (1, 2, 3), not in one plane.
  const float picks[4][3] = {{11, 2, 3}, {1, 12, 3}, {1, 2, 13}, {-5, -6, 3}};
  SphereShape sphere;
  ASSERT_TRUE(SphereFromPicks(picks, sphere));
  EXPECT_NEAR(sphere.centre[0], 1, 1e-3f);
  EXPECT_NEAR(sphere.centre[1], 2, 1e-3f);
  EXPECT_NEAR(sphere.centre[2], 3, 1e-3f);
  EXPECT_NEAR(sphere.radius, 10, 1e-3f);
}

// Picks that make no primitive leave the shape as it was.
TEST(PickedShapesTest, DegeneratePicksMakeNoShape) {
  const float same[4][3] = {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  const float collinear[4][3] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {5, 0, 0}};
  // On one line but for the rounding of the floats.
  const float nearly[4][3] = {
      {0.1f, 0.2f, 0.3f}, {0.2f, 0.4f, 0.6f}, {0.7f, 1.4f, 2.1f}, {5, 0, 0}};
  const float onAxis[4][3] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 4}, {0, 0, 12}};
  const float pickOnStart[3][3] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 0}};
  const float notANumber[4][3] = {{kNaN, 0, 0}, {1, 12, 3}, {1, 2, 13}, {-5, -6, 3}};
  // Far from any sphere a float can hold: the sphere through them has its centre beyond FLT_MAX.
  const float flat[4][3] = {{3e38f, 0, 0}, {-3e38f, 0, 0}, {0, 3e38f, 0}, {0, 0, 1e30f}};
  LineShape line;
  PlaneShape plane;
  CircleShape circle;
  SphereShape sphere;
  CylinderShape cylinder;
  ConeShape cone;
  EXPECT_FALSE(LineFromPicks(same, line));
  EXPECT_FALSE(PlaneFromPicks(collinear, plane));
  EXPECT_FALSE(PlaneFromPicks(same, plane));
  EXPECT_FALSE(CircleFromPicks(collinear, circle));
  EXPECT_FALSE(CircleFromPicks(same, circle));
  EXPECT_FALSE(PlaneFromPicks(nearly, plane));
  EXPECT_FALSE(CircleFromPicks(nearly, circle));
  EXPECT_FALSE(CylinderFromPicks(nearly, cylinder));
  EXPECT_FALSE(SphereFromPicks(same, sphere));
  EXPECT_FALSE(SphereFromPicks(notANumber, sphere));
  EXPECT_FALSE(SphereFromPicks(flat, sphere));
  EXPECT_FALSE(CylinderFromPicks(same, cylinder));
  EXPECT_FALSE(CylinderFromPicks(pickOnStart, cylinder));
  EXPECT_FALSE(CylinderFromPicks(onAxis, cylinder));
  EXPECT_FALSE(ConeFromPicks(same, cone));
  EXPECT_FALSE(ConeFromPicks(onAxis, cone));
  EXPECT_EQ(line.end[2], 0);
  EXPECT_EQ(plane.normal[2], 0);
  EXPECT_EQ(circle.radius, 0);
  EXPECT_EQ(sphere.radius, 0);
  EXPECT_EQ(cylinder.radius, 0);
  EXPECT_EQ(cone.radius2, 0);
}

}  // namespace
