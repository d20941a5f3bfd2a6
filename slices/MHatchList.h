#pragma once
// Hatch and line segments of a layer: a singly linked list of hatch nodes with its bounding box.
// Fields in order: the box (maxX, maxY, minX, minY), the node count, the first node.
//
// A node's values are int32 pairs (x, y) in internal units, read in groups of four
// (x1, y1, x2, y2), one segment per group.
//
// Ownership: the list owns its nodes (allocated with new); each node owns its value array, a
// block of the C heap (malloc, calloc or realloc) freed with free when the node is destroyed.
// Every operation that allocates reports a failure as false and leaves both lists as they were.
#include <cstdint>

#include "slices/MSliceBox.h"

// Kinds of hatch nodes used by the CLI code; the F&S format and support generation use further
// kinds from 33 to 41.
inline constexpr int16_t kHatchKindPolylinePieces = 23;
inline constexpr int16_t kHatchKindHatchLines = 24;

struct MHatch {
  int16_t kind = 0;           // what the segments are
  int32_t count = 0;          // number of int32 values (not of points or segments)
  int32_t* values = nullptr;  // count values, pairs (x, y); C heap, owned
  MHatch* next = nullptr;

  MHatch() = default;
  ~MHatch();
  MHatch(const MHatch&) = delete;
  MHatch& operator=(const MHatch&) = delete;

  // Replaces the values with a copy of n values from `source` and sets count to n. False, with
  // the node unchanged, when the block cannot be allocated.
  bool SetValues(const int32_t* source, int32_t n);
  // Keeps the first n values (0 ≤ n ≤ count) in a block of their size (the block stays as it
  // was when it cannot shrink), none when n is 0.
  void Shrink(int32_t n);
  // Drops every segment whose two ends are equal, keeping the others in their order; values
  // beyond the last whole group of four go too (Shrink).
  void RemoveZeroLength();

  // 1 when every segment has equal x at both ends (all parallel to the y axis, single points
  // included), otherwise 2 when every segment has equal y at both ends, otherwise 0; also 0 for
  // a null node or fewer than 4 values. Values beyond the last whole group of four are ignored.
  static int Direction(const MHatch* hatch);
};

struct MHatchList {
  MSliceBox box;
  int32_t count = 0;
  MHatch* head = nullptr;

  MHatchList() = default;
  ~MHatchList();
  MHatchList(const MHatchList&) = delete;
  MHatchList& operator=(const MHatchList&) = delete;
  MHatchList(MHatchList&& other) noexcept;
  MHatchList& operator=(MHatchList&& other) noexcept;

  // Frees every node this list holds, then: empty box, count 0, head null.
  void Init();
  // Frees every node and its values; head null, count 0, empty box (also for an empty list).
  void Clear();

  // With n >= 4: appends a node of `kind` (widened to int16) holding a copy of the n values and
  // extends the box over their n / 2 pairs. With n < 4 nothing is added (true). False only when
  // memory ran out.
  bool Add(const int32_t* values, int32_t n, int8_t kind);
  // Add(points, 2 * pointCount, kind).
  bool AddPoints(const int32_t* points, int32_t pointCount, int8_t kind);
  // Appends a ready node after the last node, count + 1, the box extended over its count / 2
  // pairs. The list takes ownership.
  void Append(MHatch* hatch);
  // Deep-copies every node of `other`, links the copies in the reverse order of `other`,
  // appends that chain after the last node, adds the counts and makes the box the union of both
  // boxes. `other` is unchanged. All or nothing.
  bool AppendCopies(const MHatchList& other);
  // Appends the chain of `other` after the last node, adds the counts, recomputes the box and
  // leaves `other` empty (head null, count 0, empty box). Always true.
  bool TakeAll(MHatchList& other);

  // Unlinks `node`, which follows `previous` (null when it is the head), deletes it with its
  // values and decrements the count; the box is left as it was. Returns the node that followed.
  MHatch* Remove(MHatch* previous, MHatch* node);
  // The last node, null for an empty list.
  MHatch* Tail() const;

  // Recomputes the box from every pair (x, y) of every node.
  void UpdateBox();
};
