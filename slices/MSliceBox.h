#pragma once
// Bounding boxes of the layer model and the small value helpers that go with them. Coordinates
// are int32 in internal units of 1/10000 mm.
//
// A box keeps its four values in the order maxX, maxY, minX, minY. An empty box holds the
// maxima at INT32_MIN and the minima at INT32_MAX, so the first point extended into it sets
// all four values.
#include <cstdint>

// The values every empty box is initialised from.
inline constexpr int32_t kSliceBoxEmptyMax = INT32_MIN;
inline constexpr int32_t kSliceBoxEmptyMin = INT32_MAX;

struct MSliceBox {
  int32_t maxX = kSliceBoxEmptyMax;
  int32_t maxY = kSliceBoxEmptyMax;
  int32_t minX = kSliceBoxEmptyMin;
  int32_t minY = kSliceBoxEmptyMin;

  // Makes the box empty.
  void Reset();
  // Widens the box so that it contains (x, y).
  void Extend(int32_t x, int32_t y);
  // Widens the box over `n` pairs (x, y) stored x first.
  void ExtendPairs(const int32_t* xy, int32_t n);
  // Widens the box so that it contains `other` (an empty box changes nothing).
  void Unite(const MSliceBox& other);
  // True while no point has been extended into the box.
  bool IsEmpty() const { return maxX == kSliceBoxEmptyMax && minX == kSliceBoxEmptyMin; }
};

// A record of four int32 values, all zero after construction. Users give it their own meaning;
// the table extents and the layer-file scans hold a box in it as minX, minY, maxX, maxY.
struct ZeroQuad {
  int32_t value[4] = {0, 0, 0, 0};
};

// Exchanges a and b.
void SwapInt(int32_t& a, int32_t& b);

// 1 when minX <= x <= maxX and minY <= y <= maxY, otherwise 0.
int PointInBox(int32_t x, int32_t y, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY);

// Takes two records of six int32 values (only the first four of each are read) and a margin m.
// With d = m + 3 * |m|: true when a[2] < b[2] - d, or a[0] > b[0] + d, or a[3] < b[3] - d, or
// a[1] > b[1] + d. The sums are formed in 64 bits, so no margin overflows.
bool BoxesApart(const int32_t a[6], const int32_t b[6], int32_t m);
