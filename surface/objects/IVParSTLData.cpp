/*
 * Makes the mesh drawing record known to the class registry and lets code that holds an MDynBase
 * pointer reach the record, or one of its three parts, through Cast.
 */
#include "surface/objects/IVParSTLData.h"

#include <new>

MDynClass IVParSTLData::classIVParSTLData = MDynClass::Register(
    "IVParSTLData", &IVParSTLData::Create, "IVParTriangle", "IVParBaseLine", "IVParClip");

MDynBase* IVParSTLData::Create() { return new (std::nothrow) IVParSTLData; }

MDynBase* IVParSTLData::CreateNew() const { return Duplicate(*this, classIVParSTLData); }

const MDynClass* IVParSTLData::GetDynClass() const { return &classIVParSTLData; }

void* IVParSTLData::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVParSTLData) return static_cast<IVParSTLData*>(this);
  // The parts sit at different addresses inside the record, so each one's Cast must supply its own
  // pointer.
  if (void* part = IVParTriangle::Cast(descriptor)) return part;
  if (void* part = IVParBaseLine::Cast(descriptor)) return part;
  return IVParClip::Cast(descriptor);
}

IVParSTLData* IVParSTLData::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParSTLData*>(object->Cast(&classIVParSTLData))
                           : nullptr;
}
