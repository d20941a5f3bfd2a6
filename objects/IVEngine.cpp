/*
 * Registers the abstract engine class and answers its descriptor in Cast, leaving other
 * descriptors to MDynBase.
 */
#include "objects/IVEngine.h"

MDynClass IVEngine::classIVEngine = MDynClass::Register("IVEngine", nullptr, "MDynBase");

const MDynClass* IVEngine::GetDynClass() const { return &classIVEngine; }

void* IVEngine::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVEngine ? static_cast<IVEngine*>(this) : MDynBase::Cast(descriptor);
}
