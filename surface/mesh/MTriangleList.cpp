/*
 * Keeps head, tail, cursor and count in step while triangles are linked in and out through their
 * own next and prev links; new records come from the triangle pool.
 */
#include "surface/mesh/MTriangleList.h"

#include "surface/mesh/MTrianglePool.h"

MTriangleList::~MTriangleList() { DeleteAll(); }

void MTriangleList::Append(MTriangle* t) {
  t->next = nullptr;
  t->prev = tail_;
  if (tail_ != nullptr) {
    tail_->next = t;
  } else {
    head_ = t;
  }
  tail_ = t;
  cursor_ = t;
  ++count_;
}

void MTriangleList::Prepend(MTriangle* t) {
  t->prev = nullptr;
  t->next = head_;
  if (head_ != nullptr) {
    head_->prev = t;
  } else {
    tail_ = t;
  }
  head_ = t;
  cursor_ = t;
  ++count_;
}

void MTriangleList::Unlink(MTriangle* t) {
  if (t->prev != nullptr) {
    t->prev->next = t->next;
  } else {
    head_ = t->next;
  }
  if (t->next != nullptr) {
    t->next->prev = t->prev;
  } else {
    tail_ = t->prev;
  }
  // The cursor steps back to the predecessor, or to the new head when t came first; it becomes
  // null once the list is empty.
  if (cursor_ == t) {
    cursor_ = t->prev != nullptr ? t->prev : head_;
  }
  t->next = t->prev = nullptr;
  --count_;
}

MTriangle* MTriangleList::DetachAll() {
  MTriangle* chain = head_;
  head_ = tail_ = cursor_ = nullptr;
  count_ = 0;
  return chain;
}

void MTriangleList::DeleteAll() {
  MTriangle* t = DetachAll();
  while (t != nullptr) {
    // Read before the delete, which ends the record holding the link.
    MTriangle* next = t->next;
    delete t;
    t = next;
  }
}

bool MTriangleList::Reserve(int32_t n) {
  const MTriangle empty;
  for (int32_t i = 0; i < n; ++i) {
    if (PrependCopy(empty) != 0) {
      return false;
    }
  }
  return true;
}

int MTriangleList::PrependCopy(const MTriangle& geometry) {
  MTriangle* t = MTrianglePool::Take();
  if (t == nullptr) {
    return 1;
  }
  // The copy leaves the new record's visit state as it came from the pool.
  t->CopyGeometry(geometry);
  Prepend(t);
  return 0;
}

void MTriangleList::OrientAll() {
  for (MTriangle* t = head_; t != nullptr; t = t->next) t->OrientByStoredNormal();
}
