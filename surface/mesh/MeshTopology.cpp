// The topology pass of a triangle mesh: which triangles share an edge, which vertices lie inside
// the surface and which on its border, the division of a vertex where separate fans of triangles
// meet into one vertex per fan, and the open borders as closed rings.
#include <algorithm>
#include <new>
#include <vector>

#include "foundation/MeshDiagnostics.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

// Above this many triangles a vertex's edges are matched by sorting instead of pairwise.
constexpr uint16_t kPairwiseLimit = 32;

// How many vertices ahead of the one being divided each stage of fetching runs.
constexpr size_t kFetchAhead = 4;

}  // namespace

// The side arrays of one division, indexed like the vertex's incident list; kept between
// vertices so that dividing a mesh allocates once.
struct MTriangleMesh::FanScratch {
  std::vector<uint32_t> fan;      // fan number, 0 while not numbered
  std::vector<int32_t> forward;   // neighbour across the edge from v to the next vertex, or −1
  std::vector<int32_t> backward;  // neighbour across the edge from the previous vertex to v
  std::vector<uint8_t> closed;    // per fan number
  struct Edge {
    const MVertex* other;
    int32_t index;
    bool isNext;  // `other` follows v in the triangle (else it precedes it)
  };
  std::vector<Edge> edges;
};

void MTriangleMesh::DividePoint(MVertex* v) {
  FanScratch scratch;
  DividePoint(v, scratch);
}

bool MTriangleMesh::DividePoint(MVertex* v, FanScratch& s) {
  const uint16_t n = v->count;
  if (n == 0) {
    v->SetFanClass(MVertex::kFanIsolated);
    return true;
  }
  s.fan.assign(n, 0);
  s.forward.assign(n, -1);
  s.backward.assign(n, -1);
  s.edges.resize(2 * size_t(n));
  for (uint16_t i = 0; i < n; ++i) {
    const MTriangle* t = v->incident[i];
    const int k = t->IndexOfVertex(v);
    s.edges[2 * i] = {t->vertex[(k + 1) % 3], i, true};
    s.edges[2 * i + 1] = {t->vertex[(k + 2) % 3], i, false};
  }
  // An edge from v to u joins two triangles when exactly two triangles at v hold u, the one
  // running v → u and the other u → v.
  auto join = [&s](const FanScratch::Edge& a, const FanScratch::Edge& b) {
    if (a.isNext == b.isNext) return;
    const FanScratch::Edge& out = a.isNext ? a : b;
    const FanScratch::Edge& in = a.isNext ? b : a;
    s.forward[out.index] = in.index;
    s.backward[in.index] = out.index;
  };
  if (n <= kPairwiseLimit) {
    bool seen[2 * kPairwiseLimit] = {};
    const size_t m = s.edges.size();
    for (size_t a = 0; a < m; ++a) {
      if (seen[a]) continue;
      int holders = 0;
      size_t partner = 0;
      for (size_t b = a + 1; b < m; ++b) {
        if (s.edges[b].other == s.edges[a].other) {
          seen[b] = true;
          ++holders;
          partner = b;
        }
      }
      if (holders == 1) join(s.edges[a], s.edges[partner]);
    }
  } else {
    std::sort(
        s.edges.begin(), s.edges.end(),
        [](const FanScratch::Edge& a, const FanScratch::Edge& b) { return a.other < b.other; });
    for (size_t a = 0; a < s.edges.size();) {
      size_t b = a + 1;
      while (b < s.edges.size() && s.edges[b].other == s.edges[a].other) ++b;
      if (b - a == 2) join(s.edges[a], s.edges[a + 1]);
      a = b;
    }
  }

  // Number the fans, walking forward round v from each triangle not yet numbered, and backward
  // when the forward walk ended at a border.
  uint32_t fans = 0;
  bool walksClean = true;
  s.closed.assign(1, 0);
  for (uint16_t i = 0; i < n; ++i) {
    if (s.fan[i] != 0) continue;
    const uint32_t f = ++fans;
    s.fan[i] = f;
    bool closed = false;
    for (int32_t at = i;;) {
      const int32_t next = s.forward[at];
      if (next < 0) break;
      if (next == i) {
        closed = true;
        break;
      }
      if (s.fan[next] != 0) {
        ReportError("Error in dividing point (case 1)", "");
        walksClean = false;
        break;
      }
      s.fan[next] = f;
      at = next;
    }
    if (!closed) {
      for (int32_t at = i;;) {
        const int32_t before = s.backward[at];
        if (before < 0) break;
        if (s.fan[before] != 0) {
          ReportError("Error in dividing point (case 2)", "");
          walksClean = false;
          break;
        }
        s.fan[before] = f;
        at = before;
      }
    }
    s.closed.push_back(closed ? 1 : 0);
  }
  v->mark = 1;
  v->SetFanClass(s.closed[1] ? MVertex::kFanInterior : MVertex::kFanBorder);
  if (fans == 1) return walksClean;

  // Every further fan goes to a vertex of its own.
  ++revision_;
  int32_t x = v->x, y = v->y, z = v->z;
  std::vector<uint8_t> moved(n, 0);
  const int64_t attempts = int64_t(vertexSet_.Count()) + 8;
  for (uint32_t f = 2; f <= fans; ++f) {
    MVertex* u = nullptr;
    for (int64_t attempt = 0; attempt < attempts; ++attempt) {
      PerturbPoint(x, y, z);
      // A place taken by a vertex with triangles is passed over without AddVertex, which would
      // clear that vertex's class.
      const MVertex* taken = FindVertex(x, y, z);
      if (taken != nullptr && taken->count > 0) continue;
      u = AddVertex(x, y, z);
      break;
    }
    if (u == nullptr) {
      ReportError("Error in dividing point", "no place for a fan");
      continue;
    }
    for (uint16_t i = 0; i < n; ++i) {
      if (s.fan[i] != f) continue;
      MTriangle* t = v->incident[i];
      const int k = t->IndexOfVertex(v);
      t->vertex[k] = u;
      if (!u->AddTriangle(t)) {
        t->vertex[k] = v;
        continue;
      }
      moved[i] = 1;
    }
    u->mark = 1;
    u->SetFanClass(s.closed[f] ? MVertex::kFanInterior : MVertex::kFanBorder);
  }
  v->RetainTriangles([&moved](uint16_t i) { return moved[i] == 0; });
  return false;
}

bool MTriangleMesh::ClassifyVertices(bool reset) {
  bool settled = false;
  return ClassifyVertices(reset, settled);
}

bool MTriangleMesh::ClassifyVertices(bool reset, bool& settled) {
  // The passes that flip triangles in place end here.
  ++revision_;
  std::vector<MVertex*> pending;
  settled = true;
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    if (reset) node->vertex.ClearClass();
    if (node->vertex.FanClass() == MVertex::kFanUnclassified) {
      pending.push_back(&node->vertex);
    } else {
      settled = false;
    }
  }
  // The triangles at a vertex lie anywhere in the pool: the vertex, its incident array and its
  // triangles are fetched in stages ahead of the division that reads them.
  auto fetch = [&pending](size_t i, int stage) {
    if (i >= pending.size()) return;
    const MVertex* w = pending[i];
    if (stage == 0) {
      __builtin_prefetch(w);
    } else if (stage == 1) {
      __builtin_prefetch(w->incident);
    } else {
      for (uint16_t j = 0; j < w->count; ++j) __builtin_prefetch(w->incident[j]);
    }
  };
  FanScratch scratch;
  for (size_t i = 0; i < pending.size(); ++i) {
    fetch(i + 3 * kFetchAhead, 0);
    fetch(i + 2 * kFetchAhead, 1);
    fetch(i + kFetchAhead, 2);
    // A vertex made by an earlier division is classified already.
    MVertex* v = pending[i];
    if (v->FanClass() == MVertex::kFanUnclassified && !DividePoint(v, scratch)) settled = false;
  }
  return CollectBorderRings();
}

bool MTriangleMesh::CollectBorderRings() {
  ClearVertexMarks();
  borderRings_.Clear();
  const int32_t steps = vertexSet_.Count();
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    MVertex* v = &node->vertex;
    if (v->FanClass() != MVertex::kFanBorder || v->mark != 0) continue;
    MMeshContour* ring = new (std::nothrow) MMeshContour();
    if (ring == nullptr) return false;
    bool ok = ring->AddPoint(v) != nullptr;
    v->mark = 2;
    for (int32_t step = 0; ok && step < steps; ++step) {
      MVertex* w = v->NextBorderVertex();
      if (w == nullptr) break;
      ok = ring->AddPoint(w) != nullptr;
      w->mark = 2;
      v = w;
    }
    if (!ok) {
      delete ring;
      return false;
    }
    ring->Close();
    borderRings_.AddFront(ring);
  }
  return true;
}

void MTriangleMesh::ClearVertexMarks() {
  for (HashSetNode* node = vertexSet_.Head(); node != nullptr; node = node->next) {
    node->vertex.mark = 0;
    node->vertex.flags = static_cast<uint8_t>(node->vertex.flags & ~kVertexTransformCounter);
  }
}

void MTriangleMesh::ClearTriangleFlags() {
  for (MTriangle* t = live_.Head(); t != nullptr; t = t->next) {
    t->SetClassByte(0);
    t->SetVisitState(MTriangle::kNotVisited);
  }
}

void MTriangleMesh::ClearAllMarks() {
  ClearTriangleFlags();
  ClearVertexMarks();
}

bool MTriangleMesh::IsClosedSolid() {
  return ComputeVolume() > 0.0 && borderRings_.TotalNodes() == 0;
}

bool MTriangleMesh::UpdateTopology(float featureAngle) {
  bool ok = ClassifyVertices(true);
  return MMeshEdgeLines::FindSharpAndBorderEdges(sharpLines_, borderLines_, featureAngle) && ok;
}

bool MTriangleMesh::FinishNormalsAndTopology(float featureAngle) {
  RepairZeroTriangles();
  bool settled = false;
  const bool normalsOk = ClassifyVertices(false, settled);
  // A settled classification is what classifying again from scratch gives: every vertex was
  // divided on triangles that no division changed. One whose rings ran out of memory is not.
  if (!normalsOk || !settled) return UpdateTopology(featureAngle) && normalsOk;
  return MMeshEdgeLines::FindSharpAndBorderEdges(sharpLines_, borderLines_, featureAngle);
}
