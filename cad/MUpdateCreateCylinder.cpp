/*
 * Makes a cylinder object from three picks: the constructor gives the base class the shared pick
 * list, and Build fills the shape, completes the object and announces it.
 */
#include "cad/MUpdateCreateCylinder.h"

#include "app/ViewModeTable.h"
#include "cad/IVCylinder.h"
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

MUpdateCreateCylinder::MUpdateCreateCylinder(ReadoutMaker makeReadout)
    : MUpdateCreatePicking(view_modes::kCylinder, makeReadout, kCursor, KindPicks(), Take::kRelease,
                           true) {}

void MUpdateCreateCylinder::Build(IVEngine& engine, const float (*picks)[3]) {
  MObjectRef object, record;
  IVCylinder* made = MakeObject<IVCylinder>("IVCylinder", "IVParCylinder", object, record);
  if (made == nullptr || !CylinderFromPicks(picks, made->GetShape())) return;
  // The picks were converted into this same axis, so the shape's coordinates are only right
  // together with it.
  made->SetAxis(GetAxis());
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
