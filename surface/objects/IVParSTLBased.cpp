/*
 * Ties the mesh-based drawing record to the class registry: it can be created under its registered
 * name, duplicated without the caller knowing its class, and recovered from an MDynBase pointer by
 * asking Cast for its descriptor.
 */
#include "surface/objects/IVParSTLBased.h"

#include <new>

MDynClass IVParSTLBased::classIVParSTLBased =
    MDynClass::Register("IVParSTLBased", &IVParSTLBased::Create, "IVParSTLData");

// A failed allocation gives null instead of an exception.
MDynBase* IVParSTLBased::Create() { return new (std::nothrow) IVParSTLBased; }

MDynBase* IVParSTLBased::CreateNew() const { return Duplicate(*this, classIVParSTLBased); }

const MDynClass* IVParSTLBased::GetDynClass() const { return &classIVParSTLBased; }

void* IVParSTLBased::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParSTLBased ? static_cast<IVParSTLBased*>(this)
                                           : IVParSTLData::Cast(descriptor);
}

IVParSTLBased* IVParSTLBased::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParSTLBased*>(object->Cast(&classIVParSTLBased))
                           : nullptr;
}
