/*
 * Supplies the drag-step hint's creation, copying and class lookup for the registry. Receivers
 * holding only an MDynBase pointer use From, which goes through Cast to reach the fields.
 */
#include "objects/MUpdateObjectManipulate.h"

#include <new>

MDynClass MUpdateObjectManipulate::classMUpdateObjectManipulate = MDynClass::Register(
    "MUpdateObjectManipulate", &MUpdateObjectManipulate::Create, "MUpdateBase");

MDynBase* MUpdateObjectManipulate::Create() { return new (std::nothrow) MUpdateObjectManipulate; }

MDynBase* MUpdateObjectManipulate::CreateNew() const {
  return CreateFilledCopy<MUpdateObjectManipulate>(
      &classMUpdateObjectManipulate, [this](MUpdateObjectManipulate& copy) {
        copy.SetSourceFrom(*this);
        copy.finalStep = finalStep;
        // Copies the handle, not the transform, so a change made through one hint shows in the
        // other.
        copy.manipulation = manipulation;
      });
}

const MDynClass* MUpdateObjectManipulate::GetDynClass() const {
  return &classMUpdateObjectManipulate;
}

void* MUpdateObjectManipulate::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateObjectManipulate ? static_cast<MUpdateObjectManipulate*>(this)
                                                     : MUpdateBase::Cast(descriptor);
}

MUpdateObjectManipulate* MUpdateObjectManipulate::From(MDynBase* object) {
  // Casting back from void* is valid because Cast converted to this exact class before returning
  // it.
  return object != nullptr
             ? static_cast<MUpdateObjectManipulate*>(object->Cast(&classMUpdateObjectManipulate))
             : nullptr;
}
