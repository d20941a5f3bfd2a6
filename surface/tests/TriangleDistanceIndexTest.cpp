// The distance index against the search over every triangle: the same distance and the same
// triangle on meshes with exact ties, and whether it still holds its mesh after changes.
#include "surface/mesh/TriangleDistanceIndex.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <new>
#include <random>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/PointMeshDistance.h"

namespace {

// A flat grid at z = 0 of n × n cells of `cell` units, two triangles a cell.
void BuildGrid(MTriangleMesh& mesh, int n, int32_t cell) {
  auto at = [&](int i, int j) { return mesh.AddVertex(i * cell, j * cell, 0); };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
}

// Expects the index to answer every point exactly as the search over every triangle.
void ExpectSameAnswers(const MTriangleMesh& mesh, const std::vector<std::array<double, 3>>& points,
                       const char* what) {
  TriangleDistanceIndex index;
  ASSERT_TRUE(index.Build(mesh));
  ASSERT_TRUE(index.Holds(mesh));
  for (size_t k = 0; k < points.size(); ++k) {
    const auto& p = points[k];
    const MTriangle* expected = nullptr;
    const MTriangle* got = nullptr;
    const double d = PointTriangleDistanceAt(mesh, p[0], p[1], p[2], expected);
    EXPECT_EQ(index.Nearest(p[0], p[1], p[2], got), d) << what << " point " << k;
    EXPECT_EQ(got, expected) << what << " point " << k;
  }
}

TEST(TriangleDistanceIndex, AnswersAsTheSearchOverEveryTriangle) {
  std::mt19937 random(45);
  // A 40 × 40 grid: points on the grid's vertices, edge midpoints and cell centres, on the
  // plane and above it, are equally near to several triangles (ties the list order decides).
  MTriangleMesh grid;
  BuildGrid(grid, 40, 1000);
  std::vector<std::array<double, 3>> onGrid;
  std::uniform_int_distribution<int> node(-2, 82);
  for (int k = 0; k < 300; ++k) {
    const double x = node(random) * 500.0, y = node(random) * 500.0;
    onGrid.push_back({x, y, k % 3 == 0 ? 0.0 : (k % 3 == 1 ? 250.0 : -1e5)});
  }
  onGrid.push_back({1e12, -1e12, 3.0});
  ExpectSameAnswers(grid, onGrid, "grid");

  // Every triangle of the grid twice, the copy wound the other way round: exact ties between
  // triangles far apart in the list.
  MTriangleMesh twice;
  BuildGrid(twice, 12, 1000);
  std::vector<const MTriangle*> first;
  for (const MTriangle* t = twice.LiveTriangles().Head(); t != nullptr; t = t->next)
    first.push_back(t);
  for (const MTriangle* t : first) twice.AddTriangle(t->vertex[2], t->vertex[1], t->vertex[0]);
  std::uniform_real_distribution<double> inside(-2000.0, 14000.0);
  std::vector<std::array<double, 3>> nearTwice;
  for (int k = 0; k < 200; ++k) nearTwice.push_back({inside(random), inside(random), 300.0});
  ExpectSameAnswers(twice, nearTwice, "twice");

  // A closed sphere of over ten thousand triangles, with points on, inside and outside it.
  MTriangleMesh sphere;
  ASSERT_TRUE(sphere.MakeSphere(500000, 100));
  ASSERT_GT(sphere.TriangleCount(), 10000);
  std::uniform_real_distribution<double> around(-800000.0, 800000.0);
  std::vector<std::array<double, 3>> nearSphere;
  for (int k = 0; k < 300; ++k) nearSphere.push_back({around(random), around(random), around(random)});
  for (const MTriangle* t = sphere.LiveTriangles().Head(); t != nullptr && nearSphere.size() < 400;
       t = t->next) {
    if (random() % 64 == 0) {
      const MVertex& v = *t->vertex[0];
      nearSphere.push_back({double(v.x), double(v.y), double(v.z)});
    }
  }
  nearSphere.push_back({0.0, 0.0, 0.0});
  ExpectSameAnswers(sphere, nearSphere, "sphere");
}

TEST(TriangleDistanceIndex, MeshesAndPointsWithoutAnAnswer) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  MTriangleMesh empty;
  MTriangleMesh degenerate;  // a single triangle of three points on one line
  degenerate.AddTriangle(degenerate.AddVertex(0, 0, 0), degenerate.AddVertex(10, 0, 0),
                         degenerate.AddVertex(20, 0, 0));
  MTriangleMesh one;
  one.AddTriangle(one.AddVertex(0, 0, 0), one.AddVertex(10, 0, 0), one.AddVertex(0, 10, 0));
  const struct {
    const char* what;
    const MTriangleMesh* mesh;
    double x, y, z;
  } cases[] = {
      {"empty mesh", &empty, 1, 2, 3},
      {"degenerate triangle only", &degenerate, 5, 5, 5},
      {"NaN x", &one, nan, 0, 0},
      {"NaN z", &one, 0, 0, nan},
      {"infinite y", &one, 0, inf, 0},
      {"beyond the double range when squared", &one, 1e200, 0, 0},
  };
  for (const auto& c : cases) {
    TriangleDistanceIndex index;
    ASSERT_TRUE(index.Build(*c.mesh)) << c.what;
    const MTriangle* untouched = reinterpret_cast<const MTriangle*>(&index);
    const MTriangle* brute = untouched;
    EXPECT_EQ(index.Nearest(c.x, c.y, c.z, untouched), DBL_MAX) << c.what;
    EXPECT_EQ(untouched, reinterpret_cast<const MTriangle*>(&index)) << c.what;
    EXPECT_EQ(PointTriangleDistanceAt(*c.mesh, c.x, c.y, c.z, brute), DBL_MAX) << c.what;
  }
  // A mesh of one triangle beside it.
  TriangleDistanceIndex index;
  ASSERT_TRUE(index.Build(one));
  const MTriangle* nearest = nullptr;
  EXPECT_EQ(index.Nearest(2, 2, 7, nearest), 7.0);
  EXPECT_EQ(nearest, one.LiveTriangles().Head());
}

TEST(TriangleDistanceIndex, NoLongerHoldsAMeshThatChanged) {
  const struct {
    const char* what;
    std::function<void(MTriangleMesh&)> change;
  } changes[] = {
      {"a triangle added",
       [](MTriangleMesh& m) {
         m.AddTriangle(m.AddVertex(0, 0, 5), m.AddVertex(1, 0, 5), m.AddVertex(0, 1, 5));
       }},
      {"a triangle removed",
       [](MTriangleMesh& m) {
         m.RemoveTriangle(m.LiveTriangles().Head(), MTriangleMesh::kRemoveNextGeneration);
       }},
      {"moved", [](MTriangleMesh& m) { m.Translate(3, 0, 0); }},
      {"scaled", [](MTriangleMesh& m) { m.Scale(2.0, 2.0, 2.0); }},
      {"every triangle flipped", [](MTriangleMesh& m) { m.FlipAll(); }},
      {"vertices moved in place", [](MTriangleMesh& m) { m.MarkVertexSetUnordered(); }},
      {"cleared", [](MTriangleMesh& m) { m.Clear(); }},
  };
  for (const auto& c : changes) {
    MTriangleMesh mesh;
    BuildGrid(mesh, 3, 1000);
    TriangleDistanceIndex index;
    ASSERT_TRUE(index.Build(mesh));
    mesh.ClassifyVertices(true);
    mesh.ComputeVolume();
    EXPECT_FALSE(index.Holds(mesh)) << "classifying counts as a change: " << c.what;
    ASSERT_TRUE(index.Build(mesh));
    mesh.ComputeVolume();
    EXPECT_TRUE(index.Holds(mesh)) << "measuring is no change: " << c.what;
    c.change(mesh);
    EXPECT_FALSE(index.Holds(mesh)) << c.what;
  }
  // Another mesh, also one made where the indexed one lived.
  alignas(MTriangleMesh) unsigned char storage[sizeof(MTriangleMesh)];
  MTriangleMesh* first = new (storage) MTriangleMesh;
  BuildGrid(*first, 2, 1000);
  TriangleDistanceIndex index;
  ASSERT_TRUE(index.Build(*first));
  MTriangleMesh other;
  BuildGrid(other, 2, 1000);
  EXPECT_FALSE(index.Holds(other));
  first->~MTriangleMesh();
  MTriangleMesh* second = new (storage) MTriangleMesh;
  BuildGrid(*second, 2, 1000);
  EXPECT_FALSE(index.Holds(*second));
  second->~MTriangleMesh();
}

}  // namespace
