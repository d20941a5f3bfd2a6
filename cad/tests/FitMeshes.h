#pragma once
// Triangle meshes for the fit session tests, built in code: a grid of vertices P(i, j) over a
// parametric surface (millimetres, stored in mesh units), two triangles per cell with their
// normals along ∂P/∂i × ∂P/∂j, optionally closed in i.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/CPoint3.h"
#include "surface/mesh/MTriangleMesh.h"

namespace fit_test {

// A repeatable offset in −1 … 1 for grid point (i, j) and axis k.
inline double Jitter(int i, int j, int k) {
  uint32_t h = uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u ^ uint32_t(k) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h % 20001u) / 10000.0 - 1.0;
}

// Fills mesh with the (ni + 1) × (nj + 1) grid of surface(i, j) (or ni × (nj + 1) when closed
// in i) and its 2·ni·nj triangles → the vertex of every grid point, row by row in j. Each point
// moves by up to `jitter` mm on each axis, as the points of a scan do, so that no two facets are
// exactly coplanar.
inline std::vector<MVertex*> BuildGridMesh(MTriangleMesh& mesh, int ni, int nj, bool closedI,
                                           const std::function<CPoint3(int, int)>& surface,
                                           double jitter = 0.0) {
  const int columns = closedI ? ni : ni + 1;
  std::vector<MVertex*> grid;
  for (int j = 0; j <= nj; ++j) {
    for (int i = 0; i < columns; ++i) {
      const CPoint3 p =
          surface(i, j) + jitter * CPoint3(Jitter(i, j, 0), Jitter(i, j, 1), Jitter(i, j, 2));
      grid.push_back(mesh.AddVertex(int32_t(std::lround(p.x * kMeshUnitsPerMm)),
                                    int32_t(std::lround(p.y * kMeshUnitsPerMm)),
                                    int32_t(std::lround(p.z * kMeshUnitsPerMm))));
    }
  }
  const auto at = [&](int i, int j) { return grid[j * columns + (i % columns)]; };
  for (int j = 0; j < nj; ++j) {
    for (int i = 0; i < ni; ++i) {
      mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
  return grid;
}

inline constexpr double kTwoPi = 6.283185307179586;

// A tube about the z axis: radius r, n segments around, rows of height h.
inline std::vector<MVertex*> BuildTube(MTriangleMesh& mesh, double r, int around, int rows,
                                       double h, double jitter = 0.0) {
  return BuildGridMesh(
      mesh, around, rows, true,
      [=](int i, int j) {
        const double a = kTwoPi * i / around;
        return CPoint3(r * std::cos(a), r * std::sin(a), j * h);
      },
      jitter);
}

// A frustum of a cone about the z axis with its apex at the origin: half angle theta, rows from
// height z0 on, each of height h.
inline std::vector<MVertex*> BuildCone(MTriangleMesh& mesh, double theta, int around, int rows,
                                       double z0, double h, double jitter = 0.0) {
  return BuildGridMesh(
      mesh, around, rows, true,
      [=](int i, int j) {
        const double a = kTwoPi * i / around;
        const double z = z0 + j * h;
        const double r = z * std::tan(theta);
        return CPoint3(r * std::cos(a), r * std::sin(a), z);
      },
      jitter);
}

// A sphere of radius r about c without its poles: latitudes from polar angle 0.3 to π − 0.3.
inline std::vector<MVertex*> BuildSphere(MTriangleMesh& mesh, const CPoint3& c, double r,
                                         int around, int rows) {
  return BuildGridMesh(mesh, around, rows, true, [=](int i, int j) {
    const double a = kTwoPi * i / around;
    const double polar = 3.141592653589793 - 0.3 - (3.141592653589793 - 0.6) * j / rows;
    return CPoint3(c.x + r * std::sin(polar) * std::cos(a), c.y + r * std::sin(polar) * std::sin(a),
                   c.z + r * std::cos(polar));
  });
}

// A flat strip in z = 0 for i ≤ fold, folded up by 90° beyond it (the plane x = fold·s).
inline std::vector<MVertex*> BuildFold(MTriangleMesh& mesh, int ni, int nj, int fold, double s) {
  return BuildGridMesh(mesh, ni, nj, false, [=](int i, int j) {
    if (i <= fold) return CPoint3(i * s, j * s, 0.0);
    return CPoint3(fold * s, j * s, (i - fold) * s);
  });
}

}  // namespace fit_test
