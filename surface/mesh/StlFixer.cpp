// The STL fixer: stitches pairs of facing border edges that lie within a tolerance of each
// other (zipping), fills border rings by planar triangulation, adds triangles wound like their
// neighbours, collapses short edges and re-sorts the vertex set after vertices moved.
#include <cmath>
#include <vector>

#include "app/MProgress.h"
#include "foundation/LeastSquares.h"
#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MPlane.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/mesh/SegmentGeometry.h"
#include "surface/mesh/Vector3d.h"

namespace {

// The mesh and the tolerance of the stitching run in progress (runs are not re-entrant).
MTriangleMesh* g_fixMesh = nullptr;
int32_t g_fixTolerance = 0;

// Positions within this many units count as one place along the mid-line.
constexpr double kMergeDistance = 10.0;

constexpr uint8_t kZipped = 1;

bool IsZipped(const MMeshContourNode* n) { return n->weight == kZipped; }

// The line from m1 to m2 of a zip: positions along it and the feet of points on it.
struct MidLine {
  Vector3d m1, u;
  double length;
  bool Set(const Vector3d& a, const Vector3d& b) {
    m1 = a;
    u = b.Subtract(a);
    length = std::sqrt(u.Dot(u));
    if (!(length > 0.0)) return false;
    u = u.Scale(1.0 / length);
    return true;
  }
  // The position of p along the line and its distance from the line.
  double Position(const MVertex& p, double& distance) const {
    const Vector3d w = Vector3d::FromInt(p).Subtract(m1);
    const double s = w.Dot(u);
    const Vector3d off = w.Subtract(u.Scale(s));
    distance = std::sqrt(off.Dot(off));
    return s;
  }
  // Moves p onto its foot on the line, rounded.
  void Snap(MVertex& p) const {
    double distance;
    const double s = Position(p, distance);
    const Vector3d f = m1.Add(u.Scale(s));
    p.x = static_cast<int32_t>(std::lround(f.x));
    p.y = static_cast<int32_t>(std::lround(f.y));
    p.z = static_cast<int32_t>(std::lround(f.z));
  }
};

Vector3d Midpoint(const MVertex& a, const MVertex& b) {
  return Vector3d::FromInt(a).Add(Vector3d::FromInt(b)).Scale(0.5);
}

// The one triangle on the edge a → b (either way round) with its third vertex; null when the
// edge has none or several.
MTriangle* BorderTriangle(MVertex* a, MVertex* b, MVertex*& third) {
  MTriangle* t = nullptr;
  third = nullptr;
  if (a->FindEdge(b, &t, &third, 0) != 1) return nullptr;
  return t;
}

}  // namespace

// One pair of ring edges waiting to be zipped.
struct MMeshContourList::ZipTask {
  MMeshContourNode* a;
  MMeshContour* ringA;
  MMeshContourNode* b;
  MMeshContour* ringB;
};

int SquareInt(int n) { return n * n; }

bool EdgeBoxesOverlap(const MMeshContourNode* a, const MMeshContourNode* b) {
  if (a->next == nullptr || b->next == nullptr) return false;
  const int64_t t = g_fixTolerance;
  const MVertex* p[2] = {a->vertex, a->next->vertex};
  const MVertex* q[2] = {b->vertex, b->next->vertex};
  auto overlap = [t](int64_t p0, int64_t p1, int64_t q0, int64_t q1) {
    const int64_t pl = std::min(p0, p1) - t, ph = std::max(p0, p1) + t;
    const int64_t ql = std::min(q0, q1) - t, qh = std::max(q0, q1) + t;
    return pl <= qh && ql <= ph;
  };
  return overlap(p[0]->x, p[1]->x, q[0]->x, q[1]->x) &&
         overlap(p[0]->y, p[1]->y, q[0]->y, q[1]->y) && overlap(p[0]->z, p[1]->z, q[0]->z, q[1]->z);
}

// --- Ring list helpers --------------------------------------------------------------------------

void MMeshContourList::ReplaceVertex(const MVertex* oldVertex, MVertex* newVertex) {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) {
    MMeshContourNode* node = c->First();
    for (int32_t i = 0; i < c->Count() && node != nullptr; ++i, node = c->After(node)) {
      if (node->vertex == oldVertex) node->vertex = newVertex;
    }
  }
}

void MMeshContourList::ClearVertexClasses() {
  for (MMeshContour* c = first_; c != nullptr; c = c->next) {
    MMeshContourNode* node = c->First();
    for (int32_t i = 0; i < c->Count() && node != nullptr; ++i, node = c->After(node)) {
      node->vertex->ClearClass();
    }
  }
}

// --- Stitching ----------------------------------------------------------------------------------

bool MMeshContourList::StitchBorders(int t, MTriangleMesh& mesh, uint8_t mode) {
  if (first_ == nullptr) return true;
  g_fixMesh = &mesh;
  g_fixTolerance = t == INT32_MIN ? INT32_MAX : (t < 0 ? -t : t);
  ComputeBoxes();
  ClearUseCounts();
  RaiseUseCounts();
  ClearWeights();
  std::vector<MMeshContour*> rings;
  for (MMeshContour* c = first_; c != nullptr; c = c->next) rings.push_back(c);
  ProgressBeginStep(0.0, double(rings.size()) * double(rings.size()), "Stitching");
  bool ok = true;
  for (size_t i = 0; i < rings.size() && ok; ++i) {
    for (size_t j = 0; j < rings.size() && ok; ++j) {
      ProgressAdvance(1.0);
      ok = StitchRings(rings[i], rings[j], mode);
    }
  }
  ClearBoxes();
  ClearUseCounts();
  ClearWeights();
  // The rings no longer follow the borders, and the vertex re-sort may free vertices they name.
  Clear();
  ReleaseSpareNodes();
  mesh.MarkVertexSetUnordered();
  mesh.RehashVertices();
  ProgressEndStep();
  g_fixMesh = nullptr;
  return ok;
}

bool MMeshContourList::StitchRings(MMeshContour* a, MMeshContour* b, uint8_t mode) {
  if (g_fixMesh == nullptr) return true;  // only within a stitching run
  const int64_t t = g_fixTolerance;
  const MContourBox& p = a->Box();
  const MContourBox& q = b->Box();
  if (!p.IsEmpty() && !q.IsEmpty() &&
      (int64_t(p.minX) - t > q.maxX || int64_t(q.minX) - t > p.maxX ||
       int64_t(p.minY) - t > q.maxY || int64_t(q.minY) - t > p.maxY ||
       int64_t(p.minZ) - t > q.maxZ || int64_t(q.minZ) - t > p.maxZ)) {
    return true;
  }
  // Zipping inserts and unlinks nodes, so the walk goes over the nodes the rings had.
  auto nodesOf = [](MMeshContour* c, std::vector<MMeshContourNode*>& nodes) {
    nodes.clear();
    MMeshContourNode* node = c->First();
    for (int32_t i = 0; i < c->Count() && node != nullptr; ++i, node = c->After(node)) {
      nodes.push_back(node);
    }
  };
  std::vector<MMeshContourNode*>& nodesA = walkA_;
  std::vector<MMeshContourNode*>& nodesB = walkB_;
  nodesOf(a, nodesA);
  nodesOf(b, nodesB);
  for (MMeshContourNode* na : nodesA) {
    for (MMeshContourNode* nb : nodesB) {
      if (IsZipped(na)) break;
      if (mode == 1 && na->done == 0) break;
      if (nb == na || IsZipped(nb) || (mode == 1 && nb->done == 0)) continue;
      if (!EdgeBoxesOverlap(na, nb)) continue;
      if (!ZipEdges(na, a, nb, b)) return false;
    }
  }
  return true;
}

bool MMeshContourList::ZipEdges(MMeshContourNode* a, MMeshContour* ringA, MMeshContourNode* b,
                                MMeshContour* ringB) {
  if (g_fixMesh == nullptr) return true;  // only within a stitching run
  // Each zip leaves the edge pairs on either side of its stretch to be tried next; they wait
  // on a stack of their own. A zip inserts at most two nodes and zips at least one edge, so a
  // crack is closed in a few steps per node; the bound of four steps per ring node keeps broken
  // rings, where inserted points keep meeting new edges, from going on.
  std::vector<ZipTask> stack = {{a, ringA, b, ringB}};
  int64_t budget = 4 * (int64_t(ringA->Count()) + ringB->Count() + 16);
  while (!stack.empty() && budget-- > 0) {
    const ZipTask task = stack.back();
    stack.pop_back();
    if (!ZipStep(task.a, task.ringA, task.b, task.ringB, stack)) return false;
  }
  return true;
}

void MMeshContourList::Unthread(MMeshContour* ring, MMeshContourNode* node) {
  // The node stays allocated until the run ends: a walk over the ring's former nodes may still
  // hold it. Marked zipped, it takes part in nothing more.
  ring->Unlink(node);
  node->weight = kZipped;
  node->next = node->prev = nullptr;
  spare_.push_back(node);
}

void MMeshContourList::ReleaseSpareNodes() {
  for (MMeshContourNode* node : spare_) MEdgeBuffer::Release(node);
  spare_.clear();
}

void MMeshContourList::FlattenCorner(MMeshContourNode* a, MMeshContour*, MMeshContourNode* b,
                                     MMeshContour*) {
  if (g_fixMesh == nullptr || b->next == nullptr) return;
  MTriangleMesh& mesh = *g_fixMesh;
  MVertex* thirdA;
  MVertex* thirdB;
  MTriangle* ta = BorderTriangle(a->vertex, b->vertex, thirdA);
  MTriangle* tb = BorderTriangle(b->vertex, b->next->vertex, thirdB);
  if (ta == nullptr || tb == nullptr) return;
  MVertex* points[5] = {a->vertex, b->vertex, b->next->vertex, thirdA, thirdB};
  MPlaneFitSums sums;
  sums.Reset();
  for (const MVertex* p : points) sums.Add(p->x, p->y, p->z);
  MPlane plane;
  if (!plane.Fit(sums)) return;
  for (const MVertex* p : points) {
    if (plane.Distance(*p) > g_fixTolerance) return;
  }
  for (int i = 0; i < 5; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || points[j] == points[i];
    if (!seen) plane.ProjectVertexOnto(*points[i]);
  }
  mesh.MarkVertexSetUnordered();
  for (MVertex* p : points) {
    for (uint16_t i = 0; i < p->count; ++i) p->incident[i]->ComputePlane();
  }
}

bool MMeshContourList::ZipStep(MMeshContourNode* na, MMeshContour* ringA, MMeshContourNode* nb,
                               MMeshContour* ringB, std::vector<ZipTask>& stack) {
  MTriangleMesh& mesh = *g_fixMesh;
  if (IsZipped(na) || IsZipped(nb) || na->next == nullptr || nb->next == nullptr) return true;
  if (na->next == nb) FlattenCorner(na, ringA, nb, ringB);
  MVertex* a1 = na->vertex;
  MVertex* a2 = na->next->vertex;
  MVertex* b1 = nb->vertex;
  MVertex* b2 = nb->next->vertex;
  auto samePlace = [](const MVertex* p, const MVertex* q) {
    return p->x == q->x && p->y == q->y && p->z == q->z;
  };
  if (samePlace(a1, a2)) na->weight = kZipped;
  if (samePlace(b1, b2)) nb->weight = kZipped;
  if (IsZipped(na) || IsZipped(nb)) return true;
  if (CosAngleBetweenSegments(*a1, *a2, *b1, *b2) > 0.0) return true;
  MidLine line;
  // Where the two midpoints coincide the mid-line has no direction: the pair is left.
  if (!line.Set(Midpoint(*a1, *b2), Midpoint(*a2, *b1))) return true;
  double da1, da2, db1, db2;
  const double sa1 = line.Position(*a1, da1);
  const double sa2 = line.Position(*a2, da2);
  const double sb1 = line.Position(*b1, db1);
  const double sb2 = line.Position(*b2, db2);
  const double t = g_fixTolerance;
  if (da1 > t || da2 > t || db1 > t || db2 > t) return true;

  MVertex* thirdA;
  MVertex* thirdB;
  MTriangle* ta = BorderTriangle(a1, a2, thirdA);
  MTriangle* tb = BorderTriangle(b1, b2, thirdB);
  if (ta != nullptr && ta == tb) {
    // One spike triangle on both edges (they meet at its tip): it goes, and so does the tip.
    MMeshContourNode* tip = na->next == nb ? nb : (nb->next == na ? na : nullptr);
    if (tip == nullptr) return true;
    MMeshContour* ring = tip == nb ? ringB : ringA;
    if (ring->Count() <= 3) return true;
    mesh.RemoveTriangle(ta, MTriangleMesh::kRemoveToPool);
    Unthread(ring, tip);
    return true;
  }
  if (ta == nullptr || tb == nullptr) return true;
  for (const MVertex* x : {thirdA, thirdB}) {
    if (x == a1 || x == a2 || x == b1 || x == b2) return true;
  }
  if (sb1 < sa1) return true;

  MMeshContourNode* endA = na->next;
  MMeshContourNode* endB = nb->next;
  bool ok = true;
  auto merge = [&](MVertex* p, MVertex* q) {
    if (p == q) return;
    MidpointInt(*p, *q);
    mesh.MergeVertex(p, q);
    ReplaceVertex(p, q);
  };
  auto insert = [&](MVertex* p, MMeshContour* ring, MMeshContourNode* after) {
    line.Snap(*p);
    if (ring->InsertAfter(after, p) == nullptr) {
      ok = false;
      return;
    }
    RaiseUseCount(*p);
  };
  auto together = [&](MVertex* p, MVertex* q, MVertex* onto) {
    line.Snap(*onto);
    p->x = q->x = onto->x;
    p->y = q->y = onto->y;
    p->z = q->z = onto->z;
  };
  if (sb1 > sa2 && sb2 < sa1) {
    if (sa1 - sb2 <= kMergeDistance)
      merge(a1, b2);
    else
      insert(a1, ringB, nb);
    if (!ok) return false;
    if (sb1 - sa2 <= kMergeDistance)
      merge(a2, b1);
    else
      insert(a2, ringB, nb);
  } else if (sb1 > sa2 && sb2 >= sa1) {
    if (sb2 > sa2) return true;
    if (sa2 - sb2 < kMergeDistance) {
      together(a2, b2, a2);
      mesh.MarkVertexSetUnordered();
      return true;
    }
    if (sb2 - sa1 <= kMergeDistance)
      merge(b2, a1);
    else
      insert(b2, ringA, na);
    if (!ok) return false;
    if (sb1 - sa2 <= kMergeDistance)
      merge(a2, b1);
    else
      insert(a2, ringB, nb);
  } else if (sb2 >= sa1) {
    if (sa2 - sb1 <= kMergeDistance)
      merge(b1, a2);
    else
      insert(b1, ringA, na);
    if (!ok) return false;
    if (sb2 - sa1 <= kMergeDistance)
      merge(b2, a1);
    else
      insert(b2, ringA, na);
  } else {
    if (sb1 - sa1 < kMergeDistance) {
      together(a1, b1, a1);
      mesh.MarkVertexSetUnordered();
      return true;
    }
    if (sa2 - sb1 <= kMergeDistance)
      merge(b1, a2);
    else
      insert(b1, ringA, na);
    if (!ok) return false;
    if (sa1 - sb2 <= kMergeDistance)
      merge(b2, a1);
    else
      insert(a1, ringB, nb);
  }
  if (!ok) return false;
  mesh.MarkVertexSetUnordered();

  // The two chains, na … endA in ring A and nb … endB in ring B, now run through the same
  // points the other way round.
  auto chainOf = [](MMeshContourNode* from, MMeshContourNode* end) {
    std::vector<MMeshContourNode*> chain;
    for (MMeshContourNode* n = from; n != nullptr; n = n->next) {
      chain.push_back(n);
      if (n == end || chain.size() > 8) break;
    }
    return chain;
  };
  const std::vector<MMeshContourNode*> chainA = chainOf(na, endA);
  const std::vector<MMeshContourNode*> chainB = chainOf(nb, endB);
  if (chainA.back() != endA || chainB.back() != endB) {
    ReportError("Fixer exception", "");
    return true;
  }
  // The shared stretch: from the first to the last point of A's chain that B's chain has too,
  // which B must run the other way round.
  auto indexIn = [](const std::vector<MMeshContourNode*>& chain, const MVertex* v) {
    for (size_t k = 0; k < chain.size(); ++k) {
      if (chain[k]->vertex == v) return int(k);
    }
    return -1;
  };
  int jS = -1, jE = -1;
  for (size_t j = 0; j < chainA.size(); ++j) {
    if (indexIn(chainB, chainA[j]->vertex) < 0) continue;
    if (jS < 0) jS = int(j);
    jE = int(j);
  }
  const int kS = jE < 0 ? -1 : indexIn(chainB, chainA[jE]->vertex);
  const int kE = jS < 0 ? -1 : indexIn(chainB, chainA[jS]->vertex);
  bool opposite = jS >= 0 && jS < jE && kS < kE && jE - jS == kE - kS;
  for (int j = jS; opposite && j <= jE; ++j) {
    opposite = chainA[j]->vertex == chainB[kE - (j - jS)]->vertex;
  }
  if (!opposite) {
    ReportError("Fixer exception", "");
  } else {
    for (int j = jS; j < jE; ++j) chainA[j]->weight = kZipped;
    for (int k = kS; k < kE; ++k) chainB[k]->weight = kZipped;
  }

  // Each bordering triangle is fanned from its third vertex over its edge's chain.
  auto refan = [&mesh](const std::vector<MMeshContourNode*>& chain) {
    if (chain.size() <= 2) return true;
    MVertex* first = chain.front()->vertex;
    MVertex* last = chain.back()->vertex;
    MVertex* third;
    MTriangle* t = BorderTriangle(first, last, third);
    if (t == nullptr) return true;
    const int k = t->IndexOfVertex(first);
    const bool forward = t->vertex[(k + 1) % 3] == last;
    mesh.RemoveTriangle(t, MTriangleMesh::kRemoveToPool);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      MVertex* p = chain[i]->vertex;
      MVertex* q = chain[i + 1]->vertex;
      if (p == q || p == third || q == third) continue;
      if ((forward ? mesh.AddTriangle(p, q, third) : mesh.AddTriangle(q, p, third)) == nullptr) {
        return false;
      }
    }
    return true;
  };
  if (!refan(chainA) || !refan(chainB)) return false;

  // The edge pairs on either side of the zipped stretch: the edge into its start in A with the
  // edge out of its end in B, and the edge out of its end in A with the edge into its start in
  // B.
  if (opposite && ringA->IsClosed() && ringB->IsClosed()) {
    MMeshContourNode* beforeA = jS > 0 ? chainA[jS - 1] : ringA->Before(na);
    MMeshContourNode* beforeB = kS > 0 ? chainB[kS - 1] : ringB->Before(nb);
    stack.push_back({beforeA, ringA, chainB[kE], ringB});
    stack.push_back({chainA[jE], ringA, beforeB, ringB});
  }
  return true;
}

// --- Mesh repairs -------------------------------------------------------------------------------

bool MTriangleMesh::FixGaps(int t, uint8_t mode) {
  borderRings_.ClearVertexClasses();
  bool ok = true;
  if (borderRings_.TotalNodes() > 0) {
    ok = borderRings_.StitchBorders(t, *this, mode);
    RemoveDegenerateTriangles();
    RemoveTwinPairs();
    ok = ComputeNormals() && ok;
    ok = ClassifyVertices(false) && ok;
  }
  MarkChanged();
  return ok;
}

void MTriangleMesh::RemoveDegenerateTriangles() {
  for (MTriangle* t = live_.Head(); t != nullptr;) {
    MTriangle* next = t->next;
    if (t->vertex[0] == t->vertex[1] || t->vertex[1] == t->vertex[2] ||
        t->vertex[0] == t->vertex[2]) {
      RemoveTriangle(t, kRemoveToPool);
    }
    t = next;
  }
}

void MTriangleMesh::MergeVertex(MVertex* from, MVertex* to) {
  from->ClearClass();
  to->ClearClass();
  if (from == to) return;
  // Entries are taken from the end, so a removal (which shifts the entries after it) or a move
  // never skips one.
  while (from->count > 0) {
    MTriangle* t = from->incident[from->count - 1];
    const int k = t->IndexOfVertex(from);
    if (k < 0 || t->IndexOfVertex(to) >= 0 || !to->AddTriangle(t)) {
      // Holding both (or unable to move): the triangle goes.
      if (k < 0)
        from->RemoveTriangleAt(uint16_t(from->count - 1));
      else
        RemoveTriangle(t, kRemoveToPool);
      continue;
    }
    t->vertex[k] = to;
    from->RemoveTriangleAt(uint16_t(from->count - 1));
  }
  MarkChanged();
}

bool MTriangleMesh::TakeAll(MTriangleMesh& other) {
  if (&other == this) return true;
  if (vertexSet_.Comparator() == nullptr &&
      vertexSet_.Init(CompareVertexKey, HashSet::kDefaultCapacity, HashSet::kDefaultSegmentLimit) <
          0) {
    return false;
  }
  other.borderRings_.Clear();
  other.sharpLines_.Clear();
  other.borderLines_.Clear();
  HashSetNode* node = other.vertexSet_.DetachAll();
  while (node != nullptr) {
    HashSetNode* next = node->next;
    AddVertexNodeUnique(node);
    node = next;
  }
  MTriangle* t = other.live_.DetachAll();
  while (t != nullptr) {
    MTriangle* next = t->next;
    live_.Append(t);
    ++triangleCount_;
    t = next;
  }
  other.triangleCount_ = 0;
  other.MarkChanged();
  MarkChanged();
  return true;
}

void MTriangleMesh::RehashVertices() {
  RemoveDegenerateTriangles();
  // Vertices without triangles go first: merged vertices share a place with the vertex they
  // went into, and the lines and rings that may name them are rebuilt by the next topology
  // pass.
  borderRings_.Clear();
  sharpLines_.Clear();
  borderLines_.Clear();
  HashSetNode* node = vertexSet_.DetachAll();
  while (node != nullptr) {
    HashSetNode* next = node->next;
    // The set was set up, so the node always finds a place.
    if (node->vertex.count == 0) {
      delete node;
    } else {
      AddVertexNodeUnique(node);
    }
    node = next;
  }
  vertexSetOrdered_ = 1;
  MarkChanged();
}

bool MTriangleMesh::AddTriangleConsistent(MVertex* a, MVertex* b, MVertex* c) {
  int score = 0;
  MVertex* corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    MVertex* u = corners[k];
    MVertex* v = corners[(k + 1) % 3];
    if (u == nullptr || v == nullptr || u->FindEdge(v, nullptr, nullptr, 0) != 1) continue;
    score += u->FindEdge(v, nullptr, nullptr, 1) == 1 ? 1 : -1;
  }
  return (score > 0 ? AddTriangle(b, a, c) : AddTriangle(a, b, c)) != nullptr;
}

void MTriangleMesh::CollapseShortEdges(int length) {
  if (length == 0) return;
  const double limit = length == INT32_MIN ? 2147483648.0 : std::fabs(double(length));
  // Removed triangles must not be met again: the walk goes over the triangles there were, and
  // those taken out wait, unlinked and with null corners, until it has ended.
  std::vector<MTriangle*> triangles;
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) triangles.push_back(t);
  std::vector<MTriangle*> taken;
  for (MTriangle* t : triangles) {
    for (int k = 0; k < 3 && t->vertex[0] != nullptr; ++k) {
      MVertex* p = t->vertex[k];
      MVertex* q = t->vertex[(k + 1) % 3];
      if (Distance(*p, *q) >= limit) continue;
      MidpointInt(*p, *q);
      p->ClearClass();
      q->ClearClass();
      while (p->count > 0) {
        MTriangle* s = p->incident[p->count - 1];
        const int j = s->IndexOfVertex(p);
        if (j < 0) {
          p->RemoveTriangleAt(uint16_t(p->count - 1));
        } else if (s->IndexOfVertex(q) >= 0 || !q->AddTriangle(s)) {
          for (MVertex* v : s->vertex) {
            v->ClearClass();
            v->RemoveTriangle(s);
          }
          live_.Unlink(s);
          --triangleCount_;
          s->vertex[0] = s->vertex[1] = s->vertex[2] = nullptr;
          taken.push_back(s);
        } else {
          s->vertex[j] = q;
          p->RemoveTriangleAt(uint16_t(p->count - 1));
        }
      }
    }
  }
  for (MTriangle* s : taken) MTrianglePool::Give(s);
  MarkChanged();
  MarkVertexSetUnordered();
  RehashVertices();
  UpdateTopology(30.0f);
}

// --- Filling rings ------------------------------------------------------------------------------

bool MTriangleMesh::FillRingInPlace(MMeshContour* ring) {
  if (ring->Count() < 3) return false;
  MPlaneFitSums sums;
  sums.Reset();
  MMeshContourNode* node = ring->First();
  for (int32_t i = 0; i < ring->Count(); ++i, node = node->next) {
    node->vertex->ClearClass();
    sums.Add(node->vertex->x, node->vertex->y, node->vertex->z);
  }
  MPlane plane;
  plane.Fit(sums);
  float n[3];
  plane.GetUnitNormal(n);
  if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) {
    ReportWarning("Unable to fill contour", "");
    return false;
  }
  ProjectionCode code = plane.DominantAxis();
  MTriangle* lastBefore = live_.Tail();
  bool ok = true;
  RotateVertexListToNormal(*ring, n);
  int cls = ring->FirstTestClass();
  if (cls != 0) {
    if (cls == 1) {
      RotateVertexListFromNormal(*ring, n);
      for (float& v : n) v = -v;
      RotateVertexListToNormal(*ring, n);
    }
    ring->Reverse();
    ok = ring->Triangulate(*this, n, kRotationMode);
  } else {
    RotateVertexListFromNormal(*ring, n);
    ProjectVertexList(*ring, code);
    cls = ring->FirstTestClass();
    if (cls == 0) {
      UnprojectVertexList(*ring, code);
      ReportWarning("Unable to fill contour", "");
      return false;
    }
    if (cls == 1) {
      UnprojectVertexList(*ring, code);
      for (float& v : n) v = -v;
      code = static_cast<ProjectionCode>(-code);
      ProjectVertexList(*ring, code);
    }
    ring->Reverse();
    ok = ring->Triangulate(*this, n, code);
  }
  for (MTriangle* t = lastBefore != nullptr ? lastBefore->next : live_.Head(); t != nullptr;
       t = t->next) {
    t->SetMarked();
    t->ComputePlane();
  }
  return ok;
}

bool MTriangleMesh::FillRing(MMeshContour* ring) {
  const bool filled = FillRingInPlace(ring);
  return ClassifyVertices(false) && filled;
}

bool MTriangleMesh::FillAllRings() {
  bool all = true;
  for (MMeshContour* ring = borderRings_.First(); ring != nullptr; ring = ring->next) {
    if (!FillRingInPlace(ring)) all = false;
  }
  return ClassifyVertices(false) && all;
}
