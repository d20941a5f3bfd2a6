/*
 * Makes a line object from two picks: the constructor gives the base class the shared pick list,
 * and Build fills the shape, completes the object and announces it.
 */
#include "cad/MUpdateCreateLine.h"

#include "app/ViewModeTable.h"
#include "cad/IVLine.h"
#include "cad/PickedShapes.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/IVAxis.h"

namespace {

MUpdateCreatePicking::Picks& KindPicks() {
  static MUpdateCreatePicking::Picks picks(2);
  return picks;
}

}  // namespace

MUpdateCreateLine::MUpdateCreateLine(ReadoutMaker makeReadout)
    : MUpdateCreatePicking(view_modes::kLine, makeReadout, kCursor, KindPicks(), Take::kRelease,
                           true) {}

void MUpdateCreateLine::Build(IVEngine& engine, const float (*picks)[3]) {
  MObjectRef object, record;
  IVLine* made = MakeObject<IVLine>("IVLine", "IVParLine", object, record);
  // Returning here skips the announcement, so a line whose shape could not be set is not
  // announced.
  if (made == nullptr || !LineFromPicks(picks, made->GetShape())) return;
  made->SetAxis(GetAxis());
  made->Rebuild(0.01f);
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
