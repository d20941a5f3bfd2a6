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

IVPlane::IVPlane(const PlaneShape& shape) : IVObject(5), IVCadSurface(5), shape_(shape) {}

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
  minX = box[0];
  maxX = box[1];
  minY = box[2];
  maxY = box[3];
  minZ = box[4];
  maxZ = box[5];
}

bool IVPlane::WriteFields(MBinaryFile& stream) const { return shape_.WriteFields(stream); }

bool IVPlane::ReadFields(MBinaryFile& stream, uint32_t available) {
  return shape_.ReadFields(stream, available);
}

bool IVPlane::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  (void)tolerance;
  return shape_.BuildMesh(mesh);
}

bool IVPlane::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void IVPlane::MoveShape(const MTransform& t) { shape_.ApplyTransform(t); }

bool IVPlane::CopyFrom(const IVSTLBased& other) {
  if (!IVSTLBased::CopyFrom(other)) return false;
  if (const IVPlane* source = From(const_cast<IVSTLBased*>(&other))) shape_ = source->shape_;
  return true;
}

bool IVPlane::TakeStateFrom(MDynBase& read) {
  IVPlane* other = From(&read);
  if (other == nullptr || !IVSTLBased::TakeStateFrom(read)) return false;
  shape_ = other->shape_;
  return true;
}

bool IVPlane::Write(MBinaryFile& stream) { return WriteRecord(stream, classIVPlane); }

bool IVPlane::Read(MBinaryFile& stream) { return ReadRecord(stream, classIVPlane); }

const MDynClass* IVPlane::GetDynClass() const { return &classIVPlane; }

void* IVPlane::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVPlane) return static_cast<IVPlane*>(this);
  if (descriptor == &IVPlaneSource::classIVPlaneSource) return static_cast<IVPlaneSource*>(this);
  return IVSTLBased::Cast(descriptor);
}

IVPlane* IVPlane::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVPlane*>(object->Cast(&classIVPlane)) : nullptr;
}

MDynBase* IVParPlane::Create() { return new (std::nothrow) IVParPlane; }

MDynBase* IVParPlane::CreateNew() const { return Duplicate(*this, classIVParPlane); }

const MDynClass* IVParPlane::GetDynClass() const { return &classIVParPlane; }

void* IVParPlane::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParPlane ? static_cast<IVParPlane*>(this)
                                        : IVParSTLBased::Cast(descriptor);
}
