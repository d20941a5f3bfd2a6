/*
 * Stores section polylines as rings of pooled points inside an owning list. Points are taken from
 * the global pool by Append and Prepend and go back through Unlink or Clear, so a node must not be
 * used after either. Removing a polyline from the list deletes it, and its destructor returns its
 * points.
 */
#include "surface/section/MSectionPolyline.h"

#include <cassert>
#include <new>

template class MNodeFreeList<MSectionPoint, 100>;

namespace {

MSectionPoint* NewPoint(float x, float y, float z) {
  MSectionPoint* node = MSectionPointPool::Global().Alloc();
  if (node != nullptr) {
    node->x = x;
    node->y = y;
    node->z = z;
  }
  return node;
}

}  // namespace

bool MSectionPolyline::Append(float x, float y, float z) {
  MSectionPoint* node = NewPoint(x, y, z);
  if (node == nullptr) return false;
  points_.AddTail(node);
  return true;
}

// In a ring the place after the tail is also the place before the head, so adding at the tail and
// moving the head is enough: 1, 2 becomes 1, 2, 0 and then reads 0, 1, 2.
bool MSectionPolyline::Prepend(float x, float y, float z) {
  MSectionPoint* node = NewPoint(x, y, z);
  if (node == nullptr) return false;
  points_.AddTail(node);
  points_.head = node;
  return true;
}

void MSectionPolyline::Unlink(MSectionPoint* node) {
  assert(node != nullptr && points_.count > 0);
  // A single point is its own neighbour, so relinking would leave the head on the freed node.
  if (points_.count == 1) {
    points_.head = nullptr;
  } else {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    if (points_.head == node) points_.head = node->next;
  }
  --points_.count;
  MSectionPointPool::Global().Free(node);
}

void MSectionPolyline::Clear() {
  while (MSectionPoint* node = points_.RemoveHead()) MSectionPointPool::Global().Free(node);
  closed_ = 1;
}

MSectionPolyline* MSectionPolylineList::Append() {
  MSectionPolyline* polyline = new (std::nothrow) MSectionPolyline();
  if (polyline == nullptr) return nullptr;
  polyline->prev = last_;
  if (last_ != nullptr) {
    last_->next = polyline;
  } else {
    first_ = polyline;
  }
  last_ = polyline;
  ++count_;
  return polyline;
}

// Where a neighbour is missing, first_ or last_ takes the new link instead, which also empties
// both when the only polyline goes.
void MSectionPolylineList::Remove(MSectionPolyline* polyline) {
  if (polyline == nullptr) return;
  (polyline->prev != nullptr ? polyline->prev->next : first_) = polyline->next;
  (polyline->next != nullptr ? polyline->next->prev : last_) = polyline->prev;
  --count_;
  delete polyline;
}

void MSectionPolylineList::Clear() {
  while (first_ != nullptr) Remove(first_);
}
