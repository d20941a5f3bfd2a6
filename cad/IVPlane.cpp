#include "cad/IVPlane.h"

#include <algorithm>
#include <new>

#include "objects/IVEngine.h"

MDynClass IVPlane::classIVPlane = MDynClass::RegisterTagged(
    "IVPlane", "PLANE", 1, 0, &IVPlane::Create, "IVSTLBased", "IVPlaneSource");
MDynClass IVParPlane::classIVParPlane =
    MDynClass::Register("IVParPlane", &IVParPlane::Create, "IVParSTLBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVPlane::Create() { return new (std::nothrow) IVPlane; }

IVPlane::IVPlane() : IVPlane(PlaneShape{}) { TakeName("Plane", nameCounter); }

IVPlane::IVPlane(const PlaneShape& shape) : IVObject(5), IVCadShapeSurface(5, shape) {}

IVPlane::IVPlane(const float point[3], const float normal[3]) : IVPlane(PlaneShape{}) {
  std::copy(point, point + 3, shape_.point);
  std::copy(normal, normal + 3, shape_.normal);
}

IVPlane::IVPlane(const float p1[3], const float p2[3], const float p3[3]) : IVPlane(PlaneShape{}) {
  const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  std::copy(p1, p1 + 3, shape_.point);
  shape_.normal[0] = a[1] * b[2] - a[2] * b[1];
  shape_.normal[1] = a[2] * b[0] - a[0] * b[2];
  shape_.normal[2] = a[0] * b[1] - a[1] * b[0];
}

void IVPlane::GetPoint(float point[3]) const { std::copy(shape_.point, shape_.point + 3, point); }

void IVPlane::GetNormal(float normal[3]) const {
  std::copy(shape_.normal, shape_.normal + 3, normal);
}

void IVPlane::PrepareHitTest(IVEngine& engine) { engine.SetTransformForObject(*this, 0); }

MObjectRef IVPlane::CreatePar() const { return MObjectRef("IVParPlane"); }

void IVPlane::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                             float& maxZ) const {
  float box[6];
  shape_.GetBoundingBox(box);
  SplitBox(box, minX, maxX, minY, maxY, minZ, maxZ);
}

bool IVPlane::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  (void)tolerance;
  return shape_.BuildMesh(mesh);
}

bool IVPlane::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void* IVPlane::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVPlane) return static_cast<IVPlane*>(this);
  if (descriptor == &IVPlaneSource::classIVPlaneSource) return static_cast<IVPlaneSource*>(this);
  return IVSTLBased::Cast(descriptor);
}

MDynBase* IVParPlane::Create() { return new (std::nothrow) IVParPlane; }

MDynBase* IVParPlane::CreateNew() const { return Duplicate(*this, classIVParPlane); }

const MDynClass* IVParPlane::GetDynClass() const { return &classIVParPlane; }

void* IVParPlane::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParPlane ? static_cast<IVParPlane*>(this)
                                        : IVParSTLBased::Cast(descriptor);
}
