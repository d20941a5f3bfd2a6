// Slicing of a mesh read from an STL file: the cuts along z, x and y at heights spread over the
// mesh's box and at heights of its vertices (corners on the plane), and the sweep of a build
// through the same heights in ascending order, which must give as many values as the cut.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/MeshSeeds.h"
#include "fuzz/MeshWalk.h"
#include "slices/MHatchList.h"
#include "surface/section/MMeshSweep.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/section/MeshSlicing.h"
#include "surface/files/StlFile.h"

namespace {

using mesh_slicing::Axis;

// Meshes above this many triangles are left out: the run of one input stays well below the
// fuzzer's timeout.
constexpr int32_t kMaxTriangles = 4000;
constexpr int kSpreadHeights = 9;
constexpr int kVertexHeights = 4;

// The heights along `axis`: spread over [low, high] and those of the first vertices, ascending.
std::vector<int32_t> HeightsOf(const MTriangleMesh& mesh, Axis axis, int32_t low, int32_t high) {
  std::vector<int32_t> heights;
  for (int k = 0; k < kSpreadHeights; ++k)
    heights.push_back(int32_t(low + (int64_t(high) - low) * k / (kSpreadHeights - 1)));
  int taken = 0;
  for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr && taken < kVertexHeights;
       node = node->next, ++taken)
    heights.push_back(mesh_slicing::Height(axis, node->vertex));
  std::sort(heights.begin(), heights.end());
  return heights;
}

// Cuts the mesh at h → the number of values written; aborts when the cut passes the capacity
// its classification gives.
int32_t Cut(const MTriangleMesh& mesh, Axis axis, int32_t h, int64_t& sum) {
  const int32_t crossing = mesh_slicing::CountCrossing(axis, mesh, h);
  const int32_t capacity = 4 * crossing;
  std::vector<int32_t> values(size_t(capacity) + 1);
  int32_t index = 0;
  if (!mesh_slicing::SliceMesh(axis, mesh, values.data(), capacity, index, h)) std::abort();
  if (index < 0 || index > capacity || index % 4 != 0) std::abort();
  for (int32_t i = 0; i < index; ++i) sum += values[size_t(i)];
  return index;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) { vx::fuzz::AddMeshSeeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* stream = vx::fuzz::StreamOf(data, size);
  if (stream == nullptr) return 0;
  MTriangleMesh mesh;
  StlReadReport report;
  if (!ReadStlFile(mesh, stream, "input.stl", report) || mesh.TriangleCount() > kMaxTriangles)
    return 0;
  const MMeshBox& box = mesh.Box();
  const struct {
    Axis axis;
    int32_t low, high;
  } axes[] = {
      {Axis::Z, box.minZ, box.maxZ}, {Axis::X, box.minX, box.maxX}, {Axis::Y, box.minY, box.maxY}};
  int64_t sum = 0;
  for (const auto& a : axes) {
    const std::vector<int32_t> heights = HeightsOf(mesh, a.axis, a.low, a.high);
    std::vector<int32_t> cut;
    for (int32_t h : heights) cut.push_back(Cut(mesh, a.axis, h, sum));
    MMeshSweep sweep;
    if (!sweep.Prepare(mesh, a.axis)) continue;
    if (sweep.TriangleCount() != mesh.TriangleCount()) std::abort();
    for (size_t k = 0; k < heights.size(); ++k) {
      MHatch out;
      if (!sweep.Cut(heights[k], out)) continue;
      if (out.count != cut[k] || (out.count > 0 && out.values == nullptr)) std::abort();
      for (int32_t i = 0; i < out.count; ++i) sum += out.values[i];
    }
  }
  vx::fuzz::WalkMesh(mesh);
  volatile int64_t keep = sum;
  (void)keep;
  return 0;
}
