#pragma once
// Closed meshes built in code for the slicing tests and the slicing benchmark, and a check of
// the chains a cut produced.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"

namespace slice_fixtures {

// A sphere of `rings` latitude bands and `segments` meridians about (0, 0, 0), outward
// triangles: 2 · segments · (rings − 1) of them. Coordinates are rounded; the radius must
// be large enough that the ring points next to the poles stay apart.
inline void BuildSphere(MTriangleMesh& mesh, int32_t radius, int rings, int segments) {
  const double pi = 3.14159265358979323846;
  std::vector<MVertex*> ring(static_cast<size_t>((rings - 1) * segments));
  for (int r = 1; r < rings; ++r) {
    const double theta = pi * r / rings;
    const double z = radius * std::cos(theta);
    const double rr = radius * std::sin(theta);
    for (int s = 0; s < segments; ++s) {
      const double phi = 2.0 * pi * s / segments;
      ring[size_t((r - 1) * segments + s)] =
          mesh.AddVertex(int32_t(std::lround(rr * std::cos(phi))),
                         int32_t(std::lround(rr * std::sin(phi))), int32_t(std::lround(z)));
    }
  }
  MVertex* top = mesh.AddVertex(0, 0, radius);
  MVertex* bottom = mesh.AddVertex(0, 0, -radius);
  auto at = [&](int r, int s) { return ring[size_t((r - 1) * segments + (s % segments))]; };
  for (int s = 0; s < segments; ++s) {
    mesh.AddTriangle(top, at(1, s), at(1, s + 1));
    for (int r = 1; r + 1 < rings; ++r) {
      mesh.AddTriangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
      mesh.AddTriangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
    mesh.AddTriangle(bottom, at(rings - 1, s + 1), at(rings - 1, s));
  }
}

// An octahedron with its equator vertices (±r, 0, 0), (0, ±r, 0) lifted by the given z values
// (in the order +x, +y, −x, −y) and its apexes at (0, 0, ±r).
inline void BuildOctahedron(MTriangleMesh& mesh, int32_t r, const int32_t lift[4]) {
  MVertex* e[4] = {mesh.AddVertex(r, 0, lift[0]), mesh.AddVertex(0, r, lift[1]),
                   mesh.AddVertex(-r, 0, lift[2]), mesh.AddVertex(0, -r, lift[3])};
  MVertex* top = mesh.AddVertex(0, 0, r);
  MVertex* bottom = mesh.AddVertex(0, 0, -r);
  for (int i = 0; i < 4; ++i) {
    mesh.AddTriangle(top, e[i], e[(i + 1) % 4]);
    mesh.AddTriangle(bottom, e[(i + 1) % 4], e[i]);
  }
}

using Point = std::pair<int32_t, int32_t>;

struct ChainReport {
  int chains = 0;
  int segments = 0;
  std::string fault;  // empty when every chain is closed and has no repeated point
};

// Splits values into chains where a segment's start differs from the previous end and checks
// each: no segment of length 0, no point met twice, and the last end equal to the first start.
inline ChainReport CheckChains(const int32_t* v, int32_t n) {
  ChainReport report;
  if (n % 4 != 0) {
    report.fault = "value count not a multiple of 4";
    return report;
  }
  int32_t i = 0;
  while (i < n) {
    const Point first(v[i], v[i + 1]);
    std::set<Point> seen;
    int32_t j = i;
    for (;;) {
      const Point start(v[j], v[j + 1]);
      const Point end(v[j + 2], v[j + 3]);
      ++report.segments;
      if (start == end && report.fault.empty()) report.fault = "segment of length 0";
      if (!seen.insert(start).second && report.fault.empty()) report.fault = "point met twice";
      j += 4;
      if (j >= n || v[j] != end.first || v[j + 1] != end.second) {
        if (end != first && report.fault.empty()) report.fault = "chain not closed";
        break;
      }
    }
    ++report.chains;
    i = j;
  }
  return report;
}

}  // namespace slice_fixtures
