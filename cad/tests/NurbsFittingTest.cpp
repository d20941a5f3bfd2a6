// The NURBS curve and surface fits against their targets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/MProgress.h"
#include "cad/NurbsFitting.h"
#include "cad/tests/NurbsTestTargets.h"
#include "platform/MessageBoxService.h"

namespace {

std::vector<double> Circle(int n, double radius, double z, bool closeIt) {
  std::vector<double> xyz;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    xyz.insert(xyz.end(), {radius * std::cos(a), radius * std::sin(a), z});
  }
  if (closeIt) xyz.insert(xyz.end(), {xyz[0], xyz[1], xyz[2]});
  return xyz;
}

TEST(NurbsFitting, CurveFitStoresItsDefinition) {
  const std::vector<double> xyz = Circle(40, 5.0, 2.0, false);
  TestCurveTarget target(4, 10, 0);
  MNurbsCurve start;
  target.GetDefinition(start);
  start.reserved0 = 7;
  start.tEnd = 1.0;
  target.SetDefinition(start);
  ASSERT_TRUE(NurbsCurveFit(40, xyz.data(), target));
  const MNurbsCurve& d = target.Definition();
  ASSERT_NE(d.knots, nullptr);
  ASSERT_NE(d.points, nullptr);
  EXPECT_EQ(d.order, 4);
  EXPECT_EQ(d.count, 10);
  EXPECT_EQ(d.reserved0, 7);
  double p[3];
  ASSERT_EQ(NurbsCurvePoint(d.order, d.count, d.knots, d.points, 0.0, p), 0);
  EXPECT_NEAR(p[0], 5.0, 0.01);
  EXPECT_NEAR(p[2], 2.0, 1e-9);
  // A second fit replaces the arrays (the target frees the old ones).
  ASSERT_TRUE(NurbsCurveFit(40, xyz.data(), target));
  EXPECT_EQ(target.Stored(), 3);
}

// Closed curves need count ≥ 2·order − 1: order 3 with 5 control points is taken, with 4 it is
// refused without a message. Orders outside 2 … 20 are refused as well.
TEST(NurbsFitting, CurveFitRefusesParametersOutsideItsBounds) {
  const std::vector<double> xyz = Circle(30, 4.0, 0.0, true);
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scope(sink);
  TestCurveTarget closed(3, 5, 1);
  EXPECT_TRUE(NurbsCurveFit(31, xyz.data(), closed));
  struct {
    int32_t order, count, closure, points;
  } refused[] = {{3, 4, 1, 31},  {21, 25, 0, 31}, {1, 5, 0, 31},  {4, 3, 0, 31},
                 {4, 32, 0, 31}, {4, 8, 3, 31},   {4, 8, -1, 31}, {2, 2, 0, 1}};
  for (const auto& r : refused) {
    TestCurveTarget target(r.order, r.count, r.closure);
    EXPECT_FALSE(NurbsCurveFit(r.points, xyz.data(), target)) << r.order << " " << r.count;
    EXPECT_EQ(target.Stored(), 0);
    EXPECT_EQ(target.Definition().knots, nullptr);
  }
  EXPECT_TRUE(sink.Boxes().empty());
}

// A curve through two points, and order points with count = order for orders 2 … 20.
TEST(NurbsFitting, CurvesThroughOrderPoints) {
  for (int32_t order = 2; order <= 20; ++order) {
    std::vector<double> xyz;
    for (int i = 0; i < order; ++i) xyz.insert(xyz.end(), {double(i), i % 2 * 1.0, 0.5 * i});
    TestCurveTarget target(order, order, 0);
    ASSERT_TRUE(NurbsCurveFit(order, xyz.data(), target)) << order;
    const MNurbsCurve& d = target.Definition();
    double p[3];
    NurbsCurvePoint(d.order, d.count, d.knots, d.points, 1.0, p);
    EXPECT_NEAR(p[0], order - 1.0, 1e-9);
  }
}

TEST(NurbsFitting, CoreErrorsAreShownAndLeaveTheTarget) {
  std::vector<double> same;
  for (int i = 0; i < 10; ++i) same.insert(same.end(), {1.0, 1.0, 1.0});
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scope(sink);
  TestCurveTarget target(4, 4, 0);
  EXPECT_FALSE(NurbsCurveFit(10, same.data(), target));
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text, "Parametrisation Error");
  EXPECT_EQ(target.Stored(), 0);
}

// Polylines stacked in z: ten of 40 points each, uCount 6 and vCount 12 → a 6 × 12 net that
// follows the cylinder they lie on.
TEST(NurbsFitting, SurfaceFitAcrossPolylines) {
  std::vector<double> xyz;
  std::vector<int32_t> counts;
  for (int r = 0; r < 10; ++r) {
    const std::vector<double> ring = Circle(40, 8.0, 2.0 * r, true);
    xyz.insert(xyz.end(), ring.begin(), ring.end());
    counts.push_back(41);
  }
  TestSurfaceTarget target(4, 6, 0, 4, 12, 1);
  ASSERT_TRUE(NurbsSurfaceFit(counts.data(), 10, xyz.data(), target));
  const MNurbsSurface& d = target.Definition();
  ASSERT_NE(d.points, nullptr);
  EXPECT_EQ(d.uCount, 6);
  EXPECT_EQ(d.vCount, 12);
  const NurbsSurfaceNet net = target.Net();
  for (double u = 0.0; u <= 1.0; u += 0.125) {
    for (double v = 0.0; v <= 1.0; v += 0.0625) {
      double p[3];
      ASSERT_EQ(NurbsSurfacePoint(net, u, v, p), 0);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 8.0, 0.05) << u << " " << v;
      EXPECT_GE(p[2], -1e-9);
      EXPECT_LE(p[2], 18.0 + 1e-9);
    }
  }
  // A closed v direction closes the surface.
  double a[3];
  double b[3];
  NurbsSurfacePoint(net, 0.5, 0.0, a);
  NurbsSurfacePoint(net, 0.5, 1.0, b);
  EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 0.0, 1e-9);
}

// Two slices: the u direction is a segment of order 2 between them.
TEST(NurbsFitting, SurfaceAcrossTwoSlices) {
  std::vector<double> xyz;
  for (int r = 0; r < 2; ++r) {
    const std::vector<double> ring = Circle(20, 3.0 + r, 5.0 * r, false);
    xyz.insert(xyz.end(), ring.begin(), ring.end());
  }
  const int32_t counts[] = {20, 20};
  TestSurfaceTarget target(2, 2, 0, 3, 8, 0);
  ASSERT_TRUE(NurbsSurfaceFit(counts, 2, xyz.data(), target));
  double p[3];
  ASSERT_EQ(NurbsSurfacePoint(target.Net(), 0.5, 0.0, p), 0);
  EXPECT_NEAR(p[2], 2.5, 1e-9);
  EXPECT_NEAR(p[0], 3.5, 0.01);
}

TEST(NurbsFitting, SurfaceFitRefusesOrFailsCleanly) {
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scope(sink);
  std::vector<double> xyz;
  std::vector<int32_t> counts;
  for (int r = 0; r < 5; ++r) {
    const std::vector<double> ring = Circle(20, 4.0, r, false);
    xyz.insert(xyz.end(), ring.begin(), ring.end());
    counts.push_back(20);
  }
  // The shortest polyline has fewer points than vCount.
  counts[2] = 10;
  TestSurfaceTarget shortRow(2, 3, 0, 3, 12, 0);
  EXPECT_FALSE(NurbsSurfaceFit(counts.data(), 4, xyz.data(), shortRow));
  counts[2] = 20;
  // Fewer polylines than uCount, a closed u without 2·order − 1 points, an order above 20.
  TestSurfaceTarget fewRows(2, 6, 0, 3, 8, 0);
  EXPECT_FALSE(NurbsSurfaceFit(counts.data(), 5, xyz.data(), fewRows));
  TestSurfaceTarget closedU(3, 4, 1, 3, 8, 0);
  EXPECT_FALSE(NurbsSurfaceFit(counts.data(), 5, xyz.data(), closedU));
  TestSurfaceTarget highOrder(2, 3, 0, 21, 21, 0);
  EXPECT_FALSE(NurbsSurfaceFit(counts.data(), 5, xyz.data(), highOrder));
  EXPECT_TRUE(sink.Boxes().empty());

  // The third polyline has all its points at one place: pass 1 fails there, shows the error,
  // ends its progress step and leaves the previous definition.
  TestSurfaceTarget target(2, 3, 0, 3, 8, 0);
  ASSERT_TRUE(NurbsSurfaceFit(counts.data(), 5, xyz.data(), target));
  const HPoint* previous = target.Definition().points;
  for (int i = 0; i < 20; ++i) {
    xyz[2 * 60 + 3 * i] = 1.0;
    xyz[2 * 60 + 3 * i + 1] = 2.0;
    xyz[2 * 60 + 3 * i + 2] = 2.0;
  }
  ProgressBegin("Fit", false);
  const int16_t depth = MProgress::Instance().GetStepDepth();
  EXPECT_FALSE(NurbsSurfaceFit(counts.data(), 5, xyz.data(), target));
  EXPECT_EQ(MProgress::Instance().GetStepDepth(), depth);
  ProgressEnd();
  EXPECT_EQ(target.Definition().points, previous);
  EXPECT_EQ(target.Stored(), 1);
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text, "Parametrisation Error");
}

}  // namespace
