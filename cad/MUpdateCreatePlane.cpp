/*
 * Makes a plane object from three picks: the constructor gives the base class the shared pick
 * list, and Build fills the shape, completes the object and announces it.
 */
#include "cad/MUpdateCreatePlane.h"

#include "app/ViewModeTable.h"
#include "cad/IVPlane.h"
#include "cad/PickedShapes.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/IVAxis.h"

namespace {

MUpdateCreatePicking::Picks& KindPicks() {
  static MUpdateCreatePicking::Picks picks(3);
  return picks;
}

}  // namespace

MUpdateCreatePlane::MUpdateCreatePlane(ReadoutMaker makeReadout)
    : MUpdateCreatePicking(view_modes::kPlane, makeReadout, kCursor, KindPicks(),
                           Take::kPendingOverObject, true) {}

void MUpdateCreatePlane::Build(IVEngine& engine, const float (*picks)[3]) {
  MObjectRef object, record;
  IVPlane* made = MakeObject<IVPlane>("IVPlane", "IVParPlane", object, record);
  if (made == nullptr || !PlaneFromPicks(picks, made->GetShape())) return;
  // The axis and the mesh are set before the announcement, so the plane is complete when it is
  // announced.
  made->SetAxis(GetAxis());
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
