#pragma once
// MPlanarPatch: a region of nearly coplanar triangles grown one vertex and triangle at a time.
// It keeps the point sums of its vertices and their least-squares plane, a distance and a
// cosine tolerance, and the triangles and vertices taken so far (500 of each at most).
//
// Growing is a hand-over between Classify and Commit: Classify tries a candidate vertex on a
// scratch copy of the sums and plane, and Commit takes that scratch fit over when the caller
// accepts the vertex. The scratch records belong to the patch, so patches grown side by side
// do not disturb each other.
//
// Candidates are told apart by their first flag byte (MVertex::mark): 0 means not yet in the
// patch. The caller sets and clears that byte.
#include <cstdint>

#include "foundation/LeastSquares.h"
#include "surface/mesh/MPlane.h"

class MPlanarPatch {
 public:
  static constexpr int32_t kCapacity = 500;

  // Classify results.
  static constexpr int kFarOffInAngle = 0;
  static constexpr int kRejected = 1;
  static constexpr int kAcceptedKnownVertex = 3;
  static constexpr int kAcceptedNewVertex = 4;
  static constexpr int kFitsButFull = 5;

  MPlaneFitSums sums;
  MPlane plane;
  double distanceTolerance = 0.0;
  double cosineTolerance = 0.0;
  MTriangle* triangles[kCapacity] = {};
  int32_t triangleCount = 0;
  MVertex* vertices[kCapacity] = {};
  int32_t vertexCount = 0;

  // Sums reset, plane and tolerances zero, no triangles or vertices.
  MPlanarPatch() = default;

  // Whether either array holds 500 entries.
  bool IsFull() const { return triangleCount >= kCapacity || vertexCount >= kCapacity; }

  // Adds the triangle's three vertices to the sums and the vertex array and the triangle to the
  // triangle array, refits the plane and turns it over (all four values negated) when the
  // triangle's normal points against it → true. False, nothing changed, when the arrays have
  // no room for it.
  bool AddTriangle(MTriangle& t);

  // How the vertex v with the normal t of its candidate triangle fits the patch, with k the
  // cosine tolerance, k2 = 2k² − 1 (the cosine of twice the angle) and e the distance
  // tolerance. Patch full: patch normal · t < k2 → 0, < k → 1, |plane at v| > e → 1, else 5.
  // v new (mark 0): v joins the scratch sums, the scratch plane is refitted and turned to the
  // patch's side; |scratch plane at v| > e → 1; scratch normal · t < k2 → 0, < k → 1; a patch
  // vertex farther than e from the scratch plane → 1; no triangles yet → 4; a patch triangle
  // whose normal has a dot product below k with the scratch normal → 1; else 4. v in the patch:
  // patch normal · t < k2 → 0, ≥ k → 3, else 1.
  int Classify(const MVertex& v, const float normal[3]);

  // Takes the result of the last Classify over: with a vertex, the scratch sums and plane
  // become the patch's and the vertex is appended; with a triangle, it is appended. Nothing
  // when the patch is full.
  void Commit(MVertex* v, MTriangle* t);

  // Distance of the point from the patch's plane.
  template <IntegerPoint P>
  double Distance(const P& p) const {
    return plane.Distance(p);
  }

 private:
  MPlaneFitSums scratchSums_;
  MPlane scratchPlane_;
};
