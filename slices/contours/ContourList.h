#pragma once
// Operations on closed contours and chains of them (MPolyline nodes linked through next): the
// splitting and loop removal of self-crossing contours that contour offsetting uses, area and
// running direction, inversion and copies, and point and contour containment.
//
// Every test of position (which side, inside or outside, where segments meet) is exact on the
// int32 points.
#include <cstdint>

#include "slices/MPolyline.h"

namespace ContourList {

// Replaces the contour in `slot` by simple contours when it crosses itself. Mode 2 or 3 (and
// any other than 0 and 1), a null slot or a contour of fewer than 4 points: nothing is done.
// A contour that does not really cross itself (touches, and runs back along itself, included)
// stays as it is. Otherwise the slot receives the chain of MContourOp::Combine: the boundary
// of the region the contour winds around positively, counted clockwise when its orientation
// byte is not 0 and counter-clockwise when it is 0, so a loop that runs the wrong way is cut
// away and a region wound around twice is kept once. Every piece gets the input's outer flag,
// kind 1, type code 0 and the orientation byte of its own area sum; the slot is null when
// nothing is left. False when memory ran out: the slot is then unchanged.
bool SplitAtCrossings(int mode, MPolyline*& slot);

// For a contour of at least 4 points: cuts out the shorter loop at every real crossing of the
// contour with itself (MIntersectionList::Purge) whose loop has at most `loopLimit` segments
// (MContourOp::ResolveLoops). Offsetting passes the contour's point count, so every such loop
// goes. False when memory ran out (the contour is then unchanged).
bool Normalize(MPolyline& contour, int32_t loopLimit);

// Over the points taken cyclically, consecutive equal points skipped: the area sum S (as in
// MPolyline::AreaSum) and the turning sum T = Σ (180 − VertexAngle) over the vertices. 2 for
// fewer than 3 points; 0 when S = 0; 1 when S < 0 and |T + 360| < 10 (counter-clockwise, y up);
// 2 when S > 0 and |T − 360| < 10 (clockwise); 0 otherwise (the turning does not add up to one
// full turn: the contour crosses itself).
int ComputeAreaAndOrientation(const MPolyline& contour);

// Reverses the point order and negates the orientation byte (MPolyline::Reverse). False, and
// nothing changed, for a contour without points.
bool Invert(MPolyline& contour);

// Pushes a deep copy (the four state bytes, the count and the points) at the head of the chain
// at `head`. False, the chain unchanged, for a contour without points or when memory ran out.
bool AddContour(const MPolyline& contour, MPolyline*& head);

// The area sum S of MPolyline::AreaSum (positive for clockwise contours, y up); 0 for fewer
// than 3 points. Area is its absolute value; the list forms sum over a chain.
double SignedArea(const MPolyline& contour);
double Area(const MPolyline& contour);
double ListSignedArea(const MPolyline* head);
double ListArea(const MPolyline* head);

// Where (x, y) lies relative to the closed contour: 1 inside, 0 outside, −1 on its boundary (a
// point or segment of it). A contour without points has nothing inside.
int PointInContour(int32_t x, int32_t y, const MPolyline& contour);
// The points of `a` in order decide: true at the first one inside `b`, false at the first
// outside; points on b's boundary are passed over, and false when every point is on it.
bool ContourInContour(const MPolyline& a, const MPolyline& b);
// The same over n points (x, y pairs): AnyPointInside answers like ContourInContour;
// AllPointsOutside is true at the first point outside and false at the first inside (false when
// all lie on the boundary).
bool AnyPointInside(const int32_t* points, int32_t n, const MPolyline& contour);
bool AllPointsOutside(const int32_t* points, int32_t n, const MPolyline& contour);

// The number of other contours of the chain at `head` that contain `contour`
// (ContourInContour).
int32_t NestingDepth(const MPolyline& contour, const MPolyline* head);
// True when that depth is even for an outer contour (outer flag 1) and odd for any other.
bool IsConsistentlyNested(const MPolyline& contour, const MPolyline* head);

}  // namespace ContourList
