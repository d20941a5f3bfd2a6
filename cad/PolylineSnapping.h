#pragma once
// What the surface query handlers read from the polylines near a query point (the sharp-edge
// lines of meshes, the result polylines of sections): the straight stretch through a node, for
// a line target, and the circle fitted by local least squares to the stretch around a node,
// for a circle target. All lengths are in mesh units (1/10000 mm).
//
// A polyline is handed over as its points in order and whether it is closed: in a closed one
// the first node follows the last; in an open one the first has no previous node and the last
// no next. Walks never pass a node twice.
#include <cstdint>
#include <vector>

#include "foundation/Point3.h"

class MDynBase;

struct SnapChain {
  std::vector<Point3f> points;
  bool closed = false;
};

// The stretch (p0, p1) from node `node`: it starts with the node and its next (or, for the last
// node of an open polyline, its previous and the node), then grows forward while each further
// point turns the direction p0 → p1 by less than 0.035 rad, and backward likewise; points equal
// to the end reached are passed over. Always succeeds; a polyline of one point gives p0 = p1.
void FindStraightStretch(const SnapChain& chain, uint32_t node, Point3f& p0, Point3f& p1);

struct LocalCircle {
  Point3f centre;
  Point3f normal;  // unit normal of the fitted plane
  float radius = 0.0f;
  std::vector<Point3f> points;  // the accepted points in polyline order
};

// The circle fitted to the points around node `node`, taken one at a time from whichever end
// fits the circle so far better, while the error stays within a shrinking bound (τ from 0.2):
// a plane refitted every ten points, an algebraic circle in that plane after every point. → true
// with the circle; false, `out` emptied, when fewer than 4 points were taken, the circle is not
// finite (or its radius above 1e20), a segment is longer than 0.6 r, more than half the length
// is straight, or the arc is shorter than 0.43 r.
bool FitLocalCircle(const SnapChain& chain, uint32_t node, LocalCircle& out);

// The snapping targets: a point (IVPoint), a line (IVLine) or a circle (IVCircle).
enum class SnapTarget { kNone, kPoint, kLine, kCircle };
SnapTarget SnapTargetOf(MDynBase* target);

// The chain's candidate at `node`, as the snapping handlers collect them: the polyline's points
// and the index of the node nearest the query point.
struct SnapCandidate {
  SnapChain chain;
  uint32_t node = 0;
};

// Shapes a point, line or circle target from the candidates (query point q and lengths in mesh
// units; the target gets millimetres) → true with `distance` (mm) set:
//   point   the first candidate's point; distance = best
//   line    the straight stretch of every candidate (FindStraightStretch), keeping the one whose
//           infinite line passes strictly nearest to q; its ends become the line's points, the
//           line's polyline is rebuilt when `rebuildLine`; distance = that line distance, or
//           best when `distanceToPoint`
//   circle  FitLocalCircle from the first candidate: centre, normal, radius and the fitted
//           points (false, the circle untouched, when the fit fails); distance = best
// False for another kind of target or no candidate.
bool SnapTargetTo(MDynBase* target, const std::vector<SnapCandidate>& candidates, const float q[3],
                  double best, bool rebuildLine, bool distanceToPoint, float& distance);
