#pragma once
// MRasterIterator: a view of a byte raster of up to three dimensions that the slice code walks
// row by row. It holds no memory: it points into a byte array (MNdArray<uint8_t>). A walk starts
// at `current` and covers extent[0] × extent[1] elements, dimension 0 fastest:
//
//   uint32_t i, j;
//   for (uint8_t* p = raster.First(i, j); p != nullptr; p = raster.Next(p, i, j)) ...
//
// The view operations (ReverseAxis, PermuteAxes) change only current, extent and stride, never a
// byte, so one walking routine fills a raster in any orientation a view needs.
//
// Dimensions beyond dimensionCount count as one element thick: a 1D raster of n bytes walks as
// n × 1. A view with no element (a zero extent in the first two dimensions, or no data) has an
// empty walk: First returns null.
#include <cstdint>

#include "foundation/MNdArray.h"

class MRasterIterator {
 public:
  // A 1 × 1 × 1 raster without data and the code "RPB".
  MRasterIterator() = default;

  // Views `data` as a raster of `dimensionCount` dimensions (0 to 3) with `sizes` (one per
  // dimension) and the three-letter orientation code `code` (null keeps "RPB"): strides 1,
  // size[0], size[0] × size[1]; extent = size; current = data. False, with the view unchanged,
  // for more than three dimensions, null sizes, or an element count beyond the 32-bit strides.
  bool Init(uint8_t* data, uint32_t dimensionCount, const char* code, const uint32_t* sizes);

  // Views the whole extent of a byte array with its data, dimension count, code and sizes. False,
  // with the view unchanged, when the array's buffer holds fewer bytes than its sizes say (a
  // sharer of the buffer resized it) or the sizes are refused as above.
  bool Init(MNdArray<uint8_t>& array);

  // i = j = 0 and the walk's first element; null for an empty view.
  uint8_t* First(uint32_t& i, uint32_t& j) const;

  // The element after `p` in the walk, advancing i and, at the end of a row, j; null (i and j
  // back at 0) after the last element.
  uint8_t* Next(uint8_t* p, uint32_t& i, uint32_t& j) const;

  // extent[axis]; 0 for an axis beyond the third.
  uint32_t GetSize(uint32_t axis) const { return axis < 3 ? extent_[axis] : 0; }

  // current + i × stride[0] + j × stride[1]; no range check.
  uint8_t* ElementAddress(uint32_t i, uint32_t j) const;

  // Walks `axis` backwards: current moves to the axis's last element and its stride is negated.
  // Doing it twice restores the view. False, changing nothing, for an axis beyond the third.
  bool ReverseAxis(uint32_t axis);

  // For k below dimensionCount, dimension k takes the extent and stride of dimension order[k];
  // order (1, 0) exchanges the first two dimensions and is its own inverse. False, changing
  // nothing, when order is not a permutation of 0 .. dimensionCount − 1.
  bool PermuteAxes(const uint32_t* order);

  uint8_t* GetData() const { return data_; }
  uint8_t* GetCurrent() const { return current_; }
  uint32_t GetDimensionCount() const { return dimensionCount_; }
  int32_t GetStride(uint32_t axis) const { return axis < 3 ? stride_[axis] : 0; }
  // The raster's size in `axis` as given to Init (the view operations leave it alone).
  uint32_t GetRasterSize(uint32_t axis) const { return axis < 3 ? size_[axis] : 0; }
  // Three letters and a zero byte.
  const char* GetCode() const { return code_; }

 private:
  uint8_t* data_ = nullptr;
  uint8_t* current_ = nullptr;
  uint32_t size_[3] = {1, 1, 1};
  uint32_t extent_[3] = {1, 1, 1};
  int32_t stride_[3] = {1, 1, 1};
  uint32_t dimensionCount_ = 3;
  char code_[4] = {'R', 'P', 'B', '\0'};
};
