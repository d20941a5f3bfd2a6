#pragma once
// TriangleReduction: thins a triangle mesh by vertex removal. A vertex whose fan of triangles
// is flat within a tolerance, or whose fan is folded only along a straight feature edge through
// it, is removed and the hole is triangulated again from its ring of neighbours. Several passes
// run with a tolerance growing from a fraction to the full value, so the flattest vertices go
// first.
//
// Vertex classes (a feature edge joins two triangles of the fan whose unit normals have a dot
// product below cos(angle)):
//   1  closed fan, no feature edge: removed when the vertex and every ring vertex lie within
//      the pass tolerance of their least-squares plane (or exactly in one plane) and the ring
//      can be triangulated;
//   2  closed fan with one feature edge: kept;
//   3  open fan (a border vertex), or a vertex with triangles outside its fan: kept;
//   4  closed fan with two feature edges, to ring vertices a and b: removed when its distance
//      from the line ab is within the pass tolerance and both halves of the ring (a … b and
//      b … a) can be triangulated;
//   5  closed fan with three or more feature edges (a corner): kept.
//
// A ring is triangulated by ear clipping in a fixed order, in the plane of the projection code
// (PlanarProjection.h) of the fan's first triangle: a corner that is not strictly convex
// makes the triangulation fail and the vertex stays. A new triangle that has a twin in the
// opposite orientation cancels with it (both go), so no double-sided sliver remains. A removal
// never joins two ring vertices that are already joined by an edge outside the fan, which would
// give an edge more than two triangles, and never leaves a new triangle folded flat onto the
// triangle across one of its ring edges (their normals opposite): removing the last vertex of a
// small closed shell on one side of a plane would otherwise flatten it into a double-sided
// sheet of no volume; such a vertex stays and the shell keeps its volume.
//
// A mesh that is one piece of a larger closed surface (the surface calculation reduces its
// surface chunk by chunk, each ending in open borders in the plane of a slice) can be told to
// keep every vertex whose fan stands on a border all round and out of its ring's plane: no
// edge of its ring has a triangle across it. The flat lid that would replace the fan lies where
// the next piece begins, whose reduction may lay the same lid there facing the other way, so
// that a small closed shell cut by the chunk border (a one-voxel island in the border slice)
// would end as a double-sided sheet of no volume. For the same reason a vertex out of its
// ring's plane stays when a new triangle would have all three corners on a border: it would lie
// in the plane where the piece ends, as the lid of a small shell flattened over several
// removals does.
//
// Within a pass the vertices are visited in vertex-set order (ascending z, x, y); a vertex
// next to a removed one is not visited again in that pass. Vertex marks (MVertex::mark: 0 not
// visited, 1 next to a removal, 2 removed) and the low six flag bits are the work space of a
// run and are 0 afterwards. Removed vertices stay in the vertex set with no triangle.
//
// The passes run on a compact copy of the mesh (ReductionMesh.h), written back at the end with
// the same triangle order and incident order as removals made on the mesh itself would give.
#include <cstdint>

class MTriangleMesh;

class TriangleReduction {
 public:
  // Largest accepted parameters; larger ones are taken as these.
  static constexpr int32_t kMaxTolerance = 1000000;  // units, 100 mm
  static constexpr int32_t kMaxIterations = 1000;
  static constexpr double kMaxAngle = 60.0;

  // As after Init, with angle 0.
  TriangleReduction();

  // Mesh none, tolerance 1000 units (0.1 mm), iterations 5.
  void Init();

  // Reduces the mesh: the tolerance (units) is clamped to 0 … 100 mm, the iterations to
  // 0 … 1000 and the feature angle (degrees) to 0 … 60 (a NaN angle as 0); pass k of the
  // iterations (k = 0, 1, …) uses the tolerance trunc((k + 1) × tolerance / iterations). Each
  // pass is a progress step over the number of vertices. At the end the vertex marks are
  // cleared and the triangle pool is emptied (MTrianglePool::Trim(0)).
  // → the number of vertices removed; −1 when memory ran out: while copying or writing back
  // the mesh is then as it was, during a pass it holds the removals made up to then, with at
  // most one vertex whose hole was left partly filled.
  int32_t Run(MTriangleMesh& mesh, int32_t tolerance, int32_t iterations, double angle);

  // Whether Run keeps the vertices whose fan stands on a border all round (above); off at
  // construction, left as it is by Init.
  void SetKeepBorderCaps(bool keep) { keepBorderCaps_ = keep; }
  bool KeepsBorderCaps() const { return keepBorderCaps_; }
  // Whether the passes are progress steps (as Run says); on at construction, left as it is by
  // Init. A reduction on a thread other than the one that shows the progress turns it off.
  void SetShowsProgress(bool shows) { showsProgress_ = shows; }

  MTriangleMesh* Mesh() const { return mesh_; }
  int32_t Tolerance() const { return tolerance_; }
  double Angle() const { return angle_; }
  int32_t Iterations() const { return iterations_; }

 private:
  MTriangleMesh* mesh_ = nullptr;
  int32_t tolerance_ = 0;
  double angle_ = 0.0;
  int32_t iterations_ = 0;
  bool keepBorderCaps_ = false;
  bool showsProgress_ = true;
};
