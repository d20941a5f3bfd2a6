/*
 * Makes the point record known to the registry as a refinement of IVParBasePoint. Cast passes
 * other descriptors up that chain, so code asking for the base point part or for IVPar gets it
 * from an IVParPoint as well.
 */
#include "objects/IVParPoint.h"

#include <new>

MDynClass IVParPoint::classIVParPoint =
    MDynClass::Register("IVParPoint", &IVParPoint::Create, "IVParBasePoint");

MDynBase* IVParPoint::Create() { return new (std::nothrow) IVParPoint; }

MDynBase* IVParPoint::CreateNew() const { return Duplicate(*this, classIVParPoint); }

const MDynClass* IVParPoint::GetDynClass() const { return &classIVParPoint; }

void* IVParPoint::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParPoint ? static_cast<IVParPoint*>(this)
                                        : IVParBasePoint::Cast(descriptor);
}

IVParPoint* IVParPoint::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParPoint*>(object->Cast(&classIVParPoint)) : nullptr;
}
