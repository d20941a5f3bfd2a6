// STL files, binary and ASCII, as a user opens them: the reader picks the form from the
// content and builds the mesh with its vertex set.
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/MeshSeeds.h"
#include "fuzz/MeshWalk.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"

VX_FUZZ_SEEDS(seeds) { vx::fuzz::AddMeshSeeds(seeds); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* stream = vx::fuzz::StreamOf(data, size);
  if (stream == nullptr) return 0;
  MTriangleMesh mesh;
  StlReadReport report;
  if (ReadStlFile(mesh, stream, "input.stl", report)) vx::fuzz::WalkMesh(mesh);
  return 0;
}
