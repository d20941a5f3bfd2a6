/*
 * Passes the two points, already in the mode's axis, to IVReslice::CreateDrawn and returns its
 * answer unchanged.
 */
#include "implant/MUpdateCreateReslice.h"

#include "implant/IVReslice.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"

bool MUpdateCreateReslice::Create(IVEngine& engine, const float first[3], const float second[3]) {
  return IVReslice::CreateDrawn(engine, GetAxis(), first, second);
}
