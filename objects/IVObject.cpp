/*
 * Supplies the placement and the default behaviour of visualisation objects. Transforms come from
 * the axis body behind axis_; copies share that body, while the functions that replace it redirect
 * only this object's handle, so other sharers keep theirs. Reexpress turns a transform given in
 * another frame into the object's own coordinates and hands it to the derived class's
 * ApplyTransform.
 */
#include "objects/IVObject.h"

#include <cfloat>
#include <new>

#include "foundation/MTransform.h"
#include "objects/IVAxis.h"
#include "objects/MUpdateInfo.h"

MDynClass IVObject::classIVObject = MDynClass::Register("IVObject", nullptr, "MDynBase");

namespace {

// Holds a new object in a handle that takes over its creation count.
void HoldNew(MObjectRef& handle, MDynBase* created) {
  // The handle takes its reference before the creation count is released; in the other order the
  // count could reach zero before the handle held the object.
  handle.AssignObject(created);
  if (created != nullptr) created->Release();
}

}  // namespace

IVObject::IVObject(uint8_t passMask) : passMask_(passMask) {
  HoldNew(axis_, new (std::nothrow) IVAxis);
}

IVObject::IVObject(const IVObject& other)
    : MDynBase(other), axis_(other.axis_), passMask_(other.passMask_) {}

// Assigns only this level's fields; the MDynBase part of the target is left alone.
IVObject& IVObject::operator=(const IVObject& other) {
  axis_ = other.axis_;
  passMask_ = other.passMask_;
  return *this;
}

IVObject::~IVObject() = default;

void IVObject::GetTransform(MTransform& out) const {
  // The handle can be empty, for instance after a failed allocation in the constructor; the object
  // then sits at the identity.
  if (const IVAxis* axis = GetAxis())
    axis->GetTransform(out);
  else
    out.SetIdentity();
}

void IVObject::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                              float& maxZ) const {
  // The reversed limits make a union simple: joined with a box from 2 to 5, the minimum becomes 2
  // and the maximum 5.
  minX = minY = minZ = FLT_MAX;
  maxX = maxY = maxZ = -FLT_MAX;
}

namespace {

// D = C⁻¹ ∘ T ∘ C with C = frame⁻¹ ∘ own.
MTransform ReexpressedIn(const MTransform& t, const MTransform& own, const MTransform& frame) {
  // Example along x: with own shifting by 12 and frame by 10, c adds 2. If t scales by 3, the
  // object's point 1 becomes 3 in the frame, then 9, and returns as 7.
  MTransform inverseFrame(frame, MTransformMode::Inverse);
  MTransform c(inverseFrame, own);
  MTransform d;
  d.SetRelative(t, c);
  return d;
}

}  // namespace

bool IVObject::Reexpress(const MTransform& t, const IVObject& frame) {
  MTransform own, frameTransform;
  GetTransform(own);
  frame.GetTransform(frameTransform);
  return ApplyTransform(ReexpressedIn(t, own, frameTransform));
}

bool IVObject::Reexpress(const MTransform& t, const IVAxis& frame) {
  MTransform own, frameTransform;
  GetTransform(own);
  frame.GetTransform(frameTransform);
  return ApplyTransform(ReexpressedIn(t, own, frameTransform));
}

MObjectRef IVObject::CreatePar() const { return MObjectRef("IVPar"); }

bool IVObject::SetAxis(MDynBase* axis) {
  MDynBase* body = nullptr;
  // The oriented class is asked first; tested as a plain IVAxis, such a body would lose its code,
  // scale and origin.
  if (IVAxisOrient* oriented = IVAxisOrient::From(axis)) {
    auto* copy = new (std::nothrow) IVAxisOrient;
    if (copy != nullptr) copy->CopyFrom(*oriented);
    body = copy;
  } else if (IVAxis::From(axis) != nullptr) {
    body = new (std::nothrow) IVAxis;
  } else {
    return false;
  }
  // axis_ is replaced only once the new body exists, so a failed allocation keeps the old
  // placement.
  if (body == nullptr) return false;
  HoldNew(axis_, body);
  return true;
}

bool IVObject::Draw3D(IVEngine&, IVPar*) { return true; }

bool IVObject::Draw2D(IVEngine&, IVPar*, CDC&, int) { return true; }

bool IVObject::DrawExtra(IVFrameImage&, IVEngine&, IVPar*, IVViewPoint&) { return true; }

bool IVObject::CreateAxis(const MDynClass* descriptor) {
  MObjectRef made(descriptor);
  if (IVAxis::From(made.GetObject()) == nullptr) return false;
  axis_ = made;
  return true;
}

bool IVObject::CloneAxisFrom(const IVObject& other) {
  MObjectRef copy;
  if (other.GetAxis() == nullptr || !copy.CreateLike(other.axis_)) return false;
  axis_ = copy;
  return true;
}

IVAxis* IVObject::GetAxis() const { return IVAxis::From(axis_.GetObject()); }

IVAxisOrient* IVObject::GetAxisOrient() const { return IVAxisOrient::From(axis_.GetObject()); }

void IVObject::GetRelativeTransform(MTransform& out, const IVObject& frame) const {
  MTransform own, frameTransform;
  GetTransform(own);
  frame.GetTransform(frameTransform);
  frameTransform.Invert();
  // A point passes through own first and the inverted frame second: with shifts of 12 and 10, x =
  // 1 becomes 13 and then 3.
  out.Compose(frameTransform, own);
}

void IVObject::GetRelativeTransform(MTransform& out, const IVAxis& frame) const {
  MTransform own, frameTransform;
  GetTransform(own);
  frame.GetTransform(frameTransform);
  frameTransform.Invert();
  out.Compose(frameTransform, own);
}

void IVObject::GetAxisRelativeTransform(const IVObject& frame, MTransform& out) const {
  MTransform own, frameTransform;
  // Bypasses any GetTransform override of this object; the frame's transform still goes through
  // its virtual GetTransform.
  if (const IVAxis* axis = GetAxis()) axis->GetTransform(own);
  frame.GetTransform(frameTransform);
  frameTransform.Invert();
  out.Compose(frameTransform, own);
}

void IVObject::AnnounceDeletion(const MUpdateBase& source, int32_t subCode) {
  // Declared before the hint and so destroyed after it, which keeps the object alive for as long
  // as the hint refers to it.
  MObjectRef self;
  self.AssignObject(this);
  MUpdateInfo hint(source);
  hint.SetCode(MUpdateInfo::kObjectDeleted);
  hint.SetSubCode(subCode);
  hint.SetObject(0, this);
  hint.Send();
}

// A derived object duplicated here receives only the axis handle and pass mask; its other fields
// keep the values its creation gave them.
MDynBase* IVObject::CreateNew() const { return CopyObject(*this, classIVObject); }

const MDynClass* IVObject::GetDynClass() const { return &classIVObject; }

void* IVObject::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVObject ? static_cast<IVObject*>(this) : MDynBase::Cast(descriptor);
}

IVObject* IVObject::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVObject*>(object->Cast(&classIVObject)) : nullptr;
}
