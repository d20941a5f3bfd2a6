/*
 * Holds a segment as two end points and lets the rest follow from them. Rebuild turns them into
 * the polyline that is drawn, while bounding box, hit test and field block work on shape_
 * directly, so a change made through GetShape is drawn only after Rebuild. The end points can also
 * be read through a second base, IVLineSource, which Cast must serve as well.
 */
#include "cad/IVLine.h"

#include <algorithm>
#include <cinttypes>
#include <new>

#include "cad/CadCurveRecord.h"
#include "foundation/MBinaryFile.h"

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

// Sets only the shape: the polyline is not built here, and nameCounter stays as it is, so such
// lines leave no gaps in the numbering.
IVLine::IVLine(const float start[3], const float end[3])
    : IVObject(kPass3D | kPassOverlay | kPassDirect) {
  std::copy(start, start + 3, shape_.start);
  std::copy(end, end + 3, shape_.end);
}

void IVLine::GetStart(float point[3]) const { std::copy(shape_.start, shape_.start + 3, point); }

void IVLine::GetEnd(float point[3]) const { std::copy(shape_.end, shape_.end + 3, point); }

void IVLine::Rebuild(float) {
  // The two points lie one after the other as x, y, z; the count passed on is 2 points, not 6
  // floats. A line from the origin to (10, 0, 0) gives 0, 0, 0, 10, 0, 0.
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

bool IVLine::Write(MBinaryFile& stream) { return WriteRecord(stream, classIVLine); }

bool IVLine::Read(MBinaryFile& stream) { return ReadRecord(stream, classIVLine); }

bool IVLine::WriteFields(MBinaryFile& stream) const { return shape_.WriteFields(stream); }

bool IVLine::ReadFields(MBinaryFile& stream, uint32_t available) {
  return shape_.ReadFields(stream, available);
}

bool IVLine::CopyFieldsFrom(const IVCadCurve& other) {
  shape_ = static_cast<const IVLine&>(other).shape_;
  return true;
}

bool IVLine::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void IVLine::MoveFields(const MTransform& t) { shape_.ApplyTransform(t); }

const MDynClass* IVLine::GetDynClass() const { return &classIVLine; }

void* IVLine::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVLine) return static_cast<IVLine*>(this);
  // IVLineSource is a second base and may lie at another address inside the object. The cast moves
  // the pointer there before it becomes void*; with plain this the receiver would read the wrong
  // part of the object.
  if (descriptor == &IVLineSource::classIVLineSource) return static_cast<IVLineSource*>(this);
  return IVCadCurve::Cast(descriptor);
}

IVLine* IVLine::From(MDynBase* object) {
  // The cast back from void* is valid because Cast returns an IVLine* for this descriptor.
  return object != nullptr ? static_cast<IVLine*>(object->Cast(&classIVLine)) : nullptr;
}

MDynBase* IVParLine::Create() { return new (std::nothrow) IVParLine; }

MDynBase* IVParLine::CreateNew() const { return Duplicate(*this, classIVParLine); }

const MDynClass* IVParLine::GetDynClass() const { return &classIVParLine; }

void* IVParLine::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParLine ? static_cast<IVParLine*>(this)
                                       : IVParCurveBased::Cast(descriptor);
}
