#pragma once
// ReductionMesh: a compact copy of an MTriangleMesh for the triangle reduction, which reads
// fans and rings millions of times: vertices with their positions in one flat array, each with
// its corners (an incident triangle with the vertex after and before it there) in one run of a
// shared corner array, and the triangles' normals by slot. A fan walk then reads one short run
// of corners instead of the triangle records behind an incident array.
//
// Vertices are numbered 0, 1, … in vertex-set order, counting only those with triangles. The
// mesh's triangles are in slots 0, 1, … in live-list order; an added triangle takes the slot
// freed last (a new slot when none is free), so that it lands where the triangles it replaces
// were read just before. The corners of a vertex keep the order of its incident array: an
// added triangle's corner goes last and a removal keeps the order of the rest, as MVertex does.
//
// Store writes the changes back in bulk: the added triangles that are still there are appended
// to the live list in the order they were added, the removed triangles of the mesh leave it
// (to the pool), and each vertex whose triangles changed gets its incident array from its run
// in one go, so that the live list and every incident array end exactly as the same removals
// and additions made on the mesh itself would have left them.
//
// Memory exhaustion while copying or adding throws std::bad_alloc and changes nothing (the
// mesh is not touched before Store); Store reports it as its result.
#include <cstdint>
#include <vector>

#include "surface/mesh/LargeArray.h"

class MTriangle;
class MTriangleMesh;
struct MVertex;

class ReductionMesh {
 public:
  // Position and corner run of a vertex (x, y, z as in MVertex).
  struct Vertex {
    int32_t x;
    int32_t y;
    int32_t z;
    uint32_t first;     // index of its first corner
    uint16_t count;     // corners (incident triangles)
    uint16_t capacity;  // corners its run holds
  };
  // The owner of the run as corner Index() of the triangle in slot Triangle(); `next` and
  // `prev` are the vertices after and before it in the triangle's order.
  struct Corner {
    uint32_t code;  // slot × 4 + the corner's index 0, 1, 2
    uint32_t next;
    uint32_t prev;
    uint32_t Triangle() const { return code >> 2; }
    int Index() const { return int(code & 3); }
  };
  struct Normal {
    float n[3];
  };

  // No vertex or slot.
  static constexpr uint32_t kAny = UINT32_MAX;

  // Copies the mesh: its vertices with triangles, their incident order, its live triangles
  // with their stored normals. The mesh must be consistent (every live triangle listed once by
  // each of its three distinct vertices and by no other vertex). Every vertex of the set gets
  // mark 0 and its low six flag bits cleared (the work space of the reduction); nothing else
  // of the mesh changes. Throws std::bad_alloc.
  explicit ReductionMesh(MTriangleMesh& mesh);
  ReductionMesh(const ReductionMesh&) = delete;
  ReductionMesh& operator=(const ReductionMesh&) = delete;

  uint32_t VertexCount() const { return uint32_t(vertices_.size()); }
  // Vertices in the vertex set, with or without triangles.
  uint32_t SetCount() const { return setCount_; }
  // The place of vertex v in the vertex set (0 for its first vertex).
  uint32_t Place(uint32_t v) const { return place_[v]; }

  const Vertex& VertexAt(uint32_t v) const { return vertices_[v]; }
  const Corner* CornersOf(uint32_t v) const { return &corners_[vertices_[v].first]; }
  const Normal& NormalOf(uint32_t slot) const { return normals_[slot]; }

  // The first corner of v whose next vertex is `next` (and, unless prev is kAny, whose
  // previous one is `prev`) outside slot `skip` → null when there is none. The pointer holds
  // until the next AddTriangle.
  const Corner* FindCorner(uint32_t v, uint32_t next, uint32_t prev = kAny,
                           uint32_t skip = kAny) const;
  // Whether a triangle holds both x and y.
  bool AreJoined(uint32_t x, uint32_t y) const;

  // Removes the triangle in `slot`, whose corners are a, b and c (in any order).
  void RemoveTriangle(uint32_t slot, uint32_t a, uint32_t b, uint32_t c);
  // Removes every triangle of v: its closed fan of m ≥ 3 triangles, fan[i] = (v, ring[i],
  // ring[i + 1 mod m]); the runs and slots end as after RemoveTriangle(fan[i], v, ring[i], …)
  // for i = 0 … m − 1, with each run read once.
  void RemoveFan(uint32_t v, const uint32_t* fan, const uint32_t* ring, size_t m);
  // Adds the triangle a, b, c (distinct) with the normal MTriangle::ComputePlane gives it →
  // false, nothing changed, when a vertex would hold more than 65535 triangles or the
  // additions cannot be counted any more. Throws std::bad_alloc.
  bool AddTriangle(uint32_t a, uint32_t b, uint32_t c);

  // Writes the removals and additions back into the mesh it was made from (see above) → false
  // when memory ran out first, the mesh then being as it was.
  bool Store(MTriangleMesh& mesh);

 private:
  // Slot states besides the number of the addition (1, 2, …).
  static constexpr uint32_t kMeshTriangle = 0;
  static constexpr uint32_t kFreeSlot = UINT32_MAX;
  // Runs of up to this many corners are kept for reuse when freed.
  static constexpr uint16_t kFreeLists = 64;

  // The capacity a full run of `capacity` corners moves to.
  static uint16_t GrownCapacity(uint16_t capacity);
  // Moves v's full run to one of the grown capacity (the room is had beforehand).
  void MoveRun(uint32_t v);
  void Erase(uint32_t v, uint32_t slot);
  // Erases the two corners of v in slots a and b.
  void EraseTwo(uint32_t v, uint32_t a, uint32_t b);
  void FreeRun(uint32_t first, uint16_t capacity);
  // The slot's bookkeeping once its triangle has left the runs.
  void FreeSlot(uint32_t slot);
  // Puts v's corners in the order of its incident array.
  void FollowIncidentOrder(uint32_t v);

  uint32_t setCount_ = 0;
  LargeArray<Vertex> vertices_;
  LargeArray<uint32_t> place_;
  LargeArray<MVertex*> source_;  // by vertex number
  LargeArray<Corner> corners_;
  std::vector<uint32_t> freeRuns_[kFreeLists];  // by capacity, the last freed last
  LargeArray<Normal> normals_;                  // by slot
  LargeArray<uint32_t> sequence_;   // by slot: kMeshTriangle, kFreeSlot or the addition's number
  LargeArray<uint32_t> freeSlots_;  // the last freed last
  LargeArray<MTriangle*> records_;  // the mesh's triangles, by their first slot
  LargeArray<uint8_t> gone_;        // by the mesh's triangle: removed
  uint32_t additions_ = 0;
};
