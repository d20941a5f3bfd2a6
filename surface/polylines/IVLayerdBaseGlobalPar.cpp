/*
 * Registers the drawing record under its class name and gives it creation, duplication and a
 * checked cast. From hands the question to Cast, which tests its own descriptor and then climbs to
 * IVPar.
 */
#include "surface/polylines/IVLayerdBaseGlobalPar.h"

#include <new>

MDynClass IVLayerdBaseGlobalPar::classIVLayerdBaseGlobalPar =
    MDynClass::Register("IVLayerdBaseGlobalPar", &IVLayerdBaseGlobalPar::Create, "IVPar");

MDynBase* IVLayerdBaseGlobalPar::Create() { return new (std::nothrow) IVLayerdBaseGlobalPar; }

MDynBase* IVLayerdBaseGlobalPar::CreateNew() const {
  return Duplicate(*this, classIVLayerdBaseGlobalPar);
}

const MDynClass* IVLayerdBaseGlobalPar::GetDynClass() const { return &classIVLayerdBaseGlobalPar; }

// IVPar is a virtual base, from which static_cast cannot go down, so the way to this class leads
// through the descriptor.
void* IVLayerdBaseGlobalPar::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVLayerdBaseGlobalPar ? static_cast<IVLayerdBaseGlobalPar*>(this)
                                                   : IVPar::Cast(descriptor);
}

IVLayerdBaseGlobalPar* IVLayerdBaseGlobalPar::From(MDynBase* object) {
  return object != nullptr
             ? static_cast<IVLayerdBaseGlobalPar*>(object->Cast(&classIVLayerdBaseGlobalPar))
             : nullptr;
}
