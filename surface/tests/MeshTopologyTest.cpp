/*
 * Builds small meshes by hand, has their vertices classified, and checks the fan classes, border
 * rings, divided vertices and edge lines that result. The usual path is AddVertex and AddTriangle,
 * then ClassifyVertices, then a count through ClassesOf or RingSizes; the order matters because
 * classification is what fills in the classes and rings. A vertex whose triangles form several
 * separate fans is divided, and PerturbPoint finds the places for the copies. Its current axis
 * outlives any one mesh, so tests that depend on exact places first step it to a known axis.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include "foundation/MString.h"
#include "surface/mesh/MStlObjectList.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/MeshState.h"
#include "surface/tests/TestFiles.h"

namespace {

using mesh_fixtures::BuildCube;

// Sorted, so that a comparison does not depend on the order in which the rings were collected.
std::vector<int> RingSizes(const MTriangleMesh& mesh) {
  std::vector<int> sizes;
  for (const MMeshContour* c = mesh.BorderRings().First(); c != nullptr; c = c->next)
    sizes.push_back(c->Count());
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// How many vertices carry each fan class.
struct Classes {
  // other takes any class outside the three named ones; a test that expects 0 there shows that no
  // vertex was left without one of them.
  int interior = 0, border = 0, isolated = 0, other = 0;
};
Classes ClassesOf(const MTriangleMesh& mesh) {
  Classes c;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    switch (n->vertex.FanClass()) {
      case MVertex::kFanInterior:
        ++c.interior;
        break;
      case MVertex::kFanBorder:
        ++c.border;
        break;
      case MVertex::kFanIsolated:
        ++c.isolated;
        break;
      default:
        ++c.other;
    }
  }
  return c;
}

TEST(MeshTopology, AClosedCubeIsInteriorEverywhere) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  ASSERT_TRUE(mesh.ClassifyVertices(true));
  const Classes c = ClassesOf(mesh);
  EXPECT_EQ(c.interior, 8);
  // The counts cannot be negative, so a sum of 0 means that each of the three is 0.
  EXPECT_EQ(c.border + c.isolated + c.other, 0);
  EXPECT_EQ(mesh.BorderRings().Count(), 0);
  EXPECT_TRUE(mesh.IsClosedSolid());
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next)
    EXPECT_EQ(n->vertex.mark, 0) << "the ring collection clears the marks";
}

TEST(MeshTopology, ASingleTriangleIsOneThreeNodeRing) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(100, 0, 0);
  MVertex* c = mesh.AddVertex(0, 100, 0);
  mesh.AddTriangle(a, b, c);
  ASSERT_TRUE(mesh.ClassifyVertices(true));
  EXPECT_EQ(ClassesOf(mesh).border, 3);
  ASSERT_EQ(RingSizes(mesh), std::vector<int>{3});
  // The ring runs with the triangle.
  const MMeshContourNode* node = mesh.BorderRings().First()->First();
  // Pins the starting vertex as well as the direction: a, b, c and not a rotation of it.
  EXPECT_EQ(node->vertex, a);
  EXPECT_EQ(node->next->vertex, b);
  EXPECT_EQ(node->next->next->vertex, c);
  EXPECT_FALSE(mesh.IsClosedSolid());
}

TEST(MeshTopology, AnOpenBoxHasOneFourNodeRingAndIsolatedVerticesNone) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  // Take away the top face (+z, the third and fourth triangles).
  MTriangle* top = mesh.LiveTriangles().Head()->next->next;
  // The later triangle goes first, while top is still in the live list and its next link can be
  // followed. This call opens a new removal generation and the one below, with 0, joins it, which
  // is why a single undo brings back 2 triangles.
  mesh.RemoveTriangle(top->next, MTriangleMesh::kRemoveNextGeneration);
  mesh.RemoveTriangle(top, 0);
  MVertex* lone = mesh.AddVertex(50000, 0, 0);
  ASSERT_TRUE(mesh.ClassifyVertices(true));
  const Classes c = ClassesOf(mesh);
  // The four corners of the missing face now have open fans; the four at the bottom keep their
  // closed ones.
  EXPECT_EQ(c.border, 4);
  EXPECT_EQ(c.interior, 4);
  EXPECT_EQ(c.isolated, 1);
  EXPECT_EQ(lone->FanClass(), MVertex::kFanIsolated);
  EXPECT_EQ(RingSizes(mesh), std::vector<int>{4});
  EXPECT_EQ(mesh.BorderRings().FindNode(lone), nullptr);
  EXPECT_FALSE(mesh.IsClosedSolid());

  // Undoing the removal brings the face back and rebuilds the rings.
  EXPECT_EQ(mesh.UndoLastRemoval(), 2);
  // No second ClassifyVertices call comes before these checks: the undo itself has to leave rings
  // and classes up to date.
  EXPECT_EQ(mesh.BorderRings().Count(), 0);
  EXPECT_EQ(ClassesOf(mesh).interior, 8);
}

TEST(MeshTopology, CubesTouchingAtACornerGetTheCornerDivided) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  BuildCube(mesh, 10000, 10000, 10000, 10000);
  // AddVertex gives back the vertex already at a place, so the common corner is stored once: 8 + 8
  // - 1 = 15. Dividing it makes 16.
  ASSERT_EQ(mesh.VertexSet().Count(), 15);
  ASSERT_TRUE(mesh.ClassifyVertices(true));
  EXPECT_EQ(mesh.VertexSet().Count(), 16);
  EXPECT_EQ(ClassesOf(mesh).interior, 16);
  EXPECT_EQ(mesh.BorderRings().Count(), 0);
  // The copy lies 2 units from the corner along one axis, and each cube holds one of the two.
  std::set<std::tuple<int, int, int>> near;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    const MVertex& v = n->vertex;
    const int d = std::abs(v.x - 10000) + std::abs(v.y - 10000) + std::abs(v.z - 10000);
    // Other cube corners are at least 10000 away, so this picks out just the old corner and its
    // copy. Twelve triangles met there before the division, six from each cube.
    if (d <= 2) {
      near.insert({v.x, v.y, v.z});
      EXPECT_EQ(v.count, 6);
    }
  }
  EXPECT_EQ(near.size(), 2u);
  EXPECT_TRUE(near.count({10000, 10000, 10000}));
  EXPECT_TRUE(mesh.IsClosedSolid());
}

TEST(MeshTopology, SeventeenFansAtOneVertexGiveSeventeenVertices) {
  // Sixteen fans would wrap a 4-bit fan number; STL input makes any number.
  MTriangleMesh mesh;
  MVertex* centre = mesh.AddVertex(0, 0, 0);
  const int fans = 17;
  for (int i = 0; i < fans; ++i) {
    // Both the x and the z of the outer vertices grow with i, so no two triangles share one of
    // them. They meet at the centre alone, and each is a fan of its own.
    mesh.AddTriangle(centre, mesh.AddVertex(1000 + 10 * i, 0, 1000 * i),
                     mesh.AddVertex(1000 + 10 * i, 1000, 1000 * i));
  }
  ASSERT_TRUE(mesh.ClassifyVertices(true));
  // The centre, 34 outer vertices and 16 copies make 51. The first fan keeps the original centre,
  // so 17 fans need one copy fewer than there are fans.
  EXPECT_EQ(mesh.VertexSet().Count(), 1 + 2 * fans + (fans - 1));
  EXPECT_EQ(centre->count, 1);
  EXPECT_EQ(ClassesOf(mesh).border, 3 * fans);
  // Parentheses make this 17 entries of value 3; braces would make a list of the two numbers 17
  // and 3.
  EXPECT_EQ(RingSizes(mesh), std::vector<int>(fans, 3));
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (const MVertex* v : t->vertex) EXPECT_EQ(v->count, 1);
  }
}

TEST(MeshTopology, EdgeNeighboursAndBadWindings) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(100, 0, 0);
  MVertex* c = mesh.AddVertex(0, 100, 0);
  MVertex* d = mesh.AddVertex(0, -100, 0);
  MVertex* e = mesh.AddVertex(0, 0, 100);
  MTriangle* abc = mesh.AddTriangle(a, b, c);
  MTriangle* bad = mesh.AddTriangle(b, a, d);   // consistent with abc across a → b
  MTriangle* same = mesh.AddTriangle(a, b, e);  // a → b again: wound the same way
  MTriangle* found = nullptr;
  // Edge 0 of abc runs a → b. With 1 as the last argument only a neighbour running it the other
  // way, b → a, is counted; with 0 the winding is ignored and abe counts too.
  EXPECT_EQ(abc->GetEdgeNeighbours(0, found, 1), 1);
  EXPECT_EQ(found, bad);
  EXPECT_EQ(abc->GetEdgeNeighbours(0, found, 0), 2);
  EXPECT_EQ(found, same);
  MVertex* third = nullptr;
  EXPECT_EQ(a->FindEdge(b, &found, &third, 1), 2) << "a → b in abc and in abe";
  EXPECT_EQ(a->FindEdge(b, &found, &third, 0), 3);
  // With several matches the outputs hold the last one, here abe, whose third corner is e.
  EXPECT_EQ(third, e);
  // c and d share no triangle. Null is accepted for outputs the caller does not want.
  EXPECT_EQ(c->FindEdge(d, nullptr, nullptr, 0), 0);

  // Three triangles on one edge: no fan crosses it, every vertex is on a border.
  ASSERT_TRUE(mesh.ClassifyVertices(true));
  EXPECT_EQ(ClassesOf(mesh).border, mesh.VertexSet().Count());
  // Each of a and b is used by three triangles that form three fans, so each gets two copies: 5 +
  // 2 + 2 = 9.
  EXPECT_EQ(mesh.VertexSet().Count(), 5 + 2 + 2) << "a and b divided into one vertex per triangle";
}

// A second fan goes to a vertex of its own two units away on the axis the nudging is at. Where
// a vertex with triangles already sits there (here the one the first division made), the
// division passes it over and leaves that vertex classified.
TEST(MeshTopology, DivisionPassesOverTakenPlacesWithoutUnclassifyingThem) {
  // Bring the nudging to the x axis for the first division.
  for (int32_t p[3] = {0, 0, 0}; p[2] == 0;) PerturbPoint(p[0], p[1], p[2]);
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);  // its second fan goes to (2, 0, 0)
  mesh.AddTriangle(a, mesh.AddVertex(100, 0, 0), mesh.AddVertex(100, 100, 0));
  mesh.AddTriangle(a, mesh.AddVertex(-100, 0, 0), mesh.AddVertex(-100, -100, 0));
  // After the division of a, the nudging is at the y axis, and -2 + 2 = 0 leads to (2, 0, 0), just
  // where the copy of a already sits.
  MVertex* b = mesh.AddVertex(2, -2, 0);  // divided after a; first tries (2, 0, 0)
  mesh.AddTriangle(b, mesh.AddVertex(2, -2, 100), mesh.AddVertex(102, -2, 100));
  mesh.AddTriangle(b, mesh.AddVertex(2, -2, -100), mesh.AddVertex(-98, -2, -100));
  ASSERT_TRUE(mesh.ClassifyVertices(true));
  const Classes c = ClassesOf(mesh);
  // A vertex that lost its class when its place was tried would be counted here.
  EXPECT_EQ(c.other, 0);
  EXPECT_EQ(c.border, 10 + 2) << "a and b divided into one vertex per fan";
  const MVertex* made = mesh.FindVertex(2, 0, 0);
  ASSERT_NE(made, nullptr);
  // Still the one triangle of the second fan of a: nothing of b was attached to it.
  EXPECT_EQ(made->count, 1);
}

// A builder's one call (FinishNormalsAndTopology) leaves the mesh that the normal pass and the
// topology pass one after the other leave, whether or not the first classification settles.
TEST(MeshTopology, FinishingOnceGivesTheMeshOfBothPasses) {
  auto grid = [](MTriangleMesh& m) {
    // Neighbouring cells ask for the same places and rely on getting the same vertex back. Heights
    // go through 0, 400 and 800: (1, 1) gives 400, (1, 2) gives 800 and (1, 3) gives 0, so the
    // surface has folds.
    auto at = [&](int i, int j) { return m.AddVertex(i * 1000, j * 1000, (i * j) % 3 * 400); };
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        m.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        m.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    }
  };
  const struct {
    const char* what;
    // Run twice for each case, on two empty meshes, so a builder must make the same mesh both
    // times.
    std::function<void(MTriangleMesh&)> build;
  } cases[] = {
      {"a grid with a sharp fold", grid},
      {"a grid and a vertex without triangles",
       [&](MTriangleMesh& m) {
         grid(m);
         m.AddVertex(-5000, 0, 0);
       }},
      {"a closed cube", [](MTriangleMesh& m) { BuildCube(m, 0, 0, 0, 10000); }},
      {"cubes touching at a corner",
       [](MTriangleMesh& m) {
         BuildCube(m, 0, 0, 0, 10000);
         BuildCube(m, 10000, 10000, 10000, 10000);
       }},
      {"three triangles on one edge",
       [](MTriangleMesh& m) {
         MVertex* a = m.AddVertex(0, 0, 0);
         MVertex* b = m.AddVertex(100, 0, 0);
         m.AddTriangle(a, b, m.AddVertex(0, 100, 0));
         m.AddTriangle(b, a, m.AddVertex(0, -100, 0));
         m.AddTriangle(a, b, m.AddVertex(0, 0, 100));
       }},
      {"a zero-area triangle beside one with an area",
       [](MTriangleMesh& m) {
         MVertex* a = m.AddVertex(0, 0, 0);
         MVertex* b = m.AddVertex(1000, 0, 0);
         MVertex* c = m.AddVertex(2000, 0, 0);
         // a, b and c lie on one line, so this triangle has no direction of its own to take a
         // normal from, while its two neighbours below have one.
         m.AddTriangle(a, b, c);
         m.AddTriangle(c, b, m.AddVertex(1000, 1000, 0));
         m.AddTriangle(a, c, m.AddVertex(1000, -1000, 0));
       }},
      {"a cube classified before, with a triangle added",
       [](MTriangleMesh& m) {
         BuildCube(m, 0, 0, 0, 10000);
         // Classes and rings already exist when the new triangle arrives, so the finishing call
         // starts from partly classified vertices.
         m.ClassifyVertices(true);
         m.AddTriangle(m.AddVertex(50000, 0, 0), m.AddVertex(51000, 0, 0),
                       m.AddVertex(50000, 1000, 0));
       }},
  };
  for (const auto& c : cases) {
    // Both runs start with the nudging at the same axis.
    for (int32_t p[3] = {0, 0, 0}; p[2] == 0;) PerturbPoint(p[0], p[1], p[2]);
    MTriangleMesh twice;
    c.build(twice);
    const bool normals = twice.ComputeNormals();
    // UpdateTopology stands first in the condition so that it runs even when ComputeNormals has
    // reported false; the other order would skip the topology pass.
    EXPECT_TRUE(twice.UpdateTopology(30.0f) && normals) << c.what;
    // The first run may have left the nudging at another axis. Without this step the divided
    // vertices could get other coordinates and the states would differ for no real reason.
    for (int32_t p[3] = {0, 0, 0}; p[2] == 0;) PerturbPoint(p[0], p[1], p[2]);
    MTriangleMesh once;
    c.build(once);
    EXPECT_TRUE(once.FinishNormalsAndTopology(30.0f)) << c.what;
    EXPECT_EQ(mesh_state::MeshState(once), mesh_state::MeshState(twice)) << c.what;
  }
}

TEST(MeshTopology, LoadedMeshesGetTheirTopology) {
  test_files::ScratchDirectory scratch;
  MTriangleMesh open;
  BuildCube(open, 0, 0, 0, 10000);
  // One triangle less leaves a hole with three corners, hence the single ring of 3 after loading.
  open.RemoveTriangle(open.LiveTriangles().Head(), MTriangleMesh::kRemoveToPool);
  MString error;
  const std::string path = scratch.File("open.stl");
  ASSERT_TRUE(SaveStlFile(open, path.c_str(), error));
  MStlObjectList list;
  ASSERT_TRUE(list.LoadStl(path.c_str()));
  // The reference stays good to the end of the test, because the object is cleared and filled
  // again in place.
  const MTriangleMesh& mesh = *list.GetFirst();
  EXPECT_EQ(RingSizes(mesh), std::vector<int>{3});
  EXPECT_EQ(ClassesOf(mesh).other, 0);
  EXPECT_EQ(mesh.BorderEdgeLines().Count(), 1u);
  EXPECT_GT(mesh.SharpEdgeLines().Count(), 0u);
  list.GetFirst()->Clear();
  BuildCube(*list.GetFirst(), 0, 0, 0, 10000);
  // Clearing and rebuilding the cube changes the triangles; this call is what brings rings and
  // edge lines in step with them.
  list.UpdateAllTopology();
  EXPECT_EQ(mesh.BorderRings().Count(), 0);
  EXPECT_EQ(mesh.BorderEdgeLines().Count(), 0u);
}

TEST(MeshTopology, PerturbPointCyclesTheAxesAndStaysInRange) {
  // Which axis comes first depends on earlier calls, so the test counts moves over one full cycle
  // of three and does not name an order.
  int32_t p[3] = {0, 0, INT32_MAX};
  int moved[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int32_t before[3] = {p[0], p[1], p[2]};
    PerturbPoint(p[0], p[1], p[2]);
    for (int a = 0; a < 3; ++a) {
      if (p[a] != before[a]) {
        ++moved[a];
        // Widened to 64 bits before subtracting, since z starts at the end of the 32-bit range.
        EXPECT_EQ(std::abs(int64_t(p[a]) - before[a]), 2);
      }
    }
  }
  EXPECT_EQ(moved[0] + moved[1] + moved[2], 3);
  // x moved once, and z ends 2 below its start, so z moved an odd number of times. With three
  // moves in all, that leaves one for y.
  EXPECT_EQ(moved[0], 1);
  EXPECT_EQ(p[2], INT32_MAX - 2) << "down where up would overflow";
}

}  // namespace
