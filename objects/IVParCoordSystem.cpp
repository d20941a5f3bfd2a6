/*
 * Registers the axis triad's record so that the registry can make, copy and recognise it.
 * CreateNew relies on the other pieces: Duplicate makes a default record through Create, finds its
 * IVParCoordSystem part through Cast, then assigns the colours and the flag.
 */
#include "objects/IVParCoordSystem.h"

#include <new>

MDynClass IVParCoordSystem::classIVParCoordSystem =
    MDynClass::Register("IVParCoordSystem", &IVParCoordSystem::Create, "IVPar");

MDynBase* IVParCoordSystem::Create() { return new (std::nothrow) IVParCoordSystem; }

MDynBase* IVParCoordSystem::CreateNew() const { return Duplicate(*this, classIVParCoordSystem); }

const MDynClass* IVParCoordSystem::GetDynClass() const { return &classIVParCoordSystem; }

void* IVParCoordSystem::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParCoordSystem ? static_cast<IVParCoordSystem*>(this)
                                              : IVPar::Cast(descriptor);
}

IVParCoordSystem* IVParCoordSystem::From(MDynBase* object) {
  return object != nullptr
             ? static_cast<IVParCoordSystem*>(object->Cast(&classIVParCoordSystem))
             : nullptr;
}
