/*
 * Makes a sphere object from four picks: the constructor gives the base class the shared pick
 * list, and Build fills the shape, completes the object and announces it.
 */
#include "cad/MUpdateCreateSphere.h"

#include "app/ViewModeTable.h"
#include "cad/IVSphere.h"
#include "cad/PickedShapes.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/IVAxis.h"

namespace {

MUpdateCreatePicking::Picks& KindPicks() {
  static MUpdateCreatePicking::Picks picks(4);
  return picks;
}

}  // namespace

MUpdateCreateSphere::MUpdateCreateSphere(ReadoutMaker makeReadout)
    : MUpdateCreatePicking(view_modes::kSphere, makeReadout, kCursor, KindPicks(), Take::kRelease,
                           true) {}

void MUpdateCreateSphere::Build(IVEngine& engine, const float (*picks)[3]) {
  MObjectRef object, record;
  IVSphere* made = MakeObject<IVSphere>("IVSphere", "IVParSphere", object, record);
  // The fit writes straight into the new object's shape, so a failed one must return before the
  // mesh is built from it.
  if (made == nullptr || !SphereFromPicks(picks, made->GetShape())) return;
  made->SetAxis(GetAxis());
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
