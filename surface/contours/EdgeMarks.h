#pragma once
// The edge marks of contour finding: one byte per grid point p = r * W + c of a W x H pixel
// grid; bit value 2 marks the vertical edge from p to p + W, bit value 1 the horizontal edge
// from p to p + 1. The edges of cell i (the square whose lower-left corner is point i) are
// numbered counter-clockwise: 0 left (bit 2 of byte i), 1 bottom (bit 1 of byte i), 2 right
// (bit 2 of byte i + 1), 3 top (bit 1 of byte i + W). So a physical edge has one mark whichever
// of its two cells names it.
//
// One scan owns one MEdgeMarks on its stack for the length of the scan.
#include <cstdint>

class MEdgeMarks {
 public:
  MEdgeMarks() = default;
  ~MEdgeMarks();
  MEdgeMarks(const MEdgeMarks&) = delete;
  MEdgeMarks& operator=(const MEdgeMarks&) = delete;

  // Holds width x height cleared marks (the old ones are freed) → false, holding none, when
  // a size is 0 or the memory cannot be had.
  bool Allocate(uint16_t width, uint16_t height);
  void Free();

  // 1 when the mark of edge `edge` (0..3) of cell `cell` is set, else 0. An edge whose byte
  // lies outside the marks, or an edge number outside 0..3, counts as marked, so no walk can
  // take it.
  int Test(uint32_t cell, int edge) const;
  // Test, then sets the mark (when it lies inside the marks).
  int TestAndSet(uint32_t cell, int edge);

  uint16_t GetWidth() const { return width_; }

 private:
  // The byte and bit of the edge's mark; false when it lies outside the marks.
  bool Locate(uint32_t cell, int edge, uint32_t& byte, uint8_t& bit) const;

  uint8_t* marks_ = nullptr;
  uint16_t width_ = 0;
  uint32_t size_ = 0;
};
