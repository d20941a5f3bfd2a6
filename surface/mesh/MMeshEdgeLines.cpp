/*
 * Walks a triangle mesh and chains the edges that are not smooth into polylines of vertex
 * pointers. An extraction first clears the old lines and the marks, then visits the live triangles
 * in list order; the first unmarked edge of a triangle that is not smooth starts a trace, which
 * runs on through neighbouring fans. The visit and the trace share the edge bits in work[1], so
 * the clearing must come first, and both rest on the same two-way edge look-up.
 */
#include "surface/mesh/MMeshEdgeLines.h"

#include <cassert>
#include <cmath>

#include "surface/mesh/MTriangleMesh.h"

namespace {

constexpr double kPi = 3.14159265359;

// The marks of an extraction are bits shift, shift + 1 and shift + 2 of work[1].
void MarkEdge(MTriangle* t, int k, int shift) {
  // Edge 2 under shift 3 sets 1 << 5 = 32, so the two extractions can share the byte without
  // touching each other's bits.
  t->work[1] = static_cast<uint8_t>(t->work[1] | (1 << (k + shift)));
}
bool IsEdgeMarked(const MTriangle* t, int k, int shift) {
  return (t->work[1] & (1 << (k + shift))) != 0;
}

// The vertex that follows v in t.
MVertex* Following(const MTriangle* t, const MVertex* v) {
  const int k = t->IndexOfVertex(v);
  return t->vertex[(k + 1) % 3];
}

// Marks the edge of t that starts at a.
void MarkEdgeFrom(MTriangle* t, const MVertex* a, int shift) {
  MarkEdge(t, t->IndexOfVertex(a), shift);
}

constexpr int kSharpShift = 0;
constexpr int kBorderShift = 3;

// The result is compared with the dot product of two normals, which equals the cosine of their
// angle only for unit normals. At 30 degrees the limit is about 0.866, so normals 60 degrees apart
// (0.5) make a sharp edge.
float CosineOf(float angleDegrees) { return float(std::cos(angleDegrees * kPi * (1.0 / 180.0))); }

}  // namespace

// FindEdgeTriangles of one edge of a triangle, made at most once for both extractions.
struct MMeshEdgeLines::EdgeLookup {
  // Kept apart from manifold because a look-up that found no proper pair is a finished answer too.
  bool made = false;
  bool manifold = false;
  MTriangle* t1 = nullptr;
  MTriangle* t2 = nullptr;
};

double Dot3f(const float a[3], const float b[3]) {
  return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

bool FindEdgeTriangles(const MVertex* a, const MVertex* b, MTriangle*& t1, MTriangle*& t2) {
  t1 = nullptr;
  t2 = nullptr;
  // The corners after and before corner k.
  static constexpr int kAfter[3] = {1, 2, 0};
  static constexpr int kBefore[3] = {2, 0, 1};
  for (uint16_t i = 0; i < a->count; ++i) {
    MTriangle* t = a->incident[i];
    const int k = t->IndexOfVertex(a);
    if (k < 0) continue;
    MTriangle** slot = nullptr;
    if (t->vertex[kAfter[k]] == b) {
      slot = &t1;
    } else if (t->vertex[kBefore[k]] == b) {
      slot = &t2;
    } else {
      continue;
    }
    // A second triangle in the same direction leaves no unique neighbour, so both results are
    // dropped.
    if (*slot != nullptr) {
      t1 = nullptr;
      t2 = nullptr;
      return false;
    }
    *slot = t;
  }
  return t1 != nullptr && t2 != nullptr;
}

bool MMeshEdgeLines::FindSharpEdges(float angleDegrees) {
  return Extract(true, CosineOf(angleDegrees));
}

bool MMeshEdgeLines::FindBorderEdges() { return Extract(false, 0.0f); }

bool MMeshEdgeLines::FindSharpAndBorderEdges(MMeshEdgeLines& sharp, MMeshEdgeLines& border,
                                             float angleDegrees) {
  assert(sharp.mesh_ == border.mesh_ && &sharp != &border);
  const float cosA = CosineOf(angleDegrees);
  // This clears the whole mark byte for both extractions; border then needs only its old lines
  // deleted.
  sharp.Start();
  border.lines_.DeleteAll();
  bool sharpOk = true;
  bool borderOk = true;
  for (MTriangle* t = sharp.mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) {
    EdgeLookup lookups[3];
    if (sharpOk) sharpOk = sharp.Visit(t, lookups, true, cosA, kSharpShift);
    if (borderOk) borderOk = border.Visit(t, lookups, false, 0.0f, kBorderShift);
  }
  return sharpOk && borderOk;
}

void MMeshEdgeLines::Start() {
  lines_.DeleteAll();
  for (MTriangle* t = mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) t->work[1] = 0;
  for (HashSetNode* n = mesh_->VertexSet().Head(); n != nullptr; n = n->next) n->vertex.mark = 0;
}

bool MMeshEdgeLines::Extract(bool sharp, float cosA) {
  Start();
  for (MTriangle* t = mesh_->LiveTriangles().Head(); t != nullptr; t = t->next) {
    EdgeLookup lookups[3];
    if (!Visit(t, lookups, sharp, cosA, kSharpShift)) return false;
  }
  return true;
}

bool MMeshEdgeLines::Visit(MTriangle* t, EdgeLookup lookups[3], bool sharp, float cosA, int shift) {
  for (int k = 0; k < 3; ++k) {
    if (IsEdgeMarked(t, k, shift)) continue;
    MVertex* b = t->vertex[(k + 1) % 3];
    EdgeLookup& e = lookups[k];
    if (!e.made) {
      e.manifold = FindEdgeTriangles(t->vertex[k], b, e.t1, e.t2);
      e.made = true;
    }
    // When manifold is true, t1 is the only triangle holding this edge in t's direction, hence t
    // itself, and k is valid for it; t2 needs its own index, found from b.
    if (e.manifold && !(sharp && Dot3f(e.t1->normal, e.t2->normal) < cosA)) {
      // A smooth edge: neither triangle needs to look at it again.
      MarkEdge(e.t1, k, shift);
      MarkEdgeFrom(e.t2, b, shift);
      continue;
    }
    return Trace(t, k, sharp, cosA, shift);
  }
  return true;
}

bool MMeshEdgeLines::Trace(MTriangle* t, int k, bool sharp, float cosA, int shift) {
  MNodeList* line = lines_.AddNew();
  if (line == nullptr) return false;
  line->closed = 0;
  MVertex* first = t->vertex[k];
  MVertex* a = first;
  MVertex* b = t->vertex[(k + 1) % 3];
  if (line->AddValue(reinterpret_cast<uintptr_t>(a)) == nullptr ||
      line->AddValue(reinterpret_cast<uintptr_t>(b)) == nullptr) {
    return false;
  }
  MarkEdge(t, k, shift);
  a = b;
  // With k = 1 the line begins vertex 1 → vertex 2, and the next edge tried is vertex 2 → vertex
  // 0.
  b = t->vertex[(k + 2) % 3];
  // From here on a → b is an edge of t and a is the end of the line.
  const int64_t steps = 3 * int64_t(mesh_->TriangleCount()) + 3;
  // A lone triangle started at edge 0 adds its third vertex in the first step, meets the first
  // vertex in the second and closes with three values.
  for (int64_t step = 0; line->closed == 0 && step < steps; ++step) {
    MTriangle* t1;
    MTriangle* t2;
    const bool manifold = FindEdgeTriangles(a, b, t1, t2);
    if (manifold && !(sharp && Dot3f(t1->normal, t2->normal) < cosA)) {
      // A smooth edge: turn round a into the next triangle of the fan.
      MarkEdgeFrom(t1, a, shift);
      MarkEdgeFrom(t2, b, shift);
      t = t2;
      b = Following(t2, a);
      continue;
    }
    // Marking the edge keeps a later visit to t from starting a second line on it.
    MarkEdgeFrom(t, a, shift);
    if (b == first) {
      line->closed = 1;
    } else if (line->AddValue(reinterpret_cast<uintptr_t>(b)) == nullptr) {
      return false;
    }
    MVertex* oldB = b;
    a = b;
    b = Following(t, oldB);
  }
  return true;
}
