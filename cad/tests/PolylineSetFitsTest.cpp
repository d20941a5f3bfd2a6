// The primitive fits on a polyline set: points sampled from known primitives, stored as a set of
// the polyline database, give back those primitives as new objects with their records.
#include "cad/PolylineSetFits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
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
