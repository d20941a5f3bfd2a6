#pragma once
// MSegmentList: groups of 2D line segments on the integer grid, each group a hatch node (MHatch)
// whose kind is the group's 16-bit tag and whose values are the segments x1, y1, x2, y2; with a
// 32-bit word that the list only carries (copied along, 0 after Clear), a bounding box and
// operations that cut segments away inside or along a rectangle, split the list along a line,
// transform every point and add circles as polygons.
//
// The box is the caller's: adding groups or circles and cutting leave it as it is; RecomputeBox
// makes it fit the points, Rotate recomputes it, Append widens it and the other transforms move
// it with the points. An empty box (no point) has the minima 0x7FFFFFFF and the maxima
// -0x80000000; transforms leave it empty.
//
// Rectangles are given by two corners in any order. Every cutting operation (RemoveInside,
// RemoveTouching, CutOut) first drops the segments whose two ends are equal and keeps the
// surviving segments of each group in their order; a group may end with no segment (count 0,
// no values) and stays in the list.
//
// Angles are degrees with π taken as 3.14159265359. Coordinates computed in floating point are
// rounded halves away from zero in rotations, line crossings and splits, and truncated toward
// zero in scaling and circles; a value beyond the int32 range becomes INT32_MIN, as the
// conversions give.
//
// Ownership: the list owns its nodes (new) and each node its values (C heap). Every operation
// that allocates has all of its memory before it changes anything: on false (memory ran out,
// or a count beyond int32) the lists are as they were. Single-threaded.
#include <cstdint>

#include "slices/MHatchList.h"

class MSegmentList {
 public:
  struct Box {
    int32_t minX, minY, maxX, maxY;
  };
  static constexpr Box kEmptyBox = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

  // Word 0, the empty box, no groups.
  MSegmentList() = default;
  ~MSegmentList();
  MSegmentList(const MSegmentList&) = delete;
  MSegmentList& operator=(const MSegmentList&) = delete;
  MSegmentList(MSegmentList&& other) noexcept;
  MSegmentList& operator=(MSegmentList&& other) noexcept;

  uint32_t GetWord() const { return word_; }
  void SetWord(uint32_t word) { word_ = word; }
  Box GetBox() const { return {minX_, minY_, maxX_, maxY_}; }
  // The first group, null for none.
  const MHatch* GetFirst() const { return first_; }

  // In every group, drops the segments whose two ends are equal.
  void RemoveDegenerate();
  // This list becomes a copy of `source`: its word, its box and a copy of every group (tag,
  // count, values), the copies in the reverse order of the originals. The old groups are freed.
  bool InitFrom(const MSegmentList& source);
  // Frees every group; word 0. The box stays.
  void Clear();
  // With count ≥ 4: appends a group of `tag` holding a copy of the whole segments of `data`
  // (count rounded down to a multiple of 4), then RemoveDegenerate. A smaller count adds
  // nothing (true).
  bool AddGroup(const int32_t* data, int32_t count, uint16_t tag);
  // Moves the groups of `other` to the end of this list (`other` keeps its word and box, and no
  // groups); this box widens over the other's. Appending the list to itself does nothing.
  void Append(MSegmentList& other);

  // Drops every segment whose two ends both lie in the rectangle, borders included.
  void RemoveInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Drops every segment that reaches into the rectangle (see CutOut).
  void RemoveTouching(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Cuts the rectangle out of every segment. A segment reaches into the rectangle when its x
  // extent and its y extent overlap the rectangle's (minimum below the rectangle's maximum and
  // maximum above its minimum: a segment ending on a border does not overlap there) and its
  // line, written y = m·x + b or, when at least as steep as wide, x = m·y + b, does not leave
  // all four corners on one side (a corner where the line's value is below the corner's
  // coordinate counts -1, every other corner +1). A segment that does not reach in stays; one
  // that does is replaced by a piece for each of its end points outside the rectangle, from the
  // end point to where the segment's line crosses the first side beyond which the end point lies
  // (left, right, bottom, top) within the side's corners; the pieces keep the segment's
  // direction. A segment with both ends inside disappears.
  bool CutOut(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // Splits the segments along the line through (x0, y0) and (x1, y1): `first` and `second`
  // become lists with this list's word and box and one group per group of this list, in this
  // list's order and with its tags. A point's side comes from turning it about the line's
  // midpoint (rounded) by 90° minus the line's angle (the arc tangent of dy/dx, ±90° for a
  // vertical line by the sign of dy), rounded, which makes the line vertical through the
  // midpoint: with its x at least the midpoint's the point belongs to `first` (the right of the
  // line taken from left to right, or from the first point to the second for a vertical line,
  // and the line itself), else to `second`. A segment with both ends on one side goes to that
  // side whole; one whose ends part is cut where its line crosses the line (IntersectLinesInt),
  // and each piece goes to the side of its end point, in the segment's direction. Where the
  // rounding of the turn parts two ends whose segment does not reach the line (the crossing
  // lies outside the segment's box, or the lines are parallel), the segment goes whole to the
  // side of its end farther from the crossing (of its first end for parallel lines). This list is
  // unchanged, unless it is one of the targets. False, the targets unchanged, for two equal line
  // points or one target given twice.
  bool Split(int32_t x0, int32_t y0, int32_t x1, int32_t y1, MSegmentList& first,
             MSegmentList& second) const;

  // Moves every point and the box by (dx, dy) → false, nothing moved, when a value would leave
  // the int32 range.
  bool Translate(int32_t dx, int32_t dy);
  // Mirrors about y = y0: y' = 2·y0 - y for every point and the box's y values, which are put
  // back in order → false, nothing changed, when a value would leave the int32 range.
  bool MirrorY(int32_t y0);
  // x' = cx + trunc((x - cx)·sx), y' = cy + trunc((y - cy)·sy) for every point and the box's
  // corners, which are put back in order.
  void Scale(int32_t cx, int32_t cy, float sx, float sy);
  // Turns every point about (cx, cy) counter-clockwise by `degrees`, rounded, then recomputes
  // the box; 0 changes nothing.
  void Rotate(int32_t cx, int32_t cy, double degrees);
  // The box of every point; the empty box for none.
  void RecomputeBox();

  // Appends a closed polygon of n = trunc(360 / step) segments as a group of `tag`: the points
  // (cx + radius, cy), then cx + trunc(radius·cos a), cy + trunc(radius·sin a) for the angles
  // a = step, 2·step, … summed in single precision, each joined to the next and the last to the
  // first. Nothing (true) for a radius of 0 or a step outside (0, 45].
  bool AddCircle(int32_t radius, int32_t cx, int32_t cy, float step, uint16_t tag);

  // Keeps the groups whose tag is a single bit: 0x1 first, then 0x2, … up to 0x8000, the groups
  // of one bit in the reverse of their list order. The groups with another tag are freed.
  void SortByTag();

 private:
  struct Rect {
    int32_t minX, minY, maxX, maxY;
  };
  static Rect Normalised(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Keeps the segments of every group for which `keep(segment)` holds.
  template <class Keep>
  void KeepWhere(Keep keep);
  bool BoxIsEmpty() const { return minX_ > maxX_ || minY_ > maxY_; }
  void SetBox(const Box& box);

  uint32_t word_ = 0;
  int32_t minX_ = kEmptyBox.minX;
  int32_t minY_ = kEmptyBox.minY;
  int32_t maxX_ = kEmptyBox.maxX;
  int32_t maxY_ = kEmptyBox.maxY;
  MHatch* first_ = nullptr;
};
