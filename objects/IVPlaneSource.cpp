/*
 * Makes the abstract plane interface known to the class registry, without a create function, and
 * finds an object's plane part through its virtual Cast.
 */
#include "objects/IVPlaneSource.h"

MDynClass IVPlaneSource::classIVPlaneSource =
    MDynClass::Register("IVPlaneSource", nullptr, "MDynBase");

IVPlaneSource* IVPlaneSource::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVPlaneSource*>(object->Cast(&classIVPlaneSource))
                           : nullptr;
}
