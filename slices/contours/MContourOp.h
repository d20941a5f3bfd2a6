#pragma once
// The contour engine: the crossings of closed integer contours found by a sweep, the test that
// tells a real crossing from a touch, the removal of small loops and the rebuilding of a
// self-crossing contour into simple ones.
//
// Contours are MPolyline nodes whose last point joins the first; segment i runs from point i to
// point (i + 1) mod n. Every decision about how segments meet, which way a contour passes a
// point and in which order points lie on a segment is exact; only crossing points are rounded
// (to double, and to integers where they become contour points).
#include <cstdint>

#include "slices/contours/IntegerGeometry.h"
#include "slices/contours/MIntersectionList.h"
#include "slices/MPolyline.h"
#include "slices/contours/MSegmentTable.h"

struct MContourOp {
  // The sweep: takes the records of `table` in ascending min x and tests each against every
  // record still active (ascending max x) whose y range overlaps, adding an element for kinds
  // 1 and 2 and two for kind 4 (side A the active record, side B the new one). Pairs of the
  // same contour are tested too. The table's queue is sorted. False when memory ran out (the
  // list then holds the elements found so far).
  static bool FindIntersections(MIntersectionList& list, MSegmentTable& table);

  // Classifies one pair of records (MeetSegments, after a test of the y ranges) and fills
  // `out` with its elements, sides A = `a`, B = `b`; returns the kind (0, 1, 2 or 4).
  static int SegmentIntersection(const MSegmentRecord& a, const MSegmentRecord& b,
                                 MIntersection out[2]);

  // The four directions from the element's point along both contours: back to the start of
  // side A's segment (aIn), on to its end (aOut), and the same for side B. Where the point is
  // a segment's start, aIn (bIn) points to the contour point before it; where it is the end,
  // aOut (bOut) to the point after it (equal points are passed over).
  struct Directions {
    Vector2l aIn, aOut, bIn, bOut;
  };
  static Directions CrossingGeometry(const MIntersection& element);

  // True when one contour really passes from one side of the other to the other side at the
  // element's point, or runs along it the same way (marked kMarkAlong); false for a touch and
  // for a passage that runs back along the other. A kept element of a proper crossing has its
  // sides ordered so that side B crosses side A from A's left to A's right.
  static bool IsCrossing(MIntersection& element);

  // Cuts loops out of `contour` (n >= 4 points): walks the contour from point 0 (or from the
  // crossing that closes a loop over point 0) and, at each segment where a crossing of
  // `crossings` (ordered by MIntersectionList::OrderByLoops) starts a loop of at most
  // `loopLimit` segments, jumps over that loop through the crossing point (rounded). The
  // contour's points are replaced by the walk; equal consecutive points and trailing copies
  // of the first point are left out. The crossings are consumed. False when memory ran out
  // (the contour is then unchanged).
  static bool ResolveLoops(MPolyline& contour, MIntersectionList& crossings, int32_t loopLimit);

  // Rebuilds a contour that crosses itself. `crossings` are all elements FindIntersections
  // found for `contour` alone, which has no two equal consecutive points. The pieces bound the
  // region where the contour's winding number is positive, counted clockwise (y up) when
  // `clockwise`, otherwise counter-clockwise: every crossing is resolved, a region the contour
  // runs around backwards is left out, one it runs around twice is kept once. Each piece is a
  // closed contour (kind 1, type code 0, outer flag 0, orientation byte from its area sum);
  // pieces that bound the region from outside run the counted way, holes in it the other way;
  // where two pieces touch at a point they are kept apart. Pieces that round to fewer than 3
  // points or to no area are left out. The pieces are returned as a chain in `pieces` (null
  // when none is left). False when memory ran out; nothing is returned then.
  static bool Combine(const MPolyline& contour, const MIntersectionList& crossings, bool clockwise,
                      MPolyline*& pieces);
};
