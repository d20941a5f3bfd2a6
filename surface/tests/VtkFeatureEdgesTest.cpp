// The border and feature edges of the topology pass against VTK's feature edges on the same
// meshes, when VTK is installed: as many border edges, and as many edges on the sharp-edge lines
// as VTK finds boundary, feature and non-manifold edges at the same angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshFixtures.h"

#if defined(VX_HAVE_VTK)
#include <vtkFeatureEdges.h>

#include "surface/tests/VtkMeshPeers.h"
#endif

namespace {

#if defined(VX_HAVE_VTK)

size_t EdgesOn(const MMeshEdgeLines& lines) {
  std::set<std::pair<uintptr_t, uintptr_t>> edges;
  for (const MNodeList* line = lines.Lines().first; line != nullptr; line = line->nextList) {
    const MNode* node = line->head;
    const uint32_t steps = line->closed ? line->count : line->count - 1;
    for (uint32_t i = 0; i < steps; ++i, node = node->next) {
      const uintptr_t a = node->value, b = node->next->value;
      edges.insert({std::min(a, b), std::max(a, b)});
    }
  }
  return edges.size();
}

// VTK's count of edges of the kinds asked for, at the angle.
vtkIdType VtkEdges(const MTriangleMesh& mesh, bool feature, double angle) {
  vtkSmartPointer<vtkPolyData> data = vtk_peers::MeshPolyData(mesh);
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(data);
  edges->BoundaryEdgesOn();
  edges->NonManifoldEdgesOn();
  edges->ManifoldEdgesOff();
  edges->SetFeatureEdges(feature);
  edges->SetFeatureAngle(angle);
  edges->Update();
  return edges->GetOutput()->GetNumberOfLines();
}

struct Case {
  std::string name;
  void (*build)(MTriangleMesh&);
};

void Cube(MTriangleMesh& m) { mesh_fixtures::BuildCube(m, 0, 0, 0, 10000); }
void OpenBox(MTriangleMesh& m) {
  Cube(m);
  MTriangle* top = m.LiveTriangles().Head()->next->next;
  m.RemoveTriangle(top->next, MTriangleMesh::kRemoveToPool);
  m.RemoveTriangle(top, MTriangleMesh::kRemoveToPool);
}
void CubeWithAHole(MTriangleMesh& m) {
  Cube(m);
  m.RemoveTriangle(m.LiveTriangles().Head(), MTriangleMesh::kRemoveToPool);
}
void Sphere(MTriangleMesh& m) { m.MakeSphere(50000, 200); }
void Cylinder(MTriangleMesh& m) { m.MakeCylinder(50000, 80000, 500); }
void Fins(MTriangleMesh& m) {
  // Three triangles on one edge, and a strip folded at 45° and at 10°.
  MVertex* a = m.AddVertex(0, 0, 0);
  MVertex* b = m.AddVertex(10000, 0, 0);
  m.AddTriangle(a, b, m.AddVertex(0, 10000, 0));
  m.AddTriangle(b, a, m.AddVertex(0, -10000, 0));
  m.AddTriangle(a, b, m.AddVertex(0, 0, 10000));
  MVertex* p = m.AddVertex(0, 50000, 0);
  MVertex* q = m.AddVertex(10000, 50000, 0);
  MVertex* r = m.AddVertex(0, 60000, 0);
  MVertex* s = m.AddVertex(10000, 60000, 0);
  MVertex* u = m.AddVertex(0, 67071, 7071);
  MVertex* w = m.AddVertex(10000, 67071, 7071);
  m.AddTriangle(p, q, s);
  m.AddTriangle(p, s, r);
  m.AddTriangle(r, s, w);
  m.AddTriangle(r, w, u);
}

TEST(VtkFeatureEdges, SameBorderAndFeatureEdgeCounts) {
  const Case cases[] = {
      {"cube", Cube},     {"open box", OpenBox},  {"cube with a hole", CubeWithAHole},
      {"sphere", Sphere}, {"cylinder", Cylinder}, {"fins", Fins}};
  for (const Case& c : cases) {
    MTriangleMesh mesh;
    c.build(mesh);
    ASSERT_TRUE(mesh.UpdateTopology(30.0f)) << c.name;
    EXPECT_EQ(vtkIdType(EdgesOn(mesh.BorderEdgeLines())), VtkEdges(mesh, false, 30.0)) << c.name;
    EXPECT_EQ(vtkIdType(EdgesOn(mesh.SharpEdgeLines())), VtkEdges(mesh, true, 30.0)) << c.name;
  }
}

#else

TEST(VtkFeatureEdges, NeedsVtk) {
  GTEST_SKIP() << "VTK was not found when the build was configured (tools/bench installs "
                  "libvtk9-dev); the comparison with its feature edges is left out";
}

#endif

}  // namespace
