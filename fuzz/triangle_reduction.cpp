// The triangle reduction of a mesh read from an STL file. The first four bytes of the input
// (the free header of a binary STL, the first letters of an ASCII one) give the parameters:
// u16 tolerance in 16 units, the iterations (1 .. 12) and the feature angle (0 .. 60 degrees).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "fuzz/MeshSeeds.h"
#include "fuzz/MeshWalk.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"
#include "surface/calculation/TriangleReduction.h"

namespace {

// Meshes above this many triangles are left out: the run of one input stays well below the
// fuzzer's timeout.
constexpr int32_t kMaxTriangles = 4000;

}  // namespace

VX_FUZZ_SEEDS(seeds) { vx::fuzz::AddMeshSeeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t tolerance = int32_t(data[0] | data[1] << 8) * 16;
  const int32_t iterations = data[2] % 12 + 1;
  const double angle = data[3] % 61;
  std::FILE* stream = vx::fuzz::StreamOf(data, size);
  if (stream == nullptr) return 0;
  MTriangleMesh mesh;
  StlReadReport report;
  if (!ReadStlFile(mesh, stream, "input.stl", report) || mesh.TriangleCount() > kMaxTriangles)
    return 0;
  const int32_t vertices = mesh.VertexSet().Count();
  const int32_t triangles = mesh.TriangleCount();
  TriangleReduction reduction;
  reduction.Init();
  const int32_t removed = reduction.Run(mesh, tolerance, iterations, angle);
  if (removed < -1 || removed > vertices) std::abort();
  if (removed >= 0 && mesh.TriangleCount() > triangles) std::abort();
  vx::fuzz::WalkMesh(mesh);
  for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next)
    if (node->vertex.mark != 0) std::abort();
  return 0;
}
