#include "surface/mesh/MTrianglePool.h"

#include "surface/mesh/HashSet.h"

template class MNodeFreeList<MTriangle, 1000>;

namespace {

// Sorts a null-terminated chain linked through `next` by ascending address (merge sort, no
// allocation) and returns its new first record.
MTriangle* SortByAddress(MTriangle* chain, uint32_t length) {
  if (length < 2) {
    if (chain != nullptr) {
      chain->next = nullptr;
    }
    return chain;
  }
  const uint32_t half = length / 2;
  MTriangle* middle = chain;
  for (uint32_t i = 1; i < half; ++i) {
    middle = middle->next;
  }
  MTriangle* second = middle->next;
  middle->next = nullptr;
  MTriangle* a = SortByAddress(chain, half);
  MTriangle* b = SortByAddress(second, length - half);
  MTriangle head;
  MTriangle* tail = &head;
  while (a != nullptr && b != nullptr) {
    MTriangle*& lower = reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b) ? a : b;
    tail->next = lower;
    tail = lower;
    lower = lower->next;
  }
  tail->next = a != nullptr ? a : b;
  return head.next;
}

}  // namespace

MTriangle* MTrianglePool::Take() {
  MTriangle* t = FreeList::OfThisThread().Alloc();
  if (t != nullptr) {
    t->vertex[0] = t->vertex[1] = t->vertex[2] = nullptr;
    t->work[0] = t->work[1] = t->work[2] = t->work[3] = 0;
  }
  return t;
}

void MTrianglePool::Give(MTriangle* t) {
  if (t == nullptr) {
    return;
  }
  FreeList& pool = FreeList::OfThisThread();
  if (pool.FreeCount() >= kMaxPooled) {
    delete t;
    return;
  }
  pool.Free(t);
}

bool MTrianglePool::Fill(uint32_t n) {
  FreeList& pool = FreeList::OfThisThread();
  // New records come only from an empty free list, so the pooled ones are held aside while
  // the free list refills, and then given back in their order.
  MNodeRing<MTriangle> held;
  bool filled = true;
  while (pool.FreeCount() + held.count < n) {
    MTriangle* t = pool.Alloc();
    if (t == nullptr) {
      filled = false;
      break;
    }
    held.AddTail(t);
  }
  while (MTriangle* t = held.RemoveHead()) {
    pool.Free(t);
  }
  return filled;
}

void MTrianglePool::Trim(uint32_t n) {
  FreeList& pool = FreeList::OfThisThread();
  if (n == 0) {
    pool.Clear();
    MTriangle::ReleaseEmptyRecordBlocks();
    HashSetNode::ReleaseEmptyRecordBlocks();
    MVertex::ReleaseEmptyArrayBlocks();
    return;
  }
  const uint32_t pooled = pool.FreeCount();
  if (pooled == 0) {
    return;
  }
  // Take every pooled record out into one chain, order it by address, and let the free list
  // delete the front part itself so its counts stay right.
  MTriangle* chain = nullptr;
  MTriangle* last = nullptr;
  for (uint32_t i = 0; i < pooled; ++i) {
    MTriangle* t = pool.Alloc();
    t->next = nullptr;
    if (last != nullptr) {
      last->next = t;
    } else {
      chain = t;
    }
    last = t;
  }
  chain = SortByAddress(chain, pooled);
  const uint32_t dropped = pooled > n ? pooled - n : 0;
  for (uint32_t i = 0; i < dropped; ++i) {
    MTriangle* next = chain->next;
    pool.Free(chain);
    chain = next;
  }
  pool.Clear();
  while (chain != nullptr) {
    MTriangle* next = chain->next;
    pool.Free(chain);
    chain = next;
  }
}
