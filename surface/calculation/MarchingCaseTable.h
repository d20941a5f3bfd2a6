#pragma once
// The geometry of one marching cell and its case table.
//
// A cell spans a 2 × 2 block of pixels on each of two consecutive slices, A (lower) and B
// (upper). Corner k sits at (x offset, y offset, slice) as follows:
//   c0 (1, 0, A)  c1 (0, 0, A)  c2 (1, 1, A)  c3 (0, 1, A)
//   c4 (1, 0, B)  c5 (0, 0, B)  c6 (1, 1, B)  c7 (0, 1, B)
// Edges are numbered 1 … 12 (as the table stores them); each joins two corners, given in the
// order used for interpolation:
//   1 c0-c1   2 c0-c2   3 c2-c3   4 c1-c3   5 c4-c5   6 c4-c6
//   7 c6-c7   8 c5-c7   9 c1-c5  10 c0-c4  11 c3-c7  12 c2-c6
//
// The case of a cell has bit k set when corner k is inside. Its row holds the triangle count
// (0 … 5) in byte 0, then the edge numbers of the triangles, three per triangle, then zeros.
// The rows obey these rules:
//   - exactly the edges with one inside corner carry a vertex, and each of them is used;
//   - the triangle edges lying in a face of the cell depend only on that face's four corners,
//     so cells sharing a face (also across slice pairs) meet in the same segments; where a
//     face's two inside corners are diagonal, each is cut off by itself (inside corners are
//     never joined across a face);
//   - the segments form closed loops, and a loop of k vertices is filled with k − 2 triangles
//     that use no other vertex;
//   - for a triangle (p1, p2, p3) in its stored order, (p3 − p2) × (p1 − p2) points away from
//     the inside corners when the cell is laid out as above in a right-handed frame, and the
//     segments of a face run the opposite way in the two cells that share it.
#include <cstdint>

inline constexpr int kMarchingCaseCount = 256;
inline constexpr int kMarchingRowBytes = 19;
inline constexpr int kMarchingMaxTriangles = 5;
inline constexpr int kMarchingCornerCount = 8;
inline constexpr int kMarchingEdgeCount = 12;

// Row `case` of the case table.
extern const uint8_t kMarchingCaseTable[kMarchingCaseCount][kMarchingRowBytes];

// (x offset, y offset, slice) of corner k, each 0 or 1 (slice 0 is A).
extern const uint8_t kMarchingCornerOffset[kMarchingCornerCount][3];

// The two corners of edge e (1 … 12) at index e − 1, in interpolation order.
extern const uint8_t kMarchingEdgeCorners[kMarchingEdgeCount][2];
