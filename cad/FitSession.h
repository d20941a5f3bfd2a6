#pragma once
// FitSession: fits a plane, a cylinder, a sphere or a cone to a region of a triangle surface
// that grows from one picked triangle. A seed of up to 50 nearly coplanar triangles is grown
// first (each step takes the front edge whose two triangles' normals agree best, above 0.9);
// the primitive is fitted to the vertices collected so far; then every front edge is offered
// repeatedly to the triangle on its far side, which joins when its third vertex lies within
// 0.1 mm of the primitive and its normal agrees with its neighbour's (dot product above 0.9).
// After each pass that brought new vertices the primitive is fitted again; growth stops when a
// whole pass brings none.
//
// Calling order: construct, SetSource (start triangle and mesh, both borrowed), one
// CreatePrimitive, then the result operations (and MarkRegion), destroy.
//
// Marks in the source mesh: during CreatePrimitive the session keeps its front counts and its
// collected bit in MVertex::mark and its region flag in work byte 0 of each triangle (the mesh
// tools' marks), clears them before it starts, and clears them again before it returns
// (ClearMarks), so no bit of the session's outlives it in the mesh: the vertices' flags
// (transform counter, connectivity class) and the triangles' edge-line marks are never touched.
// The region itself stays in the session's lists.
//
// Mesh coordinates are integer units of 1/10000 mm; the fits work in millimetres. Failures are
// silent (false): no source, a front that cannot be updated during the seed, too few points
// after the seed, an axis estimate without a direction, a fit value above 0.1 mm, too few
// points at the end (cylinder and sphere). Single-threaded.
#include <cstdint>

#include "cad/CCylinder.h"
#include "cad/CPlane.h"
#include "cad/CSphere.h"
#include "cad/FitFront.h"
#include "cad/MCone.h"
#include "foundation/CPointList.h"
#include "foundation/MFileName.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/PointerList.h"

class FitSession {
 public:
  enum Type : uint8_t { kPlane = 0, kCylinder = 1, kSphere = 2, kCone = 3 };

  static constexpr double kAxisTolerance = 0.00025;
  static constexpr double kFitTolerance = 2.5e-6;
  static constexpr double kDistanceLimit = 0.1;
  static constexpr double kNormalLimit = 0.9;
  static constexpr uint16_t kSeedSteps = 50;
  static constexpr uint16_t kMinimumPoints = 100;

  // Empty front and lists, no source.
  FitSession() = default;
  // Destroys the front (its nodes go back to the pool), the lists and the points.
  ~FitSession();
  FitSession(const FitSession&) = delete;
  FitSession& operator=(const FitSession&) = delete;

  void SetSource(MTriangle* start, MTriangleMesh* mesh);

  // Fits the primitive of the type (its low 8 bits; 0 plane, 1 cylinder, 2 sphere, 3 cone) to
  // the region grown from the start triangle → true with the fitted parameters in the
  // session's primitive of that type and the region in the lists. Raises the type's
  // program-wide counter first and names the session after it ("Plane1", "Cylinder2", …; a
  // failed fit uses up its number too). False for any other type (nothing changed), and on the
  // failures listed above: the region lists are then empty, except for a cylinder or sphere
  // whose region grew but stayed below 100 points (lists kept, points emptied). The points are
  // emptied in every case.
  bool CreatePrimitive(int type);

  // The plane's point ×10000 (mesh units) and its unit normal.
  void GetPlaneResult(float point[3], float normal[3]) const;
  // The cylinder's axis point ×10000, its unit axis and its radius ×10000.
  void GetCylinderResult(float point[3], float direction[3], float& radius) const;
  // The sphere's centre and radius ×10000.
  void GetSphereResult(float centre[3], float& radius) const;
  // The cone's fitted parameters (millimetres and radians); there is no result in mesh units.
  const MCone& GetCone() const { return cone_; }

  // Clears the marked flag of every triangle of the source mesh and sets it on the region's.
  void MarkRegion();
  // Clears the session's marks (front counts, collected bits, region flags) from every vertex
  // and triangle of the source mesh; ends a session's use of the mesh. Nothing without one.
  void ClearMarks();

  // "" before the first CreatePrimitive of a known type.
  const char* GetName() const { return name_.GetName() != nullptr ? name_.GetName() : ""; }
  double GetLastFitValue() const { return lastFitValue_; }
  const PointerList<MVertex>& RegionVertices() const { return regionVertices_; }
  const PointerList<MTriangle>& RegionTriangles() const { return regionTriangles_; }
  // The positions (mm) of the region vertices, in collection order; empty once
  // CreatePrimitive has returned.
  const CPointList& Points() const { return points_; }

 private:
  // The fit of one type; every failure but the one of too few final points empties the region.
  bool FitType(Type type);
  bool Fail();
  // Grows the seed: up to kSeedSteps best-agreeing front edges → false when the front cannot
  // be updated.
  bool GrowSeed();
  // One growth pass over the front with the fitted primitive.
  void GrowPass(Type type);
  CFitPrimitive& Primitive(Type type);
  // The distance (mm) of a vertex from the fitted primitive of the type.
  double DistanceOf(const MVertex& v, Type type) const;
  // The plane fitted through the region's triangle normals and the origin: its normal is the
  // axis of a cylinder (or near it, of a cone).
  CPoint3 EstimateAxis(double tolerance);
  void ResetMeshFlags();
  void ResetRegion();
  void AddVertexPoint(MVertex* v);
  void AddRegionTriangle(MTriangle* t);

  FitFront front_;
  MTriangleMesh* mesh_ = nullptr;
  MTriangle* start_ = nullptr;
  PointerList<MVertex> regionVertices_;
  PointerList<MTriangle> regionTriangles_;
  CPointList points_;
  CPlane plane_;
  CCylinder cylinder_;
  MCone cone_;
  CSphere sphere_;
  MFileName name_;
  double lastFitValue_ = 0.0;
  bool added_ = false;
};
