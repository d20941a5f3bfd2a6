// The mesh plane section of a mesh read from an STL file: the cuts through the box's centre
// along the axes and a slanted normal, through a vertex (corners on the plane), and by a plane
// taken from the first 24 bytes of the input (the header of a binary STL, which the reader
// passes over). Each cut must leave every flag and mark byte of the mesh as it was, link its points and polylines consistently, give no more points than crossed triangles
// and keep its points within the mesh's box.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/MeshSeeds.h"
#include "fuzz/MeshWalk.h"
#include "surface/section/MPlaneSection.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"

namespace {

// Meshes above this many triangles are left out: one input stays well within the timeout.
constexpr int32_t kMaxTriangles = 4000;

struct Plane {
  float n[3], p[3];
};

// The bytes in which the mesh and its tools keep flags and marks.
std::vector<uint8_t> MarkBytes(const MTriangleMesh& mesh) {
  std::vector<uint8_t> bytes;
  for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next) {
    bytes.push_back(node->vertex.flags);
    bytes.push_back(node->vertex.mark);
  }
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    bytes.insert(bytes.end(), t->work, t->work + 4);
  }
  return bytes;
}

void CutAndWalk(MTriangleMesh& mesh, const Plane& plane) {
  const std::vector<uint8_t> before = MarkBytes(mesh);
  MPlaneSection section;
  section.SetMesh(&mesh);
  const bool cut =
      section.Run(plane.n[0], plane.n[1], plane.n[2], plane.p[0], plane.p[1], plane.p[2]);
  if (MarkBytes(mesh) != before) std::abort();
  const MSectionPolylineList& list = section.Polylines();
  if (!cut && list.Count() != 0) std::abort();
  const MMeshBox& box = mesh.Box();
  const auto inside = [](float v, int32_t low, int32_t high) {
    const double slack = 1e-6 * (std::fabs(double(low)) + std::fabs(double(high))) + 1.0;
    return v >= low - slack && v <= high + slack;
  };
  uint64_t points = 0, lines = 0;
  const MSectionPolyline* previous = nullptr;
  for (const MSectionPolyline* line = list.First(); line != nullptr; line = line->next) {
    if (line->prev != previous || line->Count() == 0) std::abort();
    const MSectionPoint* p = line->First();
    for (uint32_t k = 0; k < line->Count(); ++k, p = p->next) {
      if (p->next->prev != p) std::abort();
      if (!inside(p->x, box.minX, box.maxX) || !inside(p->y, box.minY, box.maxY) ||
          !inside(p->z, box.minZ, box.maxZ)) {
        std::abort();
      }
    }
    if (p != line->First()) std::abort();
    if (line->IsClosed() && line->Count() > 1 &&
        line->Last()->SamePlace(line->First()->x, line->First()->y, line->First()->z)) {
      std::abort();
    }
    points += line->Count();
    ++lines;
    previous = line;
  }
  if (list.Last() != previous || list.Count() != lines) std::abort();
  // One point per crossed triangle, and one more where an open chain starts.
  if (points > uint64_t(mesh.TriangleCount()) + lines) std::abort();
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
  const float cx = float((double(box.minX) + box.maxX) / 2);
  const float cy = float((double(box.minY) + box.maxY) / 2);
  const float cz = float((double(box.minZ) + box.maxZ) / 2);
  std::vector<Plane> planes = {{{1, 0, 0}, {cx, cy, cz}},
                               {{0, 1, 0}, {cx, cy, cz}},
                               {{0, 0, 1}, {cx, cy, cz}},
                               {{0.3f, -0.7f, 0.2f}, {cx, cy, cz}}};
  if (const HashSetNode* node = mesh.VertexSet().Head()) {
    const MVertex& v = node->vertex;
    planes.push_back({{0, 0, 1}, {float(v.x), float(v.y), float(v.z)}});
    planes.push_back({{1, 1, 0}, {float(v.x), float(v.y), float(v.z)}});
  }
  if (size >= 24) {
    Plane header;
    std::memcpy(header.n, data, 12);
    std::memcpy(header.p, data + 12, 12);
    planes.push_back(header);
  }
  for (const Plane& plane : planes) CutAndWalk(mesh, plane);
  vx::fuzz::WalkMesh(mesh);
  return 0;
}
