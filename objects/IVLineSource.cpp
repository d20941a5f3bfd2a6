/*
 * Registers the line interface and reaches it through an object's Cast; null in gives null out.
 */
#include "objects/IVLineSource.h"

MDynClass IVLineSource::classIVLineSource =
    MDynClass::Register("IVLineSource", nullptr, "MDynBase");

IVLineSource* IVLineSource::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVLineSource*>(object->Cast(&classIVLineSource))
                           : nullptr;
}
