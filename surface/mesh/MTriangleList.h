#pragma once
// MTriangleList: a doubly linked list of triangles through their next and prev links, null at
// both ends. The list owns its triangles: destroying it deletes them. A triangle is in at most
// one list (or the pool) at a time.
#include <cstdint>

#include "surface/mesh/MTriangle.h"

class MTriangleList {
 public:
  MTriangleList() = default;
  // Deletes every triangle.
  ~MTriangleList();
  MTriangleList(const MTriangleList&) = delete;
  MTriangleList& operator=(const MTriangleList&) = delete;

  int32_t Count() const { return count_; }
  MTriangle* Head() const { return head_; }
  MTriangle* Tail() const { return tail_; }
  // The triangle linked in last by Append or a prepend.
  MTriangle* Cursor() const { return cursor_; }

  // Links t (in no list, links null or stale) at the tail.
  void Append(MTriangle* t);
  // Links t at the head.
  void Prepend(MTriangle* t);
  // Unlinks t, which must be in this list; its links are cleared.
  void Unlink(MTriangle* t);
  // Unlinks every triangle and returns the first (the chain stays linked); the caller owns it.
  MTriangle* DetachAll();
  // Deletes every triangle.
  void DeleteAll();
  // MTriangle::OrientByStoredNormal on every triangle, in list order.
  void OrientAll();

  // Puts n new records with null links and a cleared geometry part in front of the list, one
  // by one, taken from the triangle pool. True at once for n below 1; false as soon as a
  // record cannot be had (the records made so far stay in the list).
  bool Reserve(int32_t n);
  // Links a new record (from the pool) whose geometry part is a copy of `geometry`'s at the
  // head → 0; 1 when no record can be had.
  int PrependCopy(const MTriangle& geometry);

 private:
  int32_t count_ = 0;
  MTriangle* head_ = nullptr;
  MTriangle* cursor_ = nullptr;
  MTriangle* tail_ = nullptr;
};
