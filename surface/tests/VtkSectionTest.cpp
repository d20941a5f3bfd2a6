// The plane section against VTK's cutter and stripper on the same meshes, when VTK is installed:
// the same loops, closed and open alike, through the same crossed edges, and the same length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "surface/section/MPlaneSection.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/SectionFixtures.h"

#if defined(VX_HAVE_VTK)
#include <vtkCellArray.h>
#include <vtkCutter.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStripper.h>
#endif

namespace {

#if defined(VX_HAVE_VTK)

// A loop as both sides see it: its crossed edges, whether it closes, and its length.
struct Loop {
  size_t edges;
  bool closed;
  double length;
};

bool operator<(const Loop& a, const Loop& b) {
  return std::make_pair(a.edges, a.length) < std::make_pair(b.edges, b.length);
}

std::vector<Loop> OurLoops(MTriangleMesh& mesh, const double n[3], const double p[3]) {
  MPlaneSection section;
  section.SetMesh(&mesh);
  EXPECT_TRUE(
      section.Run(float(n[0]), float(n[1]), float(n[2]), float(p[0]), float(p[1]), float(p[2])));
  std::vector<Loop> loops;
  for (const MSectionPolyline* line = section.Polylines().First(); line != nullptr;
       line = line->next) {
    double length = 0;
    const MSectionPoint* q = line->First();
    const uint32_t segments = line->IsClosed() ? line->Count() : line->Count() - 1;
    for (uint32_t k = 0; k < segments; ++k, q = q->next) {
      length += std::hypot(double(q->next->x) - q->x, double(q->next->y) - q->y,
                           double(q->next->z) - q->z);
    }
    loops.push_back({line->Count(), line->IsClosed(), length});
  }
  std::sort(loops.begin(), loops.end());
  return loops;
}

std::vector<Loop> VtkLoops(const MTriangleMesh& mesh, const double n[3], const double p[3]) {
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> triangles;
  std::vector<const MVertex*> order;
  for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next) {
    order.push_back(&node->vertex);
  }
  for (const MVertex* v : order) points->InsertNextPoint(v->x, v->y, v->z);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    vtkIdType ids[3];
    for (int k = 0; k < 3; ++k) {
      ids[k] = vtkIdType(std::find(order.begin(), order.end(), t->vertex[k]) - order.begin());
    }
    triangles->InsertNextCell(3, ids);
  }
  vtkNew<vtkPolyData> data;
  data->SetPoints(points);
  data->SetPolys(triangles);
  vtkNew<vtkPlane> plane;
  plane->SetOrigin(p[0], p[1], p[2]);
  plane->SetNormal(n[0], n[1], n[2]);
  vtkNew<vtkCutter> cutter;
  cutter->SetCutFunction(plane);
  cutter->SetInputData(data);
  vtkNew<vtkStripper> stripper;
  stripper->SetInputConnection(cutter->GetOutputPort());
  stripper->JoinContiguousSegmentsOn();
  // A strip stops at the stripper's maximum length, 1000 segments unless it is raised.
  stripper->SetMaximumLength(100000);
  stripper->Update();
  vtkPolyData* out = stripper->GetOutput();
  std::vector<Loop> loops;
  vtkCellArray* lines = out->GetLines();
  lines->InitTraversal();
  vtkIdType count;
  const vtkIdType* ids;
  while (lines->GetNextCell(count, ids)) {
    double length = 0;
    for (vtkIdType k = 0; k + 1 < count; ++k) {
      double a[3], b[3];
      out->GetPoint(ids[k], a);
      out->GetPoint(ids[k + 1], b);
      length += std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    }
    // A closed strip repeats its first point at its end.
    const bool closed = count > 2 && ids[0] == ids[count - 1];
    loops.push_back({size_t(closed ? count - 1 : count), closed, length});
  }
  std::sort(loops.begin(), loops.end());
  return loops;
}

void ExpectSameLoops(MTriangleMesh& mesh, const double n[3], const double p[3], const char* name) {
  const std::vector<Loop> ours = OurLoops(mesh, n, p);
  const std::vector<Loop> theirs = VtkLoops(mesh, n, p);
  ASSERT_EQ(ours.size(), theirs.size()) << name;
  for (size_t k = 0; k < ours.size(); ++k) {
    EXPECT_EQ(ours[k].edges, theirs[k].edges) << name << " loop " << k;
    EXPECT_EQ(ours[k].closed, theirs[k].closed) << name << " loop " << k;
    EXPECT_NEAR(ours[k].length, theirs[k].length, 1e-5 * theirs[k].length + 0.01)
        << name << " loop " << k;
  }
}

TEST(VtkSection, LoopsAsVtkCutsThem) {
  MTriangleMesh torus;
  section_fixtures::BuildTorus(torus, 30000, 10000, 48, 24);
  MTriangleMesh tori;
  section_fixtures::BuildTorus(tori, 30000, 10000, 40, 20);
  section_fixtures::BuildTorus(tori, 30000, 10000, 40, 20, 90000, 1000, 500);
  MTriangleMesh ball;
  section_fixtures::BuildBall(ball, 20000, 24, 48);
  MTriangleMesh patch;
  section_fixtures::BuildPatch(patch, 20000, 12);
  MTriangleMesh cube;
  mesh_fixtures::BuildCube(cube, 0, 0, 0, 10000);
  const struct {
    const char* name;
    MTriangleMesh* mesh;
    double n[3], p[3];
  } cases[] = {
      {"torus through its hole", &torus, {0, 1, 0.01}, {0, 123, 0}},
      {"torus about its axis", &torus, {0.02, 0.01, 1}, {0, 0, 1234}},
      {"torus across its tube", &torus, {1, 0.1, 0.05}, {30000, 0, 0}},
      {"two tori", &tori, {0, 1, 0.01}, {0, 321, 0}},
      {"ball", &ball, {0.3, -0.2, 1}, {0, 0, 5000}},
      {"patch", &patch, {1, 0.2, 0}, {7300, 0, 0}},
      {"cube", &cube, {1, 2, 3}, {5000, 5000, 5100}},
  };
  for (const auto& c : cases) ExpectSameLoops(*c.mesh, c.n, c.p, c.name);

  // Random planes through the torus's box.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> direction(-1, 1), across(-40000, 40000);
  for (int k = 0; k < 60; ++k) {
    const double n[3] = {direction(random), direction(random), direction(random)};
    const double p[3] = {across(random), across(random), across(random) / 4};
    ExpectSameLoops(torus, n, p, "random plane");
  }
}

#else

TEST(VtkSection, NeedsVtk) {
  GTEST_SKIP() << "VTK was not found when the build was configured (tools/bench installs "
                  "libvtk9-dev); the comparison with its cutter is left out";
}

#endif

}  // namespace
