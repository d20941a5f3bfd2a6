#include "cad/IVNurbsCurve.h"

#include <cinttypes>
#include <new>

#include "cad/CadShapes.h"
#include "foundation/MBinaryFile.h"
#include "foundation/Point3.h"

MDynClass IVNurbsCurve::classIVNurbsCurve = MDynClass::RegisterTagged(
    "IVNurbsCurve", "FFCURV", 1, 0, &IVNurbsCurve::Create, "IVCurveBased");
MDynClass IVParNurbsCurve::classIVParNurbsCurve =
    MDynClass::Register("IVParNurbsCurve", &IVParNurbsCurve::Create, "IVParCurveBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVNurbsCurve::Create() { return new (std::nothrow) IVNurbsCurve; }

IVNurbsCurve::IVNurbsCurve() : IVObject(5) {
  MString name;
  name.Format("Nurbs Curve %" PRIu32, ++nameCounter);
  SetName(name.c_str());
}

void IVNurbsCurve::GetDefinition(MNurbsCurve& definition) const { definition = nurbs_.Get(); }

void IVNurbsCurve::SetDefinition(const MNurbsCurve& definition) { nurbs_.Take(definition); }

void IVNurbsCurve::Rebuild(float) { nurbs_.Sample(points); }

void IVNurbsCurve::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                                  float& maxZ) const {
  float box[6];
  nurbs_.GetBoundingBox(box);
  SplitBox(box, minX, maxX, minY, maxY, minZ, maxZ);
}

MObjectRef IVNurbsCurve::CreatePar() const { return MObjectRef("IVParNurbsCurve"); }

bool IVNurbsCurve::Write(MBinaryFile& stream) { return WriteRecord(stream, classIVNurbsCurve); }

bool IVNurbsCurve::Read(MBinaryFile& stream) { return ReadRecord(stream, classIVNurbsCurve); }

bool IVNurbsCurve::HasFields() const { return nurbs_.IsUsable(); }

bool IVNurbsCurve::WriteFields(MBinaryFile& stream) const { return nurbs_.WriteFields(stream); }

bool IVNurbsCurve::ReadFields(MBinaryFile& stream, uint32_t available) {
  return nurbs_.ReadFields(stream, available);
}

bool IVNurbsCurve::CopyFieldsFrom(const IVCadCurve& other) {
  return nurbs_.CopyFrom(static_cast<const IVNurbsCurve&>(other).nurbs_);
}

bool IVNurbsCurve::IsHitAt(const float q[3]) const {
  return IsNearCurve(Point3f(q[0], q[1], q[2]), 1.0f);
}

void IVNurbsCurve::MoveFields(const MTransform& t) { nurbs_.ApplyTransform(t); }

const MDynClass* IVNurbsCurve::GetDynClass() const { return &classIVNurbsCurve; }

void* IVNurbsCurve::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVNurbsCurve ? static_cast<IVNurbsCurve*>(this)
                                          : IVCadCurve::Cast(descriptor);
}

IVNurbsCurve* IVNurbsCurve::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVNurbsCurve*>(object->Cast(&classIVNurbsCurve))
                           : nullptr;
}

MDynBase* IVParNurbsCurve::Create() { return new (std::nothrow) IVParNurbsCurve; }

MDynBase* IVParNurbsCurve::CreateNew() const { return Duplicate(*this, classIVParNurbsCurve); }

const MDynClass* IVParNurbsCurve::GetDynClass() const { return &classIVParNurbsCurve; }

void* IVParNurbsCurve::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParNurbsCurve ? static_cast<IVParNurbsCurve*>(this)
                                             : IVParCurveBased::Cast(descriptor);
}
