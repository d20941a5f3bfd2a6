#pragma once
// IVCone: the cone frustum: an axis segment from point 1 to point 2 with a radius at each end; a
// persistent visualisation object of the CAD module, shown as a closed triangle mesh rebuilt from
// its shape (ConeShape, cad/CadShapes.h) with the tolerance 0.1 mm, and its drawing record
// IVParCone. The mesh is derived data and is not stored; a copy (CreateNew) takes the common parts,
// the mesh and the shape.
//
// Every construction by the class record takes the next "Cone %lu" name from the class's
// counter (never reset).
//
// Registered as "IVCone", tag "CONE", version 1.0, base "IVSTLBased", with a create function;
// IVObject pass mask 0. The record and the rules are IVCadSurface's.
#include <cstdint>

#include "cad/CadShapes.h"
#include "cad/IVCadSurface.h"
#include "foundation/MDynClass.h"
#include "surface/objects/IVParSTLBased.h"

class IVCone : public IVCadShapeSurface<IVCone, ConeShape> {
 public:
  static MDynClass classIVCone;
  static MDynBase* Create();

  // Zero geometry, named by the counter.
  IVCone();

  // A new "IVParCone".
  MObjectRef CreatePar() const override;
  // The cone keeps the framework's mouse defaults: never hit, no commands.
  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;

  static const MDynClass& Descriptor() { return classIVCone; }
  void* Cast(const MDynClass* descriptor) override;

 protected:
  bool BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const override;
  bool IsHitAt(const float q[3]) const override;

 private:
  // Geometry set directly: no name from the counter.
  explicit IVCone(const ConeShape& shape);
};

// The drawing record of cones: IVParSTLBased's; not stored.
// Registered as "IVParCone", base "IVParSTLBased", with a create function.
class IVParCone : public IVParSTLBased {
 public:
  static MDynClass classIVParCone;
  static MDynBase* Create();

  IVParCone() = default;

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
