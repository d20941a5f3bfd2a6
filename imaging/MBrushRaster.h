#pragma once
// MBrushRaster: the edit raster of the image slice, one byte per pixel of the slice being
// edited (dimension 0 the columns, dimension 1 the rows). The Edit tool draws the current
// mask's slice into it, stamps the brush into it along a stroke and writes it back into the
// mask. Byte values: 0 nothing, 1 part of the stroke (or of the mask), 2 inside a Threshold
// stroke and still to be tested against the grey values.
//
// The raster is an MNdArray and shares its buffer with copies; the operations below check the
// buffer's real length and write nothing into a buffer shorter than the sizes say.
#include <cstdint>

#include "foundation/MNdArray.h"

class MEditBrush;

class MBrushRaster : public MNdArray<uint8_t> {
 public:
  MBrushRaster() = default;

  // SetSize(nx, ny, nz), then every byte 0 → false when the array cannot be sized (sizes 0).
  bool Resize(uint32_t nx, uint32_t ny, uint32_t nz);

  // Stamps the brush with its centre at (x, y) of the first plane: x is limited to
  // [width / 2, columns − width / 2 − 1] and y to [height / 2, rows − height / 2 − 1] (so the
  // whole brush lies inside; a negative coordinate goes to the lower limit) and the limited
  // values are written back; then every byte at the centre plus one of the brush's offsets
  // becomes value. A brush built for another row length (or resized since it was built) is
  // rebuilt for the raster's columns first.
  // False, nothing written and x, y unchanged, when the brush is wider or higher than the
  // raster, the raster holds no bytes, or the rebuild fails.
  bool Stamp(MEditBrush& brush, int32_t& x, int32_t& y, uint8_t value);

  // Walks the raster and the grey values in step, element by element, until either ends:
  // every byte 2 becomes 1 when the grey value (a value above 4095 counting as 4095) lies in
  // [low, high], else 0; bytes 0 and 1 stay. The grey values are the 16-bit values of the same
  // slice, compared with a 12-bit threshold pair as the mask's own thresholds are; a low above
  // high selects nothing. Nothing happens when either array holds no elements.
  void ThresholdMarked(const MNdArray<uint16_t>& grey, uint16_t low, uint16_t high);
};
