#pragma once
// The steps between the 8-bit image volume, the run-length masks and the 16-bit grey images of
// slices: thresholding one slice of display values into a mask, and preparing a slice's 16-bit
// grey image so that thresholding it again reproduces the mask exactly (the 3DD export).
//
// Rasters and images share the row numbering of the mask volume: raster or image row y is mask
// row y of the stored slice. Sizes are checked against the volume: a raster or image of another
// size, a slice past the volume or a missing pixel buffer is refused (false) before anything
// changes.
#include <cstdint>

#include "foundation/MNdArray.h"

class MImage16;
class MSegmentation;

// Makes maskBit's voxels of stored slice `slice` exactly the raster's pixels v with
// low <= v <= high (unsigned, inclusive); the bits of the other masks stay. The raster is two
// dimensions of 8-bit display values as the image volume's GetSlice writes them: dimension 0
// the columns (the volume's xSize), dimension 1 the rows (ySize). Each row's in-range stretches
// become runs merged into the mask row in one step.
// False, nothing changed, when the raster does not match the slice or the slice is past the
// volume; false also when a run list cannot be allocated, with the rows done so far kept.
bool ThresholdSlice(const MNdArray<uint8_t>& raster, MSegmentation& segmentation, uint16_t slice,
                    uint8_t low, uint8_t high, uint32_t maskBit);

// Adjusts the grey image of stored slice `slice` (rows ySize, columns xSize) so that it lies
// above `low` exactly inside the mask (a pixel is inside when its voxel has any bit of
// maskBit). With v the pixel, arithmetic modulo 65536:
// - high = 0xFFFF (no upper limit): outside, v >= low becomes low - 1; inside, v <= low becomes
//   low + 1;
// - otherwise: outside, low <= v <= high becomes low - 1; inside, v <= low becomes low + 1, or
//   else v >= high becomes high - 1.
// Other pixels keep their value, so the image's own gradients stay wherever they agree with
// the mask. False, nothing changed, when the image has no pixels or another size, or the slice
// is past the volume.
bool MaskToGrey16(MImage16& image, MSegmentation& segmentation, uint16_t slice, uint16_t low,
                  uint16_t high, uint32_t maskBit);

// Adds delta to every pixel, modulo 65536. An image without pixels is left as it is.
void AddToPixels(MImage16& image, uint16_t delta);
