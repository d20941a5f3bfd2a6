#pragma once
// The contour filters of a polyline list: small contours, duplicate, flat and close points,
// short contours, grid snapping, removal by type code and the coarsening of contours far
// outside a box. Coordinates are internal units (1/10000 mm), angles degrees.
//
// The filters work in place: points are compacted inside their arrays, which are then shrunk
// to the kept count (a shrink the system refuses leaves the larger block, which is harmless),
// so none of them needs memory and none can fail halfway. Removing a polyline frees it; unless
// stated, the list box is not recomputed after a removal.
#include <cstdint>

#include "slices/MPolylineList.h"
#include "slices/MSliceBox.h"

// Removes every polyline with fewer points than `limit` taken as an unsigned 16-bit value;
// with innerOnly only polylines whose outer flag is 0 are candidates.
void RemoveSmall(MPolylineList& list, int32_t limit, bool innerOnly);

// With the limit raised to 2 when below: RemoveSmall(limit); then, in every closed polyline
// (kind 1), each point equal to the point before it (the first compared with the last) is
// dropped, and in every open polyline (kind 0) each point after the first that equals the
// point before it; polylines of other kinds are left alone; RemoveSmall(limit) again.
void RemoveDuplicatePoints(MPolylineList& list, int32_t limit);

// The direction angle of a step: for dx ≠ 0 trunc(trunc(atan2(dy, dx)·180/π + 180) mod 360)
// (0 … 359); for dx = 0: 270 when dy > 0, 90 when dy < 0, 180 for no step.
int16_t StepDirectionAngle(float dx, float dy);

// In every polyline of more than 2 points, each inner point whose turn t (the difference of the
// incoming and outgoing direction angles, less 180 when above 180) is ≤ minAngle or ≥ maxAngle
// is overwritten with the point before it; then RemoveDuplicatePoints(2).
void RemoveFlatPoints(MPolylineList& list, int32_t minAngle, int32_t maxAngle);

// With distance ≥ 1: RemoveSmall(3); in every polyline, from a reference starting at the last
// point, each point whose truncated distance from the reference is below `distance` is
// overwritten with the reference, every other point becoming the reference; then
// RemoveDuplicatePoints(3). A distance below 1 changes nothing.
void RemoveClosePoints(MPolylineList& list, int32_t distance);

// The sum of the segment lengths, with the closing segment when the kind byte is non-zero,
// accumulated in double and truncated toward zero.
int32_t PolylineLength(const MPolyline& polyline);

// Removes every polyline whose length is below `limit`, compared unsigned; innerOnly as in
// RemoveSmall.
void RemoveShorterThan(MPolylineList& list, int32_t limit, bool innerOnly);

// Replaces every coordinate c by round(c / step)·step (halves away from zero), then
// RemoveDuplicatePoints(3). A step below 1 changes nothing; a product beyond the int32 range
// keeps the coordinate.
void SnapToGrid(MPolylineList& list, int32_t step);

// Removes every polyline whose type code equals `code`, then recomputes the box.
void RemoveByTypeCode(MPolylineList& list, uint8_t code);

// Coarsens what lies far outside `box` (tolerance t, d = |t|, the box widened by 8d on every
// side): 0, nothing changed, when the list box lies within the widened box. Otherwise
// RemoveSmall(3); in every polyline, going once round from its first point inside the widened
// box, a point outside it that differs from the last kept point by less than 50d in both x and
// y is overwritten with that point; then RemoveDuplicatePoints(2), RemoveSmall(3), the box
// recomputed → 1. A polyline without a point inside the widened box ends the pass at once → 1,
// the polylines after it untouched.
int SimplifyOutsideBox(MPolylineList& list, const MSliceBox& box, int32_t tolerance);
