// Shells and triangle marks: the flood fills over properly shared edges, the operations on the
// marked triangles of a mesh (count, flip, remove, extract, fit a plane, extrude) and the
// duplication of a mesh.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/LeastSquares.h"
#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MPlane.h"
#include "surface/mesh/MPointerQueue.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

// Incremented before each extraction / duplication; the first carries the number 1.
uint16_t g_shellCounter = 0;
uint32_t g_duplicateCounter = 0;

// Breadth first from the seed: `treat` is applied to the seed and to every neighbour for which
// `enter`(neighbour, from) holds; `expand` to every triangle taken from the queue.
template <class Enter, class Treat, class Expand>
bool Fill(MTriangle* seed, Enter enter, Treat treat, Expand expand) {
  // Breadth-first walk by queue. Memory running out returns false at once, and triangles treated
  // up to then keep their new state.
  MPointerQueue queue;
  // The seed is treated without asking `enter`, so a seed that is already marked or excluded still
  // starts a fill.
  treat(seed);
  if (!queue.Push(seed)) return false;
  while (MTriangle* t = static_cast<MTriangle*>(queue.Pop())) {
    expand(t);
    for (int k = 0; k < 3; ++k) {
      MTriangle* n = t->ManifoldNeighbour(k);
      if (n == nullptr || !enter(n, t)) continue;
      // Treating before pushing matters: `treat` changes the state that `enter` tests, so a
      // triangle reached again over another edge is turned away. Treated only when popped, it
      // could be queued up to three times.
      treat(n);
      if (!queue.Push(n)) return false;
    }
  }
  queue.Release();
  return true;
}

// For fills where the mark itself records that a triangle was reached, so nothing is left to do
// when it leaves the queue.
void NoExpand(MTriangle*) {}

// Takes the sum in 64 bits, before it is narrowed: 2147483647 + 1 arrives as 2147483648 and is
// refused instead of overflowing.
bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

// Asks for the neighbours across edge k twice, with the last argument 0 and then 1, and needs
// exactly one from both. An open edge, or one with several neighbours, gives null, which is where
// a fill stops.
MTriangle* MTriangle::ManifoldNeighbour(int k) const {
  MTriangle* any = nullptr;
  MTriangle* consistent = nullptr;
  if (GetEdgeNeighbours(k, any, 0) != 1 || GetEdgeNeighbours(k, consistent, 1) != 1) {
    return nullptr;
  }
  return consistent;
}

// The mark doubles as the visited state, so triangles marked beforehand act as a wall: parts of
// the shell that can be reached only through them stay unmarked. False means the queue ran out of
// memory.
bool MTriangle::MarkShell(bool stopAtExcluded) {
  return Fill(
      this,
      [stopAtExcluded](MTriangle* n, MTriangle*) {
        return !n->IsMarked() && !(stopAtExcluded && n->IsExcluded());
      },
      [](MTriangle* n) { n->SetMarked(); }, NoExpand);
}

bool MTriangle::MarkSmoothRegion(bool stopAtExcluded, float minCos) {
  return Fill(
      this,
      [stopAtExcluded, minCos](MTriangle* n, MTriangle* from) {
        // The angle is measured against the triangle the fill came from, not against the seed, so
        // a region may bend gradually. With minCos 0.9, steps of 20 degrees (cosine 0.94) pass,
        // and five of them turn the surface by 100 degrees. The dot product is a cosine only for
        // normals of unit length.
        const double dot = double(n->normal[0]) * from->normal[0] +
                           double(n->normal[1]) * from->normal[1] +
                           double(n->normal[2]) * from->normal[2];
        return !n->IsMarked() && !(stopAtExcluded && n->IsExcluded()) && dot >= minCos;
      },
      [](MTriangle* n) { n->SetMarked(); }, NoExpand);
}

// The reverse of MarkShell: it spreads through marked triangles, and clearing the mark keeps it
// from coming back. Unmarked triangles bound it.
bool MTriangle::UnmarkShell(bool stopAtExcluded) {
  return Fill(
      this,
      [stopAtExcluded](MTriangle* n, MTriangle*) {
        return n->IsMarked() && !(stopAtExcluded && n->IsExcluded());
      },
      [](MTriangle* n) { n->ClearMarked(); }, NoExpand);
}

namespace {

// The fill of MarkInCylinder and UnmarkInCylinder: every triangle reached inside the cylinder
// gets the mark (mark true) or loses it.
bool FillInCylinder(MTriangle* seed, const float p[3], float radius, const float d[3],
                    bool stopAtExcluded, bool mark) {
  // Visited triangles are told by their visit state, not by the mark, so the fill passes through
  // triangles that already have the wanted mark. The states must be kNotVisited beforehand, as
  // ClearTriangleFlags leaves them; a finished fill leaves kDone behind, which stops a second fill
  // there.
  return Fill(
      seed,
      [=](MTriangle* n, MTriangle*) {
        return n->VisitState() == MTriangle::kNotVisited && n->LiesInCylinder(p, radius, d) &&
               !(stopAtExcluded && n->IsExcluded());
      },
      [mark](MTriangle* n) {
        if (mark)
          n->SetMarked();
        else
          n->ClearMarked();
        n->SetVisitState(MTriangle::kQueued);
      },
      [](MTriangle* t) { t->SetVisitState(MTriangle::kDone); });
}

}  // namespace

bool MTriangle::MarkInCylinder(const float p[3], float radius, const float d[3],
                               bool stopAtExcluded) {
  return FillInCylinder(this, p, radius, d, stopAtExcluded, true);
}

bool MTriangle::UnmarkInCylinder(const float p[3], float radius, const float d[3],
                                 bool stopAtExcluded) {
  return FillInCylinder(this, p, radius, d, stopAtExcluded, false);
}

// The cylinder has no ends: t, the position along the axis, is not limited. d must have unit
// length, since t * t is subtracted as a squared length. For w = (3, 4, 12) and d = (0, 0, 1), t
// is 12, squared is 169 - 144 = 25 and the distance 5. All three vertices must lie within the
// radius.
bool MTriangle::LiesInCylinder(const float p[3], float radius, const float d[3]) const {
  // Triangles facing against d are out; one whose normal is at right angles to d gives 0 and stays
  // in.
  if (normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2] < 0.0f) return false;
  for (const MVertex* v : vertex) {
    const float w[3] = {float(v->x) - p[0], float(v->y) - p[1], float(v->z) - p[2]};
    const float t = w[0] * d[0] + w[1] * d[1] + w[2] * d[2];
    const float squared = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - t * t;
    // For a point on the axis rounding can bring the difference slightly below zero, where the
    // square root would be NaN.
    const float distance = squared > 0.0f ? std::sqrt(squared) : 0.0f;
    if (distance > radius) return false;
  }
  return true;
}

// --- Mesh-wide mark operations ----------------------------------------------------------------

uint32_t MTriangleMesh::CountMarked() const {
  uint32_t n = 0;
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) n += t->IsMarked() ? 1 : 0;
  return n;
}

uint32_t MTriangleMesh::CountExcluded() const {
  uint32_t n = 0;
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) n += t->IsExcluded() ? 1 : 0;
  return n;
}

void MTriangleMesh::MarkAll() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) t->SetMarked();
}

void MTriangleMesh::UnmarkAll() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) t->ClearMarked();
  // The walk state of the border rings is reset too. A closed ring has no null end, so the count
  // ends the loop.
  for (MMeshContour* c = borderRings_.First(); c != nullptr; c = c->next) {
    MMeshContourNode* node = c->First();
    for (int32_t i = 0; i < c->Count() && node != nullptr; ++i, node = node->next) node->done = 0;
  }
}

void MTriangleMesh::InvertMarks() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    // Excluded triangles keep the mark they have, set or not.
    if (!t->IsExcluded()) t->ToggleMarked();
  }
}

void MTriangleMesh::ExcludeAll() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) t->SetExcluded();
}

void MTriangleMesh::IncludeAll() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) t->ClearExcluded();
}

void MTriangleMesh::ToggleExclusion() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) t->ToggleExclusion();
}

void MTriangleMesh::ExcludeMarked() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    if (t->IsMarked()) t->SetExcluded();
  }
}

bool MTriangleMesh::FlipMarked() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    if (!t->IsMarked()) continue;
    // ClassifyVertices(false) divides only vertices without a class, so the corners of a flipped
    // triangle must lose theirs to be looked at again.
    for (MVertex* v : t->vertex) v->ClearClass();
    t->Flip(0);
  }
  MarkChanged();
  return ClassifyVertices(false);
}

bool MTriangleMesh::RemoveMarked() {
  const int mode = NextRemovalMode();
  for (MTriangle* t = live_.Head(); t != nullptr;) {
    // Read before the removal, after which t can no longer lead to the rest of the list.
    MTriangle* next = t->next;
    if (t->IsMarked()) RemoveTriangle(t, mode);
    t = next;
  }
  MarkChanged();
  return ClassifyVertices(false);
}

// --- Extraction and duplication -----------------------------------------------------------------

MTriangleMesh* MTriangleMesh::ExtractMarked() {
  // Counts failed extractions too, and being 16 bits wide it goes from 65535 back to 0, so names
  // can repeat.
  ++g_shellCounter;
  std::unique_ptr<MTriangleMesh> mesh(new (std::nothrow) MTriangleMesh());
  if (mesh == nullptr) return nullptr;
  char name[32];
  std::snprintf(name, sizeof name, "sh_%d", int(g_shellCounter));
  std::strncat(name, ".stl", sizeof name - std::strlen(name) - 1);
  mesh->SetName(name);
  // An empty box, with minima above maxima, so that the first point taken in would set both.
  mesh->box_ = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};

  // First every new vertex with room for its marked triangles, so that running out of memory
  // leaves the source as it was.
  struct Move {
    MVertex* from;
    MVertex* to;
  };
  std::vector<Move> moves;
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    MVertex* v = &node->vertex;
    uint32_t marked = 0;
    for (uint16_t i = 0; i < v->count; ++i) marked += v->incident[i]->IsMarked() ? 1 : 0;
    if (marked == 0) continue;
    MVertex* copy = mesh->AddVertex(v->x, v->y, v->z);
    // Added up in 32 bits, so that the limit is tested before the number is narrowed to uint16_t.
    const uint32_t entries = copy == nullptr ? 0 : copy->count + marked;
    if (copy == nullptr || entries > MVertex::kMaxIncident ||
        !copy->ReserveTriangles(uint16_t(entries))) {
      return nullptr;
    }
    moves.push_back({v, copy});
  }
  for (const Move& m : moves) {
    // The callback returns true to keep an entry in the old vertex's list and false to drop it. A
    // marked triangle's corner is switched to the copy and its entry goes to the copy's list,
    // using the room reserved above.
    m.from->RetainTriangles([&m](uint16_t i) {
      MTriangle* t = m.from->incident[i];
      if (!t->IsMarked()) return true;
      const int k = t->IndexOfVertex(m.from);
      // The vertex lists a triangle that does not name it as a corner: this is reported and the
      // entry stays where it is.
      if (k < 0) {
        ReportError("fout in STL-file", "");
        return true;
      }
      t->vertex[k] = m.to;
      m.to->AddTriangle(t);
      return false;
    });
  }
  for (MTriangle* t = live_.Head(); t != nullptr;) {
    // Append relinks t into the other mesh, so its old successor must be read first. The triangle
    // objects themselves change lists and are not copied.
    MTriangle* next = t->next;
    if (t->IsMarked()) {
      live_.Unlink(t);
      --triangleCount_;
      mesh->live_.Append(t);
      ++mesh->triangleCount_;
    }
    t = next;
  }
  MarkChanged();
  mesh->UnmarkAll();
  mesh->MarkChanged();
  // The caller owns the result. With nothing marked it is an empty mesh, not null.
  return mesh.release();
}

// Takes every marked triangle, so marks set before the call go along with the shell, and they also
// stop the fill. A null seed means the first live triangle; a mesh without triangles gives null.
MTriangleMesh* MTriangleMesh::ExtractShell(MTriangle* seed) {
  if (seed == nullptr) seed = live_.Head();
  if (seed == nullptr) return nullptr;
  seed->MarkShell(false);
  MTriangleMesh* mesh = ExtractMarked();
  if (mesh == nullptr) return nullptr;
  mesh->UpdateTopology(30.0f);
  mesh->MarkChanged();
  return mesh;
}

MTriangleMesh* MTriangleMesh::Duplicate() {
  std::unique_ptr<MTriangleMesh> mesh(new (std::nothrow) MTriangleMesh());
  if (mesh == nullptr) return nullptr;
  ++g_duplicateCounter;
  char name[32];
  std::snprintf(name, sizeof name, "dup_%u", unsigned(g_duplicateCounter));
  mesh->SetName(name);
  if (!mesh->live_.Reserve(live_.Count())) return nullptr;
  MTriangle* copy = mesh->live_.Head();
  // Source and copy are walked in step, so the copy keeps the order of the triangles. Corners and
  // normals are carried over, marks and exclusions are not.
  for (const MTriangle* t = live_.Head(); t != nullptr && copy != nullptr;
       t = t->next, copy = copy->next) {
    for (int k = 0; k < 3; ++k) {
      // Vertices are looked up by coordinates, which is how neighbouring triangles of the copy
      // come to share them.
      MVertex* v = mesh->AddVertex(t->vertex[k]->x, t->vertex[k]->y, t->vertex[k]->z);
      // A copy that cannot be completed is deleted whole with the mesh.
      if (v == nullptr || !v->AddTriangle(copy)) return nullptr;
      copy->vertex[k] = v;
    }
    copy->normal[0] = t->normal[0];
    copy->normal[1] = t->normal[1];
    copy->normal[2] = t->normal[2];
  }
  mesh->box_ = box_;
  mesh->volume_ = volume_;
  mesh->wallArea_ = wallArea_;
  mesh->triangleCount_ = triangleCount_;
  mesh->vertexSetOrdered_ = vertexSetOrdered_;
  mesh->unchangedSinceRead_ = 0;
  // Vertex classes, border rings and edge lines were not copied and are worked out afresh here.
  mesh->UpdateTopology(30.0f);
  return mesh.release();
}

// --- Plane fit and extrusion ------------------------------------------------------------------

bool MTriangleMesh::FitPlaneToMarked(MPlane& plane) {
  // Resets vertex marks, class bytes and visit states; the marks of the triangles, tested below,
  // survive it.
  ClearAllMarks();
  MPlaneFitSums sums;
  sums.Reset();
  float s[3] = {0.0f, 0.0f, 0.0f};
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    if (!t->IsMarked()) continue;
    for (int a = 0; a < 3; ++a) s[a] += t->normal[a];
    for (MVertex* v : t->vertex) {
      // Each vertex counts once, however many marked triangles share it; otherwise a vertex with
      // six of them would pull the plane six times as hard.
      if (v->mark != 0) continue;
      sums.Add(v->x, v->y, v->z);
      v->mark = 1;
    }
  }
  const bool fitted = plane.Fit(sums);
  plane.Normalize();
  // A fitted plane may point to either side, so the summed normals decide. All four coefficients
  // change sign together, which keeps the plane in place: (0, 0, -1, 5) with normals summing to
  // (0, 0, 2) becomes (0, 0, 1, -5).
  if (plane.DotNormal(s) < 0.0) {
    plane.a = -plane.a;
    plane.b = -plane.b;
    plane.c = -plane.c;
    plane.d = -plane.d;
  }
  return fitted;
}

bool MTriangleMesh::ExtrudeMarked(int32_t distance, bool solid, const float* direction) {
  float d[3];
  if (direction != nullptr) {
    d[0] = direction[0];
    d[1] = direction[1];
    d[2] = direction[2];
  } else {
    MPlane plane;
    FitPlaneToMarked(plane);
    plane.GetUnitNormal(d);
  }
  const double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
  // Written as a negation so that a NaN length fails as well as zero.
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  int32_t o[3];
  for (int a = 0; a < 3; ++a) {
    // Only the heading of the direction counts: (0, 3, 4) with distance 10 gives the offset (0, 6,
    // 8). The cast drops fractions towards zero, and a negative distance moves the other way.
    const double v = d[a] / length * distance;
    o[a] = static_cast<int32_t>(v);
  }
  // Every moved point must stay in the int32 range, else nothing is done.
  auto fits = [&o](const MVertex* v) {
    return FitsInt32(int64_t(v->x) + o[0]) && FitsInt32(int64_t(v->y) + o[1]) &&
           FitsInt32(int64_t(v->z) + o[2]);
  };
  for (const MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    if (!t->IsMarked()) continue;
    for (const MVertex* v : t->vertex) {
      if (!fits(v)) return false;
    }
  }
  MMeshContourList borders;
  // Mode 1 collects rings round the marked regions only. This must come before the walls are added
  // and the triangles moved, since both change which edges are borders.
  bool ok = borders.CollectRegionBorders(*this, 1);
  auto offset = [this, &o](const MVertex* v) {
    return AddVertex(v->x + o[0], v->y + o[1], v->z + o[2]);
  };
  if (solid) {
    for (MMeshContour* ring = borders.First(); ring != nullptr && ok; ring = ring->next) {
      MMeshContourNode* node = ring->First();
      if (node == nullptr) continue;
      MVertex* a = node->vertex;
      MVertex* a2 = offset(a);
      for (int32_t i = 0; i < ring->Count() && ok; ++i) {
        // The last step comes back to the first node, so the closing edge gets its wall too; a
        // ring of four nodes yields eight wall triangles.
        node = node->next != nullptr ? node->next : ring->First();
        MVertex* b = node->vertex;
        MVertex* b2 = offset(b);
        if (a2 == nullptr || b2 == nullptr) {
          ok = false;
          break;
        }
        // The wall a, b, b2, a2 is cut along b to a2, which its two triangles run in opposite
        // directions, as a consistent winding needs. The ring edge a to b keeps the direction it
        // had in the marked triangle that moves away.
        AddTriangle(a, b, a2);
        AddTriangle(b2, a2, b);
        a = b;
        a2 = b2;
      }
    }
    for (MTriangle* t = live_.Head(); t != nullptr && ok;) {
      MTriangle* next = t->next;
      if (t->IsMarked()) {
        MVertex* moved[3];
        for (int k = 0; k < 3; ++k) {
          // All three shifted corners are fetched before the first is replaced, so a failed fetch
          // leaves this triangle unchanged.
          moved[k] = offset(t->vertex[k]);
          if (moved[k] == nullptr) ok = false;
        }
        if (ok) {
          for (int k = 0; k < 3; ++k) {
            // An offset that was cut to zero finds the same vertex again, and there is nothing to
            // replace.
            if (moved[k] == t->vertex[k]) continue;
            if (!ReplacePoint(t, t->vertex[k], moved[k])) break;  // t gone, or no memory
          }
        }
      }
      t = next;
    }
  } else {
    ClearAllMarks();
    for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
      if (!t->IsMarked()) continue;
      for (MVertex* v : t->vertex) {
        // The vertex mark keeps a shared vertex from being moved once per triangle. Unmarked
        // neighbours hold the same vertices and stretch along.
        if (v->mark != 0) continue;
        v->x += o[0];
        v->y += o[1];
        v->z += o[2];
        v->mark = 1;
      }
    }
    // The set finds vertices by coordinates, and these have just been changed in place.
    MarkVertexSetUnordered();
    ResetBoundingBox();
  }
  // The calls stand before `ok` so that they run even after an earlier failure.
  ok = ComputeNormals() && ok;
  ok = UpdateTopology(30.0f) && ok;
  MarkChanged();
  return ok;
}
