#pragma once
// A free list of list nodes of one kind. Cleared lists hand their nodes back here instead of to
// the heap, so building a list costs no heap allocation per value; the heap is asked only when
// the free list is empty, and then for RefillCount nodes at once. Free nodes go to the tail and
// are taken from the head, so the node handed out is the one that has been free the longest.
//
// Each node kind has one process-wide free list, Global(), which keeps its nodes until the
// program exits and is emptied once then. Nodes that live lists still hold at exit stay with
// those lists; a list destroyed after the emptying deletes its nodes instead of returning them.
// A node kind used by several threads at once takes OfThisThread() instead: a free list of the
// calling thread, the main thread's emptied at exit as Global() is; another thread empties its
// own (Clear) when it is done. Other instances (a private pool) delete their free nodes when
// destroyed.
//
// Node needs a default constructor leaving `next` and `prev` null (see MNodeRing).
#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/MNodeRing.h"

template <class Node, uint32_t RefillCount>
class MNodeFreeList {
  static_assert(RefillCount > 0, "a refill must bring at least one node");

 public:
  static constexpr uint32_t kRefillCount = RefillCount;

  MNodeFreeList() = default;
  ~MNodeFreeList() { Clear(); }
  MNodeFreeList(const MNodeFreeList&) = delete;
  MNodeFreeList& operator=(const MNodeFreeList&) = delete;

  // The process-wide free list of this node kind, created on first use; an exit handler
  // registered at the same time empties it once.
  static MNodeFreeList& Global();
  // The free list of the calling thread, created on its first use (see above).
  static MNodeFreeList& OfThisThread();

  // Removes the head node and returns it with null links. An empty free list is first filled
  // with new nodes up to RefillCount. Null only when the heap yields no node at all; when it
  // yields fewer than RefillCount, the refill stops there.
  Node* Alloc();

  // Takes back a node that Alloc of this free list handed out: it joins the tail. A null node
  // is ignored.
  void Free(Node* node);

  // Deletes a node that Alloc of this free list handed out, for a caller that is done with it
  // and does not want it pooled; the counts no longer include it. A null node is ignored.
  void Delete(Node* node);

  // Deletes every free node. Nodes handed out are not touched; they may still come back.
  void Clear();

  uint32_t FreeCount() const { return free_.count; }
  // Nodes handed out and not yet given back.
  uint32_t LiveCount() const { return allocated_ - free_.count; }
  // Nodes this free list took from the heap and has not deleted yet: free plus live.
  uint32_t AllocatedCount() const { return allocated_; }
  // The free nodes, oldest first.
  const MNodeRing<Node>& FreeNodes() const { return free_; }

 private:
  static void EmptyGlobalAtExit();
  static void EmptyThisThreadsAtExit();

  MNodeRing<Node> free_;
  uint32_t allocated_ = 0;
  // Set once the global free list has been emptied at exit: from then on nodes go straight to
  // and from the heap, so nothing is left behind.
  bool emptied_ = false;
};

template <class Node, uint32_t RefillCount>
MNodeFreeList<Node, RefillCount>& MNodeFreeList<Node, RefillCount>::Global() {
  // Static storage that is never destroyed: lists destroyed during exit, in whatever order, can
  // still reach the free list after it was emptied.
  alignas(MNodeFreeList) static unsigned char storage[sizeof(MNodeFreeList)];
  static MNodeFreeList* const global = [] {
    MNodeFreeList* list = new (storage) MNodeFreeList();
    std::atexit(&EmptyGlobalAtExit);
    return list;
  }();
  return *global;
}

template <class Node, uint32_t RefillCount>
MNodeFreeList<Node, RefillCount>& MNodeFreeList<Node, RefillCount>::OfThisThread() {
  // Never destroyed, as Global()'s storage is.
  alignas(MNodeFreeList) static thread_local unsigned char storage[sizeof(MNodeFreeList)];
  static thread_local MNodeFreeList* const list = new (storage) MNodeFreeList();
  static const bool registered = [] { return std::atexit(&EmptyThisThreadsAtExit) == 0; }();
  (void)registered;
  return *list;
}

template <class Node, uint32_t RefillCount>
void MNodeFreeList<Node, RefillCount>::EmptyThisThreadsAtExit() {
  MNodeFreeList& list = OfThisThread();
  if (list.emptied_) return;
  list.Clear();
  list.emptied_ = true;
}

template <class Node, uint32_t RefillCount>
void MNodeFreeList<Node, RefillCount>::EmptyGlobalAtExit() {
  MNodeFreeList& global = Global();
  if (global.emptied_) {
    return;
  }
  global.Clear();
  global.emptied_ = true;
}

template <class Node, uint32_t RefillCount>
Node* MNodeFreeList<Node, RefillCount>::Alloc() {
  if (emptied_) {
    Node* node = new (std::nothrow) Node();
    if (node != nullptr) {
      ++allocated_;
    }
    return node;
  }
  if (free_.count == 0) {
    while (free_.count < RefillCount) {
      Node* node = new (std::nothrow) Node();
      if (node == nullptr) {
        break;
      }
      ++allocated_;
      free_.AddTail(node);
    }
  }
  Node* node = free_.RemoveHead();
  if (node != nullptr) {
    node->next = nullptr;
    node->prev = nullptr;
  }
  return node;
}

template <class Node, uint32_t RefillCount>
void MNodeFreeList<Node, RefillCount>::Free(Node* node) {
  if (node == nullptr) {
    return;
  }
  if (emptied_) {
    delete node;
    --allocated_;
    return;
  }
  free_.AddTail(node);
}

template <class Node, uint32_t RefillCount>
void MNodeFreeList<Node, RefillCount>::Delete(Node* node) {
  if (node == nullptr) {
    return;
  }
  delete node;
  --allocated_;
}

template <class Node, uint32_t RefillCount>
void MNodeFreeList<Node, RefillCount>::Clear() {
  while (Node* node = free_.RemoveHead()) {
    delete node;
    --allocated_;
  }
}
