#pragma once
// VTK as the peer of the mesh code, shared by the comparison tests and the benchmarks: a mesh
// as VTK poly data, and VTK's cut of it with a plane (its cutter, and the stripper that chains
// the cut into polylines as our sections do). Include only when VTK is installed
// (VX_HAVE_VTK).
#include <vtkCellArray.h>
#include <vtkCutter.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkStripper.h>

#include <unordered_map>

#include "surface/mesh/MTriangleMesh.h"

namespace vtk_peers {

// The mesh's vertices (in vertex-set order) and live triangles as VTK poly data.
inline vtkSmartPointer<vtkPolyData> MeshPolyData(const MTriangleMesh& mesh) {
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> triangles;
  std::unordered_map<const MVertex*, vtkIdType> ids;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next)
    ids[&n->vertex] = points->InsertNextPoint(n->vertex.x, n->vertex.y, n->vertex.z);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    const vtkIdType cell[3] = {ids[t->vertex[0]], ids[t->vertex[1]], ids[t->vertex[2]]};
    triangles->InsertNextCell(3, cell);
  }
  auto data = vtkSmartPointer<vtkPolyData>::New();
  data->SetPoints(points);
  data->SetPolys(triangles);
  return data;
}

// VTK's cut of poly data with the plane through p with normal n: the cutter, and the stripper
// after it joining contiguous segments into polylines without a length limit. Update() on
// either runs the pipeline up to it.
struct PlaneCut {
  PlaneCut(vtkPolyData* data, const double n[3], const double p[3]) {
    plane->SetOrigin(p[0], p[1], p[2]);
    plane->SetNormal(n[0], n[1], n[2]);
    cutter->SetCutFunction(plane);
    cutter->SetInputData(data);
    stripper->SetInputConnection(cutter->GetOutputPort());
    stripper->JoinContiguousSegmentsOn();
    // A strip stops at the stripper's maximum length, 1000 segments unless it is raised.
    stripper->SetMaximumLength(100000);
  }

  vtkNew<vtkPlane> plane;
  vtkNew<vtkCutter> cutter;
  vtkNew<vtkStripper> stripper;
};

}  // namespace vtk_peers
