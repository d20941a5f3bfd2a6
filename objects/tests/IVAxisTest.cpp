/*
 * Checks how an axis turns its three-letter code, scales and origin into a transform. Most tests
 * fill an IVAxisOrient, ask it for an MTransform and compare the mapped points or the raw matrices
 * with values worked out apart from the class. ExpectedDirections restates the letter rule
 * independently, so the sweep over codes does not test the axis against itself. The remaining
 * tests cover the plain axis, the defaults, unusual codes and scales, and copying through object
 * handles.
 */
#include "objects/IVAxis.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"

namespace {

using Matrix3 = Eigen::Matrix3d;

// The nine floats are read row by row, so m[3] is row 1, column 0. A column-wise reading would
// turn each permutation into its inverse.
Matrix3 MatrixOf(const float m[9]) {
  Matrix3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out(r, c) = m[3 * r + c];
  return out;
}

// MTransform::Apply overwrites its three arguments, so the point goes through a local float array
// and comes back with float precision only.
Eigen::Vector3d Apply(const MTransform& t, double x, double y, double z) {
  float p[3] = {float(x), float(y), float(z)};
  t.Apply(p[0], p[1], p[2]);
  return {p[0], p[1], p[2]};
}

// The direction matrix by the axis rule, built independently: the letters claim their rows of
// "RBP" in order, a letter that is none of the six or whose row is taken counts as X, and the X
// columns take the free rows in ascending order.
Matrix3 ExpectedDirections(const std::string& code) {
  // The position in either string is the row: R and L share row 0, B and T row 1, P and A row 2.
  // The second string gives the sign -1.
  const std::string positive = "RBP", negative = "LTA";
  Matrix3 m = Matrix3::Zero();
  bool taken[3] = {false, false, false};
  bool placed[3] = {false, false, false};
  for (int c = 0; c < 3; ++c) {
    const char letter = c < int(code.size()) ? code[size_t(c)] : 'X';
    int row = int(positive.find(letter));
    double sign = 1.0;
    if (row < 0) {
      row = int(negative.find(letter));
      sign = -1.0;
    }
    // For "RLB", R takes row 0, L finds it taken and is left unplaced, and B takes row 1. The loop
    // below then gives column 1 the free row 2 with sign +1.
    if (row < 0 || taken[row]) continue;
    taken[row] = placed[c] = true;
    m(row, c) = sign;
  }
  // There are as many unplaced columns as free rows, so the inner search stops before it runs past
  // row 2.
  for (int c = 0, row = 0; c < 3; ++c) {
    if (placed[c]) continue;
    while (taken[row]) ++row;
    taken[row] = true;
    m(row, c) = 1.0;
  }
  return m;
}

TEST(IVAxisTest, ThePlainAxisIsTheIdentity) {
  MObjectRef axis("IVAxis");
  ASSERT_NE(IVAxis::From(axis.GetObject()), nullptr);
  EXPECT_EQ(IVAxisOrient::From(axis.GetObject()), nullptr);
  MTransform t;
  // The transform starts as a translation, so the identity result shows that GetTransform replaces
  // what was there.
  t.SetTranslationFor(0, 0, 0, 5, 5, 5);
  IVAxis::From(axis.GetObject())->GetTransform(t);
  EXPECT_TRUE(Apply(t, 1, 2, 3).isApprox(Eigen::Vector3d(1, 2, 3)));
}

TEST(IVAxisTest, ANewOrientedAxisIsRBPWithUnitScale) {
  IVAxisOrient axis;
  EXPECT_STREQ(axis.GetCode(), "RBP");
  float s[3], o[3];
  axis.GetScale(s[0], s[1], s[2]);
  axis.GetOrigin(o[0], o[1], o[2]);
  EXPECT_EQ(Eigen::Vector3f(s[0], s[1], s[2]), Eigen::Vector3f(1, 1, 1));
  EXPECT_EQ(Eigen::Vector3f(o[0], o[1], o[2]), Eigen::Vector3f(0, 0, 0));
  MTransform t;
  axis.GetTransform(t);
  EXPECT_EQ(MatrixOf(t.Matrix()), Matrix3::Identity());
  EXPECT_EQ(MatrixOf(t.Inverse()), Matrix3::Identity());
  EXPECT_TRUE(axis.IsKindOf(&IVAxis::classIVAxis));
  EXPECT_NE(axis.Cast(&IVAxis::classIVAxis), nullptr);
}

TEST(IVAxisTest, MapsByCodeScaleAndOrigin) {
  // The scale belongs to the input axis, before the letters reorder it. In the "PRB" case x = 1 is
  // doubled and lands in row 2, y = 2 goes to row 0 and z = 3 to row 1, which gives (2, 3, 2).
  const struct {
    const char* code;
    float scale[3];
    float origin[3];
    Eigen::Vector3d in, out;
  } cases[] = {
      {"LTA", {1, 1, 1}, {0, 0, 0}, {1, 2, 3}, {-1, -2, -3}},
      {"XBP", {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
      {"RBP", {0.5f, 0.5f, 2.0f}, {0, 0, 0}, {2, 2, 1}, {1, 1, 2}},
      {"XXX", {1, 1, 1}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
      {"RBP", {1, 1, 1}, {10, 20, 30}, {1, 2, 3}, {11, 22, 33}},
      {"PRB", {2, 1, 1}, {0, 0, 0}, {1, 2, 3}, {2, 3, 2}},
  };
  for (const auto& c : cases) {
    IVAxisOrient axis;
    axis.Set(c.code, c.scale[0], c.scale[1], c.scale[2], c.origin[0], c.origin[1], c.origin[2]);
    MTransform t;
    axis.GetTransform(t);
    EXPECT_TRUE(Apply(t, c.in.x(), c.in.y(), c.in.z()).isApprox(c.out)) << c.code;
  }
}

// Every code the axis can hold gives a signed permutation, so the transpose is the inverse; the
// matrices equal the ones Eigen builds from the rule, scaled.
TEST(IVAxisTest, EveryCodeGivesAnInvertibleSignedPermutation) {
  // Q and the lower-case r stand for unknown letters, as matching is case-sensitive. Nine letters
  // in three places make 729 codes, repeats included.
  const std::string letters = "RLBTPAXQr";
  for (char a : letters) {
    for (char b : letters) {
      for (char c : letters) {
        const std::string code{a, b, c};
        IVAxisOrient axis;
        axis.Set(code.c_str(), 0.5f, 2.0f, 4.0f, 1, 2, 3);
        MTransform t;
        axis.GetTransform(t);
        const Matrix3 o = ExpectedDirections(code);
        ASSERT_EQ(std::abs(o.determinant()), 1.0) << code;
        // Multiplying by the diagonal on the right scales the columns, that is the input axes. On
        // the left it would scale the output rows.
        const Matrix3 expected = o * Eigen::Vector3d(0.5, 2.0, 4.0).asDiagonal();
        ASSERT_TRUE(MatrixOf(t.Matrix()).isApprox(expected)) << code;
        ASSERT_TRUE(MatrixOf(t.Inverse()).isApprox(expected.inverse())) << code;
        ASSERT_TRUE((MatrixOf(t.Matrix()) * MatrixOf(t.Inverse())).isIdentity(1e-6)) << code;
      }
    }
  }
}

TEST(IVAxisTest, CodesAreHeldAsThreeLettersAndScalesStayUsable) {
  IVAxisOrient axis;
  axis.SetCode("RBPA");
  EXPECT_STREQ(axis.GetCode(), "RBP");
  axis.SetCode("L");
  EXPECT_STREQ(axis.GetCode(), "LXX");
  // A null code leaves the previous one in place.
  axis.SetCode(nullptr);
  EXPECT_STREQ(axis.GetCode(), "LXX");
  axis.SetScale(0.0f, -2.0f, std::nanf(""));
  float s[3];
  axis.GetScale(s[0], s[1], s[2]);
  EXPECT_EQ(Eigen::Vector3f(s[0], s[1], s[2]), Eigen::Vector3f(1, 1, 1));
  // An infinite scale reads back as 1, while the tiny but positive 1e-30 is kept as it is.
  axis.SetScale(INFINITY, 3.0f, 1e-30f);
  axis.GetScale(s[0], s[1], s[2]);
  EXPECT_EQ(Eigen::Vector3f(s[0], s[1], s[2]), Eigen::Vector3f(1, 3, 1e-30f));
}

TEST(IVAxisTest, PlacePointAndCopies) {
  IVAxisOrient axis;
  axis.Set("LBA", 2, 2, 3, 0, 0, 0);
  axis.PlacePoint(0, 0, 0, 5, 6, 7);
  float o[3];
  axis.GetOrigin(o[0], o[1], o[2]);
  EXPECT_EQ(Eigen::Vector3f(o[0], o[1], o[2]), Eigen::Vector3f(5, 6, 7));
  // The origin is solved from the scaled directions: "LBA" with 2, 2, 3 takes (1, 1, 1) to (-2, 2,
  // -3), so the origin has to become (2, -2, 3) for the point to land on zero.
  axis.PlacePoint(1, 1, 1, 0, 0, 0);
  MTransform t;
  axis.GetTransform(t);
  EXPECT_TRUE(Apply(t, 1, 1, 1).isZero(1e-6));

  MObjectRef original;
  original.AssignObject(&axis);
  MObjectRef copy;
  ASSERT_TRUE(copy.CreateLike(original));
  IVAxisOrient* made = IVAxisOrient::From(copy.GetObject());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, &axis);
  EXPECT_STREQ(made->GetCode(), "LBA");
  MTransform u;
  made->GetTransform(u);
  EXPECT_TRUE(Apply(u, 1, 1, 1).isZero(1e-6));
  original.Release();
}

}  // namespace
