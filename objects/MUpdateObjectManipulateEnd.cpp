/*
 * Supplies creation, copying and class lookup for the hint that ends a manipulation. Cast compares
 * descriptors by address and passes unknown ones up to MUpdateBase, and From builds on it for
 * receivers that hold an MDynBase pointer.
 */
#include "objects/MUpdateObjectManipulateEnd.h"

#include <new>

MDynClass MUpdateObjectManipulateEnd::classMUpdateObjectManipulateEnd = MDynClass::Register(
    "MUpdateObjectManipulateEnd", &MUpdateObjectManipulateEnd::Create, "MUpdateBase");

MDynBase* MUpdateObjectManipulateEnd::Create() {
  return new (std::nothrow) MUpdateObjectManipulateEnd;
}

MDynBase* MUpdateObjectManipulateEnd::CreateNew() const {
  return CreateFilledCopy<MUpdateObjectManipulateEnd>(
      &classMUpdateObjectManipulateEnd, [this](MUpdateObjectManipulateEnd& copy) {
        copy.SetSourceFrom(*this);
        copy.manipulation = manipulation;
        // Both members are shared with the copy, so the marker it names is the same object as in
        // the original.
        copy.feedbackObject = feedbackObject;
      });
}

const MDynClass* MUpdateObjectManipulateEnd::GetDynClass() const {
  return &classMUpdateObjectManipulateEnd;
}

void* MUpdateObjectManipulateEnd::Cast(const MDynClass* descriptor) {
  return descriptor == &classMUpdateObjectManipulateEnd
             ? static_cast<MUpdateObjectManipulateEnd*>(this)
             : MUpdateBase::Cast(descriptor);
}

MUpdateObjectManipulateEnd* MUpdateObjectManipulateEnd::From(MDynBase* object) {
  // The null test comes first because Cast is a virtual call and needs an object.
  return object != nullptr ? static_cast<MUpdateObjectManipulateEnd*>(
                                 object->Cast(&classMUpdateObjectManipulateEnd))
                           : nullptr;
}
