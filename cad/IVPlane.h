#pragma once
// IVPlane: the plane: a point and a normal, shown as a square of half side 50 mm around the point;
// a persistent visualisation object of the CAD module, shown as a closed triangle mesh rebuilt from
// its shape (PlaneShape, cad/CadShapes.h) with the tolerance 0.1 mm, and its drawing record
// IVParPlane. The mesh is derived data and is not stored; a copy (CreateNew) takes the common
// parts, the mesh and the shape.
//
// Every construction by the class record takes the next "Plane %lu" name from the class's
// counter (never reset).
//
// Registered as "IVPlane", tag "PLANE", version 1.0, bases "IVSTLBased", "IVPlaneSource", with a
// create function; IVObject pass mask 5. The record and the rules are IVCadSurface's.
#include <cstdint>

#include "cad/CadShapes.h"
#include "cad/IVCadSurface.h"
#include "foundation/MDynClass.h"
#include "objects/IVPlaneSource.h"
#include "surface/objects/IVParSTLBased.h"

class IVPlane : public IVCadShapeSurface<IVPlane, PlaneShape>, public IVPlaneSource {
 public:
  static MDynClass classIVPlane;
  static MDynBase* Create();

  // Zero geometry, named by the counter.
  IVPlane();
  // Geometry set directly, size 50, no name from the counter: a point and a normal, or three
  // points (the first the plane's point, the normal (p2 − p1) × (p3 − p1), not normalised).
  IVPlane(const float point[3], const float normal[3]);
  IVPlane(const float p1[3], const float p2[3], const float p3[3]);

  // IVPlaneSource.
  void GetPoint(float point[3]) const override;
  void GetNormal(float normal[3]) const override;

  // A new "IVParPlane".
  MObjectRef CreatePar() const override;
  // The shape's box (CadShapes.h).
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;

  static const MDynClass& Descriptor() { return classIVPlane; }
  // The plane's own From (IVPlaneSource::From gives the interface).
  using IVCadShapeSurface::From;
  void* Cast(const MDynClass* descriptor) override;

 protected:
  bool BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const override;
  bool IsHitAt(const float q[3]) const override;
  // The plane makes its own transform the engine's current one first.
  void PrepareHitTest(IVEngine& engine) override;

 private:
  // Geometry set directly: no name from the counter.
  explicit IVPlane(const PlaneShape& shape);
};

// The drawing record of planes: IVParSTLBased's, drawn from both sides (triangle count 5); not
// stored. Registered as "IVParPlane", base "IVParSTLBased", with a create function.
class IVParPlane : public IVParSTLBased {
 public:
  static MDynClass classIVParPlane;
  static MDynBase* Create();

  IVParPlane() { count = 5; }

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
