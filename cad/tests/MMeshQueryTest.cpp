// The mesh handlers of the nearest-object query: primitives fitted on the nearest mesh, the
// strict limit, and the nearest surface object against a search over every triangle.
#include "cad/MMeshQuery.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/MCadModel.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/PointMeshDistance.h"
#include "surface/objects/IVSTLData.h"

namespace {

// A flat square grid at z = 0, `n` cells of 1 mm a side.
void BuildGrid(MTriangleMesh& mesh, int n) {
  auto at = [&](int i, int j) { return mesh.AddVertex(i * 10000, j * 10000, 0); };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
}

TEST(MMeshQueryTest, APlaneIsFittedOnTheNearestMeshStrictlyWithinTheLimit) {
  MSTLDataQuery query;
  MObjectRef target("IVPlane");
  float distance = 7;
  const float above[3] = {10, 10, 0.5f};
  EXPECT_FALSE(query.Apply(target, distance, above, 1.0f));  // an empty list
  MObjectRef mesh("IVSTLData");
  BuildGrid(IVSTLData::From(mesh)->GetMesh(), 20);
  ASSERT_TRUE(query.Append(mesh));
  EXPECT_FALSE(query.Apply(target, distance, above, 0.4f));
  EXPECT_EQ(distance, 7.0f);
  ASSERT_TRUE(query.Apply(target, distance, above, 1.0f));
  EXPECT_FLOAT_EQ(distance, 0.5f);
  const PlaneShape& plane = IVPlane::From(target)->GetShape();
  EXPECT_NEAR(std::fabs(plane.normal[2]), 1.0, 1e-5);
  EXPECT_NEAR(plane.point[2], 0.0, 1e-4);
  // A point target is not served by the mesh handlers.
  MObjectRef point("IVPoint");
  EXPECT_FALSE(query.Apply(point, distance, above, 1.0f));
}

TEST(MMeshQueryTest, TheSphereFitAndTheNearestSurfaceAgreeWithEveryTriangle) {
  MCadModel model;
  MObjectRef a("IVSphere");
  MObjectRef b("IVSphere");
  IVSphere::From(a)->GetShape().radius = 10;
  IVSphere::From(b)->GetShape().radius = 6;
  IVSphere::From(b)->GetShape().centre[0] = 25;
  for (const MObjectRef* s : {&a, &b}) {
    IVSphere::From(*s)->RebuildMesh(0.1f);
    ASSERT_TRUE(model.AddObject(*s));
  }
  // A sphere target on the first sphere's surface.
  MObjectRef target("IVSphere");
  const float onA[3] = {0, 10.2f, 0};
  float distance = 0;
  ASSERT_TRUE(model.GetNearestObject(target, distance, onA, 1.0f));
  EXPECT_NEAR(IVSphere::From(target)->GetShape().radius, 10.0, 0.05);
  EXPECT_NEAR(distance, 0.2, 0.02);

  // A plain mesh-based target takes the nearest object; its distance is the smallest over every
  // triangle of both meshes.
  std::mt19937 random(45);
  std::uniform_real_distribution<float> coordinate(-20.0f, 40.0f);
  for (int k = 0; k < 20; ++k) {
    const float p[3] = {coordinate(random), coordinate(random) * 0.5f, coordinate(random) * 0.5f};
    double best = DBL_MAX;
    const MDynBase* owner = nullptr;
    for (const MObjectRef* s : {&a, &b}) {
      const MTriangleMesh& mesh = IVSphere::From(*s)->GetMesh();
      for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
        const double d = PointTriangleDistance(*t, p[0] * 1e4, p[1] * 1e4, p[2] * 1e4);
        if (d < best) {
          best = d;
          owner = s->GetObject();
        }
      }
    }
    MObjectRef other("IVSTLBased");
    float d = 0;
    ASSERT_TRUE(model.GetNearestObject(other, d, p, 1e6f));
    EXPECT_EQ(other.GetObject(), owner) << k;
    EXPECT_NEAR(d, best / 1e4, 1e-5) << k;
  }
}

}  // namespace
