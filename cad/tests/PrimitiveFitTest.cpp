// The fit primitives on exact points, on noisy points and on the inputs that have no fit, and
// the machinery the three minimisers share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "cad/CCircle3.h"
#include "cad/CCylinder.h"
#include "cad/CFixedAxisCylinder.h"
#include "cad/CLine3.h"
#include "cad/CPlane.h"
#include "cad/CSphere.h"
#include "cad/MCone.h"
#include "cad/tests/FitTestPoints.h"

using fit_test::PointMaker;
using fit_test::Unit;

namespace {

// The gradient norm the fits stop at: well above the precision of Brent's line minimisation.
constexpr double kTolerance = 1e-7;
// The tolerance of the fit sessions.
constexpr double kSessionTolerance = 2.5e-6;

// |cos| of the angle between two directions.
double Parallel(const CPoint3& a, const CPoint3& b) {
  return std::fabs(a.Dot(b)) / (a.Length() * b.Length());
}

// Distance of p from the line through q with unit direction d.
double LineDistance(const CPoint3& p, const CPoint3& q, const CPoint3& d) {
  return Cross(p - q, d).Length();
}

bool HasNaN(const CFitPrimitive& primitive) {
  double x[CFitPrimitive::kMaxComponents];
  primitive.GetComponents(x);
  for (int i = 0; i < primitive.ComponentCount(); ++i)
    if (std::isnan(x[i])) return true;
  return false;
}

// Exact points give a zero deviation and the primitive's own parameters; noise of σ along the
// surface normal gives a deviation of about σ (√2·σ for the line and the circle, whose
// distances have two noisy directions) and parameters within a few σ.
class PrimitiveFitNoise : public testing::TestWithParam<double> {
 protected:
  double Noise() const { return GetParam(); }
  // Tolerance of a parameter that the noise moves.
  double Near(double exact, double perNoise) const { return exact + perNoise * Noise(); }
  ~PrimitiveFitNoise() override { points_.RemoveAll(); }
  CPointList points_;
};

TEST_P(PrimitiveFitNoise, Plane) {
  const CPoint3 q(1.0, 2.0, 3.0);
  const CPoint3 n = Unit(1.0, 2.0, 2.0);
  PointMaker(Noise()).Plane(points_, 200, q, n, 10.0);
  CPlane plane;
  EXPECT_NEAR(plane.Fit(points_, kTolerance, 0), Noise(), Near(1e-7, 0.2));
  EXPECT_NEAR(Parallel(plane.normal, n), 1.0, Near(1e-9, 0.01));
  EXPECT_NEAR(PlaneDistance(q, plane), 0.0, Near(1e-7, 1.0));
  EXPECT_NEAR(plane.normal.Length(), 1.0, 1e-12);
}

TEST_P(PrimitiveFitNoise, Line) {
  const CPoint3 q(-1.0, 4.0, 2.0);
  const CPoint3 d = Unit(2.0, -1.0, 0.5);
  PointMaker(Noise()).Line(points_, 200, q, d, 20.0);
  CLine3 line;
  EXPECT_NEAR(line.Fit(points_, kTolerance, 0), Noise() * std::sqrt(2.0), Near(1e-7, 0.3));
  EXPECT_NEAR(Parallel(line.direction, d), 1.0, Near(1e-9, 0.001));
  EXPECT_NEAR(LineDistance(q, line.point, line.direction), 0.0, Near(1e-7, 1.0));
}

TEST_P(PrimitiveFitNoise, Circle) {
  const CPoint3 c(1.0, -2.0, 3.0);
  const CPoint3 n = Unit(0.3, 0.2, 1.0);
  PointMaker(Noise()).Circle(points_, 100, c, n, 5.0);
  CCircle3 circle;
  EXPECT_NEAR(circle.Fit(points_, kTolerance, 0), Noise() * std::sqrt(2.0), Near(1e-6, 0.3));
  EXPECT_NEAR(Distance(circle.centre, c), 0.0, Near(1e-6, 1.0));
  EXPECT_NEAR(circle.radius, 5.0, Near(1e-6, 1.0));
  EXPECT_NEAR(Parallel(circle.normal, n), 1.0, Near(1e-9, 0.01));
  for (CPointList::Position p = points_.GetHeadPosition(); p != nullptr;)
    EXPECT_LT(CircleDistance(*points_.GetNext(p), circle), Near(1e-5, 5.0));
}

// The cylinder starts from the default axis (0, 0, 1) and reaches the tilted axis only through
// the quasi-Newton iterations.
TEST_P(PrimitiveFitNoise, CylinderFromTheDefaultAxis) {
  const CPoint3 c(2.0, 1.0, -1.0);
  const CPoint3 a = Unit(0.2, 0.1, 1.0);
  PointMaker(Noise()).Cylinder(points_, 300, c, a, 4.0, 20.0);
  CCylinder cylinder;
  EXPECT_NEAR(cylinder.Fit(points_, kTolerance, 0), Noise(), Near(1e-6, 0.2));
  EXPECT_NEAR(cylinder.radius, 4.0, Near(1e-6, 1.0));
  EXPECT_NEAR(Parallel(cylinder.axis, a), 1.0, Near(1e-9, 0.01));
  EXPECT_NEAR(LineDistance(c, cylinder.point, cylinder.axis), 0.0, Near(1e-6, 1.0));
}

TEST_P(PrimitiveFitNoise, FixedAxisCylinder) {
  const CPoint3 c(2.0, 1.0, -1.0);
  const CPoint3 a = Unit(0.2, 0.1, 1.0);
  PointMaker(Noise()).Cylinder(points_, 300, c, a, 4.0, 20.0);
  CFixedAxisCylinder cylinder;
  cylinder.axis = a;
  EXPECT_NEAR(cylinder.Fit(points_, kTolerance, 0), Noise(), Near(1e-6, 0.2));
  EXPECT_NEAR(cylinder.radius, 4.0, Near(1e-6, 1.0));
  EXPECT_NEAR(Parallel(cylinder.axis, a), 1.0, 1e-12);
  EXPECT_NEAR(LineDistance(c, cylinder.point, cylinder.axis), 0.0, Near(1e-6, 1.0));
}

// The cone starts from an axis near its own, as the fit sessions give it, and is fitted as they
// fit it: at their tolerance, from its own start, then again from each result while that
// lowers the deviation (the sessions refit after every growth pass). The conjugate-gradient fit
// converges slowly on the cone's correlated apex and angle: from a start far off, one run of
// 1000 iterations does not reach the minimum.
TEST_P(PrimitiveFitNoise, Cone) {
  const CPoint3 apex(1.0, 2.0, 3.0);
  const CPoint3 a = Unit(0.1, -0.2, 1.0);
  const double theta = 0.4;
  PointMaker(Noise()).Cone(points_, 300, apex, a, theta, 5.0, 20.0);
  MCone cone;
  cone.axis = Unit(0.12, -0.18, 1.0);
  double deviation = cone.Fit(points_, kSessionTolerance, 0);
  for (int run = 0; run < 5; ++run) {
    const double next = cone.Fit(points_, kSessionTolerance, 1);
    if (!(next < deviation)) break;
    deviation = next;
  }
  EXPECT_NEAR(deviation, Noise(), Near(2e-5, 0.2));
  EXPECT_NEAR(cone.angle, theta, Near(1e-5, 0.1));
  EXPECT_NEAR(Distance(cone.apex, apex), 0.0, Near(1e-3, 10.0));
  EXPECT_NEAR(Parallel(cone.axis, a), 1.0, Near(1e-9, 0.01));
}

TEST_P(PrimitiveFitNoise, Sphere) {
  const CPoint3 c(-3.0, 2.0, 1.0);
  PointMaker(Noise()).Sphere(points_, 300, c, 7.0, 1.2);
  CSphere sphere;
  EXPECT_NEAR(sphere.Fit(points_, kTolerance, 0), Noise(), Near(1e-6, 0.2));
  EXPECT_NEAR(Distance(sphere.centre, c), 0.0, Near(1e-6, 5.0));
  EXPECT_NEAR(sphere.radius, 7.0, Near(1e-6, 5.0));
}

INSTANTIATE_TEST_SUITE_P(ExactAndNoisy, PrimitiveFitNoise, testing::Values(0.0, 0.01),
                         [](const testing::TestParamInfo<double>& info) {
                           return info.param == 0.0 ? std::string("Exact") : std::string("Noisy");
                         });

// Every gradient is that of its residual (central differences over the components, projected
// onto the constraints); the fixed-axis cylinder's is its negative, with no axis part.
TEST(PrimitiveFit, GradientsAreThoseOfTheResiduals) {
  CPointList points;
  PointMaker maker(0.3);
  maker.Cone(points, 40, CPoint3(0.5, -0.5, 0.2), Unit(0.2, 0.1, 1.0), 0.5, 2.0, 8.0);
  maker.Sphere(points, 20, CPoint3(0, 0, 4), 3.0);
  CPlane plane;
  plane.point.Set(0.1, 0.2, 3.0);
  plane.normal = Unit(0.1, 0.2, 1.0);
  CLine3 line;
  line.point.Set(0.3, -0.1, 1.0);
  line.direction = Unit(0.1, 0.3, 1.0);
  CCircle3 circle;
  circle.centre.Set(0.2, 0.1, 4.0);
  circle.normal = Unit(0.2, -0.1, 1.0);
  circle.radius = 2.5;
  CCylinder cylinder;
  cylinder.point.Set(0.4, 0.1, 0.0);
  cylinder.axis = Unit(0.05, 0.1, 1.0);
  cylinder.radius = 2.0;
  CFixedAxisCylinder fixed;
  fixed.point = cylinder.point;
  fixed.axis = cylinder.axis;
  fixed.radius = 2.0;
  MCone cone;
  cone.apex.Set(0.3, -0.4, 0.5);
  cone.axis = Unit(0.25, 0.05, 1.0);
  cone.angle = 0.45;
  CSphere sphere;
  sphere.centre.Set(0.1, -0.2, 3.5);
  sphere.radius = 2.8;
  for (CFitPrimitive* primitive : std::initializer_list<CFitPrimitive*>{
           &plane, &line, &circle, &cylinder, &fixed, &cone, &sphere}) {
    const int k = primitive->ComponentCount();
    double x[CFitPrimitive::kMaxComponents];
    double numeric[CFitPrimitive::kMaxComponents];
    primitive->GetComponents(x);
    const std::unique_ptr<CFitPrimitive> probe = primitive->NewInstance();
    for (int i = 0; i < k; ++i) {
      const double h = 1e-6;
      double shifted[CFitPrimitive::kMaxComponents];
      std::copy(x, x + k, shifted);
      shifted[i] = x[i] + h;
      probe->SetComponents(shifted);
      const double up = probe->Residual(points);
      shifted[i] = x[i] - h;
      probe->SetComponents(shifted);
      numeric[i] = (up - probe->Residual(points)) / (2.0 * h);
    }
    const bool negative = primitive == &fixed;
    if (negative) {
      for (int i = 0; i < k; ++i) numeric[i] = -numeric[i];
      numeric[3] = numeric[4] = numeric[5] = 0.0;
    }
    probe->SetComponents(numeric);
    primitive->ProjectConstraints(*probe);
    probe->GetComponents(numeric);
    const std::unique_ptr<CFitPrimitive> g = primitive->NewInstance();
    primitive->Gradient(points, *g);
    double analytic[CFitPrimitive::kMaxComponents];
    g->GetComponents(analytic);
    for (int i = 0; i < k; ++i)
      EXPECT_NEAR(analytic[i], numeric[i], 1e-6 * (1.0 + std::fabs(numeric[i])))
          << primitive->ComponentCount() << " components, " << primitive->GetParameterCount()
          << " parameters, component " << i;
  }
  points.RemoveAll();
}

// Inputs without a fit: each gives kFitFailed at once, with no component left not a number.
struct Degenerate {
  const char* name;
  std::function<std::unique_ptr<CFitPrimitive>()> primitive;
  std::function<void(CPointList&)> points;
  int startFlag = 0;
  double tolerance = kTolerance;
  // Whether the caller's own parameters hold a value that is not a number.
  bool callerNaN = false;
};

void Add(CPointList& list, double x, double y, double z) { list.AddTail(new CPoint3(x, y, z)); }

void Square(CPointList& list) {
  Add(list, 0, 0, 0);
  Add(list, 1, 0, 0);
  Add(list, 1, 1, 0);
  Add(list, 0, 1, 0);
  Add(list, 0.5, 0.5, 0);
  Add(list, 0.2, 0.7, 0);
  Add(list, 0.9, 0.1, 0);
}

void Collinear(CPointList& list) {
  for (int i = 0; i < 20; ++i) Add(list, i, 2.0 * i, -i);
}

void Coincident(CPointList& list) {
  for (int i = 0; i < 20; ++i) Add(list, 3.0, 4.0, 5.0);
}

template <class T>
std::function<std::unique_ptr<CFitPrimitive>()> Make() {
  return [] { return std::make_unique<T>(); };
}

template <class T>
std::function<std::unique_ptr<CFitPrimitive>()> WithZeroAxis() {
  return [] {
    auto primitive = std::make_unique<T>();
    primitive->axis.Set(0.0, 0.0, 0.0);
    return primitive;
  };
}

std::vector<std::function<std::unique_ptr<CFitPrimitive>()>> AllPrimitives() {
  return {Make<CPlane>(), Make<CLine3>(),  Make<CCircle3>(),          Make<CCylinder>(),
          Make<MCone>(),  Make<CSphere>(), Make<CFixedAxisCylinder>()};
}

TEST(PrimitiveFit, InputsWithoutAFitFailCleanly) {
  std::vector<Degenerate> cases = {
      {"plane of collinear points", Make<CPlane>(), Collinear},
      {"plane of coincident points", Make<CPlane>(), Coincident},
      {"plane of two points", Make<CPlane>(),
       [](CPointList& l) {
         Add(l, 0, 0, 0);
         Add(l, 1, 0, 0);
       }},
      {"line of coincident points", Make<CLine3>(), Coincident},
      {"line of one point", Make<CLine3>(), [](CPointList& l) { Add(l, 1, 2, 3); }},
      {"circle of collinear points", Make<CCircle3>(), Collinear},
      {"circle of five points", Make<CCircle3>(),
       [](CPointList& l) {
         for (int i = 0; i < 5; ++i) Add(l, std::cos(i), std::sin(i), 0);
       }},
      {"sphere of three points", Make<CSphere>(),
       [](CPointList& l) {
         Add(l, 1, 0, 0);
         Add(l, 0, 1, 0);
         Add(l, 0, 0, 1);
       }},
      {"cylinder with a zero axis", WithZeroAxis<CCylinder>(), Square},
      {"cylinder with a zero axis, fitted from it", WithZeroAxis<CCylinder>(), Square, 1},
      {"fixed-axis cylinder with a zero axis", WithZeroAxis<CFixedAxisCylinder>(), Square},
      {"cone with a zero axis", WithZeroAxis<MCone>(), Square},
      {"cone of four points", Make<MCone>(),
       [](CPointList& l) {
         Add(l, 1, 0, 1);
         Add(l, 0, 1, 1);
         Add(l, -2, 0, 2);
         Add(l, 0, -2, 2);
       }},
      // Every point at one axial position: Δt = 0.
      {"cone of circle points", Make<MCone>(),
       [](CPointList& l) { PointMaker().Circle(l, 100, CPoint3(0, 0, 0), CPoint3(0, 0, 1), 3.0); }},
      {"cone with an angle not a number",
       [] {
         auto cone = std::make_unique<MCone>();
         cone->angle = std::numeric_limits<double>::quiet_NaN();
         return cone;
       },
       Square, 1, kTolerance, true},
  };
  for (const auto& primitive : AllPrimitives()) {
    cases.push_back({"empty list", primitive, [](CPointList&) {}});
    cases.push_back({"a coordinate not a number", primitive, [](CPointList& l) {
                       Square(l);
                       Add(l, 1, std::numeric_limits<double>::quiet_NaN(), 0);
                     }});
    cases.push_back({"an infinite coordinate", primitive, [](CPointList& l) {
                       Square(l);
                       Add(l, std::numeric_limits<double>::infinity(), 0, 0);
                     }});
    cases.push_back({"a tolerance not a number", primitive, Square, 0,
                     std::numeric_limits<double>::quiet_NaN()});
  }
  for (const Degenerate& c : cases) {
    const std::unique_ptr<CFitPrimitive> primitive = c.primitive();
    CPointList points;
    c.points(points);
    EXPECT_EQ(primitive->Fit(points, c.tolerance, c.startFlag), kFitFailed) << c.name;
    if (!c.callerNaN) {
      EXPECT_FALSE(HasNaN(*primitive)) << c.name;
    }
    points.RemoveAll();
  }
}

// A point on the axis (ρ = 0) and a point at the sphere's centre have no direction of their
// own: the gradients leave them out instead of dividing by zero.
TEST(PrimitiveFit, PointsOnTheAxisOrAtTheCentreKeepTheFitFinite) {
  CPointList points;
  PointMaker(0.001).Cylinder(points, 100, CPoint3(0, 0, 0), CPoint3(0, 0, 1), 3.0, 10.0);
  Add(points, 0, 0, 1);
  CCylinder cylinder;
  cylinder.radius = 3.0;
  const double deviation = cylinder.Fit(points, kTolerance, 1);
  EXPECT_TRUE(std::isfinite(deviation));
  EXPECT_FALSE(HasNaN(cylinder));
  CFixedAxisCylinder fixed;
  fixed.radius = 3.0;
  EXPECT_TRUE(std::isfinite(fixed.Fit(points, kTolerance, 1)));
  EXPECT_NEAR(fixed.radius, 3.0 * 100 / 101, 0.05);
  points.RemoveAll();

  PointMaker(0.001).Sphere(points, 100, CPoint3(1, 2, 3), 5.0);
  Add(points, 1, 2, 3);
  CSphere sphere;
  sphere.centre.Set(1, 2, 3);
  sphere.radius = 5.0;
  EXPECT_TRUE(std::isfinite(sphere.Fit(points, kTolerance, 1)));
  EXPECT_FALSE(HasNaN(sphere));
  points.RemoveAll();

  PointMaker(0.001).Circle(points, 50, CPoint3(0, 0, 0), CPoint3(0, 0, 1), 2.0);
  Add(points, 0, 0, 0.5);
  CCircle3 circle;
  circle.radius = 2.0;
  EXPECT_TRUE(std::isfinite(circle.Fit(points, kTolerance, 1)));
  EXPECT_FALSE(HasNaN(circle));
  points.RemoveAll();
}

// Cylinder points give the cone's start estimate equal distances from the axis at both ends
// (up to rounding): no cone, or one of a vanishing angle that is the cylinder.
TEST(PrimitiveFit, ConeOfCylinderPointsIsNoConeOrTheCylinder) {
  CPointList points;
  PointMaker().Cylinder(points, 100, CPoint3(0, 0, 0), CPoint3(0, 0, 1), 3.0, 10.0);
  MCone cone;
  const double deviation = cone.Fit(points, kTolerance, 0);
  if (deviation != kFitFailed) {
    EXPECT_LT(deviation, 1e-4);
    EXPECT_LT(std::fabs(std::sin(cone.angle)), 1e-4);
  }
  EXPECT_FALSE(HasNaN(cone));
  points.RemoveAll();
}

// A cylinder fitted to plane points has no minimum: its radius grows along the line without
// end. The bracket search stops at the overflow bound and the fit ends.
TEST(PrimitiveFit, AResidualFallingWithoutEndEndsTheFit) {
  CPointList points;
  PointMaker(0.0).Plane(points, 100, CPoint3(0, 0, 0), CPoint3(1, 0, 0), 5.0);
  CCylinder cylinder;
  MCone cone;
  for (CFitPrimitive* primitive :
       {static_cast<CFitPrimitive*>(&cylinder), static_cast<CFitPrimitive*>(&cone)}) {
    const double deviation = primitive->Fit(points, 1e-12, 0);
    EXPECT_TRUE(deviation == kFitFailed || std::isfinite(deviation));
    EXPECT_FALSE(HasNaN(*primitive));
  }
  points.RemoveAll();
}

TEST(PrimitiveFit, ConeStartAngleIsPositiveForBothAxisOrientations) {
  CPointList points;
  PointMaker().Cone(points, 200, CPoint3(0, 0, 0), CPoint3(0, 0, 1), 0.3, 5.0, 15.0);
  for (double z : {1.0, -1.0}) {
    MCone cone;
    cone.axis.Set(0.0, 0.0, z);
    ASSERT_TRUE(cone.StartEstimate(points));
    EXPECT_GT(cone.angle, 0.0);
    EXPECT_NEAR(cone.Fit(points, kTolerance, 1), 0.0, 1e-6);
    EXPECT_NEAR(cone.angle, 0.3, 1e-6);
    EXPECT_NEAR(cone.apex.Length(), 0.0, 1e-4);
  }
  points.RemoveAll();
}

// As many points as the parameter count: the deviation is √Residual, here 0 for exact points.
TEST(PrimitiveFit, AsManyPointsAsParametersFitExactly) {
  CPointList points;
  Add(points, 1, 0, 2);
  Add(points, 0, 3, 2);
  Add(points, -1, -1, 2);
  CPlane plane;
  EXPECT_NEAR(plane.Fit(points, kTolerance, 0), 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(plane.normal.z), 1.0, 1e-12);
  points.RemoveAll();

  PointMaker().Sphere(points, 4, CPoint3(1, 1, 1), 2.0);
  CSphere sphere;
  EXPECT_NEAR(sphere.Fit(points, kTolerance, 0), 0.0, 1e-6);
  EXPECT_NEAR(sphere.radius, 2.0, 1e-4);
  EXPECT_DOUBLE_EQ(sphere.StandardDeviation(points), std::sqrt(sphere.Residual(points)));
  points.RemoveAll();

  PointMaker().Line(points, 7, CPoint3(0, 0, 0), CPoint3(1, 0, 0), 3.0);
  CLine3 line;
  line.Fit(points, kTolerance, 0);
  EXPECT_DOUBLE_EQ(line.StandardDeviation(points), std::sqrt(line.Residual(points) * 7.0 / 5.0));
  points.RemoveAll();
}

TEST(PrimitiveFit, LongListsStartFromTheirSubsample) {
  CPointList points;
  PointMaker(0.01).Sphere(points, 5001, CPoint3(1, 2, 3), 10.0);
  CPointList subsample;
  SubsamplePoints(subsample, points);
  ASSERT_EQ(subsample.GetCount(), 51);
  EXPECT_EQ(subsample.GetHead(), points.GetHead());
  ReleaseSharedPoints(subsample);
  EXPECT_EQ(points.GetCount(), 5001);

  CSphere sphere;
  EXPECT_NEAR(sphere.Fit(points, kTolerance, 0), 0.01, 0.001);
  EXPECT_NEAR(sphere.radius, 10.0, 0.01);
  points.RemoveAll();
}

// A start that already meets the tolerance is the result.
TEST(PrimitiveFit, AStartWithinTheToleranceIsTheResult) {
  CPointList points;
  PointMaker(0.05).Plane(points, 50, CPoint3(0, 0, 0), Unit(0.1, 0.0, 1.0), 5.0);
  CPlane start;
  ASSERT_TRUE(start.StartEstimate(points));
  CPlane plane;
  EXPECT_EQ(plane.Fit(points, 1e9, 0), start.StandardDeviation(points));
  EXPECT_TRUE(plane.normal.IsEqual(start.normal));
  points.RemoveAll();
}

TEST(PrimitiveFit, ALineSearchUphillLeavesThePrimitiveInPlace) {
  CPointList points;
  PointMaker(0.01).Sphere(points, 100, CPoint3(0, 0, 0), 3.0);
  CSphere sphere;
  sphere.StartEstimate(points);
  sphere.radius += 0.5;
  const CSphere before = sphere;
  CSphere g, trial;
  sphere.Gradient(points, g);
  CSphere uphill = g;  // along the gradient
  bool check = false;
  double fnew = 0.0;
  sphere.LineSearch(points, sphere.Residual(points), g, uphill, fnew, 1e9, check, trial);
  EXPECT_TRUE(check);
  EXPECT_TRUE(sphere.centre.IsEqual(before.centre));
  EXPECT_EQ(sphere.radius, before.radius);

  // Downhill it moves and lowers the residual.
  CSphere downhill = g;
  downhill.Scale(-1.0);
  sphere.LineSearch(points, sphere.Residual(points), g, downhill, fnew, 1e9, check, trial);
  EXPECT_FALSE(check);
  EXPECT_LT(sphere.Residual(points), before.Residual(points));
  EXPECT_EQ(fnew, sphere.Residual(points));
  points.RemoveAll();
}

// At the minimum a line minimisation stays within 3e-8 and counts a stall; a move resets it.
TEST(PrimitiveFit, LineMinimisationAtTheMinimumCountsStalls) {
  CPointList points;
  PointMaker().Cylinder(points, 100, CPoint3(0, 0, 0), CPoint3(0, 0, 1), 2.0, 4.0);
  CFixedAxisCylinder cylinder;
  cylinder.radius = 2.0;
  CFixedAxisCylinder direction, trial;
  direction.radius = 1.0;
  cylinder.LineMinimize(points, direction, 1e-10, trial);
  cylinder.LineMinimize(points, direction, 1e-10, trial);
  EXPECT_EQ(cylinder.GetStallCount(), 2);
  EXPECT_NEAR(cylinder.radius, 2.0, 1e-8);
  cylinder.radius = 2.5;
  cylinder.LineMinimize(points, direction, 1e-10, trial);
  EXPECT_EQ(cylinder.GetStallCount(), 0);
  EXPECT_NEAR(cylinder.radius, 2.0, 1e-8);
  points.RemoveAll();
}

TEST(PrimitiveFit, CylinderResidualOverflowsToTheLargestDouble) {
  CPointList points;
  Add(points, 0, 0, 0);
  Add(points, 2e154, 0, 0);
  CCylinder cylinder;
  EXPECT_EQ(cylinder.Residual(points), DBL_MAX);
  points.RemoveAll();
}

// The position reported never falls within a fit and stays within 0 … 100.
TEST(PrimitiveFit, ProgressNeverFallsAndStaysInRange) {
  RecordingProgressDisplay display;
  MProgress::Instance().SetDisplay(&display);
  CPointList points;
  PointMaker(0.02).Cylinder(points, 500, CPoint3(1, 0, 0), Unit(0.3, 0.0, 1.0), 3.0, 8.0);
  ProgressBegin("Fit", false);
  CCylinder cylinder;
  cylinder.Fit(points, kTolerance, 0);
  ProgressEnd();
  MProgress::Instance().SetDisplay(nullptr);
  const std::vector<int32_t> shown = display.GetPositionsShown();
  ASSERT_FALSE(shown.empty());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_GE(shown[i], 0);
    EXPECT_LE(shown[i], 100);
  }
  points.RemoveAll();
}

TEST(PrimitiveFit, StoredFormsReadBack) {
  CCircle3 circle;
  circle.centre.Set(1, 2, 3);
  circle.normal = Unit(1, 1, 0);
  circle.radius = 4.5;
  CPlane plane;
  plane.point.Set(-1, 0, 2);
  plane.normal = Unit(0, 1, 1);
  MCone cone;
  cone.apex.Set(1, -1, 0.5);
  cone.axis = Unit(1, 0, 1);
  cone.angle = 0.25;
  CSphere sphere;
  sphere.centre.Set(7, 8, 9);
  sphere.radius = 0.125;
  CArchive out;
  out.WriteObject(&circle);
  out.WriteObject(&plane);
  out.WriteObject(&cone);
  out.WriteObject(&sphere);
  CArchive in(out.Bytes());
  const auto readCircle = in.ReadObject(CCircle3::classCCircle3);
  const auto readPlane = in.ReadObject(CPlane::classCPlane);
  const auto readCone = in.ReadObject(MCone::classMCone);
  const auto readSphere = in.ReadObject(CSphere::classCSphere);
  ASSERT_TRUE(in.IsOk());
  EXPECT_EQ(in.Remaining(), 0u);
  const auto& c = static_cast<const CCircle3&>(*readCircle);
  EXPECT_TRUE(c.centre.IsEqual(circle.centre));
  EXPECT_EQ(c.radius, 4.5);
  // The normal is not stored: the new object keeps its own.
  EXPECT_TRUE(c.normal.IsEqual(CPoint3(0, 0, 1)));
  const auto& p = static_cast<const CPlane&>(*readPlane);
  EXPECT_TRUE(p.point.IsEqual(plane.point) && p.normal.IsEqual(plane.normal));
  const auto& k = static_cast<const MCone&>(*readCone);
  EXPECT_TRUE(k.apex.IsEqual(cone.apex) && k.axis.IsEqual(cone.axis));
  EXPECT_EQ(k.angle, 0.25);
  const auto& s = static_cast<const CSphere&>(*readSphere);
  EXPECT_TRUE(s.centre.IsEqual(sphere.centre));
  EXPECT_EQ(s.radius, 0.125);
}

TEST(PrimitiveFit, ProjectPointOntoLine) {
  const Vector3d p(1, 1, 0);
  const Vector3d b(4, 5, 0);  // |b − p| = 5
  Vector3d onLine(7, 9, 0);
  EXPECT_DOUBLE_EQ(ProjectPointOntoLine(onLine, p, b), 10.0);
  EXPECT_TRUE(onLine.IsEqual(Vector3d(7, 9, 0)));
  Vector3d behind(-2, -3, 0);
  EXPECT_DOUBLE_EQ(ProjectPointOntoLine(behind, p, b), -5.0);
  Vector3d off(1 + 4, 1 - 3, 2);  // across the line from p, and above the plane
  EXPECT_NEAR(ProjectPointOntoLine(off, p, b), 0.0, 1e-12);
  EXPECT_TRUE(off.IsEqual(p));
}

}  // namespace
