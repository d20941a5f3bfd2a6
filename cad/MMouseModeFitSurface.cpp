#include "cad/MMouseModeFitSurface.h"

#include "app/ViewModeTable.h"
#include "cad/IVCylinder.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/MCadModel.h"
#include "cad/MCadModelSource.h"
#include "foundation/MessageBoxes.h"
#include "objects/AnnounceCreated.h"
#include "objects/IVEngine.h"
#include "objects/IVObject.h"
#include "objects/ObjectCursor.h"
#include "surface/objects/IVSTLBased.h"

namespace {

const MDynClass* fitKind = nullptr;

}  // namespace

void MMouseModeFitSurface::SetFitSurfaceMode(const MDynClass* kind) { fitKind = kind; }

const MDynClass* MMouseModeFitSurface::GetFitSurfaceMode() { return fitKind; }

const MDynClass* MMouseModeFitSurface::KindOfCommand(uint32_t command) {
  switch (command) {
    case view_modes::kCmdFitPlane:
      return &IVPlane::classIVPlane;
    case view_modes::kCmdFitCylinder:
      return &IVCylinder::classIVCylinder;
    case view_modes::kCmdFitSphere:
      return &IVSphere::classIVSphere;
    default:
      return nullptr;
  }
}

bool MMouseModeFitSurface::SetCursor(IVEngine&, int32_t, int32_t, float) {
  object_cursor::Show(kCursor);
  return true;
}

bool MMouseModeFitSurface::LButtonDown(IVEngine&, uint32_t, int32_t, int32_t, float depth) {
  if (depth == kBackground || fitKind == nullptr) return false;
  result_ = MObjectRef();
  return result_.CreateByClass(fitKind) != nullptr;
}

void MMouseModeFitSurface::LButtonUp(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                     float depth) {
  IVObject* primitive = IVObject::From(result_.GetObject());
  if (depth == kBackground || primitive == nullptr) return;
  float point[3] = {float(x), float(y), depth};
  DeviceToAxis(engine, point);
  primitive->SetAxis(GetAxis());
  const MObjectRef record = primitive->CreatePar();
  // The model of the document this view shows, as it is now: another project's, or one that
  // closed, is never searched.
  const auto* source = dynamic_cast<const MCadModelSource*>(engine.GetDocument());
  MCadModel* model = source != nullptr ? source->GetModel() : nullptr;
  object_cursor::Show(object_cursor::kWait);
  float distance = 0.0f;
  if (model == nullptr || !model->GetNearestObject(result_, distance, point, searchDistance_)) {
    InfoBox("%s", kNotFound);
    return;
  }
  if (IVSTLBased* mesh = IVSTLBased::From(result_.GetObject())) mesh->RebuildMesh(0.1f);
  AnnounceCreated(engine, result_.GetObject(), record.GetObject());
}
