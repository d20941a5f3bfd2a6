/*
 * Tests how a view point turns centre, target, rotation and window into transforms, comparing it
 * with matrices built independently in Eigen. Setting any of these values changes the transform
 * that later reads return. When a finished transform is given instead, the angles are marked stale
 * and are worked out at the first request for them. The remaining tests cover which values take
 * part in equality, how the window is fitted to pixels, and what a copy carries over.
 */
#include "objects/IVViewPoint.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"

namespace {

// The nine floats are stored row by row: m[5] is row 1, column 2.
Eigen::Matrix3d MatrixOf(const float m[9]) {
  Eigen::Matrix3d out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out(r, c) = m[3 * r + c];
  return out;
}

// M = Rx(ax) · Ry(ay) · Rz(az), right-handed, degrees.
Eigen::Matrix3d Rotation(double ax, double ay, double az) {
  const double d = 3.14159265358979323846 / 180.0;
  return (Eigen::AngleAxisd(ax * d, Eigen::Vector3d::UnitX()) *
          Eigen::AngleAxisd(ay * d, Eigen::Vector3d::UnitY()) *
          Eigen::AngleAxisd(az * d, Eigen::Vector3d::UnitZ()))
      .toRotationMatrix();
}

// The transform works in floats, so the doubles are narrowed on the way in, and callers compare
// with a tolerance.
Eigen::Vector3d Apply(const MTransform& t, const Eigen::Vector3d& p) {
  float x = float(p.x()), y = float(p.y()), z = float(p.z());
  t.Apply(x, y, z);
  return {x, y, z};
}

TEST(IVViewPointTest, ANewViewPointLooksStraightAndIsChanged) {
  IVViewPoint view;
  EXPECT_TRUE(view.IsChanged());
  EXPECT_FALSE(view.AreAnglesStale());
  EXPECT_EQ(MatrixOf(view.GetViewTransform().Matrix()), Eigen::Matrix3d::Identity());
  float a[3];
  view.GetRotation(a[0], a[1], a[2]);
  EXPECT_EQ(Eigen::Vector3f(a[0], a[1], a[2]), Eigen::Vector3f::Zero());
}

TEST(IVViewPointTest, TheRotationIsTheProductOfTheThreeAxisRotations) {
  const double angles[][3] = {{30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 120, 30}, {-75, 33, 190}};
  for (const auto& a : angles) {
    IVViewPoint view;
    view.SetRotation(float(a[0]), float(a[1]), float(a[2]));
    const Eigen::Matrix3d expected = Rotation(a[0], a[1], a[2]);
    EXPECT_TRUE(MatrixOf(view.GetViewTransform().Matrix()).isApprox(expected, 1e-6));
    // The inverse of a pure rotation is its transpose, which checks the stored inverse without
    // computing one.
    EXPECT_TRUE(MatrixOf(view.GetViewTransform().Inverse()).isApprox(expected.transpose(), 1e-6));
  }
}

TEST(IVViewPointTest, TheSceneTurnsAboutTheCentreOntoTheTarget) {
  IVViewPoint view;
  view.SetCentre(10, 20, 30);
  view.SetRotation(15, 25, 35);
  // SetCentre makes the point its own target as well, so it stays in place under the rotation.
  EXPECT_TRUE(
      Apply(view.GetViewTransform(), {10, 20, 30}).isApprox(Eigen::Vector3d(10, 20, 30), 1e-5));
  view.SetCentreTarget(1, 2, 3, -4, 5, 6);
  EXPECT_TRUE(Apply(view.GetViewTransform(), {1, 2, 3}).isApprox(Eigen::Vector3d(-4, 5, 6), 1e-5));
  const Eigen::Vector3d p(7, -8, 9);
  // The order matters: move the centre to the origin, rotate, then move to the target. Rotating
  // first would swing the centre away from its target.
  const Eigen::Vector3d expected =
      Rotation(15, 25, 35) * (p - Eigen::Vector3d(1, 2, 3)) + Eigen::Vector3d(-4, 5, 6);
  EXPECT_TRUE(Apply(view.GetViewTransform(), p).isApprox(expected, 1e-5));
}

TEST(IVViewPointTest, AnglesOfAGivenTransformAreDerivedOnce) {
  MTransform given;
  given.SetRotationTranslation(10, 120, 30, 0, 0, 0);
  IVViewPoint view;
  view.SetCentre(1, 1, 1);
  // Clears the flag a new view point starts with; otherwise the check after SetTransform would
  // prove nothing.
  view.ClearChanged();
  view.SetTransform(given);
  EXPECT_TRUE(view.IsChanged());
  EXPECT_TRUE(view.AreAnglesStale());
  // The centre still lands on the target.
  EXPECT_TRUE(Apply(view.GetViewTransform(), {1, 1, 1}).isApprox(Eigen::Vector3d(1, 1, 1), 1e-5));
  float a[3];
  view.GetRotation(a[0], a[1], a[2]);
  EXPECT_FALSE(view.AreAnglesStale());
  // The rotations are compared and not the angles, because different triples describe the same
  // turn: (10, 120, 30) and (190, 60, 210) give one matrix.
  EXPECT_TRUE(Rotation(a[0], a[1], a[2]).isApprox(Rotation(10, 120, 30), 1e-5));
  float b[3];
  view.GetRotation(b[0], b[1], b[2]);
  EXPECT_EQ(Eigen::Vector3f(a[0], a[1], a[2]), Eigen::Vector3f(b[0], b[1], b[2]));
}

TEST(IVViewPointTest, EqualityComparesTheThirteenStoredValuesOnly) {
  IVViewPoint first, second;
  first.SetWindow(0, 0, 100, 50);
  second.SetWindow(0, 0, 100, 50);
  MTransform turned;
  turned.SetRotationTranslation(0, 0, 90, 0, 0, 0);
  second.SetTransform(turned);
  // The second view is turned by 90 degrees through its transform alone, and the two still count
  // as equal because the transform takes no part in the comparison.
  EXPECT_TRUE(first.Equals(second));
  second.SetWindow(0, 0, 100, 51);
  EXPECT_TRUE(first.NotEquals(second));
  first.SetCentreTarget(0, 0, 0, 0, 0, 1);
  // Brings the window back to that of the first view, so the target's z, 0 against 1, accounts for
  // the difference.
  second.SetWindow(0, 0, 100, 50);
  EXPECT_FALSE(first.Equals(second));
}

TEST(IVViewPointTest, TheWindowMapsOntoThePixelRectangle) {
  IVViewPoint view;
  view.SetWindow(-50, -50, 49, 49);
  MTransform toPixels;
  // The window spans 99 units each way and the pixels 199 by 99, so the ratios are about 2.01 and
  // 1, and the smaller one keeps the whole window visible. The centre (-0.5, -0.5) goes to (99.5,
  // 49.5), a shift of (100, 50), which takes (10, 0) to (110, 50).
  view.GetWindowTransform(toPixels, 0, 0, 199, 99);
  // One scale, the smaller ratio (1), the centres mapped onto each other.
  EXPECT_TRUE(Apply(toPixels, {-0.5, -0.5, 0}).isApprox(Eigen::Vector3d(99.5, 49.5, 0), 1e-5));
  EXPECT_TRUE(Apply(toPixels, {10, 0, 0}).isApprox(Eigen::Vector3d(110, 50, 0), 1e-5));
  view.SetRotation(0, 0, 90);
  view.GetWindowTransform(toPixels, 0, 0, 199, 99);
  // The view turns (10, 0) to (0, 10) before the window shift of (100, 50) is added, which gives
  // (100, 60).
  EXPECT_TRUE(Apply(toPixels, {10, 0, 0}).isApprox(Eigen::Vector3d(100, 60, 0), 1e-4));
}

TEST(IVViewPointTest, CopiesTakeEveryValue) {
  IVViewPoint view;
  view.SetCentreTarget(1, 2, 3, 4, 5, 6);
  view.SetRotation(5, 6, 7);
  view.SetWindow(1, 2, 3, 4);
  view.ClearChanged();
  MObjectRef original;
  // The view lives on the stack, so the handle merely borrows it for CreateLike and must let go
  // before the view goes out of scope.
  original.AssignObject(&view);
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(original));
  IVViewPoint* made = IVViewPoint::From(copy.GetObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->Equals(view));
  // The flag was cleared on the original, so the copy does not inherit it: a copy starts as
  // changed.
  EXPECT_TRUE(made->IsChanged());
  EXPECT_TRUE(MatrixOf(made->GetViewTransform().Matrix())
                  .isApprox(MatrixOf(view.GetViewTransform().Matrix())));
  original.Release();
}

}  // namespace
