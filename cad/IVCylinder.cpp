#include "cad/IVCylinder.h"

#include <algorithm>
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

IVCylinder::IVCylinder(const CylinderShape& shape) : IVObject(5), IVCadSurface(5), shape_(shape) {}

MObjectRef IVCylinder::CreatePar() const { return MObjectRef("IVParCylinder"); }

void IVCylinder::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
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

bool IVCylinder::WriteFields(MBinaryFile& stream) const { return shape_.WriteFields(stream); }

bool IVCylinder::ReadFields(MBinaryFile& stream, uint32_t available) {
  return shape_.ReadFields(stream, available);
}

bool IVCylinder::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  return shape_.BuildMesh(mesh, tolerance);
}

bool IVCylinder::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void IVCylinder::MoveShape(const MTransform& t) { shape_.ApplyTransform(t); }

bool IVCylinder::CopyFrom(const IVSTLBased& other) {
  if (!IVSTLBased::CopyFrom(other)) return false;
  if (const IVCylinder* source = From(const_cast<IVSTLBased*>(&other))) shape_ = source->shape_;
  return true;
}

bool IVCylinder::TakeStateFrom(MDynBase& read) {
  IVCylinder* other = From(&read);
  if (other == nullptr || !IVSTLBased::TakeStateFrom(read)) return false;
  shape_ = other->shape_;
  return true;
}

bool IVCylinder::Write(MBinaryFile& stream) { return WriteRecord(stream, classIVCylinder); }

bool IVCylinder::Read(MBinaryFile& stream) { return ReadRecord(stream, classIVCylinder); }

const MDynClass* IVCylinder::GetDynClass() const { return &classIVCylinder; }

void* IVCylinder::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVCylinder) return static_cast<IVCylinder*>(this);
  return IVSTLBased::Cast(descriptor);
}

IVCylinder* IVCylinder::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVCylinder*>(object->Cast(&classIVCylinder)) : nullptr;
}

MDynBase* IVParCylinder::Create() { return new (std::nothrow) IVParCylinder; }

MDynBase* IVParCylinder::CreateNew() const { return Duplicate(*this, classIVParCylinder); }

const MDynClass* IVParCylinder::GetDynClass() const { return &classIVParCylinder; }

void* IVParCylinder::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParCylinder ? static_cast<IVParCylinder*>(this)
                                           : IVParSTLBased::Cast(descriptor);
}
