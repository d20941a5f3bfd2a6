#include "cad/IVNurbsCurve.h"

#include <cfloat>
#include <cinttypes>
#include <new>

#include "cad/CadShapes.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/Point3.h"
#include "objects/IVEngine.h"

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

bool IVNurbsCurve::ApplyTransform(const MTransform& t) {
  if (GetDependencyCount() != 0) return true;
  nurbs_.ApplyTransform(t);
  return IVCurveBased::ApplyTransform(t);
}

uint32_t IVNurbsCurve::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  if (z == -FLT_MAX) return 0;
  engine.SetTransformForObject(*this, 0);
  float q[3] = {x, y, z};
  engine.DeviceToObject(q[0], q[1], q[2]);
  return IsNearCurve(Point3f(q[0], q[1], q[2]), 1.0f) ? 1 : 0;
}

bool IVNurbsCurve::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  return RunCadPopupCommand(*this, commandId, engine);
}

MDynBase* IVNurbsCurve::CreateNew() const {
  bool copied = true;
  MDynBase* made =
      CreateFilledCopy<IVNurbsCurve>(&classIVNurbsCurve, [this, &copied](IVNurbsCurve& copy) {
        static_cast<IVDependency&>(copy) = *this;
        copy.CopySourcesFrom(*this);
        copied = copy.CopyCurveFrom(*this) && copy.nurbs_.CopyFrom(nurbs_);
      });
  if (made != nullptr && !copied) {
    delete made;
    return nullptr;
  }
  return made;
}

bool IVNurbsCurve::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  if (!BeginPart(stream, classIVNurbsCurve, outer) || !WriteData(stream)) return false;
  if (!nurbs_.IsUsable()) return outer.EndChunk(stream);
  return BeginData(stream, classIVNurbsCurve, data) && nurbs_.WriteFields(stream) &&
         EndPart(stream, data, outer);
}

bool IVNurbsCurve::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVNurbsCurve);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVCurveBased) && !ReadData(stream)) return false;
  if (!part.FindData()) return true;
  return nurbs_.ReadFields(stream, part.GetData().GetLength());
}

bool IVNurbsCurve::TakeStateFrom(MDynBase& read) {
  IVNurbsCurve* other = From(&read);
  return other != nullptr && IVCurveBased::TakeStateFrom(read) && nurbs_.CopyFrom(other->nurbs_);
}

const MDynClass* IVNurbsCurve::GetDynClass() const { return &classIVNurbsCurve; }

void* IVNurbsCurve::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVNurbsCurve ? static_cast<IVNurbsCurve*>(this)
                                          : IVCurveBased::Cast(descriptor);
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
