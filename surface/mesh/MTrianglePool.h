#pragma once
// MTrianglePool: the program's one pool of free triangle records. Meshes of millions of
// triangles are built, reduced and rebuilt chunk by chunk; recycling their records through the
// pool keeps that from fragmenting the heap. Every triangle record of the program is taken from
// here, so a record can always be given back.
//
// The pool is the calling thread's free list of MTriangle (MNodeFreeList::OfThisThread): it is
// refilled 1000 records at a time when empty, keeps at most 100000 free records (a record
// given back beyond that is deleted) and the main thread's is emptied at exit. Records also
// leave the program by delete (meshes deleting their triangles), so the free list's live count
// counts records handed out and never given back, whether still in use or deleted.
//
// Each thread has a pool of its own, as it has record blocks of its own (MRecordBlocks.h): a
// mesh is built, used and released on one thread, and a thread other than the main one that
// is done with meshes empties its pool and blocks with Trim(0).
#include <cstdint>

#include "foundation/MNodeFreeList.h"
#include "surface/mesh/MTriangle.h"

extern template class MNodeFreeList<MTriangle, 1000>;

class MTrianglePool {
 public:
  using FreeList = MNodeFreeList<MTriangle, 1000>;
  static constexpr uint32_t kRefillCount = FreeList::kRefillCount;
  static constexpr uint32_t kMaxPooled = 100000;

  // The record that has been free the longest, with null links, null vertices and cleared work
  // bytes (the normal is left as it was). An empty pool is first refilled to 1000 records.
  // Null when the heap yields no record.
  static MTriangle* Take();
  // Takes back a record that is in no list: it joins the pool, or is deleted when 100000 or
  // more records are pooled. Null is ignored.
  static void Give(MTriangle* t);
  // Adds new records until at least n are pooled (in refills of 1000, so up to 999 more).
  // False when the heap runs out first; the records made so far stay pooled.
  static bool Fill(uint32_t n);
  // n = 0: deletes every pooled record, and returns the memory of every emptied block of mesh
  // records (triangles, vertex nodes, incident arrays) to the heap. Otherwise relinks the pool
  // in ascending address order and deletes records from the front until n remain.
  static void Trim(uint32_t n);

  static uint32_t PooledCount() { return FreeList::OfThisThread().FreeCount(); }
  // The pooled records, oldest first.
  static const MNodeRing<MTriangle>& Pooled() { return FreeList::OfThisThread().FreeNodes(); }
};
