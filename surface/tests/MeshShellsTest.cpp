/*
 * Tests operations on parts of a mesh: filling a connected region, extracting or duplicating it,
 * removing it with undo, walking its border rings and extruding it. The marks on the triangles are
 * the state these share. Fills and direct calls set them, and removal, flipping, plane fitting and
 * extrusion act on whatever is marked, so cases reset the marks between steps. A triangle can also
 * be excluded, which takes its mark away and can stop a fill. Extraction and ring marking are
 * tested after UpdateTopology has been run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "surface/mesh/MPlane.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshAdmesh.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using mesh_fixtures::BuildCube;

// The number in a name "<prefix>N…".
int NumberIn(const char* name, const char* prefix) {
  // Only the length of the prefix is used, and the name must not be shorter than that, or substr
  // throws. atoi stops at the first character that is no digit, so "sh_7.stl" gives 7.
  return std::atoi(std::string(name).substr(std::string(prefix).size()).c_str());
}

TEST(MeshShells, ExtractingTheFirstOfTwoCubes) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  BuildCube(mesh, 50000, 0, 0, 10000);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  // The caller owns the returned mesh. The seed is the head of the live list, which belongs to the
  // cube built first.
  std::unique_ptr<MTriangleMesh> shell(mesh.ExtractShell(mesh.LiveTriangles().Head()));
  ASSERT_NE(shell, nullptr);
  // The number comes from a running counter, so it is read from the name and not assumed; the
  // whole name is then compared with it.
  const int n = NumberIn(shell->Name(), "sh_");
  EXPECT_EQ(std::string(shell->Name()), "sh_" + std::to_string(n) + ".stl");
  EXPECT_EQ(shell->TriangleCount(), 12);
  EXPECT_EQ(shell->LiveTriangles().Count(), 12);
  EXPECT_EQ(shell->VertexSet().Count(), 8);
  EXPECT_EQ(shell->CountMarked(), 0u);
  EXPECT_TRUE(shell->IsClosedSolid());
  // The second cube starts at x = 50000, so 10000 shows that the box was made for the extracted
  // triangles alone.
  EXPECT_EQ(shell->Box().maxX, 10000);
  EXPECT_EQ(mesh.TriangleCount(), 12);
  EXPECT_EQ(mesh.VertexSet().Count(), 16) << "the first cube's vertices stay, without triangles";
  int empty = 0;
  for (const HashSetNode* v = mesh.VertexSet().Head(); v != nullptr; v = v->next)
    empty += v->vertex.count == 0 ? 1 : 0;
  EXPECT_EQ(empty, 8);
  mesh_admesh::ExpectClosedSolid(*shell, 1, 12);

  // No triangles: no shell, and the counter stays where it was.
  MTriangleMesh none;
  EXPECT_EQ(none.ExtractShell(nullptr), nullptr);
  // A null seed is accepted while triangles are left and takes the remaining cube. Its number is n
  // + 1, so the call on the empty mesh used none up.
  std::unique_ptr<MTriangleMesh> next(mesh.ExtractShell(nullptr));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(NumberIn(next->Name(), "sh_"), n + 1);
  EXPECT_EQ(mesh.TriangleCount(), 0);
}

TEST(MeshShells, FillsStopAtNonManifoldAndSameWayEdges) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(1000, 0, 0);
  MTriangle* seed = mesh.AddTriangle(a, b, mesh.AddVertex(0, 1000, 0));
  MTriangle* other = mesh.AddTriangle(b, a, mesh.AddVertex(0, -1000, 0));
  // The seed runs the shared edge from a to b and the other triangle from b to a. Such opposite
  // runs let the fill pass.
  ASSERT_TRUE(seed->MarkShell(false));
  EXPECT_TRUE(other->IsMarked());
  mesh.UnmarkAll();
  // A third triangle on a–b: the edge no longer joins.
  mesh.AddTriangle(a, b, mesh.AddVertex(0, 0, 1000));
  ASSERT_TRUE(seed->MarkShell(false));
  EXPECT_EQ(mesh.CountMarked(), 1u);
  // Same-way neighbour only.
  MTriangleMesh same;
  MVertex* p = same.AddVertex(0, 0, 0);
  MVertex* q = same.AddVertex(1000, 0, 0);
  MTriangle* s = same.AddTriangle(p, q, same.AddVertex(0, 1000, 0));
  same.AddTriangle(p, q, same.AddVertex(0, -1000, 0));
  // Both triangles run the edge from p to q, so the fill stays on its seed. It still returns true:
  // a fill that stops early is no failure.
  ASSERT_TRUE(s->MarkShell(false));
  EXPECT_EQ(same.CountMarked(), 1u);
}

TEST(MeshShells, SmoothRegionsAndExclusions) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  MTriangle* side = mesh.LiveTriangles().Head()->next->next->next->next;  // front, −y
  // The two triangles of a face lie in one plane, while the next faces stand at 90 degrees, far
  // over the limit of 1.0.
  ASSERT_TRUE(side->MarkSmoothRegion(false, 1.0f));
  EXPECT_EQ(mesh.CountMarked(), 2u);
  mesh.UnmarkAll();
  // An excluded triangle stops a fill that respects exclusions.
  MTriangle* top = mesh.LiveTriangles().Head()->next->next;
  top->SetExcluded();
  // All but the excluded triangle are reached, 12 - 1 = 11. Its partner in the top face is still
  // entered from the sides.
  ASSERT_TRUE(side->MarkShell(true));
  EXPECT_EQ(mesh.CountMarked(), 11u);
  EXPECT_FALSE(top->IsMarked());
  // Marking ends the exclusion, and ExcludeMarked below takes the marks away, so the two states do
  // not stand together on a triangle.
  top->SetMarked();
  EXPECT_TRUE(top->IsMarked());
  EXPECT_FALSE(top->IsExcluded());
  mesh.ExcludeMarked();
  EXPECT_EQ(mesh.CountMarked(), 0u);
  EXPECT_EQ(mesh.CountExcluded(), 12u);
  ASSERT_TRUE(side->UnmarkIncludedShell());
  mesh.IncludeAll();
  EXPECT_EQ(mesh.CountExcluded(), 0u);
  mesh.InvertMarks();
  EXPECT_EQ(mesh.CountMarked(), 12u);
  // ToggleMarked answers with the mark as it was before the call, here 1 because InvertMarks had
  // marked all twelve. ToggleExclusion answers with the new state.
  EXPECT_EQ(side->ToggleMarked(), 1);
  EXPECT_EQ(side->ToggleMarked(), 0);
  EXPECT_TRUE(side->ToggleExclusion());
  EXPECT_FALSE(side->ToggleExclusion());
  // The second ToggleMarked had marked the triangle again. Being excluded and included once more
  // does not bring that mark back.
  EXPECT_TRUE(side->IsClear());
  mesh.ExcludeAll();
  mesh.ToggleExclusion();
  EXPECT_EQ(mesh.CountExcluded(), 0u);
  mesh.MarkAll();
  EXPECT_TRUE(side->IsOnlyMarked());
}

TEST(MeshShells, TrianglesInACylinder) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(1000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 0, 1000);
  MTriangle* t = mesh.AddTriangle(a, b, c);  // normal −y
  const float p[3] = {0, 0, 0};
  const float alongY[3] = {0, 1, 0};
  const float againstY[3] = {0, -1, 0};
  // The radius is far larger than the triangle, so only the direction can be the reason for the
  // refusal.
  EXPECT_FALSE(t->LiesInCylinder(p, 1e6f, alongY)) << "facing against the direction";
  EXPECT_TRUE(t->LiesInCylinder(p, 1000.0f, againstY)) << "corners at the radius are inside";
  EXPECT_FALSE(t->LiesInCylinder(p, 999.0f, againstY));
  mesh.ClearTriangleFlags();
  ASSERT_TRUE(t->MarkInCylinder(p, 1.0f, alongY, false));
  EXPECT_TRUE(t->IsMarked()) << "the seed is not tested";
  EXPECT_EQ(t->VisitState(), MTriangle::kDone);
  // The visit state is still kDone from the marking fill, and the unmarking one must work from the
  // same seed without the flags being cleared first.
  ASSERT_TRUE(t->UnmarkInCylinder(p, 1.0f, alongY, false));
  EXPECT_FALSE(t->IsMarked());
}

TEST(MeshShells, RemovedMarksComeBackWithOneUndo) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  // The two faces that meet along an edge (bottom and left), so that no vertex is left with
  // two separate fans (which the classification would divide).
  int i = 0;
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next, ++i) {
    if (i / 2 == 0 || i / 2 == 4) t->SetMarked();
  }
  // One removal is made and undone beforehand, so the count of 4 expected from the later undo also
  // shows that nothing of it was left over.
  mesh.RemoveTriangle(mesh.LiveTriangles().Tail(), MTriangleMesh::kRemoveNextGeneration);
  mesh.UndoLastRemoval();
  ASSERT_TRUE(mesh.RemoveMarked());
  EXPECT_EQ(mesh.TriangleCount(), 8);
  ASSERT_EQ(mesh.BorderRings().Count(), 1);
  // Two squares have eight sides, and the two that lie on their common edge drop out, which leaves
  // an opening of six edges.
  EXPECT_EQ(mesh.BorderRings().First()->Count(), 6);
  // A single call brings all four triangles back, so RemoveMarked has to record them as one step.
  EXPECT_EQ(mesh.UndoLastRemoval(), 4);
  EXPECT_EQ(mesh.TriangleCount(), 12);
  EXPECT_EQ(mesh.BorderRings().Count(), 0);
  // Flipping every marked triangle of a closed cube turns it inside out.
  mesh.MarkAll();
  ASSERT_TRUE(mesh.FlipMarked());
  EXPECT_LT(mesh.ComputeVolume(), 0.0);
}

TEST(MeshShells, DuplicatesCopyTrianglesButNoMarks) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  mesh.MarkAll();
  // The volume is computed before copying, so that the duplicate has a value to carry over.
  mesh.ComputeVolume();
  std::unique_ptr<MTriangleMesh> first(mesh.Duplicate());
  std::unique_ptr<MTriangleMesh> second(mesh.Duplicate());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const int n = NumberIn(first->Name(), "dup_");
  EXPECT_EQ(std::string(first->Name()), "dup_" + std::to_string(n));
  EXPECT_EQ(NumberIn(second->Name(), "dup_"), n + 1);
  EXPECT_EQ(mesh_fixtures::TriangleCorners(*first), mesh_fixtures::TriangleCorners(mesh));
  EXPECT_EQ(first->TriangleCount(), 12);
  EXPECT_EQ(first->CountMarked(), 0u);
  EXPECT_EQ(first->Volume(), mesh.Volume());
  EXPECT_EQ(first->Box().maxY, 10000);
  const MTriangle* s = mesh.LiveTriangles().Head();
  // The lists are walked in step, which relies on the copy keeping the order of the triangles.
  for (const MTriangle* t = first->LiveTriangles().Head(); t != nullptr; t = t->next, s = s->next)
    EXPECT_EQ(t->normal[2], s->normal[2]);
  EXPECT_TRUE(first->IsClosedSolid());
}

TEST(MeshShells, BorderRingsMarkTheTrianglesOnTheirEdges) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  MTriangle* top = mesh.LiveTriangles().Head()->next->next;
  // The second triangle goes first, because it is reached through top->next, which must be read
  // while top is still in the list.
  mesh.RemoveTriangle(top->next, MTriangleMesh::kRemoveToPool);
  mesh.RemoveTriangle(top, MTriangleMesh::kRemoveToPool);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  MMeshContour* ring = mesh.BorderRings().First();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->MarkBorderTriangles(), ring->First());
  EXPECT_EQ(mesh.CountMarked(), 4u) << "one side triangle under each edge of the opening";
  const MMeshContourNode* node = ring->First();
  for (int32_t i = 0; i < ring->Count(); ++i, node = node->next) {
    EXPECT_EQ(node->done, 1);
    // Marking again through a single node still answers 1, although the triangle is already
    // marked.
    EXPECT_EQ(node->MarkEdgeTriangle(), 1);
  }
  mesh.UnmarkAll();
  EXPECT_EQ(mesh.CountMarked(), 0u);
  // UnmarkAll also resets the done flags of the ring nodes, not just the triangles.
  EXPECT_EQ(ring->First()->done, 0);
}

TEST(MeshShells, ExtrudingASquare) {
  MTriangleMesh mesh;
  MVertex* p0 = mesh.AddVertex(0, 0, 0);
  MVertex* p1 = mesh.AddVertex(10000, 0, 0);
  MVertex* p2 = mesh.AddVertex(10000, 10000, 0);
  MVertex* p3 = mesh.AddVertex(0, 10000, 0);
  mesh.AddTriangle(p0, p1, p2)->SetMarked();
  mesh.AddTriangle(p0, p2, p3)->SetMarked();
  MPlane plane;
  ASSERT_TRUE(mesh.FitPlaneToMarked(plane));
  EXPECT_NEAR(plane.c, 1.0, 1e-9) << "turned to the triangles' normals";
  // With no direction given, the square moves along its triangles' normal, here +z.
  ASSERT_TRUE(mesh.ExtrudeMarked(10000, true, nullptr));
  // The two marked triangles move and each of the four border edges gets a wall of two, 2 + 8 =
  // 10. The inner diagonal gets no wall.
  EXPECT_EQ(mesh.TriangleCount(), 2 + 4 * 2);
  EXPECT_EQ(mesh.VertexSet().Count(), 8);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    if (t->IsMarked()) {
      for (const MVertex* v : t->vertex) EXPECT_EQ(v->z, 10000);
    }
  }
  EXPECT_EQ(mesh.Box().maxZ, 10000);
  // One open ring is left, the square's old border.
  EXPECT_EQ(mesh.BorderRings().Count(), 1);
  EXPECT_EQ(mesh.BorderRings().First()->Count(), 4);

  // Not solid: the square itself moves; a zero direction changes nothing.
  MTriangleMesh flat;
  MVertex* q0 = flat.AddVertex(0, 0, 0);
  MVertex* q1 = flat.AddVertex(10000, 0, 0);
  MVertex* q2 = flat.AddVertex(0, 10000, 0);
  flat.AddTriangle(q0, q1, q2)->SetMarked();
  const float zero[3] = {0, 0, 0};
  EXPECT_FALSE(flat.ExtrudeMarked(10000, false, zero));
  EXPECT_EQ(q1->z, 0);
  const float down[3] = {0, 0, -2};
  ASSERT_TRUE(flat.ExtrudeMarked(500, false, down));
  // The direction has length 2 but the corner moves by 500, so only its direction counts and the
  // distance comes from the first argument.
  EXPECT_EQ(q1->z, -500);
  // Finding the corner by its new coordinates shows that the vertex set was kept usable after the
  // move, with the same vertex object.
  EXPECT_EQ(flat.FindVertex(0, 10000, -500), q2);
}

}  // namespace
