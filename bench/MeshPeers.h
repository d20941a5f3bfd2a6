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
#include "surface/tests/VtkMeshPeers.h"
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
  vtkSmartPointer<vtkPolyData> data = vtk_peers::MeshPolyData(mesh);
  vtk_peers::PlaneCut cut(data, n, p);
  const double cutter = Time([&] {
    cut.cutter->Modified();
    cut.cutter->Update();
  });
  const double stripped = Time([&] {
    cut.cutter->Modified();
    cut.stripper->Update();
  });
  lines = size_t(cut.stripper->GetOutput()->GetNumberOfLines());
  return {cutter, stripped};
}
#endif

}  // namespace vx::bench
