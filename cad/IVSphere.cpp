#include "cad/IVSphere.h"

#include <algorithm>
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

IVSphere::IVSphere(const SphereShape& shape) : IVObject(5), IVCadSurface(5), shape_(shape) {}

MObjectRef IVSphere::CreatePar() const { return MObjectRef("IVParSphere"); }

void IVSphere::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                              float& maxZ) const {
  float box[6];
  shape_.GetBoundingBox(box);
  minX = box[0];
  maxX = box[1];
  minY = box[2];
  maxY = box[3];
  minZ = box[4];
  maxZ = box[5];
}

bool IVSphere::WriteFields(MBinaryFile& stream) const { return shape_.WriteFields(stream); }

bool IVSphere::ReadFields(MBinaryFile& stream, uint32_t available) {
  return shape_.ReadFields(stream, available);
}

bool IVSphere::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  return shape_.BuildMesh(mesh, tolerance);
}

bool IVSphere::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void IVSphere::MoveShape(const MTransform& t) { shape_.ApplyTransform(t); }

bool IVSphere::CopyFrom(const IVSTLBased& other) {
  if (!IVSTLBased::CopyFrom(other)) return false;
  if (const IVSphere* source = From(const_cast<IVSTLBased*>(&other))) shape_ = source->shape_;
  return true;
}

bool IVSphere::TakeStateFrom(MDynBase& read) {
  IVSphere* other = From(&read);
  if (other == nullptr || !IVSTLBased::TakeStateFrom(read)) return false;
  shape_ = other->shape_;
  return true;
}

bool IVSphere::Write(MBinaryFile& stream) { return WriteRecord(stream, classIVSphere); }

bool IVSphere::Read(MBinaryFile& stream) { return ReadRecord(stream, classIVSphere); }

const MDynClass* IVSphere::GetDynClass() const { return &classIVSphere; }

void* IVSphere::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVSphere) return static_cast<IVSphere*>(this);
  return IVSTLBased::Cast(descriptor);
}

IVSphere* IVSphere::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVSphere*>(object->Cast(&classIVSphere)) : nullptr;
}

MDynBase* IVParSphere::Create() { return new (std::nothrow) IVParSphere; }

MDynBase* IVParSphere::CreateNew() const { return Duplicate(*this, classIVParSphere); }

const MDynClass* IVParSphere::GetDynClass() const { return &classIVParSphere; }

void* IVParSphere::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParSphere ? static_cast<IVParSphere*>(this)
                                         : IVParSTLBased::Cast(descriptor);
}
