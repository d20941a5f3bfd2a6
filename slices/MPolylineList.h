#pragma once
// A singly linked list of polylines with its bounding box: the contours and open polylines of
// one layer. Fields in order: the box (maxX, maxY, minX, minY), the node count, the first node.
//
// Ownership: the list owns its nodes (allocated with new) and, through them, their point arrays
// (C heap). Destroying or clearing the list frees both. The list cannot be copied implicitly;
// Copy makes a deep copy, moving hands the chain over.
//
// Invariants: count equals the number of nodes reachable from head; the box contains every point
// of every node (it may be larger after nodes or points were removed, until UpdateBox).
//
// Every operation that allocates reports a failure as false and then leaves both lists exactly
// as they were.
#include <cstdint>

#include "slices/MPolyline.h"
#include "slices/MSliceBox.h"

struct MPolylineList {
  MSliceBox box;
  int32_t count = 0;
  MPolyline* head = nullptr;

  MPolylineList() = default;
  ~MPolylineList();
  MPolylineList(const MPolylineList&) = delete;
  MPolylineList& operator=(const MPolylineList&) = delete;
  // Takes over the chain and box of `other`, which is left empty.
  MPolylineList(MPolylineList&& other) noexcept;
  // Frees this list's nodes, then takes over the chain and box of `other` (left empty).
  MPolylineList& operator=(MPolylineList&& other) noexcept;

  // Frees every node this list holds, then: empty box, count 0, head null.
  void Init();
  // With nodes present: frees every node and its points, head null, count 0, empty box. A list
  // without nodes is left untouched (its box included).
  void Clear();

  // Pushes `polyline` at the head (its next becomes the old head), count + 1, the box extended
  // over its points. The list takes ownership.
  void AddHead(MPolyline* polyline);
  // Pushes a new node at the head holding a copy of the points and the four state bytes of
  // `polyline`; the box is extended over its points.
  bool AddCopy(const MPolyline& polyline);
  // AddCopy of every node of `other` whose outer flag is non-zero, in the order of `other` (so
  // they stand reversed at the head of this list). All or nothing.
  bool AddOuterCopies(const MPolylineList& other);
  // Appends the chain of `other` after this list's last node (or makes it the chain of an empty
  // list), adds the counts, makes the box the union of both boxes and leaves `other` empty
  // (head null, count 0, empty box). Always true: nothing is allocated.
  bool TakeAll(MPolylineList& other);
  // Makes this list a deep copy of `other`: box and count, then the nodes in order with their
  // state bytes, counts and new point arrays. This list's old nodes are freed once the copy has
  // been made. False when an allocation fails; the list is then unchanged.
  bool Copy(const MPolylineList& other);

  // Unlinks `node`, which follows `previous` (null when it is the head), deletes it with its
  // points and decrements the count; the box is left as it was. Returns the node that followed.
  MPolyline* Remove(MPolyline* previous, MPolyline* node);

  // Reverses the node order in place.
  void Reverse();
  // Sets the orientation byte of every closed node (kind 1) to MPolyline::IsPositive.
  void ComputeOrientations();
  // Reverses every closed node for which MPolyline::IsPositive is true.
  void OrientNegative();
  // Reverses every closed node for which MPolyline::IsPositive is false.
  void OrientPositive();
  // Recomputes the box from every point of every node (empty for a list without points).
  void UpdateBox();

  // Outer/inner classification of the closed polylines: sets the outer flag of every closed
  // polyline, 1 outer, 0 inner. ClassifyContours runs the pass along
  // x and then the pass along y; each pass decides the flags by itself. With exactly one node
  // in the list (of any kind) that node's outer flag becomes 1. False when memory for the scan
  // lines ran out: that pass then leaves the flags as they were (so after a failed pass along y
  // ClassifyContours leaves those of the pass along x).
  bool ClassifyContours();
  bool ClassifyAlongX();
  bool ClassifyAlongY();
};
