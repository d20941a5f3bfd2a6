#pragma once
// Everything a triangle mesh keeps, as one sequence of numbers, so that two meshes built by
// different paths can be compared exactly: the box and counts; the vertices in vertex-set
// order (position, flags, mark, incident triangles by their place in the live list); the live
// triangles in list order (corners by their place in the vertex set, normal bits, work bytes);
// the border rings and both sets of edge lines (vertices by place, closed flags).
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"

namespace mesh_state {

inline std::vector<int64_t> MeshState(const MTriangleMesh& mesh) {
  std::vector<int64_t> s;
  std::map<const MVertex*, int64_t> vertexAt;
  std::map<const MTriangle*, int64_t> triangleAt;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next)
    vertexAt.emplace(&n->vertex, int64_t(vertexAt.size()));
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    triangleAt.emplace(t, int64_t(triangleAt.size()));
  auto place = [](const auto& table, const auto* key) {
    const auto found = table.find(key);
    return found == table.end() ? int64_t(-1) : found->second;
  };
  const MMeshBox& b = mesh.Box();
  s.insert(s.end(), {b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ, mesh.TriangleCount(),
                     mesh.VertexSet().Count(), mesh.Flags().Value()});
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    const MVertex& v = n->vertex;
    s.insert(s.end(), {v.x, v.y, v.z, v.flags, v.mark, v.count});
    for (uint16_t k = 0; k < v.count; ++k) s.push_back(place(triangleAt, v.incident[k]));
  }
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (int k = 0; k < 3; ++k) {
      uint32_t bits;
      std::memcpy(&bits, &t->normal[k], sizeof bits);
      s.insert(s.end(), {place(vertexAt, t->vertex[k]), int64_t(bits), t->work[k]});
    }
    s.push_back(t->work[3]);
  }
  s.push_back(mesh.BorderRings().Count());
  for (const MMeshContour* ring = mesh.BorderRings().First(); ring != nullptr; ring = ring->next) {
    s.insert(s.end(), {ring->Count(), ring->IsClosed() ? 1 : 0});
    const MMeshContourNode* node = ring->First();
    for (int32_t k = 0; k < ring->Count() && node != nullptr; ++k) {
      s.push_back(place(vertexAt, node->vertex));
      node = node->next != nullptr ? node->next : ring->First();
    }
  }
  for (const MMeshEdgeLines* lines : {&mesh.SharpEdgeLines(), &mesh.BorderEdgeLines()}) {
    s.push_back(lines->Count());
    for (const MNodeList* line = lines->Lines().first; line != nullptr; line = line->nextList) {
      s.insert(s.end(), {int64_t(line->count), line->closed});
      const MNode* node = line->head;
      for (uint32_t k = 0; k < line->count && node != nullptr; ++k, node = node->next)
        s.push_back(place(vertexAt, reinterpret_cast<const MVertex*>(node->value)));
    }
  }
  return s;
}

}  // namespace mesh_state
