/*
 * Puts small meshes into a damaged or reversed state and checks that normal computation and the
 * orientation passes restore them. A case builds a cube, a torus or single triangles, spoils the
 * winding, and where that applies asserts the spoiled state first, so that a pass doing nothing
 * cannot succeed. Two properties are judged separately: neighbours must agree in winding, and the
 * sign of the volume must show that the agreed winding faces outward. Closed results are also
 * handed to the admesh check with the expected shell and triangle counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "surface/mesh/MPointerQueue.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshAdmesh.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using mesh_fixtures::BuildCube;

// Every edge with two triangles is run both ways round.
bool ConsistentlyWound(const MTriangleMesh& mesh) {
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (int k = 0; k < 3; ++k) {
      MTriangle* n = nullptr;
      // The two queries differ in their last argument. An edge fails when the first finds one
      // neighbour but the second does not; open edges and edges with several neighbours are passed
      // over, so a true result says nothing about them.
      if (t->GetEdgeNeighbours(k, n, 0) == 1 && t->GetEdgeNeighbours(k, n, 1) != 1) return false;
    }
  }
  return true;
}

// The triangles of face f (0 … 5) of a cube built by BuildCube: the 2f-th and (2f+1)-th.
std::vector<MTriangle*> Face(const MTriangleMesh& mesh, int f) {
  std::vector<MTriangle*> face;
  int i = 0;
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next, ++i) {
    // Integer division pairs the list positions: f = 3 takes positions 6 and 7. This holds only
    // while the live list is still in build order, so faces have to be picked before triangles are
    // removed or added.
    if (i / 2 == f) face.push_back(t);
  }
  return face;
}

TEST(MPointerQueue, KeepsOrderAcrossBlocks) {
  MPointerQueue queue;
  EXPECT_EQ(queue.Pop(), nullptr);
  // Three times the block size plus five makes the entries run over several block boundaries and
  // end in a partly filled block.
  std::vector<int> values(3 * MPointerQueue::kBlockEntries + 5);
  // The second round runs on a queue that was released, which must accept entries again as a new
  // one does.
  for (int round = 0; round < 2; ++round) {
    for (int& v : values) ASSERT_TRUE(queue.Push(&v));
    EXPECT_EQ(queue.Count(), values.size());
    for (int& v : values) ASSERT_EQ(queue.Pop(), &v);
    EXPECT_EQ(queue.Pop(), nullptr);
    queue.Release();
  }
  // Clear is tried with an entry still waiting, unlike the rounds above, which empty the queue by
  // popping.
  queue.Push(&values[0]);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0u);
  EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(MeshNormals, AZeroAreaTriangleIsRepairedByAnEdgeFlip) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(10, 0, 0);
  MVertex* m = mesh.AddVertex(5, 0, 0);
  MVertex* w = mesh.AddVertex(5, -10, 0);
  mesh.AddTriangle(a, b, m);  // m lies inside a–b
  mesh.AddTriangle(b, a, w);
  // The triangles share the long edge a–b. Replacing it by m–w gives a, w, m and b, m, w, both
  // with legs 5 and 10, so the count stays 2 while the area is no longer zero.
  ASSERT_TRUE(mesh.ComputeNormals());
  EXPECT_EQ(mesh.TriangleCount(), 2);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    EXPECT_FALSE(t->HasZeroArea());
    EXPECT_NE(t->IndexOfVertex(m), -1) << "the flipped edge runs from m to w";
    EXPECT_NE(t->IndexOfVertex(w), -1);
  }
  EXPECT_TRUE(ConsistentlyWound(mesh));
}

TEST(MeshNormals, ZeroAreaTrianglesThatCannotBeFlippedAreRemoved) {
  // Without a neighbour on the long edge.
  MTriangleMesh lone;
  lone.AddTriangle(lone.AddVertex(0, 0, 0), lone.AddVertex(10, 0, 0), lone.AddVertex(5, 0, 0));
  ASSERT_TRUE(lone.ComputeNormals());
  EXPECT_EQ(lone.TriangleCount(), 0);
  // Two corners at one place (moved there in place).
  MTriangleMesh moved;
  MVertex* a = moved.AddVertex(0, 0, 0);
  MVertex* c = moved.AddVertex(0, 10, 0);
  moved.AddTriangle(a, moved.AddVertex(10, 0, 0), c);
  // Writing the coordinate puts c at a's place but keeps two separate vertex objects. The vertex
  // set does not see this write, so it must be told that its order no longer holds.
  c->y = 0;
  moved.MarkVertexSetUnordered();
  // False reports that no flip could repair the triangle. ComputeNormals treats the same case as
  // success, because it removes the triangle instead.
  EXPECT_FALSE(moved.FixZeroTriangle(moved.LiveTriangles().Head()));
  ASSERT_TRUE(moved.ComputeNormals());
  EXPECT_EQ(moved.TriangleCount(), 0);
}

TEST(MeshNormals, TheNormalPassChangesNothingOnACleanMesh) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  ASSERT_TRUE(mesh.ComputeNormals());
  // The corners are recorded after one pass, so the comparison is about a repeated pass alone; the
  // count of 12 shows that the first one dropped nothing either.
  const auto before = mesh_fixtures::TriangleCorners(mesh);
  ASSERT_TRUE(mesh.ComputeNormals());
  EXPECT_EQ(mesh_fixtures::TriangleCorners(mesh), before);
  EXPECT_EQ(mesh.TriangleCount(), 12);
}

TEST(MeshOrientation, PropagationTurnsAFlippedFace) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  for (MTriangle* t : Face(mesh, 3)) t->Flip(0);
  ASSERT_FALSE(ConsistentlyWound(mesh));
  // The seed comes from face 0, which was not flipped. Its winding is the one spread over the
  // cube, and this is why the volume ends positive.
  ASSERT_TRUE(mesh.OrientFrom(Face(mesh, 0)[0], false));
  EXPECT_TRUE(ConsistentlyWound(mesh));
  EXPECT_GT(mesh.ComputeVolume(), 0.0);
  EXPECT_TRUE(mesh.IsClosedSolid());
  mesh_admesh::ExpectClosedSolid(mesh, 1, 12);
}

TEST(MeshOrientation, AnInsideOutCubeIsTurnedOutward) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  // Turning the whole cube leaves neighbours in agreement, so only the negative volume tells that
  // it is inside out.
  mesh.FlipAll();
  ASSERT_LT(mesh.ComputeVolume(), 0.0);
  ASSERT_TRUE(mesh.OrientOutward());
  EXPECT_TRUE(ConsistentlyWound(mesh));
  EXPECT_GT(mesh.ComputeVolume(), 0.0);
  mesh_admesh::ExpectClosedSolid(mesh, 1, 12);
}

// A torus of 2 · nu · nv triangles (major radius 40 mm, tube 15 mm) wound outward, but for
// every `reverseEvery`-th triangle (0: none), which is wound the other way.
void BuildTorus(MTriangleMesh& mesh, int nu, int nv, int reverseEvery) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<MVertex*> v;
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      const double u = 2.0 * kPi * i / nu, w = 2.0 * kPi * j / nv;
      // The distance from the torus axis runs from 25 to 55 mm, so the surface does not meet
      // itself.
      const double c = 40.0 + 15.0 * std::cos(w);
      v.push_back(mesh.AddVertex(int32_t(std::lround(c * std::cos(u) * kMeshUnitsPerMm)),
                                 int32_t(std::lround(c * std::sin(u) * kMeshUnitsPerMm)),
                                 int32_t(std::lround(15.0 * std::sin(w) * kMeshUnitsPerMm))));
    }
  }
  int n = 0;
  auto triangle = [&](MVertex* a, MVertex* b, MVertex* c) {
    // The counter starts at 0, so with reverseEvery = 5 the triangles 0, 5, 10 … are turned, and
    // with 1 all of them. Exchanging two corners reverses the winding.
    if (reverseEvery > 0 && n++ % reverseEvery == 0) std::swap(a, b);
    mesh.AddTriangle(a, b, c);
  };
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      MVertex* a = v[size_t(i * nv + j)];
      // The remainders join the last row and column to the first: with nu = nv = 100 and i = 99
      // the row index becomes 0. Sharing those vertices is what closes the surface without a seam.
      MVertex* b = v[size_t((i + 1) % nu * nv + j)];
      MVertex* c = v[size_t((i + 1) % nu * nv + (j + 1) % nv)];
      MVertex* d = v[size_t(i * nv + (j + 1) % nv)];
      // Both triangles use the diagonal a–c, the first from c to a and the second from a to c, as
      // a consistent winding requires.
      triangle(a, b, c);
      triangle(a, c, d);
    }
  }
}

int32_t VertexCount(MTriangleMesh& mesh) {
  int32_t count = 0;
  for (HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next) ++count;
  return count;
}

// Mixed windings are made consistent over the whole surface before any vertex is divided: no
// vertex is split off, and the torus ends outward as one closed solid.
TEST(MeshOrientation, AMixedlyWoundTorusIsTurnedOutwardWhole) {
  struct Case {
    const char* name;
    int reverseEvery;
  };
  // Of 20000 triangles, 4000, 10000 and 20000 are reversed. At one half a majority of windings
  // decides nothing, and with all reversed the neighbours agree but the solid is inside out.
  const Case cases[] = {{"every fifth triangle reversed", 5},
                        {"every other triangle reversed", 2},
                        {"all reversed", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MTriangleMesh mesh;
    BuildTorus(mesh, 100, 100, c.reverseEvery);
    ASSERT_EQ(mesh.TriangleCount(), 20000);
    ASSERT_TRUE(mesh.OrientOutward());
    EXPECT_EQ(VertexCount(mesh), 100 * 100);
    EXPECT_TRUE(ConsistentlyWound(mesh));
    EXPECT_GT(mesh.ComputeVolume(), 0.0);
    EXPECT_TRUE(mesh.IsClosedSolid());
    mesh_admesh::ExpectClosedSolid(mesh, 1, 20000);
  }
}

TEST(MeshOrientation, TheRayVoteOfTheTopFace) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  MTriangle* top = Face(mesh, 1)[0];
  // The result says that a side could be decided, not that the triangle was turned: it is true
  // both here and for the inward triangle below.
  EXPECT_TRUE(mesh.DecideSeedOrientation(top));
  EXPECT_GT(top->normal[2], 0.0f) << "outward already: unchanged";
  top->Flip(0);
  EXPECT_TRUE(mesh.DecideSeedOrientation(top));
  EXPECT_GT(top->normal[2], 0.0f) << "inward: flipped";
}

TEST(MeshOrientation, ASingleOpenTriangleStaysUndecided) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(1000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 1000, 0);
  MTriangle* t = mesh.AddTriangle(a, b, c);
  EXPECT_FALSE(mesh.DecideSeedOrientation(t));
  // An undecided seed is no failure for the whole pass, which returns true and leaves the corner
  // order as it was.
  ASSERT_TRUE(mesh.OrientOutward());
  EXPECT_EQ(t->vertex[0], a);
  EXPECT_EQ(t->vertex[1], b);
}

TEST(MeshOrientation, StoredNormalsDecideTheWinding) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  // Wind two faces against their (kept) normals.
  for (int f : {2, 5}) {
    // Only the corner order changes here. The normals still point outward and are the one record
    // of the right side.
    for (MTriangle* t : Face(mesh, f)) t->SwapFirstVertices();
  }
  ASSERT_FALSE(ConsistentlyWound(mesh));
  ASSERT_TRUE(mesh.OrientByStoredNormals());
  EXPECT_TRUE(ConsistentlyWound(mesh));
  EXPECT_GT(mesh.ComputeVolume(), 0.0);
  mesh_admesh::ExpectClosedSolid(mesh, 1, 12);
}

TEST(MeshOrientation, ReplacePointRefusals) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(1000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 1000, 0);
  MVertex* d = mesh.AddVertex(0, 0, 1000);
  MTriangle* t = mesh.AddTriangle(a, b, c);
  EXPECT_FALSE(mesh.ReplacePoint(t, d, a)) << "d is not in t";
  EXPECT_EQ(mesh.TriangleCount(), 1);
  EXPECT_TRUE(mesh.ReplacePoint(t, c, d));
  EXPECT_EQ(t->vertex[2], d);
  // The use counts follow the exchanged corner: c loses its only triangle and d gains it.
  EXPECT_EQ(c->count, 0);
  EXPECT_EQ(d->count, 1);
  // Putting a in place of d would give t the same corner twice, so t is removed. False therefore
  // does not mean an unchanged mesh, and t must not be used afterwards.
  EXPECT_FALSE(mesh.ReplacePoint(t, d, a)) << "a is in t already: t goes";
  EXPECT_EQ(mesh.TriangleCount(), 0);
}

}  // namespace
