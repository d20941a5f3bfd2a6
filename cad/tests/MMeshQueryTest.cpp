// The mesh handlers of the nearest-object query: primitives fitted on the nearest mesh, the
// strict limit, and the nearest surface object against a search over every triangle.
#include "cad/MMeshQuery.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/MCadModel.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/PointMeshDistance.h"
#include "surface/objects/IVSTLBased.h"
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

// The nearest surface object through the meshes' distance indices is the one the search over
// every triangle of every mesh finds (the earlier object on a tie), also at points equally
// near to several triangles and both meshes, and again after a mesh has changed.
TEST(MMeshQueryTest, TheNearestSurfaceAtTiesAndAfterChanges) {
  MSTLBasedQuery query;
  MObjectRef lower("IVSTLBased");
  MObjectRef upper("IVSTLBased");
  MTriangleMesh& a = IVSTLBased::From(lower)->GetMesh();
  MTriangleMesh& b = IVSTLBased::From(upper)->GetMesh();
  BuildGrid(a, 10);
  BuildGrid(b, 10);
  ASSERT_TRUE(b.Translate(0, 0, 20000));
  ASSERT_TRUE(query.Append(lower));
  ASSERT_TRUE(query.Append(upper));
  // Grid vertices, edge midpoints and cell centres, inside the grids and beyond their edges,
  // between the two (equally near to both at z = 1), on them and outside.
  std::vector<std::array<float, 3>> points;
  for (float x : {-0.5f, 0.0f, 0.5f, 3.0f, 9.5f, 10.0f, 10.5f}) {
    for (float y : {0.0f, 0.5f, 7.0f, 10.0f}) {
      for (float z : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, 3.0f}) points.push_back({x, y, z});
    }
  }
  auto expectSearchOverAll = [&](const char* when) {
    for (const auto& p : points) {
      double best = DBL_MAX;
      const MDynBase* owner = nullptr;
      for (const MObjectRef* o : {&lower, &upper}) {
        const MTriangleMesh& mesh = IVSTLBased::From(*o)->GetMesh();
        for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
          const double d = PointTriangleDistance(*t, p[0] * 1e4, p[1] * 1e4, p[2] * 1e4);
          if (d < best) {
            best = d;
            owner = o->GetObject();
          }
        }
      }
      MObjectRef target("IVSTLBased");
      float distance = -1;
      ASSERT_TRUE(query.Apply(target, distance, p.data(), 100.0f)) << when;
      EXPECT_EQ(target.GetObject(), owner)
          << when << " at " << p[0] << ", " << p[1] << ", " << p[2];
      EXPECT_EQ(distance, float(best / 1e4)) << when << " at " << p[0] << ", " << p[1] << ", " << p[2];
    }
  };
  expectSearchOverAll("as built");
  expectSearchOverAll("asked again");
  ASSERT_TRUE(b.Translate(0, 0, -15000));  // now at z = 0.5
  expectSearchOverAll("after the upper grid moved down");
  b.RemoveTriangle(b.LiveTriangles().Head(), MTriangleMesh::kRemoveToPool);
  expectSearchOverAll("after a triangle of it went");
  a.Clear();
  expectSearchOverAll("after the lower grid was emptied");
}

}  // namespace
