// Triangle normals and the orientation of a mesh: the normal pass with its repair of zero-area
// triangles, orientation by the normals stored with the triangles, propagation of a winding
// over shared edges, and the ray vote that decides which side of a seed triangle is outside.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/MProgress.h"
#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MPlane.h"
#include "surface/mesh/MPointerQueue.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/SegmentGeometry.h"
#include "surface/mesh/TriangleGeometry.h"

namespace {

// Whether t runs the edge a → b the other way round (b → a).
bool RunsEdgeBackwards(const MTriangle& t, const MVertex* a, const MVertex* b) {
  const int j = t.IndexOfVertex(b);
  return j >= 0 && t.vertex[(j + 1) % 3] == a;
}

// Passes of the normal pass after which a zero-area triangle is removed without trying a flip.
// A flip never makes a new zero-area triangle from exact coordinates; the bound keeps the pass
// finite where the double cross product rounds.
constexpr int kFlipPasses = 64;

// Hits of one axis line, kept apart by more than 1000 units (0.1 mm).
class RayHits {
 public:
  explicit RayHits(float start) { hits_.insert(start); }
  // Adds the hit → true when it lies more than 1000 units from every earlier one.
  bool AddIfNew(float h) {
    auto it = hits_.lower_bound(h - kTolerance);
    if (it != hits_.end() && *it <= h + kTolerance) return false;
    hits_.insert(h);
    return true;
  }

 private:
  static constexpr float kTolerance = 1000.0f;
  std::set<float> hits_;
};

}  // namespace

void MTriangle::OrientByStoredNormal() {
  double c[3];
  CrossProduct(c);
  if (c[0] != 0.0 || c[1] != 0.0 || c[2] != 0.0) {
    if (c[0] * normal[0] + c[1] * normal[1] + c[2] * normal[2] < 0.0) SwapFirstVertices();
    return;
  }
  int disagreeing = 0;
  for (int k = 0; k < 3; ++k) {
    MTriangle* n = nullptr;
    if (GetEdgeNeighbours(k, n, 0) != 1 || n->HasZeroArea()) continue;
    n->OrientByStoredNormal();
    if (!RunsEdgeBackwards(*n, vertex[k], vertex[(k + 1) % 3])) ++disagreeing;
  }
  if (disagreeing > 1) SwapFirstVertices();
}

void MTriangleMesh::RecomputeAllNormals() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) t->ComputePlane();
}

bool MTriangleMesh::ComputeNormals() {
  RepairZeroTriangles();
  return ClassifyVertices(false);
}

void MTriangleMesh::RepairZeroTriangles() {
  for (int pass = 0;; ++pass) {
    int32_t zero = 0;
    ProgressBeginStep(0.0, double(triangleCount_), "Normals");
    for (MTriangle* t = live_.Head(); t != nullptr;) {
      MTriangle* next = t->next;
      ProgressAdvance(1.0);
      if (!t->ComputePlane()) {
        ++zero;
        for (MVertex* v : t->vertex) v->ClearClass();
        if (pass >= kFlipPasses || !FixZeroTriangle(t)) RemoveTriangle(t, kRemoveToPool);
      }
      t = next;
    }
    ProgressEndStep();
    if (zero == 0) return;
  }
}

bool MTriangleMesh::FixZeroTriangle(MTriangle* t) {
  if (t->IsDegenerate()) return false;
  int k = 0;
  for (; k < 3; ++k) {
    const double s =
        ParameterOnSegment(*t->vertex[k], *t->vertex[(k + 1) % 3], *t->vertex[(k + 2) % 3]);
    if (s > 0.0 && s < 1.0) break;
  }
  if (k == 3) {
    ReportError("Zero triangle", "No suited point found");
    return false;
  }
  MVertex* p = t->vertex[k];
  MVertex* q = t->vertex[(k + 1) % 3];
  MVertex* r = t->vertex[(k + 2) % 3];
  MTriangle* n = nullptr;
  if (t->GetEdgeNeighbours((k + 1) % 3, n, 0) != 1 || n->HasZeroArea()) return false;
  MVertex* w = nullptr;
  for (MVertex* v : n->vertex) {
    if (v != q && v != r) w = v;
  }
  // n holds q and r, so w is its third vertex; p is none of n's (n has a non-zero area).
  if (w == nullptr || w == p) return false;
  if (!ReplacePoint(t, q, w)) return false;
  if (!ReplacePoint(n, r, p)) {
    // Undo the first half so that the pair stays a valid (if flat) patch.
    ReplacePoint(t, w, q);
    return false;
  }
  t->ComputePlane();
  n->ComputePlane();
  return true;
}

bool MTriangleMesh::ReplacePoint(MTriangle* t, MVertex* oldVertex, MVertex* newVertex) {
  oldVertex->ClearClass();
  newVertex->ClearClass();
  const int k = t->IndexOfVertex(oldVertex);
  if (k < 0) {
    ReportWarning("Unable to replace point", "No element of triangle");
    return false;
  }
  if (t->IndexOfVertex(newVertex) >= 0) {
    RemoveTriangle(t, kRemoveToPool);
    return false;
  }
  if (!newVertex->AddTriangle(t)) return false;
  oldVertex->RemoveTriangle(t);
  t->vertex[k] = newVertex;
  MarkChanged();
  return true;
}

bool MTriangleMesh::PropagateOrientation(MTriangle* seed) {
  MPointerQueue queue;
  seed->SetVisitState(MTriangle::kQueued);
  if (!queue.Push(seed)) return false;
  bool ok = true;
  while (MTriangle* t = static_cast<MTriangle*>(queue.Pop())) {
    t->SetVisitState(MTriangle::kDone);
    for (int k = 0; k < 3 && ok; ++k) {
      MTriangle* n = nullptr;
      if (t->GetEdgeNeighbours(k, n, 0) != 1) continue;
      const int i = n->IndexOfVertex(t->vertex[k]);
      const int j = n->IndexOfVertex(t->vertex[(k + 1) % 3]);
      const int d = (i - j + 3) % 3;
      if (d == 1) {
        if (n->VisitState() != MTriangle::kNotVisited) continue;
      } else if (d == 2) {
        if (n->VisitState() != MTriangle::kNotVisited) {
          ReportWarning("Turn over a good triangle", "");
          continue;
        }
        n->Flip(i);
      } else {
        ReportError("Normal adjustment", "Error 1");
        continue;
      }
      n->SetVisitState(MTriangle::kQueued);
      ok = queue.Push(n);
    }
  }
  queue.Release();
  return ok;
}

bool MTriangleMesh::OrientByStoredNormals() {
  ClearTriangleFlags();
  live_.OrientAll();
  bool ok = true;
  for (MTriangle* t = live_.Head(); t != nullptr && ok; t = t->next) {
    if (t->VisitState() != MTriangle::kNotVisited || t->HasZeroArea()) continue;
    ok = PropagateOrientation(t);
  }
  RecomputeAllNormals();
  return ClassifyVertices(true) && ok;
}

bool MTriangleMesh::OrientOutward() {
  RepairZeroTriangles();
  bool ok = true;
  ClearTriangleFlags();
  ProgressBeginStep(0.0, double(triangleCount_), "Orienting");
  for (MTriangle* t = live_.Head(); t != nullptr && ok; t = t->next) {
    ProgressAdvance(1.0);
    if (t->VisitState() != MTriangle::kNotVisited) continue;
    if (DecideSeedOrientation(t)) ok = PropagateOrientation(t);
  }
  ProgressEndStep();
  return ClassifyVertices(true) && ok;
}

bool MTriangleMesh::OrientFrom(MTriangle* seed, bool flipSeed) {
  ClearTriangleFlags();
  if (flipSeed) seed->Flip(0);
  const bool ok = PropagateOrientation(seed);
  return ClassifyVertices(true) && ok;
}

bool MTriangleMesh::DecideSeedOrientation(MTriangle* seed) {
  seed->ComputePlane();
  const float third = 1.0f / 3.0f;
  const float c[3] = {
      float(int64_t(seed->vertex[0]->x) + seed->vertex[1]->x + seed->vertex[2]->x) * third,
      float(int64_t(seed->vertex[0]->y) + seed->vertex[1]->y + seed->vertex[2]->y) * third,
      float(int64_t(seed->vertex[0]->z) + seed->vertex[1]->z + seed->vertex[2]->z) * third};
  // Axis index 0, 1, 2 (x, y, z) as the codes of AxisLineHitsTriangle.
  static const int kAxisCode[3] = {3, 2, 1};
  int below[3] = {0, 0, 0};
  int above[3] = {0, 0, 0};
  RayHits hits[3] = {RayHits(c[0]), RayHits(c[1]), RayHits(c[2])};
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    if (t == seed) continue;
    // The box of t: an axis line outside it misses t, so only lines through it need the exact
    // test (the comparisons are exact in doubles).
    const MVertex& p0 = *t->vertex[0];
    const MVertex& p1 = *t->vertex[1];
    const MVertex& p2 = *t->vertex[2];
    const double lo[3] = {double(std::min({p0.x, p1.x, p2.x})),
                          double(std::min({p0.y, p1.y, p2.y})),
                          double(std::min({p0.z, p1.z, p2.z}))};
    const double hi[3] = {double(std::max({p0.x, p1.x, p2.x})),
                          double(std::max({p0.y, p1.y, p2.y})),
                          double(std::max({p0.z, p1.z, p2.z}))};
    for (int a = 0; a < 3; ++a) {
      if (seed->normal[a] == 0.0f) continue;
      const int u = (a + 1) % 3;
      const int v = (a + 2) % 3;
      if (c[u] < lo[u] || c[u] > hi[u] || c[v] < lo[v] || c[v] > hi[v]) continue;
      if (AxisLineHitsTriangle(*t, kAxisCode[a], c) == kAxisLineMisses) continue;
      MPlane plane;
      plane.SetFromTriangle(*t);
      const double n[3] = {plane.a, plane.b, plane.c};
      if (n[a] == 0.0) continue;
      const float h = float((plane.d - n[u] * c[u] - n[v] * c[v]) / n[a]);
      if (!std::isfinite(h) || !hits[a].AddIfNew(h)) continue;
      if (h > c[a]) {
        ++above[a];
      } else {
        ++below[a];
      }
    }
  }
  int sum = 0;
  for (int a = 0; a < 3; ++a) {
    if (seed->normal[a] == 0.0f) continue;
    const int sign = seed->normal[a] > 0.0f ? 1 : -1;
    sum += sign * (below[a] % 2 == 1 ? -1 : 1);
    sum += sign * (above[a] % 2 == 1 ? 1 : -1);
  }
  if (sum > 0) {
    seed->Flip(0);
    return true;
  }
  return sum < 0;
}

void MTriangleMesh::FlipAll() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) t->Flip(0);
  ClassifyVertices(true);
}
