#pragma once
// What the benchmarks that cut and draw meshes share: the median timing of a step, and VTK's
// cut of a mesh with a plane (its cutter alone, and its cutter with the stripper, which chains
// the cut into polylines as our sections do) when VTK is installed (VX_HAVE_VTK).
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"

#ifdef VX_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkCutter.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkStripper.h>
#endif

namespace vx::bench {

// The median of the times of runs of `step` after one run to warm up, repeated for at least
// `seconds` and 3 runs, in ms.
inline double Time(const std::function<void()>& step, double seconds = 1.0) {
  step();
  std::vector<double> times;
  double total = 0;
  while (times.size() < 3 || total < seconds) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.push_back(ms);
    total += ms / 1000;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

#ifdef VX_HAVE_VTK
// VTK's cut of the mesh with the plane through p with normal n: its cutter alone, and its
// cutter with the stripper → ms each; `lines` the stripper's polylines.
inline std::pair<double, double> VtkCuts(const MTriangleMesh& mesh, const double n[3],
                                         const double p[3], size_t& lines) {
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> triangles;
  uint32_t index = 0;
  for (HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next) {
    node->vertex.number = index++;
    points->InsertNextPoint(node->vertex.x, node->vertex.y, node->vertex.z);
  }
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    const vtkIdType ids[3] = {t->vertex[0]->number, t->vertex[1]->number, t->vertex[2]->number};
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
  const double cut = Time([&] {
    cutter->Modified();
    cutter->Update();
  });
  vtkNew<vtkStripper> stripper;
  stripper->SetInputConnection(cutter->GetOutputPort());
  stripper->JoinContiguousSegmentsOn();
  // A strip stops at the stripper's maximum length, 1000 segments unless it is raised.
  stripper->SetMaximumLength(100000);
  const double stripped = Time([&] {
    cutter->Modified();
    stripper->Update();
  });
  lines = size_t(stripper->GetOutput()->GetNumberOfLines());
  return {cut, stripped};
}
#endif

}  // namespace vx::bench
