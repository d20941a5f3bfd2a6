#pragma once
// MarchingCell: one cell of the marching-cells surface between two slices (see
// MarchingCaseTable.h for the corner and edge numbering), moved along a column of cells one
// row at a time.
//
// Corner positions come from a frame that holds the coordinates of the cell's grid lines
// rather than from a base point and steps: the caller computes each grid line's coordinate
// once, so a point on a face shared by two cells (next to each other in a slice pair, or in
// two slice pairs that share a slice) is the same float in both, and the binary STL reader
// merges the vertices of neighbouring cells exactly.
#include <cstdint>

#include "foundation/Point3.h"
#include "surface/calculation/MarchingCaseTable.h"

// Coordinates (mm) of the grid lines a cell spans.
struct MarchingCellFrame {
  float x[2] = {0.0f, 0.0f};                     // by x offset
  float y[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}};  // by slice (0 = A), then by y offset
  float z[2] = {0.0f, 0.0f};                     // by slice
};

class MarchingCell {
 public:
  // Stores the corner values c0 … c7 and the level (a corner is inside when its value is
  // above the level), clears the edge cache and computes the case.
  MarchingCell(const int32_t values[kMarchingCornerCount], int32_t level);

  // Moves the cell one row on: c0 ← c2, c1 ← c3, c4 ← c6, c5 ← c7, then the new c2, c3, c6,
  // c7. The cached points of edges 3, 7, 11 and 12 (the face now shared) become those of edges
  // 1, 5, 9 and 10; the other cache entries become invalid. Recomputes the case.
  void Advance(int32_t c2, int32_t c3, int32_t c6, int32_t c7);

  // Bit k set when corner k is inside.
  uint8_t GetCase() const { return case_; }
  int32_t Value(int corner) const { return value_[corner]; }

  // Corner k (0 … 7) of the frame. Any other corner is an internal error: the fatal message
  // "Error in bepaal_v_coordinaat" is shown and the program ends.
  static Point3f CornerPosition(const MarchingCellFrame& frame, int corner);

  // Where the surface crosses edge e (1 … 12), as the fraction t from its first corner a to
  // its second b: (level + 0.5 − value[a]) / (value[b] − value[a]), the point where the
  // interpolated value is level + 0.5. 0 when both values are equal (such an edge carries no
  // vertex) or e names no edge.
  double EdgeFraction(int edge) const;

  // The vertex on edge e (1 … 12): the cached point when valid, else
  // a + (b − a) × t in float with a, b the edge's corner positions, stored in the cache when e
  // is 3, 7, 11 or 12. An edge outside 1 … 12 is the internal error of CornerPosition.
  Point3f EdgeVertex(const MarchingCellFrame& frame, int edge);

 private:
  void ComputeCase();

  int32_t value_[kMarchingCornerCount];
  int32_t level_;
  Point3f edgePoint_[kMarchingEdgeCount];
  uint8_t edgeValid_[kMarchingEdgeCount];
  uint8_t case_ = 0;
};
