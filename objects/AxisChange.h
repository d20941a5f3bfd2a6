#pragma once
// Moving an object into a new axis while its points stay where they are in the world: the
// object's own coordinates are carried from its current axis into `axis` (new⁻¹ ∘ current,
// through the object's ApplyTransform), then the object takes the axis (SetAxis). The document
// does this when it files a new object with the image axis. → false, nothing changed, when
// `axis` is no axis or the object refuses the transform.
#include "foundation/MDynBase.h"
#include "objects/IVObject.h"

bool ReexpressInAxis(IVObject& object, MDynBase* axis);
