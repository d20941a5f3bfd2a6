/*
 * Passes the two points, already in the mode's axis, to IVCylImplant::CreateDrawn and returns its
 * answer unchanged.
 */
#include "implant/MUpdateCreateCylImplant.h"

#include "implant/IVCylImplant.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"

bool MUpdateCreateCylImplant::Create(IVEngine& engine, const float first[3],
                                     const float second[3]) {
  return IVCylImplant::CreateDrawn(engine, GetAxis(), first, second);
}
