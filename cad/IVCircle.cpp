/*
 * Keeps a circle's shape beside the sampled polyline that is drawn. Hit test and bounding box work
 * on shape_, and Rebuild derives the points from it, so after a change through GetShape or the
 * dependencies the points are old until Rebuild runs. The record stores both, and the reading side
 * gathers a whole block in locals before it touches either.
 */
#include "cad/IVCircle.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <new>
#include <vector>

#include "cad/CadCurveRecord.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "objects/IVEngine.h"
#include "objects/IVPoint.h"

MDynClass IVCircle::classIVCircle =
    MDynClass::RegisterTagged("IVCircle", "CIRCLE", 1, 0, &IVCircle::Create, "IVCurveBased");
MDynClass IVParCircle::classIVParCircle =
    MDynClass::Register("IVParCircle", &IVParCircle::Create, "IVParCurveBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVCircle::Create() { return new (std::nothrow) IVCircle; }

// IVObject is a virtual base, so the mask given here counts and the one in IVCadCurve's
// constructor is ignored.
IVCircle::IVCircle() : IVObject(kPass3D | kPassOverlay | kPassDirect) {
  MString name;
  name.Format("Circle %" PRIu32, ++nameCounter);
  SetName(name.c_str());
}

bool IVCircle::SetDefiningPoints(const MObjectRef& p1, const MObjectRef& p2,
                                 const MObjectRef& p3) {
  const MObjectRef sources[3] = {p1, p2, p3};
  return AddDependencies(3, sources);
}

void IVCircle::UpdateFromDependencies() {
  if (GetDependencyCount() < 3) return;
  float p[3][3];
  for (uint32_t i = 0; i < 3; ++i) {
    const IVPoint* point = IVPoint::From(GetDependency(i));
    // Leaves before shape_ is touched, so one bad link cannot give a circle from a partly filled
    // p.
    if (point == nullptr) return;
    point->GetPosition(p[i][0], p[i][1], p[i][2]);
  }
  shape_.SetThrough(p[0], p[1], p[2]);
}

void IVCircle::Rebuild(float step) { shape_.Sample(step, points); }

void IVCircle::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                              float& maxZ) const {
  float box[6];
  shape_.GetBoundingBox(box);
  SplitBox(box, minX, maxX, minY, maxY, minZ, maxZ);
}

MObjectRef IVCircle::CreatePar() const { return CreateKeyboardCurveRecord("IVParCircle"); }

bool IVCircle::Write(MBinaryFile& stream) { return WriteRecord(stream, classIVCircle); }

bool IVCircle::Read(MBinaryFile& stream) { return ReadRecord(stream, classIVCircle); }

bool IVCircle::WriteFields(MBinaryFile& stream) const {
  // Counts floats, not points: a polyline of 5 points writes n = 15 and then 60 bytes.
  uint32_t n = points.GetCount();
  std::vector<float> copy(points.GetData(), points.GetData() + n);
  return shape_.WriteFields(stream) && stream.Write32(&n, 1) == 1 &&
         (n == 0 || stream.Write32(copy.data(), int32_t(n)) == int32_t(n));
}

bool IVCircle::ReadFields(MBinaryFile& stream, uint32_t available) {
  CircleShape read;
  uint32_t n = 0;
  // The length test comes first; with at least 28 + 4 = 32 bytes the subtraction below cannot
  // wrap.
  if (available < CircleShape::kFieldBytes + 4 || !read.ReadFields(stream, available) ||
      stream.Read32(&n, 1) != 1) {
    return false;
  }
  const uint64_t left = available - CircleShape::kFieldBytes - 4;
  // Multiplied in 64 bits: n = 0x40000001 would give 4 in 32 bits and pass. With a block of 92
  // bytes, left is 60 and n may be at most 15.
  if (uint64_t(n) * 4 > left || n > uint32_t(INT32_MAX)) return false;
  MBuffer<float> xyz;
  if (!xyz.Alloc(n)) return false;
  if (n != 0 && stream.Read32(xyz.GetData(), int32_t(n)) != int32_t(n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (!std::isfinite(xyz.GetData()[i])) return false;
  }
  if (!points.Alloc(n)) return false;
  std::copy(xyz.GetData(), xyz.GetData() + n, points.GetData());
  shape_ = read;
  return true;
}

bool IVCircle::CopyFieldsFrom(const IVCadCurve& other) {
  // The cast is unchecked and relies on the caller passing an IVCircle.
  shape_ = static_cast<const IVCircle&>(other).shape_;
  return true;
}

bool IVCircle::TakeFieldsFrom(const IVCadCurve& read) {
  const IVCircle& other = static_cast<const IVCircle&>(read);
  // The step that can fail comes first, so shape_ keeps its old value when it does. SetPoints
  // takes a count of points, not of floats.
  if (!SetPoints(other.points.GetData(), other.GetPointCount())) return false;
  shape_ = other.shape_;
  return true;
}

bool IVCircle::IsHitAt(const float q[3]) const { return shape_.IsHit(q); }

void IVCircle::MoveFields(const MTransform& t) { shape_.ApplyTransform(t); }

const MDynClass* IVCircle::GetDynClass() const { return &classIVCircle; }

void* IVCircle::Cast(const MDynClass* descriptor) {
  // The pointer goes out as void*, so it must be made from IVCircle*, the type From casts it back
  // to.
  return descriptor == &classIVCircle ? static_cast<IVCircle*>(this)
                                      : IVCadCurve::Cast(descriptor);
}

IVCircle* IVCircle::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVCircle*>(object->Cast(&classIVCircle)) : nullptr;
}

MDynBase* IVParCircle::Create() { return new (std::nothrow) IVParCircle; }

MDynBase* IVParCircle::CreateNew() const { return Duplicate(*this, classIVParCircle); }

const MDynClass* IVParCircle::GetDynClass() const { return &classIVParCircle; }

void* IVParCircle::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParCircle ? static_cast<IVParCircle*>(this)
                                         : IVParCurveBased::Cast(descriptor);
}
