#pragma once
// Contour offsetting: every closed contour of a polyline list moved sideways by a distance, so
// that the part the contours describe grows or shrinks, after the contour has been cleaned of
// points that carry no shape. Support generation grows and shrinks layers with OffsetLayer;
// the conversion engine cleans its layers without moving them (OffsetLayerForConversion).
//
// Sign of the distance: a positive layer distance D grows the part. Each contour is moved by
// d = D when its outer flag equals its orientation byte and by −D otherwise, to the left of its
// running direction for d > 0: with classified contours (outer 1 clockwise, inner 0
// counter-clockwise) every outer contour moves outward and every hole into itself.
//
// The clean-up steps and their tolerances come from the program-wide contour fixer parameters
// (FixParams, its `reduction`): each tolerance factor times |d| (in internal units, computed in
// single precision) gives a tolerance, truncated. Contours that cross themselves after moving
// are rebuilt by ContourList::SplitAtCrossings.
//
// Program-wide state, used by one offsetting call at a time: FixParams() and offsetFactor. The
// calls that change settings for their duration put every value back before they return.
#include <cstdint>

#include "slices/contours/MFixParams.h"
#include "slices/MPolyline.h"
#include "slices/MPolylineList.h"

// The share of the distance by which contours are moved: trunc(d × offsetFactor). With a factor
// of 0 or below no contour is moved or split. 1 at start; kept in no file.
extern float offsetFactor;

// Offsets the closed contours of `source` by D into `result`, whose previous contents are
// freed; `source` is not changed. D = 0 cleans only, with tolerances scaled for d = ±10000;
// INT32_MIN is taken as −INT32_MAX.
// Two passes over `source` in list order: first the polylines whose outer flag is 0 when D > 0
// (holes) and 1 when D < 0, then those with the other value; polylines with any other outer
// flag and polylines without points are left out. Each contour is copied and cleaned
// (RemoveStraightPoints; ReduceEqualPoints, ReduceDataForward with ReduceData, and
// RemoveCoincidentPoints with MergeNearPoints when their flags are set; Normalize when the loop
// flag is set and ComputeAreaAndOrientation finds it crossing itself). A moving run then moves
// it (OffsetContour), splits it when the loop flag is set or it crosses itself
// (SplitAtCrossings, mode 1 for an outer contour with D > 0 and a hole with D < 0), drops it
// when it degenerated and passes the pieces to AssignSplitFlags. A clean-up run keeps a contour's
// points from before the cleaning when the cleaning changed its class. Every resulting node with
// points is appended to `result`, whose box is then recomputed. False when memory ran out;
// `result` is then empty.
bool OffsetContourList(MPolylineList& result, const MPolylineList& source, int32_t D);

// OffsetContourList with the settings as they stand: D in internal units.
bool OffsetLayer(MPolylineList& result, const MPolylineList& source, int32_t D);

// The conversion engine's clean-up of `list` in place (called with D = 0): equal-point and data
// reduction on with the parameter pair chosen by the filter status (kFilterFine, kFilterCoarse,
// kFilterFurther; any other value keeps the current parameters), loop removal off,
// offsetFactor 0; the near-point settings as they stand. Every changed setting is put back.
// False when memory ran out; `list` is then unchanged.
bool OffsetLayerForConversion(MPolylineList& list, int32_t D);

// OffsetContourList with `reduction` in place of the program-wide reduction settings, which are
// put back afterwards.
bool OffsetLayerWithSettings(MPolylineList& result, const MPolylineList& source, int32_t D,
                             const MFixReduction& reduction);

// OffsetContourList with offsetFactor 0 and the data reduction parameter 0.1, both put back
// afterwards: the contours are cleaned with tolerances scaled by D and not moved.
bool CleanLayerContours(MPolylineList& result, const MPolylineList& source, int32_t D);

// Moves one contour by d. 0 when it moved (or d is 0 or the slot null); a positive number when
// it degenerated: the number of points when fewer than 3 are left after the clean-up of
// RemoveCoincidentPoints and SmoothSpikes, 1 when an offset point would leave the int32 range,
// and the number of reversed edges when no vertex's offset kept its direction (the contour is
// then freed and the slot null). Edges whose offset runs against them are repaired
// (RepairCollapsedEdges) and the contour offset again, until none does; each round removes
// points, so the rounds end. -1 when memory ran out (the contour is then as the clean-up left
// it).
int32_t OffsetContour(MPolyline*& slot, int32_t d);

// Rebuilds the n-point contour in the slot around its reversed edges: `flags[k]` counts the
// reversed offset edges at vertex k, `firstGood` is the first vertex after 0 whose incoming edge
// kept its direction (−1: none, and the contour is freed and the slot set to null). Walking
// once round from firstGood, unflagged vertices are copied and each run of flagged vertices from
// cur to end (the next vertex flagged exactly once) is replaced by one or two points: where the
// lines of the edges before and after the run meet beyond them, or by the run's ends. False
// when memory ran out or a replacing point would leave the int32 range (the contour is then
// unchanged).
bool RepairCollapsedEdges(MPolyline*& slot, const int32_t* flags, int32_t n, int32_t firstGood);

// Sets or drops the pieces of an offset contour against its source: c is 2 when the source's
// orientation byte is 1, else 1. A single piece whose ComputeAreaAndOrientation is not c is
// freed (the slot null); of several pieces, those whose class is c get the source's outer flag
// and the others the opposite one, so pieces running against it become holes of an outer
// contour or islands in a hole.
void AssignSplitFlags(const MPolyline& source, MPolyline*& pieces);
