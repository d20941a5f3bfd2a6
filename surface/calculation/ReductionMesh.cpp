#include "surface/calculation/ReductionMesh.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "surface/mesh/HashSet.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"

namespace {

// Corners a run holds beyond the vertex's first triangles: a ring vertex gains triangles when
// the hole next to it is filled, and a run that is full moves.
constexpr uint32_t kRunSlack = 2;

}  // namespace

ReductionMesh::ReductionMesh(MTriangleMesh& mesh) {
  const uint32_t setSize = uint32_t(mesh.VertexSet().Count());
  const uint32_t triangles = uint32_t(mesh.TriangleCount());
  vertices_.reserve(setSize);
  place_.reserve(setSize);
  source_.reserve(setSize);
  records_.reserve(triangles);
  gone_.reserve(triangles);
  normals_.reserve(triangles);
  sequence_.reserve(triangles);
  freeSlots_.reserve(triangles);
  // The vertex numbers are put in MVertex::number while the triangles are read, and the numbers
  // the vertices had are put back afterwards.
  LargeArray<uint32_t> numbers;
  numbers.reserve(setSize);
  uint32_t runs = 0;
  for (HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next) {
    MVertex& v = node->vertex;
    v.mark = 0;
    v.flags = static_cast<uint8_t>(v.flags & MVertex::kClassBits);
    if (v.count > 0) {
      const uint32_t capacity = std::min<uint32_t>(v.count + kRunSlack, MVertex::kMaxIncident);
      vertices_.push_back({v.x, v.y, v.z, runs, 0, uint16_t(capacity)});
      place_.push_back(setCount_);
      source_.push_back(&v);
      runs += capacity;
    }
    ++setCount_;
  }
  corners_.reserve(runs + runs / 8);
  corners_.resize(runs);
  // Nothing below allocates while the numbers are swapped.
  for (size_t i = 0; i < source_.size(); ++i) {
    numbers.push_back(source_[i]->number);
    source_[i]->number = uint32_t(i);
  }
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    const uint32_t slot = uint32_t(records_.size());
    assert(slot < triangles);
    const uint32_t v[3] = {t->vertex[0]->number, t->vertex[1]->number, t->vertex[2]->number};
    for (int k = 0; k < 3; ++k) {
      Vertex& owner = vertices_[v[k]];
      assert(source_[v[k]] == t->vertex[k] && owner.count < source_[v[k]]->count);
      corners_[owner.first + owner.count++] = {slot << 2 | uint32_t(k), v[(k + 1) % 3],
                                               v[(k + 2) % 3]};
    }
    records_.push_back(t);
    gone_.push_back(0);
    normals_.push_back({{t->normal[0], t->normal[1], t->normal[2]}});
    sequence_.push_back(kMeshTriangle);
  }
  for (size_t i = 0; i < source_.size(); ++i) source_[i]->number = numbers[i];
  for (uint32_t v = 0; v < vertices_.size(); ++v) FollowIncidentOrder(v);
}

void ReductionMesh::FollowIncidentOrder(uint32_t v) {
  const MVertex& source = *source_[v];
  Corner* run = &corners_[vertices_[v].first];
  const uint16_t count = vertices_[v].count;
  assert(count == source.count);
  for (uint16_t i = 0; i < count; ++i) {
    if (records_[run[i].Triangle()] == source.incident[i]) continue;
    // The live list and the incident array went different ways (a triangle was linked at the
    // head of the list).
    for (uint16_t j = i + 1; j < count; ++j) {
      if (records_[run[j].Triangle()] == source.incident[i]) {
        std::swap(run[i], run[j]);
        break;
      }
    }
  }
}

const ReductionMesh::Corner* ReductionMesh::FindCorner(uint32_t v, uint32_t next, uint32_t prev,
                                                       uint32_t skip) const {
  const Vertex& owner = vertices_[v];
  const Corner* run = &corners_[owner.first];
  for (uint16_t i = 0; i < owner.count; ++i) {
    const Corner& c = run[i];
    if (c.next == next && (prev == kAny || c.prev == prev) && c.Triangle() != skip) return &c;
  }
  return nullptr;
}

bool ReductionMesh::AreJoined(uint32_t x, uint32_t y) const {
  const Vertex& owner = vertices_[x];
  const Corner* run = &corners_[owner.first];
  for (uint16_t i = 0; i < owner.count; ++i)
    if (run[i].next == y || run[i].prev == y) return true;
  return false;
}

void ReductionMesh::EraseTwo(uint32_t v, uint32_t a, uint32_t b) {
  Vertex& owner = vertices_[v];
  Corner* run = &corners_[owner.first];
  uint16_t kept = 0;
  while (run[kept].Triangle() != a && run[kept].Triangle() != b) ++kept;
  for (uint16_t i = kept + 1; i < owner.count; ++i) {
    const uint32_t slot = run[i].Triangle();
    if (slot != a && slot != b) run[kept++] = run[i];
  }
  assert(kept + 2 == owner.count);
  owner.count = kept;
  if (owner.count == 0) {
    FreeRun(owner.first, owner.capacity);
    owner.capacity = 0;
  }
}

void ReductionMesh::FreeRun(uint32_t first, uint16_t capacity) {
  if (capacity == 0 || capacity >= kFreeLists) return;
  try {
    freeRuns_[capacity].push_back(first);
  } catch (const std::bad_alloc&) {
    // The run stays unused; freeing never fails.
  }
}

void ReductionMesh::Erase(uint32_t v, uint32_t slot) {
  Vertex& owner = vertices_[v];
  Corner* run = &corners_[owner.first];
  uint16_t i = 0;
  while (i < owner.count && run[i].Triangle() != slot) ++i;
  assert(i < owner.count);
  for (--owner.count; i < owner.count; ++i) run[i] = run[i + 1];
  if (owner.count == 0) {
    // A vertex left without triangles gets new ones only as the ring of the hole it leaves;
    // until then its run serves a run that moves.
    FreeRun(owner.first, owner.capacity);
    owner.capacity = 0;
  }
}

void ReductionMesh::FreeSlot(uint32_t slot) {
  if (sequence_[slot] == kMeshTriangle) gone_[slot] = 1;
  sequence_[slot] = kFreeSlot;
  assert(freeSlots_.size() < freeSlots_.capacity());
  freeSlots_.push_back(slot);
}

void ReductionMesh::RemoveTriangle(uint32_t slot, uint32_t a, uint32_t b, uint32_t c) {
  Erase(a, slot);
  Erase(b, slot);
  Erase(c, slot);
  FreeSlot(slot);
}

void ReductionMesh::RemoveFan(uint32_t v, const uint32_t* fan, const uint32_t* ring, size_t m) {
  Vertex& owner = vertices_[v];
  assert(m > 2 && owner.count == m);
  owner.count = 0;
  FreeRun(owner.first, owner.capacity);
  owner.capacity = 0;
  // Ring vertex i loses the fan triangles on both sides of its edge to v.
  for (size_t i = 0; i < m; ++i) EraseTwo(ring[i], fan[i == 0 ? m - 1 : i - 1], fan[i]);
  for (size_t i = 0; i < m; ++i) FreeSlot(fan[i]);
}

uint16_t ReductionMesh::GrownCapacity(uint16_t capacity) {
  const uint32_t grown = capacity < 6 ? 8 : capacity + capacity / 2;
  return uint16_t(std::min<uint32_t>(grown, MVertex::kMaxIncident));
}

void ReductionMesh::MoveRun(uint32_t v) {
  Vertex& owner = vertices_[v];
  // To a free run of the grown size, or to the end.
  const uint16_t capacity = GrownCapacity(owner.capacity);
  uint32_t first;
  if (capacity < kFreeLists && !freeRuns_[capacity].empty()) {
    first = freeRuns_[capacity].back();
    freeRuns_[capacity].pop_back();
  } else {
    first = uint32_t(corners_.size());
    corners_.resize(corners_.size() + capacity);
  }
  for (uint16_t i = 0; i < owner.count; ++i) corners_[first + i] = corners_[owner.first + i];
  FreeRun(owner.first, owner.capacity);
  owner.first = first;
  owner.capacity = capacity;
}

bool ReductionMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  assert(a != b && b != c && a != c);
  if (additions_ == kFreeSlot - 1) return false;
  const uint32_t v[3] = {a, b, c};
  size_t moved = 0;  // corners of runs that may move to the end
  for (const uint32_t u : v) {
    const Vertex& owner = vertices_[u];
    if (owner.count == MVertex::kMaxIncident) return false;
    if (owner.count == owner.capacity) moved += GrownCapacity(owner.capacity);
  }
  // Every allocation comes before the first change, so that a failure changes nothing.
  if (corners_.size() + moved > UINT32_MAX) throw std::bad_alloc();
  corners_.reserve_more(moved);
  if (freeSlots_.empty()) {
    if (normals_.size() >= kFreeSlot / 4) throw std::bad_alloc();
    normals_.reserve_more(1);
    sequence_.reserve_more(1);
    freeSlots_.reserve(normals_.capacity());
    normals_.push_back({});
    sequence_.push_back(kFreeSlot);
    freeSlots_.push_back(uint32_t(normals_.size() - 1));
  }
  const uint32_t slot = freeSlots_.back();
  freeSlots_.pop_back();
  sequence_[slot] = ++additions_;
  MTriangle::UnitNormalOf(vertices_[a], vertices_[b], vertices_[c], normals_[slot].n);
  for (int k = 0; k < 3; ++k) {
    Vertex& owner = vertices_[v[k]];
    if (owner.count == owner.capacity) MoveRun(v[k]);
    corners_[owner.first + owner.count++] = {slot << 2 | uint32_t(k), v[(k + 1) % 3],
                                             v[(k + 2) % 3]};
  }
  return true;
}

bool ReductionMesh::Store(MTriangleMesh& mesh) {
  // The added triangles still there, found at their first corner, in the order of addition.
  struct Added {
    uint32_t sequence;
    uint32_t slot;
    uint32_t v[3];
    MTriangle* record;
  };
  LargeArray<Added> added;
  LargeArray<uint8_t> changed;  // by vertex: whether its triangles are not those it had
  try {
    changed.resize(vertices_.size());
    for (uint32_t v = 0; v < vertices_.size(); ++v) {
      const Corner* run = CornersOf(v);
      bool gained = false;
      for (uint16_t i = 0; i < vertices_[v].count; ++i) {
        const uint32_t slot = run[i].Triangle();
        const uint32_t sequence = sequence_[slot];
        if (sequence == kMeshTriangle) continue;
        gained = true;
        if (run[i].Index() == 0)
          added.push_back({sequence, slot, {v, run[i].next, run[i].prev}, nullptr});
      }
      changed[v] = gained || vertices_[v].count != source_[v]->count;
    }
    // Every slot gets its record below.
    records_.reserve(normals_.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!added.empty()) {
    Added* begin = &added[0];
    std::sort(begin, begin + added.size(),
              [](const Added& x, const Added& y) { return x.sequence < y.sequence; });
  }
  // Everything the additions need is had first: pool records and incident entries.
  if (!MTrianglePool::Fill(uint32_t(added.size()))) return false;
  for (uint32_t v = 0; v < vertices_.size(); ++v) {
    if (changed[v] != 0 && !source_[v]->ReserveTriangles(vertices_[v].count)) return false;
  }
  // The live list as the additions followed by the removals would leave it; the incident
  // arrays are written at the end from the runs, which hold their final order.
  for (size_t n = 0; n < added.size(); ++n) {
    Added& a = added[n];
    a.record = mesh.AppendTriangleRecord(source_[a.v[0]], source_[a.v[1]], source_[a.v[2]]);
    assert(a.record != nullptr);
  }
  for (uint32_t t = 0; t < records_.size(); ++t)
    if (gone_[t] != 0) mesh.ReleaseTriangleRecord(records_[t]);
  records_.resize(normals_.size());
  for (size_t n = 0; n < added.size(); ++n) records_[added[n].slot] = added[n].record;
  for (uint32_t v = 0; v < vertices_.size(); ++v) {
    if (changed[v] == 0) continue;
    const Corner* run = CornersOf(v);
    source_[v]->AssignTriangles(vertices_[v].count,
                                [&](uint16_t i) { return records_[run[i].Triangle()]; });
  }
  return true;
}
