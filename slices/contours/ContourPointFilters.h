#pragma once
// The clean-up steps of contour offsetting: each removes points of one closed contour that
// carry no shape (straight, repeated, near and out-of-line points) or tames sharp spikes.
// Coordinates are internal units (1/10000 mm); angles come from VertexAngle, and the turning
// measure t of a vertex (TurningMeasure) is 0 for a full reversal and π for a straight one.
//
// A step that ends "replace if more than 2" replaces the contour's points by the new ones only
// when more than 2 remain and leaves the contour as it was otherwise, so apart from
// RemoveCoincidentPoints no step reduces a contour to 2 points or fewer. Each builds its result
// in a new array: false means memory ran out, and the contour is then unchanged.
#include <cstdint>

#include "slices/MPolyline.h"
#include "slices/MPolylineList.h"

// Contours of fewer than 3 points are left alone. Every point whose t (with its neighbours of
// the input, not the kept ones) is within 0.0001 of 0 or of π goes. Replace if more than 2.
bool RemoveStraightPoints(MPolyline& contour);

// For 2 or more points: point 0 and every following point that differs from the last one kept;
// then the last one kept goes when it equals point 0 and at least 2 remain. The points are
// replaced whenever one remains.
bool RemoveCoincidentPoints(MPolyline& contour);

// For 3 or more points and tolerance e >= 0: point 0 is the anchor and stays; trailing points
// within e of point 0 go first; then every following point further than e from the anchor stays
// and becomes the anchor, the others go. Replace if more than 2.
bool ReduceEqualPoints(MPolyline& contour, int32_t e);

// Nothing when e <= 0 or for fewer than 4 points. A window (prev, a, b, next) runs once round
// the contour: an edge a → b longer than e, or one whose ends offset by d keep its direction
// (OffsetCorner, SameDirection), or one that ends the round, gives a; any other edge (one of no
// length included) is collapsed into one point between a and b, weighted towards the end whose
// vertex angle is further from 180, and the window moves past both. Replace if more than 2.
bool MergeNearPoints(MPolyline& contour, int32_t e, int32_t d);

// For 3 or more points: keeps points 0 and 1, then walks on from the last two kept points and
// keeps a point where the next one would leave the line through them by more than e (the
// deviation truncated), and the last point. Replace if more than 2. ReduceData does the same on
// the reversed contour and reverses it back, so the contour is reduced forwards and backwards.
bool ReduceDataForward(MPolyline& contour, int32_t e);
bool ReduceData(MPolyline& contour, int32_t e);

// For 3 or more points, each point with its input neighbours (θ its vertex angle): a straight
// or reversing point (t within 0.0001 of π or 0) goes; a corner from which the offset by d
// moves away (d > 0 and θ < 180, or d < 0 and θ > 180) or with t >= 0.1 stays; a sharper
// corner into which the offset moves is moved along its longer edge to the shorter edge's
// length from the vertex (dropped when both are equally long). Replace if more than 2.
bool SmoothSpikes(MPolyline& contour, int32_t d);

// RemoveStraightPoints on every polyline of the list; ReduceData with the tolerance on every
// one (nothing for a tolerance <= 0); ReduceEqualPoints with tolerance 0 on every one, until it
// no longer changes it (at most as many times as it has points). False when memory ran out;
// the polylines done by then stay done.
bool RemoveStraightPointsInList(MPolylineList& list);
bool ReduceDataInList(MPolylineList& list, int32_t tolerance);
bool ReduceEqualPointsInList(MPolylineList& list);
