// Objects brought into the project from outside the image data: STL files, objects entered by
// keyboard, primitives fitted on a polyline set; and the IGES export of the CAD objects.
#include "app/MProgress.h"
#include "cad/MCadModel.h"
#include "cad/NurbsDefinition.h"
#include "foundation/MessageBoxes.h"
#include "objects/IVCurveBased.h"
#include "objects/IVObject.h"
#include "objects/MUpdateInfo.h"
#include "project/MDocument.h"
#include "surface/objects/IVSTLBased.h"
#include "surface/objects/IVSTLLink.h"

// Brings new objects into the document through one hint: the loaders, the fitters and the keyboard
// entry prepare an object and its record, then hand both over here. RegisterCreated takes them
// from slots 0 and 1, lists them and adds the object to the model. Slot 2 stays unset, so no name
// reaches RegisterObject. An object that needs an axis or a rebuilt mesh gets both before this
// call. The fitters close their progress display before they announce anything or warn of a
// failure.
void MDocument::Announce(const MObjectRef& object, const MObjectRef& record) {
  MUpdateInfo hint(this);
  hint.SetCode(MUpdateInfo::kObjectCreated);
  hint.SetSubCode(0);
  hint.SetObject(0, object.GetObject());
  hint.SetObject(1, record.GetObject());
  hint.Send();
}

// A file that fails costs a warning and the walk goes on: with three paths of which the second
// cannot be loaded, two objects are announced and 2 is returned.
uint32_t MDocument::LoadStlFiles(const std::vector<MFileName>& paths) {
  uint32_t loaded = 0;
  for (const MFileName& path : paths) {
    MString title;
    title.Format("Loading %s", path.GetPath());
    ProgressBegin(title.c_str(), false);
    MObjectRef object("IVSTLLink");
    IVSTLLink* link = IVSTLLink::From(object);
    MString error;
    // The null test comes first, so an object that could not be made ends in the same warning as
    // an unreadable file.
    if (link != nullptr && link->LoadFile(path.GetPath(), &error)) {
      MObjectRef record("IVParSTLBased");
      link->IVObject::SetAxis(&axes_[1]);
      // RegisterLoadedObjects passes the same 0.1f when it rebuilds the meshes of a stored
      // project, so a mesh is built alike on import and on reopening.
      link->RebuildMesh(0.1f);
      Announce(object, record);
      ++loaded;
    } else {
      WarningBox("Could not load the STL file '%s'.", path.GetPath());
    }
    // Each file begins its own progress display, so this line has to be reached from both
    // branches.
    ProgressEnd();
  }
  return loaded;
}

// An object that is not an IVObject is refused without a message. One that is neither curve based
// nor STL based is announced without a rebuild.
bool MDocument::AddEnteredObject(const MObjectRef& object) {
  IVObject* visual = IVObject::From(object);
  if (visual == nullptr) return false;
  visual->IVObject::SetAxis(&axes_[1]);
  if (IVCurveBased* curve = IVCurveBased::From(object))
    curve->Rebuild(0.01f);
  else if (IVSTLBased* mesh = IVSTLBased::From(object))
    mesh->RebuildMesh(0.1f);
  Announce(object, visual->CreatePar());
  return true;
}

bool MDocument::AnnounceFitted(bool fitted, const MObjectRef& object, const MObjectRef& record,
                               const MString& error) {
  if (!fitted) {
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    WarningBox("%s", error.c_str());
    return false;
  }
  Announce(object, record);
  return true;
}

bool MDocument::FitOnPolylines(FitKind kind, uint32_t set) {
  MCadModel* model = GetModel();
  if (model == nullptr) return false;
  // The titles are indexed by the numeric value of kind, so their order has to follow that of
  // FitKind. A new kind needs a title here and a case below; without the case, fitted stays false
  // and the warning is empty.
  static const char* const kTitles[] = {
      "Fitting Line on Polyline Set", "Fitting Sphere on Polyline Set",
      "Fitting Plane on Polyline Set", "Fitting Cylinder on Polyline Set"};
  ProgressBegin(kTitles[static_cast<int>(kind)], false);
  MObjectRef object, record;
  MString error;
  bool fitted = false;
  switch (kind) {
    case FitKind::kLine:
      fitted = model->FitLine(set, object, record, &error);
      break;
    case FitKind::kSphere:
      fitted = model->FitSphere(set, object, record, &error);
      break;
    case FitKind::kPlane:
      fitted = model->FitPlane(set, object, record, &error);
      break;
    case FitKind::kCylinder:
      fitted = model->FitCylinder(set, object, record, &error);
      break;
  }
  ProgressEnd();
  return AnnounceFitted(fitted, object, record, error);
}

// The circle has its own method because its fit also needs a layer; the ending is the one
// FitOnPolylines uses.
bool MDocument::FitCircleOnPolylines(uint32_t set, int32_t layer) {
  MCadModel* model = GetModel();
  if (model == nullptr) return false;
  ProgressBegin("Fitting Circle on Polyline Set", false);
  MObjectRef object, record;
  MString error;
  const bool fitted = model->FitCircle(set, layer, object, record, &error);
  ProgressEnd();
  return AnnounceFitted(fitted, object, record, error);
}

bool MDocument::FitCurves(uint32_t set, const FreeformDirection& direction) {
  MCadModel* model = GetModel();
  if (model == nullptr) return false;
  MNurbsCurve curve;
  curve.order = direction.order;
  curve.closure = direction.closed ? 1 : 0;
  curve.count = direction.count;
  MObjectList objects, records;
  MString error;
  ProgressBegin("Fitting Free Form Curve on Polyline Set", false);
  const bool fitted = model->FitCurve(curve, set, objects, records, &error);
  ProgressEnd();
  if (!fitted) {
    WarningBox("%s", error.c_str());
    return false;
  }
  // Objects and records are paired by index. The walk ends with the shorter list, so no object is
  // announced without its record.
  for (uint32_t i = 0; i < objects.GetCount() && i < records.GetCount(); ++i)
    Announce(*objects.GetAt(i), *records.GetAt(i));
  return true;
}

// The two directions are independent: each brings its own order, count and closure, so a surface
// can be closed in u and open in v.
bool MDocument::FitFreeformSurface(uint32_t set, const FreeformDirection& u,
                                   const FreeformDirection& v) {
  MCadModel* model = GetModel();
  if (model == nullptr) return false;
  MNurbsSurface surface;
  surface.uOrder = u.order;
  surface.uCount = u.count;
  surface.uClosure = u.closed ? 1 : 0;
  surface.vOrder = v.order;
  surface.vCount = v.count;
  surface.vClosure = v.closed ? 1 : 0;
  MObjectRef object, record;
  MString error;
  ProgressBegin("Fitting Free Form Surface on Polyline Set", false);
  const bool fitted = model->FitSurface(surface, set, object, record, &error);
  ProgressEnd();
  return AnnounceFitted(fitted, object, record, error);
}

// Success is silent, and so is a missing model; a message appears when the export itself fails.
bool MDocument::ExportIges(const MFileName& path) {
  MCadModel* model = GetModel();
  if (model == nullptr) return false;
  MString error;
  if (!model->ExportIges(path, &error)) {
    WarningBox("%s", error.c_str());
    return false;
  }
  return true;
}
