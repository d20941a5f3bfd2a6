#pragma once
// The walk that every contour tracer shares: the cell and edge model, the exit rule, closing
// and the step limit. The tracers differ only in their crossing test (the grid's) and in what
// they do with each crossed edge (the output's).
//
// Grid of W x H pixels, pixel (c, r) at the point (c, r), the row index growing upwards. Cell
// (c, r), 0 <= c <= W - 2, 0 <= r <= H - 2, is the square with corners (c, r), (c + 1, r),
// (c + 1, r + 1), (c, r + 1); its index is r * W + c. Its edges, counter-clockwise, run from a
// start corner A to an end corner B:
//
//   edge  side    A               B               cell across
//   0     left    (c, r + 1)      (c, r)          (c - 1, r)
//   1     bottom  (c, r)          (c + 1, r)      (c, r - 1)
//   2     right   (c + 1, r)      (c + 1, r + 1)  (c + 1, r)
//   3     top     (c + 1, r + 1)  (c, r + 1)      (c, r + 1)
//
// An edge on the outer boundary of the grid has no cell across it and is never a crossing.
// Under the tracers' precondition (a frame of one value) such an edge is no crossing anyway;
// without it a walk that reaches the boundary ends on its missing exit instead of leaving
// the grid.
//
// A Grid provides int32_t Width(), Height(), Value(c, r) and int Crossing(va, vb): the kind
// of crossing (0 none) of an edge whose start and end corners hold va and vb.
#include <cstddef>
#include <cstdint>

#include "surface/contours/EdgeMarks.h"

namespace contour_walk {

// A walk that reaches this many steps stops.
inline constexpr int32_t kStepLimit = 100000;

// A crossed edge as the walk hands it to its output.
struct CrossedEdge {
  int32_t c = 0, r = 0;    // the cell that names the edge
  int edge = 0;            // the edge's number in that cell
  int kind = 0;            // the grid's crossing kind, non-zero
  int32_t va = 0, vb = 0;  // the pixels at the start corner A and the end corner B
};

enum class WalkEnd {
  kClosed,       // the walk came back to its start edge
  kNoExit,       // a cell offered no free crossing edge to leave by
  kStepLimit,    // kStepLimit steps were taken
  kNotCrossing,  // the start edge is no crossing; nothing was handed to the output
};

// The corners of a cell's edge: A (ac, ar) and B (bc, br), as in the table above.
struct EdgeEnds {
  int32_t ac, ar, bc, br;
};

inline EdgeEnds EndsOfEdge(int32_t c, int32_t r, int edge) {
  switch (edge) {
    case 0:
      return {c, r + 1, c, r};
    case 1:
      return {c, r, c + 1, r};
    case 2:
      return {c + 1, r, c + 1, r + 1};
    default:
      return {c + 1, r + 1, c, r + 1};
  }
}

// True when edge `edge` of cell (c, r) lies on the outer boundary of a width x height grid.
inline bool IsGridBoundary(int32_t c, int32_t r, int edge, int32_t width, int32_t height) {
  switch (edge) {
    case 0:
      return c == 0;
    case 1:
      return r == 0;
    case 2:
      return c + 2 == width;
    default:
      return r + 2 == height;
  }
}

// The crossing kind of edge `edge` of cell (c, r), filling `crossed` when it is one.
template <class Grid>
int EdgeCrossing(const Grid& grid, int32_t c, int32_t r, int edge, CrossedEdge& crossed) {
  if (IsGridBoundary(c, r, edge, grid.Width(), grid.Height())) return 0;
  const EdgeEnds ends = EndsOfEdge(c, r, edge);
  const int32_t va = grid.Value(ends.ac, ends.ar);
  const int32_t vb = grid.Value(ends.bc, ends.br);
  const int kind = grid.Crossing(va, vb);
  if (kind != 0) {
    crossed.c = c;
    crossed.r = r;
    crossed.edge = edge;
    crossed.kind = kind;
    crossed.va = va;
    crossed.vb = vb;
  }
  return kind;
}

// One trace from edge `edge` of cell (c, r), which must lie within the grid. Each crossed edge
// goes to output(crossed), the start edge twice (first and at the close). After each point the
// walk steps across the edge and leaves the new cell by the first crossing edge
// counter-clockwise after the entry edge whose mark was not yet set (setting it); the entry
// edge itself is never taken. The walk closes when it leaves the start cell by the start edge;
// that edge is marked only then.
template <class Grid, class Output>
WalkEnd WalkContour(const Grid& grid, MEdgeMarks& marks, int32_t c, int32_t r, int edge,
                    Output&& output) {
  CrossedEdge crossed;
  if (EdgeCrossing(grid, c, r, edge, crossed) == 0) return WalkEnd::kNotCrossing;
  const int32_t width = grid.Width();
  for (int32_t steps = 1;;) {
    output(crossed);
    if (steps > 1 && crossed.c == c && crossed.r == r && crossed.edge == edge)
      return WalkEnd::kClosed;
    int32_t nc = crossed.c, nr = crossed.r;
    switch (crossed.edge) {
      case 0:
        --nc;
        break;
      case 1:
        --nr;
        break;
      case 2:
        ++nc;
        break;
      default:
        ++nr;
        break;
    }
    const int entry = (crossed.edge + 2) % 4;
    const uint32_t cell =
        static_cast<uint32_t>(nr) * static_cast<uint32_t>(width) + static_cast<uint32_t>(nc);
    bool left = false;
    for (int j = 1; j <= 3 && !left; ++j) {
      const int exit = (entry + j) % 4;
      CrossedEdge next;
      if (EdgeCrossing(grid, nc, nr, exit, next) != 0 && marks.TestAndSet(cell, exit) == 0) {
        crossed = next;
        left = true;
      }
    }
    if (!left) return WalkEnd::kNoExit;
    if (++steps >= kStepLimit) return WalkEnd::kStepLimit;
  }
}

// The scan of a whole grid: for every cell row by row and its edges 2 and 3, a crossing whose
// mark is not set starts trace(c, r, edge). Every crossed edge off the left column and the
// bottom row is the right or top edge of some cell, so every one is traced.
template <class Grid, class Trace>
void ScanContours(const Grid& grid, const MEdgeMarks& marks, Trace&& trace) {
  const int32_t width = grid.Width();
  const int32_t height = grid.Height();
  for (int32_t r = 0; r + 1 < height; ++r)
    for (int32_t c = 0; c + 1 < width; ++c)
      for (int edge = 2; edge <= 3; ++edge) {
        CrossedEdge crossed;
        const uint32_t cell =
            static_cast<uint32_t>(r) * static_cast<uint32_t>(width) + static_cast<uint32_t>(c);
        if (EdgeCrossing(grid, c, r, edge, crossed) != 0 && marks.Test(cell, edge) == 0)
          trace(c, r, edge);
      }
}

// The float nearest to value + offset: the levels L of the tracers, level + 0.1 or - 0.1,
// which no pixel value equals.
inline float LevelNear(int32_t value, double offset) { return static_cast<float>(value + offset); }

// Pixels of W x H stored row after row, with the level test at the float level L: an edge
// crosses when exactly one end lies above L. Every crossing lies at L, with distances that
// grow toward the pixels above it.
template <typename Pixel>
struct LevelGrid {
  const Pixel* pixels;
  int32_t width, height;
  float level;

  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  int32_t Value(int32_t c, int32_t r) const {
    return pixels[size_t(r) * size_t(width) + size_t(c)];
  }
  int Crossing(int32_t va, int32_t vb) const {
    return (static_cast<float>(va) > level) != (static_cast<float>(vb) > level) ? 1 : 0;
  }
  float LevelOf(int) const { return level; }
  int32_t SignOf(int) const { return 1; }
};

// The crossing point on the crossed edge at level `level`: t = (level - va) / (vb - va) and
// the point A + t (B - A), in single precision.
struct CrossingPoint {
  float x, y;
};

inline CrossingPoint PointOnEdge(const CrossedEdge& crossed, float level) {
  const float t =
      (level - static_cast<float>(crossed.va)) / static_cast<float>(crossed.vb - crossed.va);
  const float c = static_cast<float>(crossed.c);
  const float r = static_cast<float>(crossed.r);
  switch (crossed.edge) {
    case 0:
      return {c, (r + 1.0f) - t};
    case 1:
      return {c + t, r};
    case 2:
      return {c + 1.0f, r + t};
    default:
      return {(c + 1.0f) - t, r + 1.0f};
  }
}

}  // namespace contour_walk
