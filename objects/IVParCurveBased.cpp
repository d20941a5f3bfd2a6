/*
 * Makes the curve record available to the registry as one object that answers for its own class,
 * its line part and its clip part.
 */
#include "objects/IVParCurveBased.h"

#include <new>

MDynClass IVParCurveBased::classIVParCurveBased = MDynClass::Register(
    "IVParCurveBased", &IVParCurveBased::Create, "IVParBaseLine", "IVParClip");

MDynBase* IVParCurveBased::Create() { return new (std::nothrow) IVParCurveBased; }

MDynBase* IVParCurveBased::CreateNew() const { return Duplicate(*this, classIVParCurveBased); }

const MDynClass* IVParCurveBased::GetDynClass() const { return &classIVParCurveBased; }

void* IVParCurveBased::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVParCurveBased) return static_cast<IVParCurveBased*>(this);
  // Both bases share one IVPar part, so trying the line part first changes no result; a request
  // for the clip class finds nothing here and goes on to the next line.
  if (void* part = IVParBaseLine::Cast(descriptor)) return part;
  return IVParClip::Cast(descriptor);
}

IVParCurveBased* IVParCurveBased::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParCurveBased*>(object->Cast(&classIVParCurveBased))
                           : nullptr;
}
