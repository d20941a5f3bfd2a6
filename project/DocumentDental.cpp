// The dental plan's files: the text exports of the implant cylinders and of the dental
// polylines, and the import of the seven implants of a plan file.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "imaging/MImageVolume.h"
#include "implant/DentalPlanFile.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "objects/IVObject.h"
#include "platform/MessageBoxStyles.h"
#include "platform/ReplacingFile.h"
#include "project/MDocument.h"

namespace {

// MDocument::Open and ImportOld raise the same message number, each with the path in question as
// its argument.
constexpr uint32_t kFileCannotBeOpened = 61454;

}  // namespace

// Without an image volume the result is 0, so implant export and plan import then work from a
// slice origin of zero.
float MDocument::FirstSlicePosition() {
  float z0 = 0.0f;
  if (MImageVolume* volume = project_.FindVolume()) volume->GetSlicePosition(0, z0);
  return z0;
}

// One walk over objects_ serves both exports: implants selects the class, and objects of the other
// kinds are skipped. The header is written just before the first match, so a project without a
// match commits a file with no header and still returns true.
bool MDocument::ExportDentalText(const MFileName& path, bool implants) {
  vx::platform::ReplacingFile out;
  if (!out.Open(path.GetPath(), false)) {
    WarningBox("Opening Export file %s failed !", path.GetPath());
    return false;
  }
  const float z0 = FirstSlicePosition();
  const float pixel = project_.Geometry().pixelSize;
  bool written = true;
  bool headed = false;
  // The first write that fails sets written to false and ends the walk.
  for (uint32_t i = 0; written && i < objects_.GetCount(); ++i) {
    MDynBase* object = objects_.GetAt(i)->GetObject();
    if (implants) {
      const IVCylImplant* implant = IVCylImplant::From(object);
      if (implant == nullptr) continue;
      if (!headed) written = IVCylImplant::WriteExportHeader(out.Stream());
      headed = true;
      written = written && implant->WriteExportLine(out.Stream(), z0, pixel);
    } else {
      const IVDentalPolyline* polyline = IVDentalPolyline::From(object);
      if (polyline == nullptr) continue;
      if (!headed) written = IVDentalPolyline::WritePointListHeader(out.Stream());
      headed = true;
      written = written && polyline->WritePointList(out.Stream());
    }
  }
  // A failed write skips Commit through the short circuit; that case and a failed Commit both end
  // in Abandon, the warning and false.
  if (!written || !out.Commit()) {
    out.Abandon();
    WarningBox("Export to %s failed !", path.GetPath());
    return false;
  }
  return true;
}

bool MDocument::ExportImplants(const MFileName& path) { return ExportDentalText(path, true); }

bool MDocument::ExportDentalPolylines(const MFileName& path) {
  return ExportDentalText(path, false);
}

uint32_t MDocument::ImportDentalPlan() {
  const std::string plan = project_.GetDirectory() + "/" + kDentalPlanFileName;
  MFileName path;
  std::array<PlannedImplant, kPlannedImplants> planned;
  if (!path.SetPath(plan.c_str(), false) || !ReadDentalPlan(path, FirstSlicePosition(), planned)) {
    MessageBoxRes(MB_ICONEXCLAMATION | MB_OK, kFileCannotBeOpened, plan.c_str());
    return 0;
  }
  uint32_t created = 0;
  // If an implant object cannot be made the loop stops, and the result counts those already
  // announced.
  for (const PlannedImplant& values : planned) {
    MObjectRef object("IVCylImplant");
    IVCylImplant* implant = IVCylImplant::From(object);
    if (implant == nullptr) break;
    std::memcpy(implant->p1, values.p1, sizeof implant->p1);
    std::memcpy(implant->p2, values.p2, sizeof implant->p2);
    implant->radius = values.radius;
    implant->length = values.length;
    implant->IVObject::SetAxis(&axes_[1]);
    // The mesh is built from the end points, radius and length set above, so it has to follow them
    // and precede the announcement.
    implant->RebuildMesh();
    Announce(object, implant->CreatePar());
    ++created;
  }
  return created;
}
