#pragma once
// The polylines of a mesh plane section: each a circular doubly linked list of points, the
// polylines themselves linked into a list. Point nodes come from one process-wide pool that is
// refilled 100 nodes at a time and emptied at exit; a cleared polyline gives its nodes back.
#include <cstdint>

#include "foundation/MNodeFreeList.h"
#include "foundation/MNodeRing.h"

// One point of a section polyline, in mesh units (1/10000 mm).
struct MSectionPoint {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  MSectionPoint* next = nullptr;
  MSectionPoint* prev = nullptr;

  bool SamePlace(float px, float py, float pz) const { return x == px && y == py && z == pz; }
};

using MSectionPointPool = MNodeFreeList<MSectionPoint, 100>;
extern template class MNodeFreeList<MSectionPoint, 100>;

class MSectionPolyline {
 public:
  // Empty and closed.
  MSectionPolyline() = default;
  // Gives the points back to the pool.
  ~MSectionPolyline() { Clear(); }
  MSectionPolyline(const MSectionPolyline&) = delete;
  MSectionPolyline& operator=(const MSectionPolyline&) = delete;

  // The first point, null when empty; the ring runs on from it (the first's prev is the last).
  MSectionPoint* First() const { return points_.head; }
  MSectionPoint* Last() const { return points_.Tail(); }
  uint32_t Count() const { return points_.count; }
  // Whether the chain came back to its start.
  bool IsClosed() const { return closed_ != 0; }
  void SetClosed(bool closed) { closed_ = closed ? 1 : 0; }

  // A point at the end / at the front → false, nothing changed, when the pool yields no node.
  bool Append(float x, float y, float z);
  bool Prepend(float x, float y, float z);
  // Takes a node of this polyline out and gives it back to the pool.
  void Unlink(MSectionPoint* node);
  // Every point back to the pool; closed again.
  void Clear();

  // The neighbours in the section's list.
  MSectionPolyline* next = nullptr;
  MSectionPolyline* prev = nullptr;

 private:
  MNodeRing<MSectionPoint> points_;
  uint8_t closed_ = 1;
};

// The section's polylines in the order they were started; the list owns them.
class MSectionPolylineList {
 public:
  MSectionPolylineList() = default;
  ~MSectionPolylineList() { Clear(); }
  MSectionPolylineList(const MSectionPolylineList&) = delete;
  MSectionPolylineList& operator=(const MSectionPolylineList&) = delete;

  MSectionPolyline* First() const { return first_; }
  MSectionPolyline* Last() const { return last_; }
  uint32_t Count() const { return count_; }

  // A new empty (closed) polyline at the end; null, nothing changed, when memory is short.
  MSectionPolyline* Append();
  // Unlinks and deletes a polyline of this list.
  void Remove(MSectionPolyline* polyline);
  void RemoveFirst() { Remove(first_); }
  // Deletes every polyline.
  void Clear();

 private:
  MSectionPolyline* first_ = nullptr;
  MSectionPolyline* last_ = nullptr;
  uint32_t count_ = 0;
};
