#pragma once
// IVSphere: the sphere: a centre and a radius; a persistent visualisation object of the CAD module,
// shown as a closed triangle mesh rebuilt from its shape (SphereShape, cad/CadShapes.h) with the
// tolerance 0.1 mm, and its drawing record IVParSphere. The mesh is derived data and is not stored;
// a copy (CreateNew) takes the common parts, the mesh and the shape.
//
// Every construction by the class record takes the next "Sphere %lu" name from the class's
// counter (never reset).
//
// Registered as "IVSphere", tag "SPHERE", version 1.0, base "IVSTLBased", with a create function;
// IVObject pass mask 5. The record and the rules are IVCadSurface's.
#include <cstdint>

#include "cad/CadShapes.h"
#include "cad/IVCadSurface.h"
#include "foundation/MDynClass.h"
#include "surface/objects/IVParSTLBased.h"

class IVSphere : public IVCadShapeSurface<IVSphere, SphereShape> {
 public:
  static MDynClass classIVSphere;
  static MDynBase* Create();

  // Zero geometry, named by the counter.
  IVSphere();

  // A new "IVParSphere".
  MObjectRef CreatePar() const override;
  // The shape's box (CadShapes.h).
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;

  static const MDynClass& Descriptor() { return classIVSphere; }
  void* Cast(const MDynClass* descriptor) override;

 protected:
  bool BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const override;
  bool IsHitAt(const float q[3]) const override;

 private:
  // Geometry set directly: no name from the counter.
  explicit IVSphere(const SphereShape& shape);
};

// The drawing record of spheres: IVParSTLBased's; not stored.
// Registered as "IVParSphere", base "IVParSTLBased", with a create function.
class IVParSphere : public IVParSTLBased {
 public:
  static MDynClass classIVParSphere;
  static MDynBase* Create();

  IVParSphere() = default;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
