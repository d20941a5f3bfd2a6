#include "cad/IVCone.h"

#include <algorithm>
#include <new>

#include "objects/IVEngine.h"

MDynClass IVCone::classIVCone =
    MDynClass::RegisterTagged("IVCone", "CONE", 1, 0, &IVCone::Create, "IVSTLBased");
MDynClass IVParCone::classIVParCone =
    MDynClass::Register("IVParCone", &IVParCone::Create, "IVParSTLBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVCone::Create() { return new (std::nothrow) IVCone; }

IVCone::IVCone() : IVCone(ConeShape{}) { TakeName("Cone", nameCounter); }

IVCone::IVCone(const ConeShape& shape) : IVObject(0), IVCadSurface(0), shape_(shape) {}

MObjectRef IVCone::CreatePar() const { return MObjectRef("IVParCone"); }

uint32_t IVCone::HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                         uint32_t modeId) {
  return IVObjectMouse::HitTest(record, engine, x, y, z, modeId);
}

bool IVCone::OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) {
  return IVObjectMouse::OnPopupCommand(commandId, record, engine);
}

bool IVCone::WriteFields(MBinaryFile& stream) const { return shape_.WriteFields(stream); }

bool IVCone::ReadFields(MBinaryFile& stream, uint32_t available) {
  return shape_.ReadFields(stream, available);
}

bool IVCone::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  return shape_.BuildMesh(mesh, tolerance);
}

bool IVCone::IsHitAt(const float q[3]) const {
  (void)q;
  return false;
}

void IVCone::MoveShape(const MTransform& t) { shape_.ApplyTransform(t); }

bool IVCone::CopyFrom(const IVSTLBased& other) {
  if (!IVSTLBased::CopyFrom(other)) return false;
  if (const IVCone* source = From(const_cast<IVSTLBased*>(&other))) shape_ = source->shape_;
  return true;
}

bool IVCone::TakeStateFrom(MDynBase& read) {
  IVCone* other = From(&read);
  if (other == nullptr || !IVSTLBased::TakeStateFrom(read)) return false;
  shape_ = other->shape_;
  return true;
}

bool IVCone::Write(MBinaryFile& stream) { return WriteRecord(stream, classIVCone); }

bool IVCone::Read(MBinaryFile& stream) { return ReadRecord(stream, classIVCone); }

const MDynClass* IVCone::GetDynClass() const { return &classIVCone; }

void* IVCone::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVCone) return static_cast<IVCone*>(this);
  return IVSTLBased::Cast(descriptor);
}

IVCone* IVCone::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVCone*>(object->Cast(&classIVCone)) : nullptr;
}

MDynBase* IVParCone::Create() { return new (std::nothrow) IVParCone; }

MDynBase* IVParCone::CreateNew() const { return Duplicate(*this, classIVParCone); }

const MDynClass* IVParCone::GetDynClass() const { return &classIVParCone; }

void* IVParCone::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParCone ? static_cast<IVParCone*>(this)
                                       : IVParSTLBased::Cast(descriptor);
}
