#include "imaging/MUpdateMouseCavity.h"

#include <new>

MDynClass MUpdateMouseCavity::classMUpdateMouseCavity =
    MDynClass::Register("MUpdateMouseCavity", &MUpdateMouseCavity::Create, "MUpdateMouse");

MDynBase* MUpdateMouseCavity::Create() { return new (std::nothrow) MUpdateMouseCavity; }

MDynBase* MUpdateMouseCavity::CreateNew() const {
  return CreateFilledCopy<MUpdateMouseCavity>(
      &classMUpdateMouseCavity, [this](MUpdateMouseCavity& copy) { copy = *this; });
}

const MDynClass* MUpdateMouseCavity::GetDynClass() const { return &classMUpdateMouseCavity; }

void* MUpdateMouseCavity::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateMouseCavity ? static_cast<MUpdateMouseCavity*>(this)
                                                : MUpdateMouse::Cast(descriptor);
}
