#pragma once
// Primitive shapes as triangle meshes, centred on the origin with their axis along z: boxes,
// frusta (cylinders, cones, pyramids, prisms) and spheres, for the CAD and implant objects.
// Lengths are int32 units of 1/10000 mm.
//
// The segment count for a radius r and a chord tolerance t: t > r is replaced by r / 10; with
// θ = acos(1 − t / r), n = 4 · trunc(π / (4θ)) + 8 (at least 8, a multiple of 4), so that no
// polygon edge lies farther than t from the true circle. r < 10 or t ≤ 0 has no count (θ would
// be 0), nor has a count above 65532, which the 16-bit triangle count of a pole or cap centre
// vertex could not hold.
#include <cstdint>

class MTriangleMesh;

// The segment count n(r, t); 0 when there is none.
int32_t SegmentCount(int32_t r, int32_t t);

// The builders of MTriangleMesh on a new mesh → the mesh, or null (nothing allocated) when the
// shape is refused or memory ran out.
MTriangleMesh* MakeSphereMesh(int32_t r, int32_t t);
MTriangleMesh* MakeCylinderMesh(int32_t r, int32_t h, int32_t t);
MTriangleMesh* MakeConeMesh(int32_t r1, int32_t r2, int32_t h, int32_t t);
MTriangleMesh* MakeFrustumMesh(int32_t r1, int32_t r2, int32_t n, int32_t h);
MTriangleMesh* MakeBoxMesh(int32_t sx, int32_t sy, int32_t sz);

// From a record of floats: kind (0 box, 1 cylinder, 2 cone, 3 pyramid, 4 prism, 5 sphere),
// centre x, y, z in mm, then the kind's values in mm: box sx, sy, sz; cylinder h, r, t; cone h,
// r1, r2, t; pyramid h, r1, r2 and the segment count; prism h, r and the segment count; sphere
// r, t. The shape is built in a new mesh named "Box%02d.stl", "Cilinder%02d.stl",
// "Cone%02d.stl", "Piramid%02d.stl", "Prism%02d.stl" or "Sphere%02d.stl" with a counter per
// kind (from 0, raised after each use), moved to the centre, its corner points set. Null for
// another kind, for a value that is not a finite number or does not fit the mesh units, a
// segment count below 3, or a refused shape.
MTriangleMesh* MakePrimitive(const float record[8]);
