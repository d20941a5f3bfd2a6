#pragma once
// Two-pass chamfer propagation of distances over a W x H grid (index r * W + c), w1 for the
// four direct neighbours and w2 for the diagonal ones. Each pixel in turn combines its own
// value with neighbour + weight candidates, in this order:
//   forward pass, rows from 0 up, columns from left to right: left, up, up-left, up-right
//     ("up" is row r - 1);
//   backward pass, rows from H - 1 down, columns from right to left: right, down, down-left,
//     down-right ("down" is row r + 1);
// a neighbour outside the grid gives no candidate. With positive weights positive values grow
// away from the boundary; with negative weights (-100, -141) negative values grow in
// magnitude. Values are never clamped; the sums are formed wide, so no value overflows.
//
// Distances count in hundredths of a pixel edge (100 per edge, 141 per diagonal), positive
// inside; 32000 and -32000 stand for "not known yet".
//
// An image or array without pixels, or whose sizes do not match, is left alone (false where a
// result is returned).
#include <cstdint>

#include "foundation/MNdArray.h"

class MImage16;
class MImage32;

// Propagation in place; the pixel keeps the candidate of smallest magnitude, its own value
// first, so among equal magnitudes the earliest candidate wins (the pixel's own value before
// any neighbour). The 3DD volume reader runs it with (100, 141) on the positive image and
// with (-100, -141) on the negative one.
void ChamferDistance(MImage32* image, int32_t edgeStep, int32_t diagonalStep);

// ChamferDistance(&first, firstEdge, firstDiagonal) and ChamferDistance(&second, secondEdge,
// secondDiagonal) in one walk over both images, with the same results, for images of the same
// rows and columns whose values and steps lie within ±2^24 (distances in 1/100 pixel and the
// 32000 of unknown ones do) → true. False, both left alone, when either has no pixels or the
// sizes differ.
bool ChamferDistancePair(MImage32& first, int32_t firstEdge, int32_t firstDiagonal,
                         MImage32& second, int32_t secondEdge, int32_t secondDiagonal);

// The same on a 2D array of W columns and H rows, except that among equal magnitudes the
// latest candidate wins: a candidate replaces the value unless the value's magnitude is
// strictly smaller. False for an array that is not 2D or holds fewer than W x H elements.
bool ChamferSlice(MNdArray<int32_t>& array, int32_t edgeStep, int32_t diagonalStep);

// Unsigned propagation on bytes: each update takes the plain minimum of the value and
// neighbour + weight, a sum above 255 counting as 255. False as ChamferSlice.
bool ChamferSlice8(MNdArray<uint8_t>& array, uint8_t edgeStep, uint8_t diagonalStep);

// ChamferDistance on dist whose weights at pixel i are +w1, +w2 where the image's value at i
// is at or above `level` and -w1, -w2 below it. False unless dist and the image hold pixels
// of the same rows and columns.
bool ChamferSignedByLevel(MImage32* dist, const MImage16& image, uint8_t edgeStep,
                          uint8_t diagonalStep, float level);
