/*
 * Makes a circle object from three picks: the constructor gives the base class the shared pick
 * list, and Build fills the shape, completes the object and announces it.
 */
#include "cad/MUpdateCreateCircle.h"

#include "app/ViewModeTable.h"
#include "cad/IVCircle.h"
#include "cad/PickedShapes.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/IVAxis.h"

namespace {

// The local static is built on the first call and returned by reference, so every caller reaches
// the same three-pick list.
MUpdateCreatePicking::Picks& KindPicks() {
  static MUpdateCreatePicking::Picks picks(3);
  return picks;
}

}  // namespace

MUpdateCreateCircle::MUpdateCreateCircle(ReadoutMaker makeReadout)
    : MUpdateCreatePicking(view_modes::kCircle, makeReadout, kCursor, KindPicks(), Take::kRelease,
                           true) {}

void MUpdateCreateCircle::Build(IVEngine& engine, const float (*picks)[3]) {
  MObjectRef object, record;
  IVCircle* made = MakeObject<IVCircle>("IVCircle", "IVParCircle", object, record);
  // The null test must come first because GetShape() is called on made.
  if (made == nullptr || !CircleFromPicks(picks, made->GetShape())) return;
  made->SetAxis(GetAxis());
  made->Rebuild(0.01f);
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
