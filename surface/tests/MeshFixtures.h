#pragma once
// Meshes built in code for the surface tests.
#include <cstdint>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"

namespace mesh_fixtures {

// An axis-parallel cube with outward-facing triangles: corner (x0, y0, z0), edge length `side`
// (units). Corner i sits at (x0 + side·(i & 1), y0 + side·((i >> 1) & 1), z0 + side·(i >> 2)).
inline void BuildCube(MTriangleMesh& mesh, int32_t x0, int32_t y0, int32_t z0, int32_t side) {
  MVertex* v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = mesh.AddVertex(x0 + side * (i & 1), y0 + side * ((i >> 1) & 1), z0 + side * (i >> 2));
  }
  static const int faces[12][3] = {
      {0, 2, 3}, {0, 3, 1},  // bottom, −z
      {4, 5, 7}, {4, 7, 6},  // top, +z
      {0, 1, 5}, {0, 5, 4},  // front, −y
      {2, 6, 7}, {2, 7, 3},  // back, +y
      {0, 4, 6}, {0, 6, 2},  // left, −x
      {1, 3, 7}, {1, 7, 5},  // right, +x
  };
  for (const auto& f : faces) {
    mesh.AddTriangle(v[f[0]], v[f[1]], v[f[2]]);
  }
}

// The corners of every live triangle, in list order.
struct Corners {
  int32_t p[3][3];
  bool operator==(const Corners& o) const {
    for (int k = 0; k < 3; ++k) {
      for (int a = 0; a < 3; ++a) {
        if (p[k][a] != o.p[k][a]) return false;
      }
    }
    return true;
  }
};

inline std::vector<Corners> TriangleCorners(const MTriangleMesh& mesh) {
  std::vector<Corners> result;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    Corners c;
    for (int k = 0; k < 3; ++k) {
      c.p[k][0] = t->vertex[k]->x;
      c.p[k][1] = t->vertex[k]->y;
      c.p[k][2] = t->vertex[k]->z;
    }
    result.push_back(c);
  }
  return result;
}

struct Position {
  int32_t x, y, z;
  bool operator==(const Position& o) const { return x == o.x && y == o.y && z == o.z; }
};

// The vertices in vertex-set order.
inline std::vector<Position> VertexPositions(const MTriangleMesh& mesh) {
  std::vector<Position> result;
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    result.push_back({n->vertex.x, n->vertex.y, n->vertex.z});
  }
  return result;
}

}  // namespace mesh_fixtures
