/*
 * Registers the mesh-loading interface and finds that part of an object by asking the object's own
 * Cast.
 */
#include "objects/IVDeferredMesh.h"

#include "foundation/MDynBase.h"

MDynClass IVDeferredMesh::classIVDeferredMesh =
    MDynClass::Register("IVDeferredMesh", nullptr, "MDynBase");

IVDeferredMesh* IVDeferredMesh::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVDeferredMesh*>(object->Cast(&classIVDeferredMesh))
                           : nullptr;
}
