/*
 * Fills in the single-pick case of the pick protocol: the constructor configures the base class,
 * and Build turns the one pick into a point object and announces it.
 */
#include "app/MUpdateCreatePoint.h"

#include "app/ViewModeTable.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/IVAxis.h"
#include "objects/IVPoint.h"

MUpdateCreatePoint::MUpdateCreatePoint(ReadoutMaker makeReadout)
    : MUpdateCreatePicking(view_modes::kPoint, makeReadout, kCursor, pick_, Take::kPending, false) {
}

void MUpdateCreatePoint::Build(IVEngine& engine, const float (*picks)[3]) {
  MObjectRef object, record;
  IVPoint* point = MakeObject<IVPoint>("IVPoint", "IVParPoint", object, record);
  if (point == nullptr) return;
  // Position and axis are set before the announcement, so its receivers find a finished point.
  point->SetPosition(picks[0][0], picks[0][1], picks[0][2]);
  point->SetAxis(GetAxis());
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
