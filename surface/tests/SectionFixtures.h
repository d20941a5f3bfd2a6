#pragma once
// Closed and open meshes for the section tests, built in code with consistently turned
// triangles: a torus about the z axis, a ball and a bumpy square patch.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"

namespace section_fixtures {

// A grid of (columns + 1) × (rows + 1) points placed by `at`, joined into two triangles per
// cell whose normals follow ∂u × ∂v; with `wrapU` / `wrapV` the last column / row joins the
// first.
inline void BuildGrid(MTriangleMesh& mesh, int columns, int rows, bool wrapU, bool wrapV,
                      const std::function<void(int i, int j, int32_t p[3])>& at) {
  std::vector<MVertex*> v;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= columns; ++i) {
      int32_t p[3];
      at(wrapU && i == columns ? 0 : i, wrapV && j == rows ? 0 : j, p);
      v.push_back(mesh.AddVertex(p));
    }
  }
  const auto vertex = [&](int i, int j) { return v[size_t(j) * (columns + 1) + i]; };
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      MVertex* a = vertex(i, j);
      MVertex* b = vertex(i + 1, j);
      MVertex* c = vertex(i + 1, j + 1);
      MVertex* d = vertex(i, j + 1);
      // Cells that collapse to a pole keep their one real triangle.
      if (a != b && b != c && a != c) mesh.AddTriangle(a, b, c);
      if (a != c && c != d && a != d) mesh.AddTriangle(a, c, d);
    }
  }
}

// A torus about the z axis through (cx, cy, cz): ring radius R, tube radius r (units).
inline void BuildTorus(MTriangleMesh& mesh, double R, double r, int around, int tube, double cx = 0,
                       double cy = 0, double cz = 0) {
  const double pi = 3.14159265358979323846;
  BuildGrid(mesh, around, tube, true, true, [&](int i, int j, int32_t p[3]) {
    const double u = 2 * pi * i / around, v = 2 * pi * j / tube;
    p[0] = int32_t(std::lround(cx + (R + r * std::cos(v)) * std::cos(u)));
    p[1] = int32_t(std::lround(cy + (R + r * std::cos(v)) * std::sin(u)));
    p[2] = int32_t(std::lround(cz + r * std::sin(v)));
  });
}

// A ball of `radius` units about (cx, cy, cz) in latitude rings from the north pole.
inline void BuildBall(MTriangleMesh& mesh, double radius, int rings, int segments, double cx = 0,
                      double cy = 0, double cz = 0) {
  const double pi = 3.14159265358979323846;
  BuildGrid(mesh, rings, segments, false, true, [&](int i, int j, int32_t p[3]) {
    const double theta = pi * i / rings, phi = 2 * pi * j / segments;
    // Every point of a pole is the one pole vertex.
    const double s = (i == 0 || i == rings) ? 0.0 : std::sin(theta);
    p[0] = int32_t(std::lround(cx + radius * s * std::cos(phi)));
    p[1] = int32_t(std::lround(cy + radius * s * std::sin(phi)));
    p[2] = int32_t(std::lround(cz + radius * std::cos(theta)));
  });
}

// An open square patch over [0, size]² of n × n cells, its height a gentle bump.
inline void BuildPatch(MTriangleMesh& mesh, int32_t size, int n) {
  BuildGrid(mesh, n, n, false, false, [&](int i, int j, int32_t p[3]) {
    p[0] = int32_t(int64_t(size) * i / n);
    p[1] = int32_t(int64_t(size) * j / n);
    p[2] = int32_t(std::lround(0.1 * size * std::sin(0.7 * i) * std::cos(0.4 * j)));
  });
}

}  // namespace section_fixtures
