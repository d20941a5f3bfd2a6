#include "cad/IVLine.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <new>

#include "cad/CadCurveRecord.h"
#include "cad/CadPopupCommands.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "objects/IVEngine.h"

MDynClass IVLine::classIVLine = MDynClass::RegisterTagged("IVLine", "LINE", 1, 0, &IVLine::Create,
                                                          "IVCurveBased", "IVLineSource");
MDynClass IVParLine::classIVParLine =
    MDynClass::Register("IVParLine", &IVParLine::Create, "IVParCurveBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVLine::Create() { return new (std::nothrow) IVLine; }

IVLine::IVLine() : IVObject(kPass3D | kPassOverlay | kPassDirect) {
  MString name;
  name.Format("Line %" PRIu32, ++nameCounter);
  SetName(name.c_str());
}

IVLine::IVLine(const float start[3], const float end[3])
    : IVObject(kPass3D | kPassOverlay | kPassDirect) {
  std::copy(start, start + 3, shape_.start);
  std::copy(end, end + 3, shape_.end);
}

void IVLine::GetStart(float point[3]) const { std::copy(shape_.start, shape_.start + 3, point); }

void IVLine::GetEnd(float point[3]) const { std::copy(shape_.end, shape_.end + 3, point); }

void IVLine::Rebuild(float) {
  const float xyz[6] = {shape_.start[0], shape_.start[1], shape_.start[2],
                        shape_.end[0],   shape_.end[1],   shape_.end[2]};
  SetPoints(xyz, 2);
}

void IVLine::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                            float& maxZ) const {
  float box[6];
  shape_.GetBoundingBox(box);
  SplitBox(box, minX, maxX, minY, maxY, minZ, maxZ);
}

MObjectRef IVLine::CreatePar() const { return CreateKeyboardCurveRecord("IVParLine"); }

bool IVLine::ApplyTransform(const MTransform& t) {
  if (GetDependencyCount() != 0) return true;
  shape_.ApplyTransform(t);
  return IVCurveBased::ApplyTransform(t);
}

uint32_t IVLine::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  if (z == -FLT_MAX) return 0;
  engine.SetTransformForObject(*this, 0);
  float q[3] = {x, y, z};
  engine.DeviceToObject(q[0], q[1], q[2]);
  return shape_.IsHit(q) ? 1 : 0;
}

bool IVLine::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  return RunCadPopupCommand(*this, commandId, engine);
}

MDynBase* IVLine::CreateNew() const {
  bool copied = true;
  MDynBase* made = CreateFilledCopy<IVLine>(&classIVLine, [this, &copied](IVLine& copy) {
    static_cast<IVDependency&>(copy) = *this;
    copy.CopySourcesFrom(*this);
    copied = copy.CopyCurveFrom(*this);
    copy.shape_ = shape_;
  });
  if (made != nullptr && !copied) {
    delete made;
    return nullptr;
  }
  return made;
}

bool IVLine::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  return BeginPart(stream, classIVLine, outer) && WriteData(stream) &&
         BeginData(stream, classIVLine, data) && shape_.WriteFields(stream) &&
         EndPart(stream, data, outer);
}

bool IVLine::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVLine);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVCurveBased) && !ReadData(stream)) return false;
  if (!part.FindData()) return true;
  return shape_.ReadFields(stream, part.GetData().GetLength());
}

bool IVLine::TakeStateFrom(MDynBase& read) {
  IVLine* other = From(&read);
  if (other == nullptr || !IVCurveBased::TakeStateFrom(read)) return false;
  shape_ = other->shape_;
  return true;
}

const MDynClass* IVLine::GetDynClass() const { return &classIVLine; }

void* IVLine::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVLine) return static_cast<IVLine*>(this);
  if (descriptor == &IVLineSource::classIVLineSource) return static_cast<IVLineSource*>(this);
  return IVCurveBased::Cast(descriptor);
}

IVLine* IVLine::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVLine*>(object->Cast(&classIVLine)) : nullptr;
}

MDynBase* IVParLine::Create() { return new (std::nothrow) IVParLine; }

MDynBase* IVParLine::CreateNew() const { return Duplicate(*this, classIVParLine); }

const MDynClass* IVParLine::GetDynClass() const { return &classIVParLine; }

void* IVParLine::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParLine ? static_cast<IVParLine*>(this)
                                       : IVParCurveBased::Cast(descriptor);
}
