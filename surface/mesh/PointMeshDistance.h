#pragma once
// Distance from a point to a triangle mesh, by visiting every live triangle (no spatial index;
// a triangle whose vertex box lies beyond the best distance so far is passed over).
// Points and results are in the mesh's integer units (1/10000 mm), computed in double.
#include "surface/mesh/MTriangleMesh.h"

// The distance from (x, y, z) to the triangle. The point A + s·e1 + t·e2 of the triangle's
// plane (e1 = B − A, e2 = C − A) nearest to the point is found by Cramer's rule and (s, t)
// clamped into the triangle: s < 0 → s = 0 and t into [0, 1]; t < 0 → t = 0 and s into [0, 1];
// otherwise t − s > 1 → (0, 1), s − t > 1 → (1, 0), s + t > 1 → ((1 + s − t)/2, (1 − s + t)/2),
// the step onto the edge B–C along (1, −1) in parameter space, not the perpendicular foot.
// The largest double for a degenerate triangle (zero normal).
double PointTriangleDistance(const MTriangle& triangle, double x, double y, double z);

// The smallest PointTriangleDistance over the mesh's live triangles, in list order; of equal
// distances the first wins. `nearest` receives the winning triangle and is written only when a
// triangle improves on the largest double, so it is left untouched for a mesh without
// triangles or with only degenerate ones; the result is then the largest double.
double PointTriangleDistanceAt(const MTriangleMesh& mesh, double x, double y, double z,
                               const MTriangle*& nearest);
