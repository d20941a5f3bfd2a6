// Snapping to polylines: the straight stretch through a node, the local circle fit, and the
// handlers that use them: the mesh handlers on sharp-edge lines, the section handler on the
// polylines of a cut.
#include "cad/PolylineSnapping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/CadShapes.h"
#include "cad/IVCircle.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVPlane.h"
#include "cad/MMeshQuery.h"
#include "cad/MSectionQuery.h"
#include "foundation/Geometry3D.h"
#include "foundation/MObjectRef.h"
#include "objects/IVPoint.h"
#include "foundation/MNodeListList.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MVertex.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"

namespace {

// Points along an arc of radius r (units) about (cx, 0, 0) from angle a0 in steps of da.
SnapChain Arc(double r, double a0, double da, int n, bool closed = false) {
  SnapChain chain;
  chain.closed = closed;
  for (int i = 0; i < n; ++i) {
    const double a = a0 + i * da;
    chain.points.push_back(Point3f(float(r * std::cos(a)), float(r * std::sin(a)), 500.0f));
  }
  return chain;
}

TEST(PolylineSnapping, StraightStretches) {
  // Along x, then a corner of 0.1 rad at x = 4, a duplicate point at x = 2.
  SnapChain chain;
  for (float x : {0.f, 1.f, 2.f, 2.f, 3.f, 4.f}) chain.points.push_back(Point3f(x, 0, 0));
  chain.points.push_back(Point3f(5, 0.1003f, 0));
  chain.points.push_back(Point3f(6, 0.2006f, 0));
  Point3f p0, p1;
  FindStraightStretch(chain, 1, p0, p1);
  EXPECT_EQ(p0.x, 0.0f);
  EXPECT_EQ(p1.x, 4.0f);
  // From the last node: its previous and itself, then backward to the corner.
  FindStraightStretch(chain, 7, p0, p1);
  EXPECT_EQ(p1.x, 6.0f);
  EXPECT_EQ(p0.x, 4.0f);
  // Turns just below 0.035 rad at every step from a fixed start stay one line; at 0.035 not.
  for (double turn : {0.02, 0.04}) {
    SnapChain bend;
    bend.points = {Point3f(0, 0, 0), Point3f(10, 0, 0),
                   Point3f(20, float(10 * std::tan(turn)), 0)};
    FindStraightStretch(bend, 0, p0, p1);
    EXPECT_EQ(p1.x, turn < 0.035 ? 20.0f : 10.0f) << turn;
  }
  // A closed ring does not walk past its start.
  const SnapChain ring = Arc(1000, 0, 0.001, 10, true);
  FindStraightStretch(ring, 3, p0, p1);
  EXPECT_FALSE(PointsEqual3(p0, p1));
  SnapChain one;
  one.points = {Point3f(1, 2, 3)};
  FindStraightStretch(one, 0, p0, p1);
  EXPECT_TRUE(PointsEqual3(p0, p1));
}

TEST(PolylineSnapping, LocalCircleFits) {
  LocalCircle circle;
  // An arc of radius 10 mm over 2 rad: the circle comes back.
  ASSERT_TRUE(FitLocalCircle(Arc(100000, 0.3, 0.1, 21), 10, circle));
  EXPECT_NEAR(circle.radius, 100000, 50);
  EXPECT_NEAR(circle.centre.x, 0, 50);
  EXPECT_NEAR(circle.centre.y, 0, 50);
  EXPECT_NEAR(circle.centre.z, 500, 1);
  EXPECT_NEAR(std::fabs(circle.normal.z), 1, 1e-6);
  EXPECT_GE(circle.points.size(), 4u);
  // A whole closed circle stops where its ends meet.
  ASSERT_TRUE(FitLocalCircle(Arc(100000, 0, 2 * 3.14159265 / 40, 40, true), 0, circle));
  EXPECT_LE(circle.points.size(), 40u);
  EXPECT_NEAR(circle.radius, 100000, 50);

  const struct {
    const char* what;
    SnapChain chain;
    uint32_t node;
  } failing[] = {
      {"three points", Arc(100000, 0, 0.1, 3), 1},
      {"an arc shorter than 0.43 r", Arc(100000, 0, 0.05, 8), 3},
      {"segments longer than 0.6 r", Arc(100000, 0, 0.7, 6), 2},
      {"one point", Arc(100000, 0, 0.1, 1), 0},
  };
  for (const auto& c : failing) {
    circle.points.assign(3, Point3f());
    EXPECT_FALSE(FitLocalCircle(c.chain, c.node, circle)) << c.what;
    EXPECT_TRUE(circle.points.empty()) << c.what;
  }
}

// A cylinder of radius 5 and length 20 mm along z from the origin, as a mesh-based object.
MObjectRef Cylinder() {
  MObjectRef object("IVCylinder");
  CylinderShape& shape = IVCylinder::From(object)->GetShape();
  shape.point2[2] = 20;
  shape.radius = 5;
  shape.UpdateDirection();
  IVCylinder::From(object)->RebuildMesh(0.1f);
  return object;
}

TEST(PolylineSnapping, MeshHandlersSnapToSharpEdges) {
  MSTLBasedQuery query;
  MObjectRef cylinder = Cylinder();
  ASSERT_GT(IVCylinder::From(cylinder)->GetMesh().SharpEdgeLines().Count(), 0u);
  ASSERT_TRUE(query.Append(cylinder));

  // A point near the top rim lands on a rim vertex.
  MObjectRef point("IVPoint");
  float distance = -1;
  const float nearRim[3] = {5.2f, 0, 20.1f};
  ASSERT_TRUE(query.Apply(point, distance, nearRim, 1.0f));
  float x, y, z;
  IVPoint::From(point)->GetPosition(x, y, z);
  EXPECT_NEAR(std::hypot(x, y), 5, 1e-3);
  EXPECT_NEAR(z, 20, 1e-3);
  EXPECT_LT(distance, 1.0f);
  // Strictly within the limit only; a far point is no hit and leaves the target.
  const float far[3] = {30, 0, 0};
  EXPECT_FALSE(query.Apply(point, distance, far, 1.0f));

  // A circle target is fitted to the rim.
  MObjectRef circle("IVCircle");
  ASSERT_TRUE(query.Apply(circle, distance, nearRim, 1.0f));
  const CircleShape& c = IVCircle::From(circle)->GetShape();
  EXPECT_NEAR(c.radius, 5, 0.05);
  EXPECT_NEAR(c.centre[2], 20, 1e-3);
  EXPECT_NEAR(std::fabs(c.normal[2]), 1, 1e-4);
  EXPECT_GE(IVCircle::From(circle)->GetPointCount(), 4u);

  // A line target near a corner of a plane's border: one whole side, and the distance to its
  // line, not to the corner.
  MSTLBasedQuery planes;
  MObjectRef plane("IVPlane");
  IVPlane::From(plane)->GetShape().normal[2] = 1;
  IVPlane::From(plane)->RebuildMesh(0.1f);
  ASSERT_TRUE(planes.Append(plane));
  MObjectRef line("IVLine");
  const float nearCorner[3] = {49.5f, -50.3f, 0};
  ASSERT_TRUE(planes.Apply(line, distance, nearCorner, 1.0f));
  const LineShape& l = IVLine::From(line)->GetShape();
  const double length = std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]);
  EXPECT_NEAR(length, 100, 1e-3);
  const bool alongX = std::fabs(l.end[1] - l.start[1]) < 1e-3;
  EXPECT_NEAR(distance, alongX ? 0.3f : 0.5f, 1e-4);
  EXPECT_EQ(IVLine::From(line)->GetPointCount(), 2u);

  MObjectRef data("IVSTLData");
  MSTLDataQuery empty;
  EXPECT_FALSE(empty.Apply(point, distance, nearRim, 1.0f));
}

// The cut of a fine cylinder: a polygon whose every other point halves a side. (On a coarse
// one those midpoints lie too far inside the circle for the local fit.)
TEST(PolylineSnapping, SectionHandlerSnapsToTheCut) {
  MObjectRef mesh("IVSTLData");
  CylinderShape shape;
  shape.point2[2] = 20;
  shape.radius = 5;
  shape.UpdateDirection();
  ASSERT_TRUE(shape.BuildMesh(IVSTLData::From(mesh)->GetMesh(), 0.001f));
  MObjectRef section("IVSection");
  ASSERT_TRUE(IVSection::From(section)->AddSource(mesh));
  const float point[3] = {0, 0, 100000};  // z = 10 mm in mesh units
  const float normal[3] = {0, 0, 1};
  IVSection::From(section)->SetPlane(point, normal);
  ASSERT_TRUE(IVSection::From(section)->Cut());
  ASSERT_GT(IVSection::From(section)->GetPolylines().Count(), 0u);
  MSectionQuery query;
  ASSERT_TRUE(query.Append(section));

  const float near[3] = {5.5f, 0, 10};
  float distance = -1;
  MObjectRef circle("IVCircle");
  ASSERT_TRUE(query.Apply(circle, distance, near, 1.0f));
  EXPECT_NEAR(IVCircle::From(circle)->GetShape().radius, 5, 0.05);
  EXPECT_NEAR(IVCircle::From(circle)->GetShape().centre[2], 10, 1e-3);
  EXPECT_NEAR(distance, 0.5f, 0.05f);
  MObjectRef line("IVLine");
  ASSERT_TRUE(query.Apply(line, distance, near, 1.0f));
  EXPECT_NEAR(distance, 0.5f, 0.05f);  // to the nearest point, not to the line
  MObjectRef plane("IVPlane");
  EXPECT_FALSE(query.Apply(plane, distance, near, 1.0f));
  EXPECT_FALSE(query.Apply(line, distance, near, 0.4f));
  IVSection::From(section)->ClearDependencies();
}

}  // namespace
