/*
 * Registers the slice drawing record under its class name and gives it creation, duplication and a
 * checked cast through its descriptor.
 */
#include "surface/polylines/IVParSetPolyline2D.h"

#include <new>

MDynClass IVParSetPolyline2D::classIVParSetPolyline2D =
    MDynClass::Register("IVParSetPolyline2D", &IVParSetPolyline2D::Create, "IVParClip");

MDynBase* IVParSetPolyline2D::Create() { return new (std::nothrow) IVParSetPolyline2D; }

MDynBase* IVParSetPolyline2D::CreateNew() const {
  return Duplicate(*this, classIVParSetPolyline2D);
}

const MDynClass* IVParSetPolyline2D::GetDynClass() const { return &classIVParSetPolyline2D; }

// The pointer is converted to this class before it becomes void*, because From casts it straight
// back to this type; a base address could differ.
void* IVParSetPolyline2D::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParSetPolyline2D ? static_cast<IVParSetPolyline2D*>(this)
                                                : IVParClip::Cast(descriptor);
}

IVParSetPolyline2D* IVParSetPolyline2D::From(MDynBase* object) {
  return object != nullptr
             ? static_cast<IVParSetPolyline2D*>(object->Cast(&classIVParSetPolyline2D))
             : nullptr;
}
