// The plane section against VTK's cutter and stripper on the same meshes, when VTK is installed:
// as many polylines, each closed or open as VTK's, with as many points (one per crossed edge) at
// the same places (within 1e-3 mm, 10 mesh units: both sides compute the crossings in floats,
// which agree to some 1e-6 of the coordinates) and of the same length; on the plane section
// itself and through the section object cutting its mesh object.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "foundation/MObjectRef.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"
#include "surface/section/MPlaneSection.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/SectionFixtures.h"

#if defined(VX_HAVE_VTK)
#include "surface/tests/VtkMeshPeers.h"
#endif

namespace {

#if defined(VX_HAVE_VTK)

using Point = std::array<double, 3>;

// 1e-3 mm in mesh units of 1/10000 mm.
constexpr double kPointTolerance = 10.0;

// A polyline as both sides see it: its points (a closed one without repeating its first),
// whether it closes, and its length.
struct Loop {
  std::vector<Point> points;
  bool closed;
  double length;
};

double Distance(const Point& a, const Point& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

Loop MakeLoop(std::vector<Point> points, bool closed) {
  Loop loop{std::move(points), closed, 0.0};
  for (size_t k = 0; k + 1 < loop.points.size(); ++k)
    loop.length += Distance(loop.points[k], loop.points[k + 1]);
  if (closed && loop.points.size() > 1)
    loop.length += Distance(loop.points.back(), loop.points.front());
  return loop;
}

std::vector<Loop> OurLoops(const MSectionPolylineList& polylines) {
  std::vector<Loop> loops;
  for (const MSectionPolyline* line = polylines.First(); line != nullptr; line = line->next) {
    std::vector<Point> points;
    const MSectionPoint* q = line->First();
    for (uint32_t k = 0; k < line->Count(); ++k, q = q->next) points.push_back({q->x, q->y, q->z});
    loops.push_back(MakeLoop(std::move(points), line->IsClosed()));
  }
  return loops;
}

std::vector<Loop> VtkLoops(const MTriangleMesh& mesh, const double n[3], const double p[3]) {
  vtkSmartPointer<vtkPolyData> data = vtk_peers::MeshPolyData(mesh);
  vtk_peers::PlaneCut cut(data, n, p);
  cut.stripper->Update();
  vtkPolyData* out = cut.stripper->GetOutput();
  std::vector<Loop> loops;
  vtkCellArray* lines = out->GetLines();
  lines->InitTraversal();
  vtkIdType count;
  const vtkIdType* ids;
  while (lines->GetNextCell(count, ids)) {
    // A closed strip repeats its first point at its end.
    const bool closed = count > 2 && ids[0] == ids[count - 1];
    std::vector<Point> points;
    for (vtkIdType k = 0; k < (closed ? count - 1 : count); ++k) {
      Point point;
      out->GetPoint(ids[k], point.data());
      points.push_back(point);
    }
    loops.push_back(MakeLoop(std::move(points), closed));
  }
  return loops;
}

// Whether every point of `a` lies within `tolerance` of a point of `b`, and back.
bool SamePoints(const Loop& a, const Loop& b, double tolerance) {
  const auto covered = [tolerance](const Loop& from, const Loop& to) {
    return std::all_of(from.points.begin(), from.points.end(), [&](const Point& p) {
      return std::any_of(to.points.begin(), to.points.end(),
                         [&](const Point& q) { return Distance(p, q) <= tolerance; });
    });
  };
  return covered(a, b) && covered(b, a);
}

// Pairs each of our polylines with a VTK polyline of as many points, closed alike, at the same
// points and of the same length: every polyline on both sides paired once.
void ExpectSameLoops(const std::vector<Loop>& ours, const std::vector<Loop>& theirs,
                     const char* name) {
  ASSERT_EQ(ours.size(), theirs.size()) << name;
  std::vector<bool> paired(theirs.size(), false);
  for (size_t k = 0; k < ours.size(); ++k) {
    const Loop& loop = ours[k];
    bool found = false;
    for (size_t m = 0; m < theirs.size() && !found; ++m) {
      const Loop& peer = theirs[m];
      if (paired[m] || peer.points.size() != loop.points.size() || peer.closed != loop.closed ||
          std::abs(peer.length - loop.length) > 1e-5 * peer.length + 0.01 ||
          !SamePoints(loop, peer, kPointTolerance))
        continue;
      paired[m] = found = true;
    }
    EXPECT_TRUE(found) << name << ": polyline " << k << " of " << loop.points.size() << " points, "
                       << (loop.closed ? "closed" : "open") << ", length " << loop.length
                       << " has no VTK polyline at the same points";
  }
}

void ExpectSameLoops(MTriangleMesh& mesh, const double n[3], const double p[3], const char* name) {
  MPlaneSection section;
  section.SetMesh(&mesh);
  ASSERT_TRUE(
      section.Run(float(n[0]), float(n[1]), float(n[2]), float(p[0]), float(p[1]), float(p[2])))
      << name;
  ExpectSameLoops(OurLoops(section.Polylines()), VtkLoops(mesh, n, p), name);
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

// The section object cutting its mesh object gives VTK's polylines too.
TEST(VtkSection, TheSectionObjectCutsAsVtk) {
  MObjectRef meshObject("IVSTLData");
  MTriangleMesh& mesh = IVSTLData::From(meshObject)->GetMesh();
  section_fixtures::BuildTorus(mesh, 30000, 10000, 64, 32);
  MObjectRef object("IVSection");
  IVSection& section = *IVSection::From(object);
  ASSERT_TRUE(section.AddSource(meshObject));
  const struct {
    const char* name;
    float n[3], p[3];
    uint32_t loops;
  } cases[] = {
      {"through the hole", {0, 1, 0.05f}, {0, 1234, 0}, 2},
      {"touching the tube's centre circle", {1, 0.1f, 0.05f}, {30000, 0, 0}, 1},
      {"about the axis", {0.01f, 0.02f, 1}, {0, 0, 2500}, 2},
      {"missing it", {0, 0, 1}, {0, 0, 20000}, 0},
  };
  for (const auto& c : cases) {
    section.SetPlane(c.p, c.n);
    ASSERT_TRUE(section.Cut()) << c.name;
    EXPECT_EQ(section.GetPolylines().Count(), c.loops) << c.name;
    const double n[3] = {c.n[0], c.n[1], c.n[2]}, p[3] = {c.p[0], c.p[1], c.p[2]};
    ExpectSameLoops(OurLoops(section.GetPolylines()), VtkLoops(mesh, n, p), c.name);
  }
}

#else

TEST(VtkSection, NeedsVtk) {
  GTEST_SKIP() << "VTK was not found when the build was configured (tools/bench installs "
                  "libvtk9-dev); the comparison with its cutter is left out";
}

#endif

}  // namespace
