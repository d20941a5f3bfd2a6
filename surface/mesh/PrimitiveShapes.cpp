/*
 * Builds primitive solids by adding vertices and outward-wound triangles to a mesh, then finishing
 * its normals and topology. Cylinders and cones get a segment count from SegmentCount and pass to
 * MakeFrustum, which also serves pyramids and prisms; spheres are stacked from rings, boxes from
 * eight corners. The Make…Mesh functions run these builders on a new mesh through BuildNew.
 * MakePrimitive decodes a float record, calls one of them, then moves and names the result, using
 * name counters that last for the whole run.
 */
#include "surface/mesh/PrimitiveShapes.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "app/MProgress.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr int32_t kMinRadius = 10;
constexpr int32_t kMaxSegments = 65532;

// Drops the fraction toward zero, so opposite points round alike (7.9 → 7, −7.9 → −7) and no ring
// coordinate grows beyond its exact value.
int32_t Truncate(double v) { return static_cast<int32_t>(v); }

// mm → units, false when not finite or outside the int32 range.
bool ToUnits(float mm, int32_t& units) {
  const double v = double(mm) * kMeshUnitsPerMm;
  // The cast truncates, so values down to just above −2147483649 still fit int32. The test must
  // come first, since casting a value out of range is undefined.
  if (!std::isfinite(v) || v <= -2147483649.0 || v >= 2147483648.0) return false;
  units = static_cast<int32_t>(v);
  return true;
}

MTriangleMesh* NewMesh() { return new (std::nothrow) MTriangleMesh(); }

// The unique_ptr owns the mesh until build succeeds, so a refused or half-built shape is deleted
// here; after release the caller owns it.
template <class Build>
MTriangleMesh* BuildNew(Build build) {
  std::unique_ptr<MTriangleMesh> mesh(NewMesh());
  if (mesh == nullptr || !build(*mesh)) return nullptr;
  return mesh.release();
}

}  // namespace

int32_t SegmentCount(int32_t r, int32_t t) {
  if (r < kMinRadius || t <= 0) return 0;
  // r is at least 10 here, so the replacement tolerance is at least 1.
  if (t > r) t = r / 10;
  const double theta = std::acos(1.0 - double(t) / double(r));
  if (!(theta > 0.0)) return 0;
  const double quarter = std::trunc(kPi / (4.0 * theta));
  // Compared as a double before the cast to int32_t. For r = 10000, t = 10, θ ≈ 0.0447 and π/(4θ)
  // ≈ 17.56, giving 4 · 17 + 8 = 76 segments; t = r gives the minimum of 8.
  if (!(quarter <= (kMaxSegments - 8) / 4)) return 0;
  return 4 * int32_t(quarter) + 8;
}

bool MTriangleMesh::MakeFrustum(int32_t r1, int32_t r2, int32_t n, int32_t h) {
  if (n < 3 || n > kMaxSegments || r1 < 0 || r2 < 0) return false;
  Clear();
  // Halving in integers keeps the two ends symmetric about z = 0, so an odd height loses a unit: h
  // = 5 spans −2 to 2.
  const int32_t zb = -(h / 2);
  const int32_t zt = h / 2;
  const double step = 2.0 * kPi / n;
  MVertex* bottom = AddVertex(0, 0, zb);
  MVertex* top = AddVertex(0, 0, zt);
  MVertex* b0 = AddVertex(r1, 0, zb);
  MVertex* t0 = AddVertex(r2, 0, zt);
  if (bottom == nullptr || top == nullptr || b0 == nullptr || t0 == nullptr) return false;
  MVertex* bPrev = b0;
  MVertex* tPrev = t0;
  ProgressBeginStep(0.0, double(n), "Frustum");
  bool ok = true;
  for (int32_t k = 1; k <= n && ok; ++k) {
    ProgressAdvance(1.0);
    MVertex* bk = b0;
    MVertex* tk = t0;
    // The last step, k = n, reuses b0 and t0, closing the wall on the very vertices it began with
    // instead of on points computed again at 2π.
    if (k < n) {
      const double c = std::cos(k * step);
      const double s = std::sin(k * step);
      bk = AddVertex(Truncate(r1 * c), Truncate(r1 * s), zb);
      tk = AddVertex(Truncate(r2 * c), Truncate(r2 * s), zt);
      if (bk == nullptr || tk == nullptr) {
        ok = false;
        break;
      }
    }
    // A cap of radius 0 makes triangles with a repeated vertex, which are not added.
    AddTriangle(bPrev, bottom, bk);
    AddTriangle(tk, top, tPrev);
    AddTriangle(bPrev, bk, tPrev);
    AddTriangle(tk, tPrev, bk);
    bPrev = bk;
    tPrev = tk;
  }
  ProgressEndStep();
  // The finishing call stands before ok so that it also runs after a failed vertex, although the
  // result is then false.
  return FinishNormalsAndTopology(30.0f) && ok;
}

bool MTriangleMesh::MakeCylinder(int32_t r, int32_t h, int32_t t) {
  const int32_t n = SegmentCount(r, t);
  return n > 0 && MakeFrustum(r, r, n, h);
}

bool MTriangleMesh::MakeCone(int32_t r1, int32_t r2, int32_t h, int32_t t) {
  if (r1 < 0 || r2 < 0) return false;
  // The larger radius sets the count, so the tolerance holds on both circles.
  const int32_t n = SegmentCount(r1 > r2 ? r1 : r2, t);
  return n > 0 && MakeFrustum(r1, r2, n, h);
}

bool MTriangleMesh::MakeSphere(int32_t r, int32_t t) {
  const int32_t n = SegmentCount(r, t);
  if (n == 0) return false;
  Clear();
  const double step = 2.0 * kPi / n;
  MVertex* south = AddVertex(0, 0, -r);
  MVertex* north = AddVertex(0, 0, r);
  if (south == nullptr || north == nullptr) return false;
  // A pole is treated as a ring of n equal pointers, so band needs no special case: at each pole
  // one triangle of every pair has a repeated vertex and the other forms the fan. As n is even,
  // ring n/2 would fall exactly on the north pole, hence the loop ends before it.
  std::vector<MVertex*> previous(size_t(n), south);
  std::vector<MVertex*> ring(size_t(n), nullptr);
  auto band = [&](const std::vector<MVertex*>& p, const std::vector<MVertex*>& c) {
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t j = i % n;
      AddTriangle(p[i - 1], p[j], c[i - 1]);
      AddTriangle(c[i - 1], p[j], c[j]);
    }
  };
  bool ok = true;
  ProgressBeginStep(0.0, double(n / 2), "Sphere");
  for (int32_t m = 1; m < n / 2 && ok; ++m) {
    ProgressAdvance(1.0);
    const double phi = m * step;
    const double rho = r * std::sin(phi);
    const int32_t z = Truncate(-r * std::cos(phi));
    for (int32_t i = 0; i < n; ++i) {
      ring[i] =
          AddVertex(Truncate(rho * std::cos(i * step)), Truncate(rho * std::sin(i * step)), z);
      if (ring[i] == nullptr) ok = false;
    }
    if (!ok) break;
    band(previous, ring);
    previous.swap(ring);
  }
  if (ok) {
    ring.assign(size_t(n), north);
    band(previous, ring);
  }
  ProgressEndStep();
  return FinishNormalsAndTopology(30.0f) && ok;
}

bool MTriangleMesh::MakeBox(int32_t sx, int32_t sy, int32_t sz) {
  // Unlike the round builders, which clear the mesh, this one refuses a mesh that already has
  // content.
  if (triangleCount_ != 0 || vertexSet_.Count() != 0) return false;
  const int32_t half[3] = {sx / 2, sy / 2, sz / 2};
  // Corner i has the signs of bits 2, 1, 0 of i for x, y, z (set: +).
  MVertex* corner[8];
  for (int i = 0; i < 8; ++i) {
    corner[i] = AddVertex((i & 4) ? half[0] : -half[0], (i & 2) ? half[1] : -half[1],
                          (i & 1) ? half[2] : -half[2]);
    if (corner[i] == nullptr) return false;
  }
  // −−− 0, −−+ 1, −+− 2, −++ 3, +−− 4, +−+ 5, ++− 6, +++ 7.
  static const int kFaces[12][3] = {{0, 2, 4}, {4, 2, 6}, {6, 2, 7}, {7, 2, 3},
                                    {2, 0, 3}, {3, 0, 1}, {3, 1, 5}, {3, 5, 7},
                                    {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1}};
  // Two triangles per side, wound outward for positive sizes: {0, 2, 4} runs along +y and then +x
  // from corner 0, and y × x points to −z, out of the bottom.
  for (const auto& f : kFaces) AddTriangle(corner[f[0]], corner[f[1]], corner[f[2]]);
  return FinishNormalsAndTopology(30.0f);
}

MTriangleMesh* MakeSphereMesh(int32_t r, int32_t t) {
  return BuildNew([&](MTriangleMesh& m) { return m.MakeSphere(r, t); });
}
MTriangleMesh* MakeCylinderMesh(int32_t r, int32_t h, int32_t t) {
  return BuildNew([&](MTriangleMesh& m) { return m.MakeCylinder(r, h, t); });
}
MTriangleMesh* MakeConeMesh(int32_t r1, int32_t r2, int32_t h, int32_t t) {
  return BuildNew([&](MTriangleMesh& m) { return m.MakeCone(r1, r2, h, t); });
}
MTriangleMesh* MakeFrustumMesh(int32_t r1, int32_t r2, int32_t n, int32_t h) {
  return BuildNew([&](MTriangleMesh& m) { return m.MakeFrustum(r1, r2, n, h); });
}
MTriangleMesh* MakeBoxMesh(int32_t sx, int32_t sy, int32_t sz) {
  return BuildNew([&](MTriangleMesh& m) { return m.MakeBox(sx, sy, sz); });
}

MTriangleMesh* MakePrimitive(const float record[8]) {
  static const char* const kStems[6] = {"Box", "Cilinder", "Cone", "Piramid", "Prism", "Sphere"};
  static int counters[6] = {0, 0, 0, 0, 0, 0};
  const float kindValue = record[0];
  if (!(kindValue >= 0.0f && kindValue <= 5.0f)) return nullptr;
  const int kind = int(kindValue);
  // The lengths each kind reads after the centre; pyramids and prisms end on a segment count,
  // a plain number.
  static const int kLengths[6] = {3, 3, 4, 3, 2, 2};
  // Seven slots suffice for the longest case, the cone: three centre values and four lengths.
  int32_t v[7];
  for (int i = 0; i < 3 + kLengths[kind]; ++i) {
    if (!ToUnits(record[i + 1], v[i])) return nullptr;
  }
  auto segments = [](float value, int32_t& n) {
    if (!std::isfinite(value) || value < 3.0f || value > float(kMaxSegments)) return false;
    n = int32_t(value);
    return true;
  };
  const int32_t* p = v + 3;
  MTriangleMesh* mesh = nullptr;
  int32_t n = 0;
  // p[0] is record[4]. Records put the height first where there is one, while the builders take
  // radii first, hence the swapped arguments.
  switch (kind) {
    case 0:
      mesh = MakeBoxMesh(p[0], p[1], p[2]);
      break;
    case 1:
      mesh = MakeCylinderMesh(p[1], p[0], p[2]);
      break;
    case 2:
      mesh = MakeConeMesh(p[1], p[2], p[0], p[3]);
      break;
    case 3:
      if (segments(record[7], n)) mesh = MakeFrustumMesh(p[1], p[2], n, p[0]);
      break;
    case 4:
      if (segments(record[6], n)) mesh = MakeFrustumMesh(p[1], p[1], n, p[0]);
      break;
    case 5:
      mesh = MakeSphereMesh(p[0], p[1]);
      break;
  }
  if (mesh == nullptr) return nullptr;
  char name[32];
  if ((v[0] != 0 || v[1] != 0 || v[2] != 0) && !mesh->Translate(v[0], v[1], v[2])) {
    delete mesh;
    return nullptr;
  }
  // The counter moves only once a shape is complete, so refused records leave no gap in the
  // numbering.
  std::snprintf(name, sizeof name, "%s%02d.stl", kStems[kind], counters[kind]);
  ++counters[kind];
  mesh->SetName(name);
  mesh->SetCornerPoints();
  return mesh;
}
