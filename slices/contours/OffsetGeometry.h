#pragma once
// The geometric steps of contour offsetting on int32 points: distances, the direction test of
// offset edges, the offset position of a vertex, segment crossings beyond segment ends, and the
// offset points of one vertex. Directions follow the layer model: y up, the left normal of
// (dx, dy) is (−dy, dx), and a positive distance moves a contour to the left of its running
// direction.
//
// Every result that becomes a contour point is checked against the int32 range; a point that
// would leave it is reported, never converted.
#include <cstdint>

#include "foundation/Point2i.h"
#include "slices/contours/ContourPoints.h"

// Euclidean distance.
double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
double PointDistance(const Point2i& a, const Point2i& b);

// True when any of the four pointers is null; false when a = b or c = d; otherwise true when
// the edge c → d does not run against a → b on either axis: (d.x − c.x)·(b.x − a.x) >= 0 and
// (d.y − c.y)·(b.y − a.y) >= 0 (the signs of the products, so nothing overflows).
bool SameDirection(const Point2i* a, const Point2i* b, const Point2i* c, const Point2i* d);

// The offset position of vertex `cur` between `prev` and `next` by d: the crossing of the
// edge prev → cur and the edge cur → next, each moved by d along its left normal, rounded
// (halves away from zero). The crossing is computed from the exact normals and rounded once.
// Parallel edges (straight on or reversed) give cur moved along the second edge's normal. An
// edge of zero length takes the other edge's direction; both of zero length give cur. False,
// `corner` unchanged, when the rounded point lies outside the int32 range.
bool OffsetCorner(const Point2i& prev, const Point2i& cur, const Point2i& next, int32_t d,
                  Point2i& corner);

// The distance of p from the line through a and b, positive on its left; 0 when a = b.
double SignedLineDistance(const Point2i& p, const Point2i& a, const Point2i& b);

// MeetSegments of the pair as the offsetting asks it: returns the kind (0, 1, 2, 4) and, in
// `found`, whether the lines meet: then (x, y) holds their crossing (the shared end point where
// the segments share one, the first overlap point for collinear ones), also when the kind is 0.
// A segment of zero length gives 0 and found false.
int SegmentCrossing(double& x, double& y, bool& found, const Point2i& a1, const Point2i& a2,
                    const Point2i& b1, const Point2i& b2);

// True when the lines of a → b and d → c meet (SegmentCrossing) at a point p, a != b, p lies at
// b or beyond it as seen from a on each axis, p differs from c, and p lies between c and d on
// each axis. p is returned in (x, y).
bool CrossingBeyondEnd(double& x, double& y, const Point2i& a, const Point2i& b, const Point2i& c,
                       const Point2i& d);
// True when the lines of a → b and d → c meet at a point p, a != b, c != d, and p lies at b or
// beyond it as seen from a and at c or beyond it as seen from d, on each axis.
bool CrossingBeyondBoth(double& x, double& y, const Point2i& a, const Point2i& b, const Point2i& c,
                        const Point2i& d);

// What OffsetVertex did.
enum class VertexOffset {
  kKept,        // the offset edge that ends here runs like its source edge
  kReversed,    // it runs against its source edge, or has no length
  kOutOfRange,  // an offset point would leave the int32 range; nothing was appended
};

// Appends the offset points of vertex `cur` to `out` (room for 3 more points): with the vertex
// angle θ (VertexAngle), a corner sharper than 40 degrees whose outside faces the offset (θ < 40
// with d > 0, or θ > 320 with d < 0) becomes three points at distance |d| from cur: the ends p1
// and p3 of the two offset edges and p2 on the bisector between them (p1 alone when the two
// meet); any other vertex the single point OffsetCorner. A point equal to the last one of
// `out` is not appended. When `out` held a point before, the vertex then reports whether the
// offset edge from that point to the new last one runs against prev → cur (SameDirection); an
// edge of no length counts as reversed.
VertexOffset OffsetVertex(const Point2i& prev, const Point2i& cur, const Point2i& next, int32_t d,
                          ContourPoints& out);

// cur + trunc((to − cur)·factor), each coordinate: a point on the line from cur through `to`.
// False, `point` unchanged, when it lies outside the int32 range.
bool PointTowards(const Point2i& cur, const Point2i& to, double factor, Point2i& point);
