/*
 * Adds a class identity of its own to the mesh-based drawing record, so that a surface's record
 * can be told apart by descriptor while Cast still answers for the classes it derives from.
 */
#include "surface/objects/IVParSrf.h"

#include <new>

MDynClass IVParSrf::classIVParSrf =
    MDynClass::Register("IVParSrf", &IVParSrf::Create, "IVParSTLBased");

MDynBase* IVParSrf::Create() { return new (std::nothrow) IVParSrf; }

MDynBase* IVParSrf::CreateNew() const { return Duplicate(*this, classIVParSrf); }

const MDynClass* IVParSrf::GetDynClass() const { return &classIVParSrf; }

void* IVParSrf::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParSrf ? static_cast<IVParSrf*>(this)
                                      : IVParSTLBased::Cast(descriptor);
}

IVParSrf* IVParSrf::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParSrf*>(object->Cast(&classIVParSrf)) : nullptr;
}
