// The primitive fits on a polyline set: points sampled from known primitives, stored as a set of
// the polyline database, give back those primitives as new objects with their records.
#include "cad/PolylineSetFits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/MCadModel.h"
#include "surface/mesh/MTriangleMesh.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "foundation/Point2i.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPointBlock.h"
#include "surface/polylines/MPolylineSet.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

MPointBlockList Polyline(const std::vector<Point2i>& points, int32_t z) {
  auto* block = static_cast<Point2i*>(std::malloc(points.size() * sizeof(Point2i)));
  for (size_t i = 0; i < points.size(); ++i) block[i] = points[i];
  MPointBlockList handle;
  handle.Get()->Attach(block, uint32_t(points.size()), z);
  return handle;
}

// One polyline per slice height (mm): the points `ring(z)` gives, in mm.
template <class Ring>
void StoreSet(MLayerdBaseGlobal& base, uint32_t index, const std::vector<double>& heights,
              Ring ring) {
  MPolylineSet set;
  ASSERT_TRUE(set.SetSliceCount(uint32_t(heights.size())));
  for (size_t s = 0; s < heights.size(); ++s) {
    std::vector<Point2i> points;
    for (const auto& [x, y] : ring(heights[s])) {
      points.push_back({int32_t(std::lround(x * 10000)), int32_t(std::lround(y * 10000))});
    }
    ASSERT_TRUE(set.GetSlice(uint32_t(s))
                    .AddPolyline(Polyline(points, int32_t(std::lround(heights[s] * 10000)))));
  }
  set.RecomputeBoxes();
  base.SelectSet(index);
  ASSERT_TRUE(base.StoreSet(set));
}

std::vector<std::pair<double, double>> Circle(double cx, double cy, double r, int n = 48) {
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < n; ++i) {
    out.push_back({cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n)});
  }
  return out;
}

TEST(PolylineSetFits, PrimitivesComeBackFromTheirSampledContours) {
  MLayerdBaseGlobal base;
  StoreSet(base, 0, {0, 5, 10, 15, 20, 25, 30, 35, 40}, [](double) { return Circle(3, -2, 10); });
  const std::vector<double> latitudes = {-15, -10, -5, 0, 5, 10, 15};
  StoreSet(base, 1, latitudes,
           [](double z) { return Circle(5, -3, std::sqrt(20.0 * 20.0 - (z - 1) * (z - 1))); });
  // The plane x = z: at each height a segment of points along y.
  StoreSet(base, 2, {0, 4, 8, 12, 16}, [](double z) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < 10; ++i) out.push_back({z, -10.0 + 2 * i});
    return out;
  });

  MObjectRef object, record;
  MString why;
  ASSERT_TRUE(FitCylinderOnSet(base, 0, object, record, &why)) << why.c_str();
  IVCylinder* cylinder = IVCylinder::From(object);
  ASSERT_NE(cylinder, nullptr);
  EXPECT_NE(IVParCylinder::From(record.GetObject()), nullptr);
  const CylinderShape& c = cylinder->GetShape();
  EXPECT_NEAR(c.radius, 10.0, 0.05);
  EXPECT_NEAR(std::fabs(c.direction[2]), 1.0, 1e-4);
  EXPECT_NEAR(std::fmin(c.point1[2], c.point2[2]), 0.0, 0.05);
  EXPECT_NEAR(std::fmax(c.point1[2], c.point2[2]), 40.0, 0.05);
  EXPECT_NEAR(c.point1[0], 3.0, 0.05);
  EXPECT_GT(cylinder->GetMesh().TriangleCount(), 0);

  ASSERT_TRUE(FitSphereOnSet(base, 1, object, record, &why)) << why.c_str();
  const SphereShape& s = IVSphere::From(object)->GetShape();
  EXPECT_NEAR(s.radius, 20.0, 0.05);
  EXPECT_NEAR(s.centre[0], 5.0, 0.05);
  EXPECT_NEAR(s.centre[1], -3.0, 0.05);
  EXPECT_NEAR(s.centre[2], 1.0, 0.05);

  ASSERT_TRUE(FitPlaneOnSet(base, 2, object, record, &why)) << why.c_str();
  const PlaneShape& p = IVPlane::From(object)->GetShape();
  const double length =
      std::sqrt(p.normal[0] * p.normal[0] + p.normal[1] * p.normal[1] + p.normal[2] * p.normal[2]);
  EXPECT_NEAR(std::fabs(p.normal[0] / length), std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(p.normal[1] / length, 0.0, 1e-4);
  EXPECT_NEAR(p.point[0] - p.point[2], 0.0, 1e-3);
  EXPECT_EQ(IVPlane::From(object)->GetMesh().TriangleCount(), 2);

  // A cone narrowing from radius 10 at z = 0 to 2 at z = 32: its axis segment spans the set's
  // box along z, and its radii are 1 whatever it fitted.
  StoreSet(base, 3, {0, 4, 8, 12, 16, 20, 24, 28, 32},
           [](double z) { return Circle(0, 0, 10 - 0.25 * z); });
  ASSERT_TRUE(FitConeOnSet(base, 3, object, record, &why)) << why.c_str();
  const ConeShape& k = IVCone::From(object)->GetShape();
  EXPECT_EQ(k.radius1, 1.0f);
  EXPECT_EQ(k.radius2, 1.0f);
  EXPECT_NEAR(std::fabs(k.point2[2] - k.point1[2]), 32.0, 0.1);
  EXPECT_NEAR(k.point1[0], 0.0, 0.05);
}

// The same ring closed: its first point repeated at its end.
std::vector<std::pair<double, double>> ClosedCircle(double cx, double cy, double r, int n) {
  std::vector<std::pair<double, double>> out = Circle(cx, cy, r, n);
  out.push_back(out.front());
  return out;
}

TEST(PolylineSetFits, LinesAndCirclesComeBackFromTheirSampledContours) {
  MLayerdBaseGlobal base;
  // A tilted line: at height z the point (2 + 0.5 z, −1 + 0.25 z), three near points each.
  StoreSet(base, 0, {0, 4, 8, 12, 16, 20}, [](double z) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < 3; ++i) out.push_back({2 + 0.5 * z + 0.001 * i, -1 + 0.25 * z});
    return out;
  });
  MObjectRef object, record;
  MString why;
  ASSERT_TRUE(FitLineOnSet(base, 0, object, record, &why)) << why.c_str();
  IVLine* line = IVLine::From(object);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(record.GetObject(), nullptr);
  ASSERT_EQ(line->GetPointCount(), 2u);
  const LineShape& l = line->GetShape();
  // Both ends on the line, at least as far apart as the structure's ends.
  for (const float* p : {l.start, l.end}) {
    EXPECT_NEAR(p[0], 2 + 0.5 * p[2], 0.01);
    EXPECT_NEAR(p[1], -1 + 0.25 * p[2], 0.01);
  }
  EXPECT_GE(std::fabs(l.end[2] - l.start[2]), 20.0 - 1e-3);

  // Layer 1 holds two arcs of one circle; layer 0 another circle.
  MPolylineSet set;
  ASSERT_TRUE(set.SetSliceCount(2));
  auto add = [&](uint32_t slice, const std::vector<std::pair<double, double>>& ring, double z) {
    std::vector<Point2i> points;
    for (const auto& [x, y] : ring) {
      points.push_back({int32_t(std::lround(x * 10000)), int32_t(std::lround(y * 10000))});
    }
    ASSERT_TRUE(set.GetSlice(slice).AddPolyline(Polyline(points, int32_t(z * 10000))));
  };
  add(0, Circle(0, 0, 3), 0);
  std::vector<std::pair<double, double>> ring = Circle(4, 5, 12, 40);
  add(1, {ring.begin(), ring.begin() + 15}, 6);
  add(1, {ring.begin() + 20, ring.begin() + 35}, 6);
  set.RecomputeBoxes();
  base.SelectSet(1);
  ASSERT_TRUE(base.StoreSet(set));
  ASSERT_TRUE(FitCircleOnSet(base, 1, 1, object, record, &why)) << why.c_str();
  IVCircle* circle = IVCircle::From(object);
  ASSERT_NE(circle, nullptr);
  EXPECT_NEAR(circle->GetShape().radius, 12, 0.01);
  EXPECT_NEAR(circle->GetShape().centre[0], 4, 0.01);
  EXPECT_NEAR(circle->GetShape().centre[1], 5, 0.01);
  EXPECT_NEAR(circle->GetShape().centre[2], 6, 0.01);
  EXPECT_NEAR(std::fabs(circle->GetShape().normal[2]), 1, 1e-4);
  EXPECT_EQ(circle->GetPointCount() % 4, 0u);
  EXPECT_GT(circle->GetPointCount(), 4u);
  EXPECT_EQ(IVParBaseLine::From(record.GetObject())->color, MColor(255, 255, 255));
  EXPECT_FALSE(FitCircleOnSet(base, 1, 2, object, record, &why));  // a layer past the set
  EXPECT_EQ(object.GetObject(), nullptr);
  EXPECT_FALSE(FitCircleOnSet(base, 1, -1, object, record, &why));
}

TEST(PolylineSetFits, CurvesPerPolylineAndOneSurface) {
  MLayerdBaseGlobal base;
  // Closed rings of 12 distinct points (13 stored) over 8 slices.
  StoreSet(base, 0, {0, 2, 4, 6, 8, 10, 12, 14},
           [](double z) { return ClosedCircle(0, 0, 10 + 0.2 * z, 12); });
  MNurbsCurve curveParameters;
  curveParameters.order = 4;
  curveParameters.count = 8;
  curveParameters.closure = 2;
  MObjectList objects, records;
  MString why;
  ASSERT_TRUE(FitCurvesOnSet(base, curveParameters, 0, objects, records, &why)) << why.c_str();
  ASSERT_EQ(objects.GetCount(), 8u);
  ASSERT_EQ(records.GetCount(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    IVNurbsCurve* curve = IVNurbsCurve::From(*objects.GetAt(i));
    ASSERT_NE(curve, nullptr);
    EXPECT_STREQ(records.GetAt(i)->GetObject()->GetDynClass()->GetName(), "IVParNurbsCurve");
    EXPECT_EQ(curve->GetNurbs().Get().count, 8);
    ASSERT_EQ(curve->GetPointCount(), 100u);
    const float* p = curve->points.GetData();
    EXPECT_NEAR(p[2], 2.0 * i, 1e-3) << i;  // the curve of slice i at its height
    EXPECT_NEAR(std::hypot(p[150], p[151]), 10 + 0.4 * i, 0.2) << i;
  }
  // 13 control points need 13 points: the repeated last point is not one, so every fit fails,
  // yet every polyline was tried and has its curve.
  curveParameters.count = 13;
  curveParameters.closure = 0;
  EXPECT_FALSE(FitCurvesOnSet(base, curveParameters, 0, objects, records, &why));
  EXPECT_STREQ(why.c_str(), "The curve fit failed on 8 of 8 polylines.");
  ASSERT_EQ(objects.GetCount(), 8u);
  EXPECT_EQ(IVNurbsCurve::From(*objects.GetAt(7))->GetNurbs().Get().knots, nullptr);
  curveParameters.count = 12;
  EXPECT_TRUE(FitCurvesOnSet(base, curveParameters, 0, objects, records, &why)) << why.c_str();

  MNurbsSurface surfaceParameters;
  surfaceParameters.uOrder = 3;
  surfaceParameters.uCount = 5;
  surfaceParameters.uClosure = 0;
  surfaceParameters.vOrder = 4;
  surfaceParameters.vCount = 8;
  surfaceParameters.vClosure = 2;
  MObjectRef object, record;
  ASSERT_TRUE(FitSurfaceOnSet(base, surfaceParameters, 0, object, record, &why)) << why.c_str();
  IVNurbsSurface* surface = IVNurbsSurface::From(object);
  ASSERT_NE(surface, nullptr);
  EXPECT_NE(record.GetObject(), nullptr);
  EXPECT_EQ(surface->GetNurbs().Get().uCount, 5);
  EXPECT_GT(surface->GetMesh().TriangleCount(), 2000);
  // More u control points than polylines: the fit fails, the unfitted surface stays.
  surfaceParameters.uCount = 9;
  EXPECT_FALSE(FitSurfaceOnSet(base, surfaceParameters, 0, object, record, &why));
  EXPECT_STREQ(why.c_str(), "The surface fit failed.");
  ASSERT_NE(IVNurbsSurface::From(object), nullptr);
  EXPECT_EQ(IVNurbsSurface::From(object)->GetNurbs().Get().points, nullptr);

  // An empty set: no curves, no surface.
  EXPECT_FALSE(FitCurvesOnSet(base, curveParameters, 5, objects, records, &why));
  EXPECT_EQ(objects.GetCount(), 0u);
  EXPECT_FALSE(FitSurfaceOnSet(base, surfaceParameters, 5, object, record, &why));
  EXPECT_EQ(object.GetObject(), nullptr);

  // Through the model, which holds the database.
  MCadModel model;
  EXPECT_FALSE(model.FitLine(0, object, record, &why));
  EXPECT_STREQ(why.c_str(), "The project holds no polylines.");
  EXPECT_FALSE(model.FitCurve(curveParameters, 0, objects, records, &why));
  EXPECT_EQ(objects.GetCount(), 0u);
}

TEST(PolylineSetFits, AnEmptyOrMissingSetFailsAndLeavesNoObject) {
  MLayerdBaseGlobal base;
  MObjectRef object("IVSphere");
  MObjectRef record("IVParSphere");
  MString why;
  EXPECT_FALSE(FitSphereOnSet(base, 3, object, record, &why));
  EXPECT_STREQ(why.c_str(), "The polyline set has no points.");
  EXPECT_EQ(object.GetObject(), nullptr);
  EXPECT_EQ(record.GetObject(), nullptr);
  // Two points cannot make a sphere.
  StoreSet(base, 0, {0}, [](double) { return Circle(0, 0, 1, 2); });
  EXPECT_FALSE(FitSphereOnSet(base, 0, object, record, &why));
  EXPECT_STREQ(why.c_str(), "The sphere fit failed.");
  EXPECT_FALSE(FitCylinderOnSet(base, 0, object, record, &why));
}

}  // namespace
