/*
 * Makes a cone object from four picks that are held in scene coordinates: ConvertPick brings each
 * pick into that frame, and Build fills the shape, completes the object and announces it.
 */
#include "cad/MUpdateCreateCone.h"

#include "app/ViewModeTable.h"
#include "cad/IVCone.h"
#include "cad/PickedShapes.h"
#include "foundation/MTransform.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/IVScene.h"

namespace {

MUpdateCreatePicking::Picks& KindPicks() {
  static MUpdateCreatePicking::Picks picks(4);
  return picks;
}

}  // namespace

MUpdateCreateCone::MUpdateCreateCone(ReadoutMaker makeReadout)
    : MUpdateCreatePicking(view_modes::kCone, makeReadout, kCursor, KindPicks(),
                           Take::kPendingOverObject, true) {}

// Converts in place, and must stay paired with Build, which gives the cone the scene's axis:
// changing only one of the two would leave the shape's coordinates in a different frame from its
// axis.
void MUpdateCreateCone::ConvertPick(IVEngine& engine, float pick[3]) const {
  engine.GetViewTransform(IVEngine::kSceneToDevice).ApplyInverse(pick[0], pick[1], pick[2]);
}

void MUpdateCreateCone::Build(IVEngine& engine, const float (*picks)[3]) {
  MObjectRef object, record;
  IVCone* made = MakeObject<IVCone>("IVCone", "IVParCone", object, record);
  if (made == nullptr || !ConeFromPicks(picks, made->GetShape())) return;
  made->SetAxis(engine.GetScene());
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  AnnounceCreated(engine, object.GetObject(), record.GetObject());
}
