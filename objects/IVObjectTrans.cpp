/*
 * Shows a wrapped object displaced by a transform that several wrappers can share. Drawing and
 * ApplyTransform look up the object behind wrapped_ on each call and forward to it, while
 * GetTransform combines its transform with the shared one. Commit leaves manipulation_ as it was,
 * so a wrapper still in use after a successful Commit would show the displacement twice.
 */
#include "objects/IVObjectTrans.h"

#include <new>

#include "foundation/MTransform.h"

MDynClass IVObjectTrans::classIVObjectTrans =
    MDynClass::Register("IVObjectTrans", &IVObjectTrans::Create, "IVObject");

MDynBase* IVObjectTrans::Create() { return new (std::nothrow) IVObjectTrans; }

MHandle<MSceneElement>& IVObjectTrans::GetManipulation() {
  // Called for its side effect of filling an empty handle, so that wrappers given this handle
  // share one element.
  manipulation_.Get();
  return manipulation_;
}

void IVObjectTrans::GetTransform(MTransform& out) const {
  MTransform own;
  if (const IVObject* object = From(wrapped_)) object->GetTransform(own);
  if (const MSceneElement* shared = manipulation_.GetPtr())
    out.Compose(shared->transform, own);
  else
    out = own;
}

bool IVObjectTrans::Draw3D(IVEngine& engine, IVPar* record) {
  IVObject* object = From(wrapped_);
  return object == nullptr || object->Draw3D(engine, record);
}

bool IVObjectTrans::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) {
  IVObject* object = From(wrapped_);
  return object == nullptr || object->Draw2D(engine, record, dc, pass);
}

bool IVObjectTrans::ApplyTransform(const MTransform& t) {
  IVObject* object = From(wrapped_);
  return object != nullptr && object->ApplyTransform(t);
}

bool IVObjectTrans::Commit() {
  IVObject* object = From(wrapped_);
  if (object == nullptr) return false;
  MTransform own;
  object->GetTransform(own);
  MTransform shared;
  if (const MSceneElement* element = manipulation_.GetPtr()) shared = element->transform;
  MTransform inOwnFrame;
  // Example: own turns 90 degrees about z and shared moves by (10, 0, 0). In the object's frame
  // that move is (0, -10, 0), which own turns back into (10, 0, 0).
  inOwnFrame.SetRelative(shared, own);
  return object->ApplyTransform(inOwnFrame);
}

MDynBase* IVObjectTrans::CreateNew() const { return CopyObject(*this, classIVObjectTrans); }

const MDynClass* IVObjectTrans::GetDynClass() const { return &classIVObjectTrans; }

void* IVObjectTrans::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVObjectTrans ? static_cast<IVObjectTrans*>(this)
                                           : IVObject::Cast(descriptor);
}
