/*
 * Checks the lines that MMeshEdgeLines traces along the sharp and border edges of a triangle mesh.
 * The lines come by two routes: UpdateTopology fills the two sets held by the mesh, while a
 * separate MMeshEdgeLines runs one extraction by itself. Helpers turn the linked lists into
 * containers, either exact walks or undirected edge sets. The sharp extraction measures angles
 * between stored triangle normals, so these must be right before it runs.
 */
#include "surface/mesh/MMeshEdgeLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using mesh_fixtures::BuildCube;

std::vector<const MVertex*> Points(const MNodeList& line) {
  std::vector<const MVertex*> points;
  const MNode* node = line.head;
  for (uint32_t i = 0; i < line.count; ++i, node = node->next)
    points.push_back(reinterpret_cast<const MVertex*>(node->value));
  return points;
}

// The undirected edges that the lines run along.
std::set<std::pair<const MVertex*, const MVertex*>> Edges(const MMeshEdgeLines& lines) {
  std::set<std::pair<const MVertex*, const MVertex*>> edges;
  for (const MNodeList* line = lines.Lines().first; line != nullptr; line = line->nextList) {
    const std::vector<const MVertex*> p = Points(*line);
    const size_t n = p.size();
    // A closed line has one edge more than an open one, from the last point back to the first
    // through the modulo. Four points give 0–1, 1–2, 2–3 and, when closed, 3–0; an empty line
    // gives none.
    for (size_t i = 0; i + 1 < n + (line->closed ? 1 : 0); ++i) {
      const MVertex* a = p[i];
      const MVertex* b = p[(i + 1) % n];
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  }
  return edges;
}

// Each edge has a single triangle, so it counts as sharp and as border alike, and both sets hold
// the same loop.
TEST(MeshEdgeLines, OneTriangleIsOneClosedLineInBothSets) {
  MTriangleMesh mesh;
  MVertex* p0 = mesh.AddVertex(0, 0, 0);
  MVertex* p1 = mesh.AddVertex(1000, 0, 0);
  MVertex* p2 = mesh.AddVertex(0, 1000, 0);
  mesh.AddTriangle(p0, p1, p2);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  for (const MMeshEdgeLines* lines : {&mesh.SharpEdgeLines(), &mesh.BorderEdgeLines()}) {
    ASSERT_EQ(lines->Count(), 1u);
    const MNodeList& line = *lines->Lines().first;
    EXPECT_EQ(line.closed, 1);
    EXPECT_EQ(Points(line), (std::vector<const MVertex*>{p0, p1, p2}));
  }
}

TEST(MeshEdgeLines, AFlatSquareIsOneLineWithoutItsDiagonal) {
  MTriangleMesh mesh;
  MVertex* p0 = mesh.AddVertex(0, 0, 0);
  MVertex* p1 = mesh.AddVertex(1000, 0, 0);
  MVertex* p2 = mesh.AddVertex(1000, 1000, 0);
  MVertex* p3 = mesh.AddVertex(0, 1000, 0);
  mesh.AddTriangle(p0, p1, p2);
  mesh.AddTriangle(p0, p2, p3);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  for (const MMeshEdgeLines* lines : {&mesh.SharpEdgeLines(), &mesh.BorderEdgeLines()}) {
    ASSERT_EQ(lines->Count(), 1u);
    EXPECT_EQ(lines->Lines().first->closed, 1);
    EXPECT_EQ(Points(*lines->Lines().first), (std::vector<const MVertex*>{p0, p1, p2, p3}));
  }
  // The topology pass leaves the border pass's marks and no vertex mark.
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next)
    EXPECT_EQ(n->vertex.mark, 0);
}

TEST(MeshEdgeLines, TheAngleTestIsStrict) {
  // Two triangles folded along p0–p1; their normals are set to meet at exactly 60°.
  MTriangleMesh mesh;
  MVertex* p0 = mesh.AddVertex(0, 0, 0);
  MVertex* p1 = mesh.AddVertex(1000, 0, 0);
  MVertex* p2 = mesh.AddVertex(0, 1000, 0);
  MVertex* p3 = mesh.AddVertex(0, -500, 866);
  MTriangle* a = mesh.AddTriangle(p0, p1, p2);
  MTriangle* b = mesh.AddTriangle(p1, p0, p3);
  // Set by hand so that the dot product is exactly 0.5, the cosine of 60°; normals computed from
  // the rounded corners would only come near it.
  const float na[3] = {0.0f, 0.0f, 1.0f};
  const float nb[3] = {0.0f, 0.8660254f, 0.5f};
  std::copy(na, na + 3, a->normal);
  std::copy(nb, nb + 3, b->normal);
  const std::pair<const MVertex*, const MVertex*> fold = {std::min(p0, p1), std::max(p0, p1)};
  struct Case {
    float angle;
    bool sharp;
  };
  // An edge between two triangles is sharp only above the limit: 60 > 60 fails, 60 > 59 holds. The
  // four outer edges have one triangle each and are found at all three limits; the fold makes the
  // fifth.
  for (const Case& c : {Case{60.0f, false}, Case{59.0f, true}, Case{30.0f, true}}) {
    MMeshEdgeLines lines(&mesh);
    ASSERT_TRUE(lines.FindSharpEdges(c.angle));
    EXPECT_EQ(Edges(lines).count(fold), c.sharp ? 1u : 0u) << c.angle;
    EXPECT_EQ(Edges(lines).size(), c.sharp ? 5u : 4u) << c.angle;
  }
  MMeshEdgeLines border(&mesh);
  ASSERT_TRUE(border.FindBorderEdges());
  EXPECT_EQ(Edges(border).size(), 4u);
  EXPECT_EQ(border.Count(), 1u);
}

// Twelve triangles have 36 sides, which pair up into 18 edges. Six are face diagonals between
// coplanar triangles, leaving the 12 cube edges at 90°. With no unpaired side there is no border.
TEST(MeshEdgeLines, ACubeHasItsTwelveEdgesSharpAndNoBorder) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  EXPECT_EQ(Edges(mesh.SharpEdgeLines()).size(), 12u);
  EXPECT_EQ(mesh.BorderEdgeLines().Count(), 0u);
  // Smooth everywhere at 90°: nothing is sharp.
  MMeshEdgeLines smooth(&mesh);
  ASSERT_TRUE(smooth.FindSharpEdges(91.0f));
  EXPECT_EQ(smooth.Count(), 0u);
}

TEST(MeshEdgeLines, OneBentTriangleOnASmoothSurfaceIsTracedFromBothSides) {
  // A cube whose normals all agree but for one triangle's: only that triangle's edges are
  // sharp. The walk from the triangle closes round it; its neighbours' sides of the three
  // edges, not marked by that walk, close into a second line the other way round.
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    t->normal[0] = 0.0f;
    t->normal[1] = 0.0f;
    t->normal[2] = 1.0f;
  }
  MTriangle* bent = mesh.LiveTriangles().Head();
  bent->normal[2] = -1.0f;
  MMeshEdgeLines lines(&mesh);
  ASSERT_TRUE(lines.FindSharpEdges(30.0f));
  ASSERT_EQ(lines.Count(), 2u);
  for (const MNodeList* line = lines.Lines().first; line != nullptr; line = line->nextList) {
    EXPECT_EQ(line->closed, 1);
    EXPECT_EQ(Points(*line).size(), 3u);
  }
  EXPECT_EQ(Edges(lines).size(), 3u);
}

// Every line in walking order with its closed flag.
std::vector<std::pair<std::vector<const MVertex*>, int>> Walks(const MMeshEdgeLines& lines) {
  // Vertices are compared by address, so two results match only if they come from the same mesh
  // and agree in line order, start point and direction.
  std::vector<std::pair<std::vector<const MVertex*>, int>> walks;
  for (const MNodeList* line = lines.Lines().first; line != nullptr; line = line->nextList)
    walks.emplace_back(Points(*line), line->closed);
  return walks;
}

// The topology pass extracts both sets in one walk; its lines are those of the two extractions
// run one after the other, on surfaces with sharp, border, non-manifold and inconsistently
// wound edges.
TEST(MeshEdgeLines, TheTopologyPassFindsTheLinesOfTheSeparateExtractions) {
  struct Case {
    const char* name;
    void (*build)(MTriangleMesh&);
  };
  const Case cases[] = {
      {"cube", [](MTriangleMesh& m) { BuildCube(m, 0, 0, 0, 10000); }},
      {"cube without its top face",
       [](MTriangleMesh& m) {
         BuildCube(m, 0, 0, 0, 10000);
         MTriangle* t = m.LiveTriangles().Head()->next->next;
         // The later triangle goes first, because it is reached through t->next while t is still
         // in the live list.
         m.RemoveTriangle(t->next, MTriangleMesh::kRemoveToPool);
         m.RemoveTriangle(t, MTriangleMesh::kRemoveToPool);
       }},
      {"cube with one face turned",
       [](MTriangleMesh& m) {
         BuildCube(m, 0, 0, 0, 10000);
         MTriangle* t = m.LiveTriangles().Head()->next->next->next->next;
         // Both halves are flipped, so their diagonal stays consistent and only the four edges to
         // the neighbouring faces are wound the same way from both sides.
         t->Flip(0);
         t->next->Flip(0);
       }},
      {"three cubes on one edge",
       [](MTriangleMesh& m) {
         // All three cubes meet at the vertical edge x = 10000, y = 10000, and the third shares a
         // whole face with each of the other two.
         BuildCube(m, 0, 0, 0, 10000);
         BuildCube(m, 10000, 10000, 0, 10000);
         BuildCube(m, 10000, 0, 0, 10000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MTriangleMesh mesh;
    c.build(mesh);
    // Brings the stored normals into line with the corners as built, since both routes take their
    // angles from them.
    for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) t->ComputePlane();
    ASSERT_TRUE(mesh.UpdateTopology(30.0f));
    MMeshEdgeLines sharp(&mesh);
    MMeshEdgeLines border(&mesh);
    ASSERT_TRUE(sharp.FindSharpEdges(30.0f));
    ASSERT_TRUE(border.FindBorderEdges());
    EXPECT_EQ(Walks(mesh.SharpEdgeLines()), Walks(sharp));
    EXPECT_EQ(Walks(mesh.BorderEdgeLines()), Walks(border));
  }
}

TEST(MeshEdgeLines, AnEmptyMeshHasNoLines) {
  MTriangleMesh mesh;
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  EXPECT_EQ(mesh.SharpEdgeLines().Count(), 0u);
  EXPECT_EQ(mesh.BorderEdgeLines().Count(), 0u);
}

TEST(MeshEdgeLines, ClearEmptiesBothSets) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10000);
  ASSERT_TRUE(mesh.UpdateTopology(30.0f));
  ASSERT_GT(mesh.SharpEdgeLines().Count(), 0u);
  mesh.Clear();
  EXPECT_EQ(mesh.SharpEdgeLines().Count(), 0u);
  EXPECT_EQ(mesh.BorderEdgeLines().Count(), 0u);
}

TEST(MeshEdgeLines, FindEdgeTrianglesRefusesASecondTriangleOfOneDirection) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(1000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 1000, 0);
  MVertex* d = mesh.AddVertex(0, -1000, 0);
  MVertex* e = mesh.AddVertex(0, 0, 1000);
  MTriangle* abc = mesh.AddTriangle(a, b, c);
  MTriangle* t1 = nullptr;
  MTriangle* t2 = nullptr;
  // t1 takes the triangle running a to b and t2 the one running b to a. With one side missing the
  // answer is false, but the triangle found is still handed out.
  EXPECT_FALSE(FindEdgeTriangles(a, b, t1, t2));
  EXPECT_EQ(t1, abc);
  EXPECT_EQ(t2, nullptr);
  MTriangle* bad = mesh.AddTriangle(b, a, d);
  EXPECT_TRUE(FindEdgeTriangles(a, b, t1, t2));
  EXPECT_EQ(t1, abc);
  EXPECT_EQ(t2, bad);
  mesh.AddTriangle(a, b, e);
  // Two triangles now run a to b, so neither is chosen: the answer is false and both pointers, set
  // by the call before, go back to null.
  EXPECT_FALSE(FindEdgeTriangles(a, b, t1, t2));
  EXPECT_EQ(t1, nullptr);
  EXPECT_EQ(t2, nullptr);
  const float x[3] = {0.1f, 0.2f, 0.3f};
  // The expected sum is formed in double, and EXPECT_DOUBLE_EQ allows only four units in the last
  // place, so a product rounded to float would fail.
  EXPECT_DOUBLE_EQ(Dot3f(x, x), double(0.1f) * 0.1f + double(0.2f) * 0.2f + double(0.3f) * 0.3f);
}

}  // namespace
