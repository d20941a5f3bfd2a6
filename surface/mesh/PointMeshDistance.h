#pragma once
// Distance from a point to a triangle mesh, by visiting every live triangle (a triangle whose
// vertex box lies beyond the best distance so far is passed over). A search that repeats on an
// unchanged mesh uses surface/mesh/TriangleDistanceIndex.h, which answers the same.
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

// The box of the triangle's vertices.
void TriangleBox(const MTriangle& triangle, int32_t low[3], int32_t high[3]);
// The squared distance from (x, y, z) to the box low … high (0 inside): a lower bound of the
// squared distance to any point in the box.
double BoxDistanceSquared(const int32_t low[3], const int32_t high[3], double x, double y,
                          double z);
// A box whose squared distance exceeds this cannot hold a triangle nearer than `best`: every
// point PointTriangleDistance measures to lies in the triangle, and the margin keeps rounding
// from passing over a triangle that would win by it.
inline double PruneBeyondSquared(double best) { return best * best * (1.0 + 1e-9) + 1.0; }
