/*
 * Gives the section's drawing record its pen defaults and its registry operations, with Cast
 * falling back to the line part when asked for another descriptor.
 */
#include "surface/objects/IVParSection.h"

#include <new>

MDynClass IVParSection::classIVParSection =
    MDynClass::Register("IVParSection", &IVParSection::Create, "IVParBaseLine");

MDynBase* IVParSection::Create() { return new (std::nothrow) IVParSection; }

// The fields belong to the inherited line part, so they can only be assigned here, after that part
// has set its own defaults.
IVParSection::IVParSection() {
  color = MColor(255, 0, 0);
  penStyle = 0;
  mixMode = 13;
  penWidth = 0;
}

MDynBase* IVParSection::CreateNew() const { return Duplicate(*this, classIVParSection); }

const MDynClass* IVParSection::GetDynClass() const { return &classIVParSection; }

void* IVParSection::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParSection ? static_cast<IVParSection*>(this)
                                          : IVParBaseLine::Cast(descriptor);
}

IVParSection* IVParSection::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParSection*>(object->Cast(&classIVParSection))
                           : nullptr;
}
