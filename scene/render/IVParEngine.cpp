#include "scene/render/IVParEngine.h"

#include <new>

MDynClass IVParEngine::classIVParEngine =
    MDynClass::Register("IVParEngine", &IVParEngine::Create, "IVPar");

MDynBase* IVParEngine::Create() { return new (std::nothrow) IVParEngine; }

MDynBase* IVParEngine::CreateNew() const { return Duplicate(*this, classIVParEngine); }

const MDynClass* IVParEngine::GetDynClass() const { return &classIVParEngine; }

void* IVParEngine::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParEngine ? static_cast<IVParEngine*>(this)
                                         : IVPar::Cast(descriptor);
}

IVParEngine* IVParEngine::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVParEngine*>(object->Cast(&classIVParEngine)) : nullptr;
}
