/*
 * Ties a cylinder's shape to the framework: mesh, bounding box and hit test are passed on to
 * shape_. Box and hit test use the shape's own values, not the triangles, so they follow a change
 * made through GetShape even before RebuildMesh has run. Picking reaches IsHitAt through
 * IVCadSurface::HitTest, which has already carried the point into object coordinates.
 */
#include "cad/IVCylinder.h"

#include <new>

#include "objects/IVEngine.h"

MDynClass IVCylinder::classIVCylinder =
    MDynClass::RegisterTagged("IVCylinder", "CYL", 1, 0, &IVCylinder::Create, "IVSTLBased");
MDynClass IVParCylinder::classIVParCylinder =
    MDynClass::Register("IVParCylinder", &IVParCylinder::Create, "IVParSTLBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVCylinder::Create() { return new (std::nothrow) IVCylinder; }

IVCylinder::IVCylinder() : IVCylinder(CylinderShape{}) { TakeName("Cylinder", nameCounter); }

// The first 5 is the one that counts, as the most derived class constructs the virtual base
// IVObject.
IVCylinder::IVCylinder(const CylinderShape& shape) : IVObject(5), IVCadShapeSurface(5, shape) {}

MObjectRef IVCylinder::CreatePar() const { return MObjectRef("IVParCylinder"); }

void IVCylinder::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                                float& maxZ) const {
  float box[6];
  shape_.GetBoundingBox(box);
  SplitBox(box, minX, maxX, minY, maxY, minZ, maxZ);
}

bool IVCylinder::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  return shape_.BuildMesh(mesh, tolerance);
}

bool IVCylinder::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void* IVCylinder::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVCylinder) return static_cast<IVCylinder*>(this);
  // Goes on to IVSTLBased, the registered base; the C++ steps between have no descriptor.
  return IVSTLBased::Cast(descriptor);
}

MDynBase* IVParCylinder::Create() { return new (std::nothrow) IVParCylinder; }

MDynBase* IVParCylinder::CreateNew() const { return Duplicate(*this, classIVParCylinder); }

const MDynClass* IVParCylinder::GetDynClass() const { return &classIVParCylinder; }

void* IVParCylinder::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParCylinder ? static_cast<IVParCylinder*>(this)
                                           : IVParSTLBased::Cast(descriptor);
}
