#include "surface/section/MPlaneSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/SectionFixtures.h"

namespace {

struct Point {
  float x, y, z;
};

std::vector<Point> PointsOf(const MSectionPolyline& line) {
  std::vector<Point> points;
  const MSectionPoint* p = line.First();
  for (uint32_t k = 0; k < line.Count(); ++k, p = p->next) points.push_back({p->x, p->y, p->z});
  return points;
}

// Checks the links of every polyline and gives the polylines' point counts and closed flags.
struct Loop {
  uint32_t count;
  bool closed;
  bool operator==(const Loop& o) const { return count == o.count && closed == o.closed; }
};

std::vector<Loop> LoopsOf(const MPlaneSection& section) {
  std::vector<Loop> loops;
  const MSectionPolylineList& list = section.Polylines();
  const MSectionPolyline* previous = nullptr;
  for (const MSectionPolyline* line = list.First(); line != nullptr; line = line->next) {
    EXPECT_EQ(line->prev, previous);
    const MSectionPoint* p = line->First();
    for (uint32_t k = 0; k < line->Count(); ++k, p = p->next) EXPECT_EQ(p->next->prev, p);
    EXPECT_EQ(p, line->First());
    loops.push_back({line->Count(), line->IsClosed()});
    previous = line;
  }
  EXPECT_EQ(list.Last(), previous);
  EXPECT_EQ(list.Count(), loops.size());
  return loops;
}

// The triangles whose corners lie on both sides of the plane n · p = d.
uint32_t Crossed(const MTriangleMesh& mesh, const std::vector<double>& n, double d) {
  uint32_t crossed = 0;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    int above = 0;
    for (const MVertex* v : t->vertex) above += v->x * n[0] + v->y * n[1] + v->z * n[2] >= d;
    crossed += above == 1 || above == 2;
  }
  return crossed;
}

// Every point lies on the plane, and a closed loop does not repeat its first point at its end.
void ExpectOnPlane(const MPlaneSection& section, double tolerance) {
  const float* plane = section.Plane();
  for (const MSectionPolyline* line = section.Polylines().First(); line != nullptr;
       line = line->next) {
    const std::vector<Point> points = PointsOf(*line);
    for (const Point& p : points) {
      EXPECT_NEAR(double(p.x) * plane[0] + double(p.y) * plane[1] + double(p.z) * plane[2],
                  plane[3], tolerance);
    }
    if (line->IsClosed() && points.size() > 1) {
      const Point& a = points.front();
      const Point& b = points.back();
      EXPECT_FALSE(a.x == b.x && a.y == b.y && a.z == b.z);
    }
  }
}

TEST(MPlaneSection, PlanesThroughClosedSurfaces) {
  MTriangleMesh cube;
  mesh_fixtures::BuildCube(cube, 0, 0, 0, 10000);
  MTriangleMesh torus;
  section_fixtures::BuildTorus(torus, 30000, 10000, 48, 24);
  MTriangleMesh ball;
  section_fixtures::BuildBall(ball, 20000, 24, 48);
  const struct {
    const char* name;
    MTriangleMesh* mesh;
    float normal[3], point[3];
    std::vector<Loop> want;
  } cases[] = {
      {"missing the cube", &cube, {0, 0, 1}, {0, 0, 20000}, {}},
      // Eight crossed triangles, one point each.
      {"the cube's middle", &cube, {0, 0, 1}, {0, 0, 5000}, {{8, true}}},
      // A plane through no corner: one point per crossed triangle.
      {"a slanted cut",
       &cube,
       {1, 2, 3},
       {5000, 5000, 5100},
       {{Crossed(cube, {1, 2, 3}, 30300), true}}},
      // Corners on the plane count as side A: the bottom face with the rest above gives
      // nothing, the top face with the rest below its square of corners.
      {"the cube's bottom face", &cube, {0, 0, 1}, {0, 0, 0}, {}},
      {"the cube's top face", &cube, {0, 0, 1}, {0, 0, 10000}, {{4, true}}},
      {"the torus through its hole", &torus, {0, 1, 0}, {0, 0, 0}, {{24, true}, {24, true}}},
      {"the torus about its axis", &torus, {0, 0, 1}, {0, 0, 1234}, {{96, true}, {96, true}}},
      {"the ball", &ball, {0.3f, -0.2f, 1}, {0, 0, 5000}, {{0, true}}},
  };
  for (const auto& c : cases) {
    MPlaneSection section;
    section.SetMesh(c.mesh);
    ASSERT_TRUE(
        section.Run(c.normal[0], c.normal[1], c.normal[2], c.point[0], c.point[1], c.point[2]))
        << c.name;
    std::vector<Loop> loops = LoopsOf(section);
    if (c.mesh == &ball) {
      ASSERT_EQ(loops.size(), 1u) << c.name;
      EXPECT_TRUE(loops[0].closed);
      EXPECT_GT(loops[0].count, 40u);
    } else {
      EXPECT_EQ(loops, c.want) << c.name;
    }
    ExpectOnPlane(section, 0.01 * std::sqrt(c.normal[0] * c.normal[0] + c.normal[1] * c.normal[1] +
                                            c.normal[2] * c.normal[2]));
  }
}

TEST(MPlaneSection, OpenSurfacesGiveChainsFromBorderToBorder) {
  MTriangleMesh patch;
  section_fixtures::BuildPatch(patch, 20000, 10);
  MPlaneSection section;
  section.SetMesh(&patch);
  ASSERT_TRUE(section.Run(1, 0, 0, 7300, 0, 0));
  ASSERT_EQ(section.Polylines().Count(), 1u);
  const MSectionPolyline& line = *section.Polylines().First();
  EXPECT_FALSE(line.IsClosed());
  // It runs across every row of cells, from one border to the other, the start triangle's
  // crossing in between.
  const std::vector<Point> points = PointsOf(line);
  ASSERT_EQ(points.size(), 21u);
  EXPECT_EQ(std::fmin(points.front().y, points.back().y), 0.0f);
  EXPECT_EQ(std::fmax(points.front().y, points.back().y), 20000.0f);
  for (size_t k = 1; k < points.size(); ++k) {
    EXPECT_EQ(points[k].y > points[k - 1].y, points.back().y > points.front().y) << k;
  }
  ExpectOnPlane(section, 0.01);

  // One triangle with a corner on the plane and the others below it: the two crossed edges
  // meet at that corner, which is kept once.
  MTriangleMesh one;
  one.AddTriangle(one.AddVertex(0, 0, 0), one.AddVertex(10, 0, -5), one.AddVertex(0, 10, -5));
  section.SetMesh(&one);
  ASSERT_TRUE(section.Run(0, 0, 1, 0, 0, 0));
  EXPECT_EQ(LoopsOf(section), (std::vector<Loop>{{1, false}}));
}

TEST(MPlaneSection, ACutReplacesTheLastAndKeepsTheMeshAsItWas) {
  MTriangleMesh torus;
  section_fixtures::BuildTorus(torus, 30000, 10000, 32, 16);
  // Transform counters, connectivity classes, edge marks, fan numbers and the other tools'
  // marks in the bytes the mesh keeps them in.
  uint8_t k = 0;
  for (HashSetNode* node = torus.VertexSet().Head(); node != nullptr; node = node->next) {
    node->vertex.flags = uint8_t(0x40 | (k & 0x3F));
    node->vertex.mark = k++;
  }
  for (MTriangle* t = torus.LiveTriangles().Head(); t != nullptr; t = t->next, ++k) {
    for (int b = 0; b < 4; ++b) t->work[b] = uint8_t(k + b);
  }
  MPlaneSection section;
  section.SetMesh(&torus);
  ASSERT_TRUE(section.Run(0, 1, 0, 0, 0, 0));
  EXPECT_EQ(section.Polylines().Count(), 2u);
  ASSERT_TRUE(section.Run(0, 0, 1, 0, 0, 50000));
  EXPECT_EQ(section.Polylines().Count(), 0u);
  ASSERT_TRUE(section.Run(1, 0, 0, 30000, 0, 0));
  EXPECT_EQ(section.Polylines().Count(), 1u);
  k = 0;
  for (HashSetNode* node = torus.VertexSet().Head(); node != nullptr; node = node->next) {
    EXPECT_EQ(node->vertex.flags, uint8_t(0x40 | (k & 0x3F)));
    EXPECT_EQ(node->vertex.mark, k++);
  }
  for (MTriangle* t = torus.LiveTriangles().Head(); t != nullptr; t = t->next, ++k) {
    for (int b = 0; b < 4; ++b) EXPECT_EQ(t->work[b], uint8_t(k + b));
  }
  // Without a mesh the list is emptied.
  section.SetMesh(nullptr);
  EXPECT_TRUE(section.Cut());
  EXPECT_EQ(section.Polylines().Count(), 0u);
}

TEST(MPlaneSection, PlanesThatGiveNoFiniteDistanceCutNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  MTriangleMesh cube;
  mesh_fixtures::BuildCube(cube, 0, 0, 0, 10000);
  MPlaneSection section;
  section.SetMesh(&cube);
  ASSERT_TRUE(section.Run(0, 0, 1, 0, 0, 5000));
  for (const auto& plane : std::vector<std::vector<float>>{
           {nan, 0, 1, 0, 0, 5000}, {0, 0, 1, 0, 0, inf}, {0, 0, 1e38f, 0, 0, 5000}}) {
    EXPECT_FALSE(section.Run(plane[0], plane[1], plane[2], plane[3], plane[4], plane[5]));
    EXPECT_EQ(section.Polylines().Count(), 0u);
  }
}

TEST(MSectionPolyline, PointsComeFromThePoolAndGoBack) {
  const uint32_t live = MSectionPointPool::Global().LiveCount();
  MSectionPolylineList list;
  MSectionPolyline* line = list.Append();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->IsClosed());
  ASSERT_TRUE(line->Append(1, 0, 0));
  ASSERT_TRUE(line->Append(2, 0, 0));
  ASSERT_TRUE(line->Prepend(0, 0, 0));
  EXPECT_EQ(line->First()->x, 0.0f);
  EXPECT_EQ(line->Last()->x, 2.0f);
  line->Unlink(line->First()->next);
  EXPECT_EQ(line->Count(), 2u);
  EXPECT_EQ(line->First()->next, line->Last());
  EXPECT_EQ(MSectionPointPool::Global().LiveCount(), live + 2);
  MSectionPolyline* second = list.Append();
  ASSERT_TRUE(second->Append(5, 5, 5));
  list.RemoveFirst();
  EXPECT_EQ(list.First(), second);
  EXPECT_EQ(second->prev, nullptr);
  EXPECT_EQ(MSectionPointPool::Global().LiveCount(), live + 1);
  second->SetClosed(false);
  second->Clear();
  EXPECT_TRUE(second->IsClosed());
  EXPECT_EQ(MSectionPointPool::Global().LiveCount(), live);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
