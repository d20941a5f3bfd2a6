#pragma once
// Walks a whole triangle mesh the way its users do, so that a reader that left a count, a
// link or an incident array inconsistent with what it built is caught under the sanitizers.
#include <cstdint>
#include <cstdlib>

#include "surface/mesh/HashSet.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MVertex.h"

namespace vx::fuzz {

// Aborts (a finding) when the mesh's counts disagree with its lists.
inline void WalkMesh(const MTriangleMesh& mesh) {
  int64_t triangles = 0;
  int64_t sum = 0;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (const MVertex* v : t->vertex) {
      if (v == nullptr) std::abort();
      sum += int64_t(v->x) + v->y + v->z;
    }
    ++triangles;
  }
  if (triangles != mesh.TriangleCount()) std::abort();
  int64_t vertices = 0;
  for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next) {
    const MVertex& v = node->vertex;
    for (uint16_t k = 0; k < v.count; ++k) {
      const MTriangle* t = v.TriangleAt(k);
      if (t->vertex[0] != &v && t->vertex[1] != &v && t->vertex[2] != &v) std::abort();
    }
    ++vertices;
  }
  if (vertices != mesh.VertexSet().Count()) std::abort();
  volatile int64_t keep = sum;
  (void)keep;
}

}  // namespace vx::fuzz
