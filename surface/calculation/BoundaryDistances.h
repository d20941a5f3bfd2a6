#pragma once
// Boundary distances of a slice: every iso-line of the slice at a level, or around a band of
// grey values, is walked cell by cell (surface/ContourWalk.h), and the two pixels at the ends
// of every crossed grid edge receive their signed distance to the crossing point along the
// edge, in 1/100 pixel, positive on the inside. A pixel next to several crossed edges keeps
// the value of smallest magnitude (the first on equal magnitudes). Every other pixel holds
// 32000: no distance known yet. These seed the signed distance images
// (surface/SignedDistance.h) and the slices of the 3DD volume file.
//
// Per crossing at the float level L on the edge from A to B, each end p gets
// d = trunc(100 (v(p) - L) / |v(B) - v(A)|), negated for a crossing of the band's upper bound.
//
// Precondition of the scans: the outer one-pixel frame of the input holds one value (callers
// set it to 0), so no contour runs along the frame. Without it the contours that reach the
// frame end early with the missing-exit warning; nothing is read or written outside the
// grids.
//
// Failures of a walk are warning boxes, and the scan goes on with the next contour: a cell
// without exit "IMA-Error 5 in contour finding" ("    IMA-Error 5 in contour finding", with
// four leading spaces, from the band tracer on images), a contour of 100000 steps "IMA-Error 6
// in contour finding". The distances written before stay.
#include <cstdint>

#include "foundation/MNdArray.h"

class MEdgeMarks;
class MImage16;
class MImage32;

// Sizes dist like the image (rows, columns and position tag), fills it with 32000 and writes
// the distances of the region of pixels >= level (L = the float nearest level - 0.1) → false
// when the image has no pixels or memory runs out.
bool TraceImageContour(MImage32* dist, const MImage16& image, uint16_t level);

// The same for the band low..high (positive inside the band): a crossing of the lower bound
// uses L = low - 0.1, one of the upper bound L = high + 0.1 (the nearest floats), and one
// contour may run along both. The walks classify the edges exactly as the scan does, so a band
// from 0 holds the pixels of value 0. low > high are swapped; with high = 65535 this is exactly
// TraceImageContour(dist, image, low).
bool TraceImageContours(MImage32* dist, const MImage16& image, uint16_t low, uint16_t high);

// The band form on arrays: dist is sized (W, H) like the bytes (a 2D array of W columns and
// H rows), filled with 32000 and given the distances of the band low..high; low > high
// lowers low to high. False, dist unchanged, when the bytes are not a 2D array holding
// W x H elements (W and H at most 65535); false also when memory runs out.
bool SliceBandBoundaryDistances(const MNdArray<uint8_t>& bytes, MNdArray<int32_t>& dist,
                                uint8_t low, uint8_t high);

// One contour each, from the start cell (c, r) and its edge, into a dist of the image's size,
// with the marks of the running scan (allocated W x H). The level form takes the float level
// L; the band forms the band. → false, writing nothing, when the sizes do not fit, the start
// cell lies outside the grid or the start edge is no crossing; true otherwise, also when the
// walk ended on one of the warnings.
bool TraceLevelDistances(MImage32* dist, const MImage16& image, MEdgeMarks& marks, int32_t c,
                         int32_t r, int edge, float level);
bool TraceBandDistances(MImage32* dist, const MImage16& image, MEdgeMarks& marks, int32_t c,
                        int32_t r, int edge, uint16_t low, uint16_t high);
bool SliceTraceBandDistances(const MNdArray<uint8_t>& bytes, MNdArray<int32_t>& dist,
                             MEdgeMarks& marks, int32_t c, int32_t r, int edge, uint8_t low,
                             uint8_t high);

// The band crossing of an edge whose ends hold a and b: 1 when one end lies below low and the
// other within low..high, 2 when one lies above high and the other within the band, else 0
// (both inside, both outside, or below against above).
int ClassifyBandEdge(int32_t a, int32_t b, int32_t low, int32_t high);

// Stores d at pixel (c, r) when |d| is smaller than the magnitude held there. A pixel outside
// the image or array changes nothing.
void KeepNearerDistance(MImage32* dist, int32_t c, int32_t r, int32_t d);
void KeepNearerDistance(MNdArray<int32_t>& dist, int32_t c, int32_t r, int32_t d);
