/*
 * Re-expresses an object in another axis, refusing a non-axis before anything is touched.
 */
#include "objects/AxisChange.h"

#include "foundation/MTransform.h"
#include "objects/IVAxis.h"

bool ReexpressInAxis(IVObject& object, MDynBase* axis) {
  const IVAxis* target = IVAxis::From(axis);
  if (target == nullptr) return false;
  MTransform current, next, change;
  object.GetTransform(current);
  target->GetTransform(next);
  next.Invert();
  change.Compose(next, current);
  // The short circuit keeps the old axis when the transform is refused.
  return object.ApplyTransform(change) && object.SetAxis(axis);
}
