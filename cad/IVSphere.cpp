#include "cad/IVSphere.h"

#include <new>

#include "objects/IVEngine.h"

MDynClass IVSphere::classIVSphere =
    MDynClass::RegisterTagged("IVSphere", "SPHERE", 1, 0, &IVSphere::Create, "IVSTLBased");
MDynClass IVParSphere::classIVParSphere =
    MDynClass::Register("IVParSphere", &IVParSphere::Create, "IVParSTLBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVSphere::Create() { return new (std::nothrow) IVSphere; }

IVSphere::IVSphere() : IVSphere(SphereShape{}) { TakeName("Sphere", nameCounter); }

IVSphere::IVSphere(const SphereShape& shape) : IVObject(5), IVCadShapeSurface(5, shape) {}

MObjectRef IVSphere::CreatePar() const { return MObjectRef("IVParSphere"); }

void IVSphere::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                              float& maxZ) const {
  float box[6];
  shape_.GetBoundingBox(box);
  SplitBox(box, minX, maxX, minY, maxY, minZ, maxZ);
}

bool IVSphere::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  return shape_.BuildMesh(mesh, tolerance);
}

bool IVSphere::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void* IVSphere::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVSphere) return static_cast<IVSphere*>(this);
  return IVSTLBased::Cast(descriptor);
}

MDynBase* IVParSphere::Create() { return new (std::nothrow) IVParSphere; }

MDynBase* IVParSphere::CreateNew() const { return Duplicate(*this, classIVParSphere); }

const MDynClass* IVParSphere::GetDynClass() const { return &classIVParSphere; }

void* IVParSphere::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParSphere ? static_cast<IVParSphere*>(this)
                                         : IVParSTLBased::Cast(descriptor);
}
