#pragma once
// MPlaneSection: the cut of a triangle mesh by a plane, as polylines. Every triangle that the
// plane crosses gives one segment; the segments are chained by walking from triangle to
// triangle across the crossed edges, into closed loops or, where the walk meets the mesh's
// border (or an edge it cannot follow: used by more than one triangle the same way, or turned
// against its neighbour), open chains.
//
// Sides: a vertex at the signed distance d ≥ 0 from the plane (a float, the plane's normal not
// normalised) lies on side A, one below on side B; an edge crosses when its ends lie on
// different sides. Its point is interpolated from the end with the smaller distance, so both
// triangles of the edge give the same point, and from the same float distances the sides come
// from. Consecutive equal points are kept once.
//
// Scratch: while it runs, a cut keeps every vertex's side in MVertex::mark and a visited mark in
// MTriangle::work[0] of every live triangle (the mesh tools' marks), and gives both back the
// values they had: a cut leaves the mesh exactly as it was, whatever another tool keeps there.
#include <cstdint>

#include "foundation/MBuffer.h"
#include "surface/section/MSectionPolyline.h"

class MTriangle;
class MTriangleMesh;
struct MVertex;

class MPlaneSection {
 public:
  // No mesh, no polylines, the plane all 0.
  MPlaneSection() = default;
  MPlaneSection(const MPlaneSection&) = delete;
  MPlaneSection& operator=(const MPlaneSection&) = delete;

  // The mesh to cut, not owned (null: none).
  void SetMesh(MTriangleMesh* mesh) { mesh_ = mesh; }
  MTriangleMesh* Mesh() const { return mesh_; }

  // The plane through (px, py, pz) with the normal (nx, ny, nz): stores the normal and
  // d = pz·nz + px·nx + py·ny (in double, stored as a float).
  void SetPlane(float nx, float ny, float nz, float px, float py, float pz);
  // nx, ny, nz, d.
  const float* Plane() const { return plane_; }
  // SetPlane, then Cut.
  bool Run(float nx, float ny, float nz, float px, float py, float pz);

  // Replaces the polylines by the cut of the mesh with the plane, in the order they were
  // started; without a mesh the list is just emptied. False, with the list empty, when the
  // plane puts a vertex at a distance that is not a finite float (a plane that is not finite
  // or too large) or memory runs short.
  bool Cut();

  const MSectionPolylineList& Polylines() const { return polylines_; }
  MSectionPolylineList& Polylines() { return polylines_; }

 private:
  // The signed distance of v, rounded to a float.
  float Distance(const MVertex& v) const;
  // The point where the edge p–q crosses the plane.
  bool AddEdgePoint(MSectionPolyline& line, const MVertex* p, const MVertex* q, bool atFront);
  // The chain that starts at triangle t across its edge (a, b) → false when memory ran out.
  bool Trace(MTriangle* t, MVertex* a, MVertex* b, MVertex* w);
  // Classifies the vertices and chains every crossed triangle → false as Cut.
  bool CutMarked();
  // Keeps the marks of the mesh's triangles and vertices in marks_ / puts them back.
  bool SaveMarks();
  void RestoreMarks();

  MSectionPolylineList polylines_;
  MBuffer<uint8_t> marks_;
  MTriangleMesh* mesh_ = nullptr;
  float plane_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
