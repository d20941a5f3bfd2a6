#pragma once
// MNodeList: a circular doubly linked list of pointer-wide values whose nodes come from the
// global node pool (MNodePool) and go back to it when the list is cleared or destroyed.
// MNodeListList (MNodeListList.h) chains such lists through nextList and prevList.
#include <cstdint>

#include "foundation/MNodeRing.h"

struct MNode {
  // Wide enough for the pointers (mesh vertices) that users keep in it.
  uintptr_t value = 0;
  MNode* next = nullptr;
  MNode* prev = nullptr;
};

// head and count (from MNodeRing), then closed and the two list links. The list owns the nodes
// linked into it. AddTail and RemoveHead are those of MNodeRing: a node added by hand must come
// from MNodePool::Alloc, since clearing hands every node to the pool.
class MNodeList : public MNodeRing<MNode> {
 public:
  // 1 after construction and after every clear; otherwise its meaning is the user's (the
  // feature-line tracer keeps 0 while a chain is open).
  uint8_t closed = 1;
  // Used only while the list belongs to an MNodeListList.
  MNodeList* nextList = nullptr;
  MNodeList* prevList = nullptr;

  MNodeList() = default;
  ~MNodeList() { Clear(); }
  MNodeList(const MNodeList&) = delete;
  MNodeList& operator=(const MNodeList&) = delete;

  // Takes a node from the pool, stores `value` in it and links it in at the tail. Returns the
  // node, or null (list unchanged) when no node could be allocated.
  MNode* AddValue(uintptr_t value);

  // Sets closed to 1 and gives every node back to the pool, head first.
  void Clear();
};
