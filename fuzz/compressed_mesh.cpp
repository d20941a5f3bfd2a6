// The compressed mesh stream of mesh objects in the project's object files, read from a C
// stream into a triangle mesh.
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/MeshWalk.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

// The stream WriteCompressed makes of `mesh`, added as the seed `name`.
void AddStream(vx::fuzz::SeedWriter& seeds, const std::string& name, MTriangleMesh& mesh) {
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) return;
  if (mesh.WriteCompressed(stream)) {
    std::string bytes;
    std::rewind(stream);
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, stream)) > 0) bytes.append(block, n);
    seeds.Add(name, bytes);
  }
  std::fclose(stream);
}

// A closed box of the given extents, corners from `origin`.
void BuildBox(MTriangleMesh& mesh, int32_t origin, int32_t dx, int32_t dy, int32_t dz) {
  MVertex* v[8];
  for (int i = 0; i < 8; ++i)
    v[i] = mesh.AddVertex(origin + (i & 1 ? dx : 0), origin + (i & 2 ? dy : 0),
                          origin + (i & 4 ? dz : 0));
  static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                   {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                   {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces) mesh.AddTriangle(v[f[0]], v[f[1]], v[f[2]]);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  MTriangleMesh small;
  BuildBox(small, 10, 200, 100, 50);
  AddStream(seeds, "bytes.vxm", small);
  MTriangleMesh wide;
  BuildBox(wide, -70000, 16777216, 300, 70000);
  AddStream(seeds, "words.vxm", wide);
  MTriangleMesh strip;
  for (int32_t i = 0; i < 300; ++i) strip.AddVertex(i * 3, (i % 2) * 50, 7);
  MVertex* a = strip.AddVertex(0, 0, 900);
  MVertex* b = strip.AddVertex(5, 0, 900);
  MVertex* c = strip.AddVertex(0, 5, 900);
  strip.AddTriangle(a, b, c);
  AddStream(seeds, "loose.vxm", strip);
  MTriangleMesh empty;
  AddStream(seeds, "empty.vxm", empty);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* stream = vx::fuzz::StreamOf(data, size);
  if (stream == nullptr) return 0;
  MTriangleMesh mesh;
  if (mesh.ReadCompressed(stream)) vx::fuzz::WalkMesh(mesh);
  std::fclose(stream);
  return 0;
}
