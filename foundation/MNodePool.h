#pragma once
// The global free list of MNode: every MNodeList takes its nodes from here and gives them back
// here. It is refilled 100 nodes at a time, never returns nodes to the heap before exit and is
// emptied once at exit (see MNodeFreeList).
#include <cstdint>

#include "foundation/MNodeFreeList.h"
#include "foundation/MNodeList.h"

extern template class MNodeFreeList<MNode, 100>;

class MNodePool {
 public:
  using FreeList = MNodeFreeList<MNode, 100>;
  static constexpr uint32_t kRefillCount = FreeList::kRefillCount;

  // The node that has been free the longest, with null links; an empty pool is first refilled
  // to 100 nodes. Null when the heap is exhausted.
  static MNode* Alloc() { return FreeList::Global().Alloc(); }
  // Puts a node handed out by Alloc back at the pool's tail; null is ignored.
  static void Free(MNode* node) { FreeList::Global().Free(node); }

  static uint32_t FreeCount() { return FreeList::Global().FreeCount(); }
  static uint32_t LiveCount() { return FreeList::Global().LiveCount(); }
  static uint32_t AllocatedCount() { return FreeList::Global().AllocatedCount(); }
  static const MNodeRing<MNode>& FreeNodes() { return FreeList::Global().FreeNodes(); }
};
