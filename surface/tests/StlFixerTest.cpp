/*
 * Small meshes are built by hand in integer units, put through one repair or editing call, then
 * checked by their counts, corners and border rings. The gap and hole tests run UpdateTopology
 * before FixGaps or FillAllRings, and read BorderRings afterwards without a second call, so the
 * repair itself must leave the rings current. Cubes that end closed also go through
 * mesh_admesh::ExpectClosedSolid. The last test covers merging vertices, adding with matched
 * winding and moving one mesh into another.
 */
#include <gtest/gtest.h>

#include <vector>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshAdmesh.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using mesh_fixtures::BuildCube;
using mesh_fixtures::TriangleCorners;

// A cube of side s whose front face (−y) has its top edge `gap` units below the top face's
// front edge: a slit along that edge, every other edge shared.
void BuildSlitCube(MTriangleMesh& mesh, int32_t s, int32_t gap) {
  MVertex* v[8];
  // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z, so v[5] is (s, 0, s).
  for (int i = 0; i < 8; ++i) v[i] = mesh.AddVertex(s * (i & 1), s * ((i >> 1) & 1), s * (i >> 2));
  // The front gets its own upper corners, making ten vertices. Its sides stop at low4 and low5
  // while the neighbours run to v[4] and v[5], so the open ring has six edges.
  MVertex* low4 = mesh.AddVertex(0, 0, s - gap);
  MVertex* low5 = mesh.AddVertex(s, 0, s - gap);
  auto add = [&mesh](MVertex* a, MVertex* b, MVertex* c) { mesh.AddTriangle(a, b, c); };
  add(v[0], v[2], v[3]);
  add(v[0], v[3], v[1]);
  add(v[4], v[5], v[7]);
  add(v[4], v[7], v[6]);
  add(v[0], v[1], low5);  // front, its top edge low
  add(v[0], low5, low4);
  add(v[2], v[6], v[7]);
  add(v[2], v[7], v[3]);
  add(v[0], v[4], v[6]);
  add(v[0], v[6], v[2]);
  add(v[1], v[3], v[7]);
  add(v[1], v[7], v[5]);
}

TEST(StlFixer, FacingEdgesWithinTheToleranceAreStitched) {
  struct Case {
    int32_t gap, tolerance;
    bool stitched;
  };
  for (const Case& c : {Case{1, 10, true}, Case{30, 10, false}}) {
    MTriangleMesh mesh;
    MVertex* a = mesh.AddVertex(0, 0, 0);
    MVertex* b = mesh.AddVertex(10000, 0, 0);
    mesh.AddTriangle(a, b, mesh.AddVertex(5000, 10000, 0));
    MVertex* d = mesh.AddVertex(10000, -c.gap, 0);
    MVertex* e = mesh.AddVertex(0, -c.gap, 0);
    // d to e runs against a to b, as a shared edge must between two triangles wound the same way.
    mesh.AddTriangle(d, e, mesh.AddVertex(5000, -10000, 0));
    ASSERT_TRUE(mesh.UpdateTopology(30.0f));
    const auto before = TriangleCorners(mesh);
    ASSERT_TRUE(mesh.FixGaps(c.tolerance, 0));
    EXPECT_EQ(mesh.TriangleCount(), 2);
    if (!c.stitched) {
      EXPECT_EQ(TriangleCorners(mesh), before) << c.gap;
      EXPECT_EQ(mesh.VertexSet().Count(), 6);
      continue;
    }
    EXPECT_EQ(mesh.VertexSet().Count(), 4);
    EXPECT_EQ(mesh.BorderRings().Count(), 1);
    // Two triangles have six edges; the stitched pair turns inward and four stay on the border.
    EXPECT_EQ(mesh.BorderRings().First()->Count(), 4);
    // Merged at the integer midpoints: (0, −1) and (0, 0) meet at (0, 0) (−0.5 truncated).
    EXPECT_NE(mesh.FindVertex(0, 0, 0), nullptr);
    EXPECT_NE(mesh.FindVertex(10000, 0, 0), nullptr);
    EXPECT_FALSE(mesh.IsUnchangedSinceRead());
  }
}

TEST(StlFixer, ASlitCubeIsClosed) {
  MTriangleMesh mesh;
  BuildSlitCube(mesh, 10000, 1);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  ASSERT_EQ(mesh.BorderRings().Count(), 1);
  ASSERT_TRUE(mesh.FixGaps(10, 0));
  EXPECT_EQ(mesh.TriangleCount(), 12);
  EXPECT_EQ(mesh.VertexSet().Count(), 8);
  EXPECT_EQ(mesh.BorderRings().Count(), 0);
  EXPECT_TRUE(mesh.IsClosedSolid());
  mesh_admesh::ExpectClosedSolid(mesh, 1, 12);
}

TEST(StlFixer, AMissingFaceIsFilled) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  MTriangle* top = mesh.LiveTriangles().Head()->next->next;
  // top->next goes first, while top is still in the live list and its link can be followed.
  mesh.RemoveTriangle(top->next, MTriangleMesh::kRemoveToPool);
  mesh.RemoveTriangle(top, MTriangleMesh::kRemoveToPool);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  ASSERT_EQ(mesh.BorderRings().Count(), 1);
  ASSERT_TRUE(mesh.FillAllRings());
  EXPECT_EQ(mesh.TriangleCount(), 12);
  // A square hole of four edges takes two triangles, bringing the ten left back to twelve.
  EXPECT_EQ(mesh.CountMarked(), 2u) << "the filling's triangles are marked";
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    if (t->IsMarked()) {
      EXPECT_GT(t->normal[2], 0.99f) << "agreeing with the surface around";
    }
  }
  EXPECT_EQ(mesh.BorderRings().Count(), 0);
  EXPECT_TRUE(mesh.IsClosedSolid());
  mesh_admesh::ExpectClosedSolid(mesh, 1, 12);
}

TEST(StlFixer, CollapsingShortEdges) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  const auto before = TriangleCorners(mesh);
  mesh.CollapseShortEdges(0);
  EXPECT_EQ(TriangleCorners(mesh), before);
  // A sliver corner 4 units from another: collapsing edges below 5 units merges them.
  MTriangleMesh sliver;
  MVertex* a = sliver.AddVertex(0, 0, 0);
  MVertex* b = sliver.AddVertex(10000, 0, 0);
  MVertex* c = sliver.AddVertex(10000, 4, 0);
  MVertex* d = sliver.AddVertex(0, 10000, 0);
  sliver.AddTriangle(a, b, c);
  sliver.AddTriangle(a, c, d);
  sliver.CollapseShortEdges(-5);
  // Only b–c, 4 long, is under the limit. Its collapse leaves abc with two corners, so it goes;
  // acd stays, its corner moved to the midpoint y = 2.
  EXPECT_EQ(sliver.TriangleCount(), 1);
  EXPECT_EQ(sliver.VertexSet().Count(), 3);
  EXPECT_NE(sliver.FindVertex(10000, 2, 0), nullptr);
}

TEST(StlFixer, MergingAndAddingConsistently) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(1000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 1000, 0);
  MVertex* d = mesh.AddVertex(1000, 1000, 0);
  mesh.AddTriangle(a, b, c);
  // b, c, d given the way abc runs b → c: it is turned round.
  ASSERT_TRUE(mesh.AddTriangleConsistent(b, c, d));
  // The new triangle is expected at the end of the live list, its first two corners swapped to run
  // c → b.
  const MTriangle* added = mesh.LiveTriangles().Tail();
  EXPECT_EQ(added->vertex[0], c);
  EXPECT_EQ(added->vertex[1], b);
  MVertex* e = mesh.AddVertex(2000, 0, 0);
  mesh.AddTriangle(b, e, d);
  mesh.MergeVertex(e, d);  // b, e, d holds d already: it goes
  EXPECT_EQ(mesh.TriangleCount(), 2);
  // e has lost its triangles but is still readable here; RehashVertices below frees it, so the
  // pointer must not be used after that.
  EXPECT_EQ(e->count, 0);
  MTriangleMesh other;
  BuildCube(other, 50000, 0, 0, 1000);
  ASSERT_TRUE(mesh.TakeAll(other));
  // The two triangles left here plus the cube's twelve.
  EXPECT_EQ(mesh.TriangleCount(), 14);
  EXPECT_EQ(other.TriangleCount(), 0);
  EXPECT_EQ(other.VertexSet().Count(), 0);
  mesh.RehashVertices();
  EXPECT_EQ(mesh.VertexSet().Count(), 4 + 8) << "e, left without triangles, is freed";
  EXPECT_TRUE(mesh.IsVertexSetOrdered());
  EXPECT_EQ(SquareInt(-7), 49);
}

}  // namespace
