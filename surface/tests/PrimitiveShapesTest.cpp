/*
 * Checks the builders of closed primitive solids, from the segment count up to whole shapes. Round
 * shapes turn a radius and a tolerance into a number of segments, which fixes the triangle count
 * the tests expect. A builder fills an empty mesh and reports failure by returning false, while
 * MakePrimitive reads a record of eight floats and returns a new named mesh or null. Lengths in
 * records are scaled by 10000 into mesh units. Finished shapes also go through ExpectClosedSolid
 * with their triangle count.
 */
#include "surface/mesh/PrimitiveShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshAdmesh.h"

namespace {

// A set keeps equal heights once, so its size is the number of levels. This relies on all vertices
// of a ring having exactly the same z.
std::set<int32_t> RingHeights(const MTriangleMesh& mesh) {
  std::set<int32_t> z;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next)
    z.insert(n->vertex.z);
  return z;
}

TEST(PrimitiveShapes, SegmentCounts) {
  struct Case {
    int32_t r, t, n;
  };
  // The last case would need about 70000 segments: acos(1 - 1e-9) is roughly 4.5e-5, and π/(4θ)
  // roughly 17560 per quarter. Zero is the answer for every refused input.
  const Case cases[] = {
      {50000, 1000, 20},                  // θ = acos(0.98), π/(4θ) ≈ 3.92
      {100, 200, SegmentCount(100, 10)},  // a tolerance above the radius becomes r/10
      {9, 1, 0},                          // r below 10: t would become 0
      {10, 0, 0},                         // no tolerance
      {10000, -5, 0},
      {1000000000, 1, 0},  // more segments than a pole vertex holds
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentCount(c.r, c.t), c.n) << c.r << " " << c.t;
  EXPECT_EQ(SegmentCount(100, 10) % 4, 0);
}

// Each segment has two side triangles and one in each cap, which fans out from a centre vertex.
// With a radius of 0 one cap vanishes and the side needs a single triangle, leaving two per
// segment.
TEST(PrimitiveShapes, FrustaHaveFourTrianglesPerSegmentAndTwoWithAPoint) {
  for (int32_t n : {3, 8, 20}) {
    MTriangleMesh frustum;
    ASSERT_TRUE(frustum.MakeFrustum(10000, 5000, n, 20000));
    EXPECT_EQ(frustum.TriangleCount(), 4 * n);
    EXPECT_TRUE(frustum.IsClosedSolid());
    mesh_admesh::ExpectClosedSolid(frustum, 1, 4 * n);
    MTriangleMesh cone;
    ASSERT_TRUE(cone.MakeFrustum(10000, 0, n, 20000));
    EXPECT_EQ(cone.TriangleCount(), 2 * n);
    mesh_admesh::ExpectClosedSolid(cone, 1, 2 * n);
  }
  MTriangleMesh refused;
  // Two segments enclose no volume, and 70000 are more than a vertex can list as incident
  // triangles.
  EXPECT_FALSE(refused.MakeFrustum(10000, 10000, 2, 100));
  EXPECT_FALSE(refused.MakeFrustum(10000, 10000, 70000, 100));
}

TEST(PrimitiveShapes, CylindersAndConesTakeTheirCountFromTheLargerRadius) {
  MTriangleMesh cylinder;
  ASSERT_TRUE(cylinder.MakeCylinder(50000, 20000, 1000));
  // Radius 50000 with tolerance 1000 gives 20 segments, so 4 × 20 triangles; the cone below has a
  // point and gets 2 × 20. The height of 20000 is centred on z = 0.
  EXPECT_EQ(cylinder.TriangleCount(), 80);
  EXPECT_EQ(cylinder.Box().minZ, -10000);
  EXPECT_EQ(cylinder.Box().maxX, 50000);
  mesh_admesh::ExpectClosedSolid(cylinder, 1, 80);
  MTriangleMesh cone;
  ASSERT_TRUE(cone.MakeCone(0, 50000, 20000, 1000));
  EXPECT_EQ(cone.TriangleCount(), 40);
  mesh_admesh::ExpectClosedSolid(cone, 1, 40);
  // Below 10 units, or without a tolerance, nothing is built and the mesh stays as it was.
  EXPECT_FALSE(cylinder.MakeCylinder(9, 100, 1));
  EXPECT_FALSE(cylinder.MakeCylinder(100, 100, 0));
  EXPECT_FALSE(cylinder.MakeCone(5, 9, 100, 1));
  EXPECT_EQ(cylinder.TriangleCount(), 80);
}

TEST(PrimitiveShapes, ASphereOfFiveMillimetres) {
  MTriangleMesh sphere;
  ASSERT_TRUE(sphere.MakeSphere(50000, 1000));
  // 20 segments give 9 rings of 20 vertices plus 2 poles, 182 in all. The 8 bands between rings
  // hold 40 triangles each and the two pole fans 20 each: 320 + 40 = 360.
  EXPECT_EQ(sphere.VertexSet().Count(), 182);
  EXPECT_EQ(sphere.TriangleCount(), 360);
  EXPECT_EQ(RingHeights(sphere).size(), 9u + 2u) << "nine rings and the poles";
  EXPECT_TRUE(sphere.IsClosedSolid());
  EXPECT_EQ(sphere.BorderRings().Count(), 0);
  EXPECT_EQ(sphere.BorderEdgeLines().Count(), 0u);
  mesh_admesh::ExpectClosedSolid(sphere, 1, 360);
  EXPECT_FALSE(sphere.MakeSphere(5, 1));
  EXPECT_EQ(sphere.TriangleCount(), 360);
}

TEST(PrimitiveShapes, BoxesSpanHalfTheirSizeEitherWay) {
  MTriangleMesh box;
  ASSERT_TRUE(box.MakeBox(5, 10000, 20000));
  EXPECT_EQ(box.TriangleCount(), 12);
  // Half of 5 is cut to 2 in whole units, so this box runs from -2 to 2 and is 4 wide.
  EXPECT_EQ(box.Box().minX, -2);
  EXPECT_EQ(box.Box().maxX, 2);
  EXPECT_EQ(box.Box().minZ, -10000);
  EXPECT_TRUE(box.IsClosedSolid());
  mesh_admesh::ExpectClosedSolid(box, 1, 12);
  EXPECT_FALSE(box.MakeBox(100, 100, 100)) << "only on an empty mesh";
  EXPECT_EQ(box.Box().maxX, 2);
}

TEST(PrimitiveShapes, RecordsNameAndPlaceTheirShapes) {
  // The record holds the kind, the centre and then the sizes: centre x 1 and size 2 span 0 to
  // 20000 units.
  const float box[8] = {0, 1, 2, 3, 2, 2, 2, 0};
  std::unique_ptr<MTriangleMesh> first(MakePrimitive(box));
  std::unique_ptr<MTriangleMesh> second(MakePrimitive(box));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The number is read from the first name instead of being assumed, since other records may have
  // been built before; the second must carry the next one.
  const int n = std::stoi(std::string(first->Name()).substr(3, 2));
  EXPECT_EQ(std::string(first->Name()),
            "Box" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".stl");
  EXPECT_EQ(std::stoi(std::string(second->Name()).substr(3, 2)), n + 1);
  EXPECT_EQ(first->Box().minX, 0);
  EXPECT_EQ(first->Box().maxX, 20000);
  EXPECT_EQ(first->Centre()[2], 30000);

  struct Case {
    float record[8];
    const char* stem;
    int32_t triangles;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // For kinds 1 to 4 the height comes before the radius. The pyramid has radii 5 and 3 and 6
  // segments, so 4 × 6 = 24 triangles; the prism has 4 segments, so 16. A null stem marks a record
  // that must be refused.
  const Case cases[] = {
      {{1, 0, 0, 0, 2, 5, 0.1f, 0}, "Cilinder", 80},
      {{2, 0, 0, 0, 2, 5, 0, 0.1f}, "Cone", 40},
      {{3, 0, 0, 0, 2, 5, 3, 6}, "Piramid", 24},
      {{4, 0, 0, 0, 2, 5, 4, 0}, "Prism", 16},
      {{5, 0, 0, 0, 5, 0.1f, 0, 0}, "Sphere", 360},
      {{6, 0, 0, 0, 1, 1, 1, 0}, nullptr, 0},           // no such kind
      {{4, 0, 0, 0, 2, 5, 2, 0}, nullptr, 0},           // a prism of two segments
      {{3, 0, 0, 0, 2, 5, 3, nan}, nullptr, 0},         // a count that is no number
      {{5, nan, 0, 0, 5, 0.1f, 0, 0}, nullptr, 0},      // a centre that is no number
      {{1, 0, 0, 0, 2, 0.0005f, 0.1f, 0}, nullptr, 0},  // radius 5 units
      {{5, 0, 0, 0, 1e9f, 0.1f, 0, 0}, nullptr, 0},     // beyond the int32 range
      {{nan, 0, 0, 0, 1, 1, 1, 0}, nullptr, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MTriangleMesh> mesh(MakePrimitive(c.record));
    if (c.stem == nullptr) {
      EXPECT_EQ(mesh, nullptr) << c.record[0];
      continue;
    }
    ASSERT_NE(mesh, nullptr) << c.stem;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and ignores the number after it.
    EXPECT_EQ(std::string(mesh->Name()).rfind(c.stem, 0), 0u) << mesh->Name();
    EXPECT_EQ(mesh->TriangleCount(), c.triangles) << c.stem;
    mesh_admesh::ExpectClosedSolid(*mesh, 1, c.triangles);
  }
}

}  // namespace
