#pragma once
// Contours of a slice image as the closed polylines of a slice layer: every iso-line of the
// image at a level is walked cell by cell (surface/ContourWalk.h) and every crossed grid edge
// gives one point, with no simplification. Outer boundaries and holes are traced alike, each
// as its own contour; a single pixel above the level is circled counter-clockwise (below,
// right, above, left of it). Outer/inner and orientation are left to the layer model.
//
// Coordinates are int32 in 1/10000 mm: the crossing point P (pixel units, single precision)
// becomes X = trunc(P.x * pixelSize * 10000), Y = trunc(P.y * pixelSize * 10000), formed in
// double; pixel (c, r) lies at (c * pixelSize, r * pixelSize) mm.
//
// Failures of a walk are warning boxes and the scan goes on: a cell without exit shows
// "IMA-Error 1 in contour finding", a contour of 100000 steps "IMA-Error 2 in contour
// finding". The stopped contour keeps the points gathered so far and is marked open.
#include <cstdint>

#include "foundation/MIntList.h"

class MEdgeMarks;
class MImage16;
struct MPolyline;
struct MSliceLayer;

// Sets the image's outer one-pixel frame to 0 (the caller's pixels change), so that every
// contour closes inside the image, and fills the layer: its old polylines are freed, its box
// starts at maxX = maxY = -10000000, minX = minY = 10000000 and grows over every point, its z
// is the image's position tag, and each contour of the pixels >= level + 1 (L = level + 0.1)
// becomes one closed polyline (kind 1, the last point repeating the first), in the order the
// scan finds them. The polyline list's box is the layer's box. → the number of contours; 0,
// with the layer empty, for an image without pixels or when memory runs out first. When
// `memoryFailed` is given it tells the two apart: it becomes true when memory ran out at any
// point of the scan (the layer may then hold only some contours, or cut ones), else false.
int32_t TraceLayerContours(MSliceLayer& layer, MImage16& image, uint16_t level, float pixelSize,
                           bool* memoryFailed = nullptr);

// Traces the one contour that starts on edge `edge` of cell (c, r) at the float level L into
// `node` (its points replaced), growing the layer's box, with the marks of the running scan
// (allocated for the image's size). → true when the contour closed; false, with the warning
// above, when the walk stopped; false without a warning, the node untouched, when the start
// lies outside the grid, the start edge is no crossing or the sizes do not fit. When memory
// for the points runs out the contour is open and `memoryFailed` (when given) becomes true.
bool TraceLayerContour(MSliceLayer& layer, MPolyline* node, const MImage16& image,
                       MEdgeMarks& marks, int32_t c, int32_t r, int edge, float level,
                       float pixelSize, bool* memoryFailed = nullptr);

// Moves the points of `list` (key x, companion y) into `node`: its count becomes the list's
// count, its points a zero-initialised block filled in list order, and every list node is
// freed. A list whose nodes do not number its count is an internal contradiction: the fatal
// box "aant_punten = %ud" ends the program. → false, with the node unchanged and the list
// freed, when the block cannot be allocated.
bool PointListToPolyline(MIntPairList* list, MPolyline* node);
