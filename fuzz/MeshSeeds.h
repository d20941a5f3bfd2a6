#pragma once
// Meshes built in code and written as binary STL files by the project's writer, for the seeds
// of the targets that read STL files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFile.h"

namespace vx::fuzz {

// A closed cube of edge `size` units from the origin.
inline void BuildCube(MTriangleMesh& mesh, int32_t size) {
  MVertex* v[8];
  for (int i = 0; i < 8; ++i)
    v[i] = mesh.AddVertex(i & 1 ? size : 0, i & 2 ? size : 0, i & 4 ? size : 0);
  static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                   {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                   {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces) mesh.AddTriangle(v[f[0]], v[f[1]], v[f[2]]);
}

// Maps a point of the cube [0, 1]³ to mesh units.
using CubeMap = std::function<void(double x, double y, double z, int32_t out[3])>;

// The cube [0, 1]³ with each face split into k × k squares of two triangles, turned outward,
// its points placed by `place`; a map that keeps the cube convex keeps the mesh closed and
// outward.
inline void BuildGridCube(MTriangleMesh& mesh, int k, const CubeMap& place) {
  // Per face: origin, then the axes U and V with U × V pointing outward.
  static const double faces[6][9] = {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 1, 0},
                                     {0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1, 1, 0, 0},
                                     {0, 0, 0, 0, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  const auto vertex = [&](const double* f, int i, int j) {
    const double u = double(i) / k;
    const double v = double(j) / k;
    int32_t p[3];
    place(f[0] + u * f[3] + v * f[6], f[1] + u * f[4] + v * f[7], f[2] + u * f[5] + v * f[8], p);
    return mesh.AddVertex(p);
  };
  for (const auto& f : faces) {
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j < k; ++j) {
        MVertex* a = vertex(f, i, j);
        MVertex* b = vertex(f, i + 1, j);
        MVertex* c = vertex(f, i + 1, j + 1);
        MVertex* d = vertex(f, i, j + 1);
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
      }
    }
  }
}

// A box of the given extents (units).
inline CubeMap Box(int32_t dx, int32_t dy, int32_t dz) {
  return [=](double x, double y, double z, int32_t out[3]) {
    out[0] = int32_t(std::lround(x * dx));
    out[1] = int32_t(std::lround(y * dy));
    out[2] = int32_t(std::lround(z * dz));
  };
}

// A ball of `radius` units about the origin: the cube's points pushed onto the sphere.
inline CubeMap Ball(double radius) {
  return [=](double x, double y, double z, int32_t out[3]) {
    const double p[3] = {x - 0.5, y - 0.5, z - 0.5};
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int a = 0; a < 3; ++a) out[a] = int32_t(std::lround(p[a] / length * radius));
  };
}

// The binary STL SaveStlFile writes of `mesh`; empty when it cannot be written.
inline std::string BinaryStlOf(const MTriangleMesh& mesh) {
  const std::string path = ScratchPath("seed.stl");
  MString error;
  std::string bytes;
  if (SaveStlFile(mesh, path.c_str(), error)) {
    if (std::FILE* stream = std::fopen(path.c_str(), "rb")) {
      char block[4096];
      size_t n;
      while ((n = std::fread(block, 1, sizeof block, stream)) > 0) bytes.append(block, n);
      std::fclose(stream);
    }
  }
  std::remove(path.c_str());
  return bytes;
}

// The seeds of the targets that work on meshes read from STL files: a cube, a box of flat
// faces split into squares, a ball and a small ASCII file.
inline void AddMeshSeeds(SeedWriter& seeds) {
  MTriangleMesh cube;
  BuildCube(cube, 10000);
  seeds.Add("cube.stl", BinaryStlOf(cube));
  MTriangleMesh box;
  BuildGridCube(box, 5, Box(40000, 25000, 10000));
  seeds.Add("box.stl", BinaryStlOf(box));
  MTriangleMesh ball;
  BuildGridCube(ball, 6, Ball(30000));
  seeds.Add("ball.stl", BinaryStlOf(ball));
  seeds.Add("ascii.stl",
            "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
            "   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n");
}

}  // namespace vx::fuzz
