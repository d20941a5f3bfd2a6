#pragma once
// Signed distance images: every pixel's distance to the nearest region boundary, in 1/100
// pixel (100 per pixel edge, 141 per diagonal), positive inside the region and negative
// outside; 32000 (-32000) where nothing is known. The images carry the slice position in their
// position tag. Contour extraction of band masks traces the zero crossing of such an image.
//
// Assembly: the boundary distances of surface/BoundaryDistances.h seed the pixels next to the
// boundary; a copy in which the unknown pixels hold -32000 instead is propagated with
// (-100, -141), the seed itself with (100, 141) (surface/ChamferDistance.h); then every pixel
// outside the region takes the negative value and every pixel inside keeps the positive one.
// A slice without boundary thus gives 32000 inside and -32000 outside.
//
// The 16-bit form of a distance is value + 32768 clamped to 0..65535.
//
// Every operation checks its sizes: inputs without pixels, or of differing rows and columns,
// make it return false with the output unchanged.
#include <cstdint>

#include "foundation/MNdArray.h"

class MImage8;
class MImage16;
class MImage32;

// The band low..high of a 2D byte array (W columns, H rows) into dist, sized (W, H); a low
// above high is lowered to high. Inside: low <= value <= high.
bool SignedBandDistanceSlice(const MNdArray<uint8_t>& bytes, MNdArray<int32_t>& dist, uint8_t low,
                             uint8_t high);

// The region of pixels at or above `level` into dist, which takes the image's rows, columns
// and position tag.
bool SignedLevelDistanceImage(MImage32* dist, const MImage16& image, uint16_t level);

// The band low..high (either order) into dist, as SignedLevelDistanceImage.
bool SignedBandDistanceImage(MImage32* dist, const MImage16& image, uint16_t low, uint16_t high);

// Recomputes the negative part from the non-negative pixels: the negative pixels become
// unknown (-32000), are propagated from the others with (-100, -141), and take the result.
bool RebuildOutsideDistances(MImage32* dist);

// Signed 3-4 chamfer distance of a binary mask (non-zero bytes set): dist takes the mask's
// rows, columns and position tag and holds, in 3-4 chamfer units (3 per direct step), the
// distance to the mask minus the distance to its complement, each propagated from 0 with
// unknown pixels at 32000. So the result is positive outside the mask and negative inside: an
// empty mask gives 32000 everywhere, a full one -32000.
bool SignedMaskDistance34(MImage32* dist, const MImage8& mask);

// out takes a's rows, columns and position tag; per pixel max(a, b) (the union of two
// regions) and min(a, -b) (region a without region b). out may be a itself.
bool DistanceUnion(MImage32* out, const MImage32& a, const MImage32& b);
bool DistanceDifference(MImage32* out, const MImage32& a, const MImage32& b);

// Allocates rows x columns pixels, sets the position tag and fills every pixel with value
// → false for a zero size or when memory runs out.
bool InitDistanceImage(MImage32* image, uint16_t rows, uint16_t columns, uint32_t position,
                       int32_t value);

// Adds value to every pixel (sums beyond the int32 range are kept at its ends) → the pixel
// count; 0 for an image without pixels.
uint32_t AddToDistanceImage(MImage32* image, int32_t value);

// out pixel i = in pixel i + 32768 clamped to 0..65535, for every pixel of `in`. False,
// writing nothing, when either has no pixels or out holds fewer pixels than in.
bool DistanceImageTo16(MImage16* out, const MImage32& in);
