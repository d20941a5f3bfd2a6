#pragma once
// IVCylinder: the finite circular cylinder: an axis segment from point 1 to point 2 and a radius; a
// persistent visualisation object of the CAD module, shown as a closed triangle mesh rebuilt from
// its shape (CylinderShape, cad/CadShapes.h) with the tolerance 0.1 mm, and its drawing record
// IVParCylinder. The mesh is derived data and is not stored; a copy (CreateNew) takes the common
// parts, the mesh and the shape.
//
// Every construction by the class record takes the next "Cylinder %lu" name from the class's
// counter (never reset).
//
// Registered as "IVCylinder", tag "CYL", version 1.0, base "IVSTLBased", with a create function;
// IVObject pass mask 5. The record and the rules are IVCadSurface's.
#include <cstdint>

#include "cad/CadShapes.h"
#include "cad/IVCadSurface.h"
#include "foundation/MDynClass.h"
#include "surface/objects/IVParSTLBased.h"

class IVCylinder : public IVCadShapeSurface<IVCylinder, CylinderShape> {
 public:
  static MDynClass classIVCylinder;
  static MDynBase* Create();

  // Zero geometry, named by the counter.
  IVCylinder();

  // A new "IVParCylinder".
  MObjectRef CreatePar() const override;
  // The shape's box (CadShapes.h).
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;

  static const MDynClass& Descriptor() { return classIVCylinder; }
  void* Cast(const MDynClass* descriptor) override;

 protected:
  bool BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const override;
  bool IsHitAt(const float q[3]) const override;

 private:
  // Geometry set directly: no name from the counter.
  explicit IVCylinder(const CylinderShape& shape);
};

// The drawing record of cylinders: IVParSTLBased's; not stored.
// Registered as "IVParCylinder", base "IVParSTLBased", with a create function.
class IVParCylinder : public IVParSTLBased {
 public:
  static MDynClass classIVParCylinder;
  static MDynBase* Create();

  IVParCylinder() = default;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
