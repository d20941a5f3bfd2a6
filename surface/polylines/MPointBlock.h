#pragma once
// MPointBlock: one 2D polyline of one image slice, in the unit of the slice contour model
// (1/10000 mm): integer points in the plane of the slice, the slice's height z along the image
// stack, a closed flag and the box of the points.
//
// A closed polyline stores its first point once more as its last point. The flag is set from
// that test whenever a point array is attached, and is otherwise carried along as it is (files
// store it). The empty box is minX = minY = 0x7FFFFFFF, maxX = maxY = 0x80000000; an empty
// block has it, z unset (kUnsetHeight) and is open.
//
// A block is always held through an MPointBlockList handle, so that slices, sets and selections
// share one polyline's points without copying them: copying a handle shares the body, and a
// handle without a body gives a new empty block on its first access (MHandle::Get). A body with
// MRefCounted::kPermanentCount is never released.
//
// Single-threaded.
#include <cstdint>

#include "foundation/MBuffer.h"
#include "foundation/MHandle.h"
#include "foundation/Point2i.h"

class MPointBlock {
 public:
  static constexpr int32_t kUnsetHeight = INT32_MIN;
  static constexpr int32_t kEmptyMin = INT32_MAX;
  static constexpr int32_t kEmptyMax = INT32_MIN;

  // No points, z unset, open, the empty box.
  MPointBlock() = default;
  MPointBlock(const MPointBlock&) = delete;
  MPointBlock& operator=(const MPointBlock&) = delete;

  // Takes over `points`, n (at least 1) constructed points in a block from malloc or calloc,
  // which the block frees later; the points held before are freed first. closed = the first
  // point equals the last; the box is computed; z is stored.
  void Attach(Point2i* points, uint32_t n, int32_t height);
  // This block becomes a copy of `other`: its points (copied), z, closed flag and box → false
  // when memory is short, the block then empty with other's z, flag and box.
  bool Assign(const MPointBlock& other);

  // The box from the points (an empty block gets the empty box).
  void UpdateBox();
  void ResetBox();
  // Widens the given box by this block's box.
  void WidenBox(int32_t& boxMinX, int32_t& boxMaxX, int32_t& boxMinY, int32_t& boxMaxY) const;

  // --- Editing ---------------------------------------------------------------------------------

  // Point k becomes the first: the distinct points (all of an open block, all but the closing
  // point of a closed one) turn left by k modulo their number (-1: the last becomes the first),
  // and a closed block's last point is its new first point again → true. False, nothing
  // changed, for a block without distinct points or when memory is short.
  bool Rotate(int32_t k);
  // This block becomes the stretch `from` .. `to` of `source` (which may be this block): both
  // indices are first brought into 0 .. n - 2 (n the source's point count) by steps of n - 1.
  // A closed source gives from .. to, or for from > to the points from .. n - 1 then 0 .. to
  // (the seam point twice); an open source gives from .. to and fails for from > to. The block
  // is then open, has the source's height and the stretch's box → true when points were copied.
  // A source of fewer than two points, or memory short, fails and changes nothing; an open
  // source with from > to leaves the block open with the source's height and its old points.
  bool ExtractRange(const MPointBlock& source, int32_t from, int32_t to);
  // An open block gets its first point once more at the end and is closed; a closed one stays
  // → false when memory is short (or the block has no point), nothing changed.
  bool Close();
  // A closed block loses its last point and is open; an open one stays → false when the block
  // has no point, nothing changed.
  bool Open();
  // When both blocks are open, other's points follow this block's and the box is recomputed →
  // false when either is closed or memory is short, nothing changed.
  bool Append(const MPointBlock& other);
  // Copies `count` points to positions index .. index + count - 1, growing the block when it
  // is shorter; box and closed flag stay → false when the positions exceed the 32-bit range or
  // memory is short, nothing changed.
  bool PlacePoints(const Point2i* source, uint32_t count, uint32_t index);
  bool PlacePoints(const MPointBlock& other, uint32_t index);

  // --- Point queries, in mm (stored values × 0.0001) --------------------------------------------

  // The points without the closing point of a closed block.
  uint32_t GetDistinctCount() const;
  // The distinct points in order as (x, y, z) triples, z the block's height: 3 ×
  // GetDistinctCount values.
  void ToDoublePoints(double* out) const;
  void ToFloatPoints(float* out) const;
  // The mean of the distinct points and the height → false, the outputs unchanged, for a block
  // without points.
  bool CentroidDouble(double& x, double& y, double& outZ) const;
  bool CentroidFloat(float& x, float& y, float& outZ) const;
  // True when the box overlaps the rectangle strictly and a point lies inside the closed
  // rectangle (x0 <= x <= x1, y0 <= y <= y1).
  bool HitsRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

  uint32_t GetCount() const { return points.GetCount(); }
  const Point2i* GetPoints() const { return points.GetData(); }
  Point2i* GetPoints() { return points.GetData(); }

  MBuffer<Point2i> points;
  int32_t z = kUnsetHeight;
  uint8_t closed = 0;
  int32_t minX = kEmptyMin;
  int32_t maxX = kEmptyMax;
  int32_t minY = kEmptyMin;
  int32_t maxY = kEmptyMax;
};

// The shared handle of a polyline (see above).
using MPointBlockList = MHandle<MPointBlock>;
