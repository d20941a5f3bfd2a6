#include "imaging/MUpdateMouseThreshold.h"

#include <new>

MDynClass MUpdateMouseThreshold::classMUpdateMouseThreshold = MDynClass::Register(
    "MUpdateMouseThreshold", &MUpdateMouseThreshold::Create, "MUpdateMouse");

MDynBase* MUpdateMouseThreshold::Create() { return new (std::nothrow) MUpdateMouseThreshold; }

MDynBase* MUpdateMouseThreshold::CreateNew() const {
  return CreateFilledCopy<MUpdateMouseThreshold>(
      &classMUpdateMouseThreshold, [this](MUpdateMouseThreshold& copy) { copy = *this; });
}

const MDynClass* MUpdateMouseThreshold::GetDynClass() const { return &classMUpdateMouseThreshold; }

void* MUpdateMouseThreshold::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateMouseThreshold ? static_cast<MUpdateMouseThreshold*>(this)
                                                   : MUpdateMouse::Cast(descriptor);
}
