// The mesh kernel on random triangle soups over a small grid, where edges are shared by any
// number of triangles wound either way: every pass must end and leave the mesh consistent.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <unordered_set>

#include "surface/mesh/MTriangleMesh.h"

namespace {

// Checks the links both ways: a triangle listed by a vertex must have that vertex as a corner, and
// a live triangle's corners must be in the vertex set and list it back. An ASSERT that fails
// leaves only this function, so the caller goes on to its next pass.
void ExpectConsistent(const MTriangleMesh& mesh, const char* step) {
  std::unordered_set<const MVertex*> vertices;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    vertices.insert(&n->vertex);
    for (uint16_t i = 0; i < n->vertex.count; ++i) {
      const MTriangle* t = n->vertex.TriangleAt(i);
      ASSERT_GE(t->IndexOfVertex(&n->vertex), 0) << step;
    }
  }
  int32_t count = 0;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next, ++count) {
    for (const MVertex* v : t->vertex) {
      ASSERT_EQ(vertices.count(v), 1u) << step;
      ASSERT_TRUE(v->HasTriangle(t)) << step;
    }
  }
  ASSERT_EQ(count, mesh.TriangleCount()) << step;
  for (const MMeshContour* c = mesh.BorderRings().First(); c != nullptr; c = c->next) {
    const MMeshContourNode* node = c->First();
    for (int32_t i = 0; i < c->Count(); ++i, node = node->next)
      ASSERT_EQ(vertices.count(node->vertex), 1u) << step;
  }
}

TEST(MeshKernelSoup, EveryPassEndsConsistent) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grid(0, 4 + int(seed % 5));
    MTriangleMesh mesh;
    // Seeds 1 to 20 give 27 to 160 triangles on 5 to 9 grid positions per axis; every third seed
    // has z = 0 throughout, a flat soup.
    const int triangles = 20 + int(seed * 7 % 150);
    for (int i = 0; i < triangles; ++i) {
      MVertex* v[3];
      for (MVertex*& p : v)
        p = mesh.AddVertex(grid(random) * 1000, grid(random) * 1000,
                           grid(random) * (seed % 3 == 0 ? 0 : 1000));
      // Corners may be the same vertex when the draws coincide. The result is not used, so the
      // checks rely on the mesh's own count and not on the number asked for.
      mesh.AddTriangle(v[0], v[1], v[2]);
    }
    SCOPED_TRACE(seed);
    ASSERT_TRUE(mesh.UpdateTopology(30.0f));
    ExpectConsistent(mesh, "topology");
    mesh.OrientOutward();
    ExpectConsistent(mesh, "orientation");
    mesh.UpdateTopology(30.0f);
    mesh.FixGaps(1500, 0);
    ExpectConsistent(mesh, "gaps");
    mesh.UpdateTopology(30.0f);
    mesh.FillAllRings();
    ExpectConsistent(mesh, "filling");
    mesh.CollapseShortEdges(1200);
    ExpectConsistent(mesh, "collapse");
    // Ends only if the calls keep taking triangles out of the mesh; a null shell while triangles
    // remain fails the test. The unique_ptr owns each returned mesh.
    while (mesh.TriangleCount() > 0) {
      std::unique_ptr<MTriangleMesh> shell(mesh.ExtractShell(nullptr));
      ASSERT_NE(shell, nullptr);
      ExpectConsistent(*shell, "shell");
    }
    ExpectConsistent(mesh, "extracted");
  }
}

}  // namespace
