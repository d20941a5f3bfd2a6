// The mesh kernel on meshes read from STL files, which are often broken: the topology pass,
// orientation outward, stitching gaps, filling holes, collapsing short edges and splitting the
// mesh into shells must each end and leave the mesh's lists, incident arrays, rings and lines
// consistent with one another. The tolerances come from the first bytes of the input (the
// header of a binary STL, which the reader passes over).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "fuzz/FuzzSupport.h"
#include "fuzz/MeshSeeds.h"
#include "fuzz/MeshWalk.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"

namespace {

// Meshes above this many triangles are left out, and the stitching tolerance stays below
// 0.2 mm: one input stays well within the timeout (the ray vote of the orientation is quadratic
// on open surfaces, and the stitching tries every pair of border edges within the tolerance).
constexpr int32_t kMaxTriangles = 600;
constexpr int32_t kMaxGap = 2000;

// Aborts (a finding) when a triangle, ring node or line node names a vertex that is not in the
// mesh, or a triangle is missing from its vertex's incident array.
void CheckMesh(const MTriangleMesh& mesh) {
  vx::fuzz::WalkMesh(mesh);
  std::unordered_set<const MVertex*> vertices;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next)
    vertices.insert(&n->vertex);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (const MVertex* v : t->vertex) {
      if (vertices.count(v) == 0 || !v->HasTriangle(t)) std::abort();
    }
    if (t->vertex[0] == t->vertex[1] || t->vertex[1] == t->vertex[2] ||
        t->vertex[0] == t->vertex[2]) {
      std::abort();
    }
  }
  int32_t rings = 0;
  for (const MMeshContour* c = mesh.BorderRings().First(); c != nullptr; c = c->next) {
    const MMeshContourNode* node = c->First();
    for (int32_t i = 0; i < c->Count(); ++i, node = node->next) {
      if (node == nullptr || vertices.count(node->vertex) == 0) std::abort();
    }
    if (c->Count() > 0 && node != c->First()) std::abort();
    ++rings;
  }
  if (rings != mesh.BorderRings().Count()) std::abort();
  for (const MMeshEdgeLines* lines : {&mesh.SharpEdgeLines(), &mesh.BorderEdgeLines()}) {
    uint32_t count = 0;
    for (const MNodeList* line = lines->Lines().first; line != nullptr; line = line->nextList) {
      const MNode* node = line->head;
      for (uint32_t i = 0; i < line->count; ++i, node = node->next) {
        if (vertices.count(reinterpret_cast<const MVertex*>(node->value)) == 0) std::abort();
      }
      ++count;
    }
    if (count != lines->Count()) std::abort();
  }
}

// After a full topology pass every vertex is classified.
void CheckClassified(const MTriangleMesh& mesh) {
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    const uint8_t c = n->vertex.FanClass();
    if (c == MVertex::kFanUnclassified) std::abort();
    if ((c == MVertex::kFanIsolated) != (n->vertex.count == 0)) std::abort();
  }
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  vx::fuzz::AddMeshSeeds(seeds);
  // Two cubes touching at a corner, and a cube with a face missing and a slit.
  MTriangleMesh corner;
  vx::fuzz::BuildCube(corner, 10000);
  MTriangleMesh other;
  vx::fuzz::BuildCube(other, 10000);
  other.Translate(10000, 10000, 10000);
  corner.TakeAll(other);
  seeds.Add("corner.stl", vx::fuzz::BinaryStlOf(corner));
  MTriangleMesh open;
  vx::fuzz::BuildCube(open, 10000);
  open.RemoveTriangle(open.LiveTriangles().Head(), MTriangleMesh::kRemoveToPool);
  open.RemoveTriangle(open.LiveTriangles().Head(), MTriangleMesh::kRemoveToPool);
  MVertex* v = open.LiveTriangles().Tail()->vertex[0];
  v->x += 3;
  open.MarkVertexSetUnordered();
  seeds.Add("open.stl", vx::fuzz::BinaryStlOf(open));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* stream = vx::fuzz::StreamOf(data, size);
  if (stream == nullptr) return 0;
  MTriangleMesh mesh;
  StlReadReport report;
  if (!ReadStlFile(mesh, stream, "input.stl", report) || mesh.TriangleCount() > kMaxTriangles)
    return 0;
  int32_t gap = 10;
  int32_t edge = 0;
  if (size >= 8) {
    std::memcpy(&gap, data, 4);
    std::memcpy(&edge, data + 4, 4);
    gap %= kMaxGap;
    edge %= 1000;
  }
  mesh.UpdateTopology(30.0f);
  CheckMesh(mesh);
  CheckClassified(mesh);
  mesh.OrientOutward();
  CheckMesh(mesh);
  mesh.UpdateTopology(30.0f);
  mesh.FixGaps(gap, 0);
  CheckMesh(mesh);
  mesh.UpdateTopology(30.0f);
  mesh.FillAllRings();
  CheckMesh(mesh);
  mesh.CollapseShortEdges(edge);
  CheckMesh(mesh);
  CheckClassified(mesh);
  for (int shells = 0; mesh.TriangleCount() > 0 && shells < 64; ++shells) {
    std::unique_ptr<MTriangleMesh> shell(mesh.ExtractShell(nullptr));
    if (shell == nullptr) std::abort();
    CheckMesh(*shell);
    vx::fuzz::WalkMesh(mesh);
  }
  return 0;
}
