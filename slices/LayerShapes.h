#pragma once
// Shapes and refinements of layer contents: circles, point paths from hatch segments, closing,
// midpoint smoothing and arc refinement of polylines, the collapse of offset segments that turned
// against their source, and an orientation test from the extreme points. Coordinates are
// internal units (1/10000 mm), angles degrees (π taken as 3.14159265359).
//
// Operations that allocate have every new array before they replace any: on false (memory ran
// out) everything is as it was.
#include <cstdint>

#include "slices/MHatchList.h"
#include "slices/MPolylineList.h"

// With radius ≠ 0 and 0 < step ≤ 45: n = trunc(360/step) points at the angles 0, step, 2·step …
// (summed in single precision), x = trunc(cos·radius) + cx, y = trunc(sin·radius) + cy, as a
// closed polyline of type code 1 appended at the tail, the box recomputed. Nothing for another
// radius or step.
bool AddCircle(MPolylineList& list, int32_t radius, int32_t cx, int32_t cy, float step);
// The same points as one hatch node of `kind` appended to the list.
bool AddCircle(MHatchList& list, int32_t radius, int32_t cx, int32_t cy, float step, int8_t kind);
// The n points of AddCircle, x first, as a block of the C heap that the caller frees → null with
// n = 0 for a radius of 0 or a step outside (0, 45], null with n ≠ 0 when memory ran out.
int32_t* CirclePoints(int32_t radius, int32_t cx, int32_t cy, float step, int32_t& n);

// Turns the node's segments into one point path in place: the start of the first segment; at
// each junction the end of the segment before and the start of the one after, each twice when
// they lie less than `threshold` apart; the end of the last segment. A node without a whole
// segment is left alone.
bool HatchToPath(MHatch& hatch, double threshold);

// Appends a copy of its first point to every polyline that has points.
bool CloseAll(MPolylineList& list);

// Every polyline of n ≥ 1 points becomes n + 1 points: the first, the midpoints of consecutive
// pairs (their sum halved toward zero), the last.
bool MidpointSmooth(MPolylineList& list);

// With factor f ≥ 2 inserts f − 1 points into every segment (the closing one too when the kind
// is 1): at t = k/f between points i and i + 1, (1 − t)·A + t·B truncated toward zero, with A the
// point InterpolateOnArc(i, t) and B InterpolateOnArc(i + 1, −(1 − t)) on the arcs through the
// neighbouring vertices. A polyline of fewer than 2 points, or f < 2, is left alone.
bool RefinePolyline(MPolyline& polyline, int32_t factor);

// Walks `offsets` and the chain from `sources` in step (polylines of the same point count n ≥ 3
// taken as offset Q and source P; pairs of other counts are passed over). For i = 1 … n (mod n):
// when SegmentsTurn says P's segment i − 1 → i and Q's segment i → i + 1 turn against each other,
// Q's points i and i + 1 become the crossing of Q's segments i − 1 → i and i + 1 → i + 2, or,
// without a crossing, point i + 1 takes point i's value and point i that of point i − 1.
void CollapseTurnedSegments(MPolylineList& offsets, const MPolyline* sources);

// An orientation test from the first points of smallest and largest x (a, b) and y (c, d): true
// for a clockwise polyline with the y axis up. When the extremes coincide pairwise (a = d and
// c = b, or b = d and c = a) the first point off the line a → b decides: true when it lies above
// the line on the way from a to b, or below it on the way back; none off the line, or a = b at
// the same position, gives true. Otherwise the cyclic order of a, d, b, c decides.
bool OrientationByExtremes(const MPolyline& polyline);
