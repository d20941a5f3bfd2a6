/*
 * Connects the CAD classes to their popup menus and property dialogs. Two shared CadObjectUi
 * entries, differing only in menu_, are registered for the classes, and a caller then reaches an
 * object's dialog through the registry. EditProperties tries the two free-form types first and
 * shows their summary; other objects go through a CadForm, and only an accepted form reaches
 * ApplyForm.
 */
#include "cad/ui/CadObjectUi.h"

#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/CadObjectForms.h"
#include "cad/NurbsDefinition.h"
#include "cad/ui/CDlgCadInfo.h"
#include "cad/ui/CDlgFreeformInfo.h"
#include "objects/IVEngine.h"
#include "objects/ui/ObjectUiRegistry.h"

namespace {

// The program links every library whole, so this file's initialiser runs at start-up.
const bool registeredAtStartUp = RegisterCadObjectUi(ObjectUiRegistry::Global());

// The read-only summary of a free-form object's definition (lent for the run).
template <class Definition, class Dialog, class Object>
void ShowSummary(const Object& object, CWnd* parent) {
  // Declared before the dialog and so destroyed after it, as the dialog holds only the address.
  Definition definition;
  object.GetDefinition(definition);
  Dialog dialog(parent);
  dialog.SetDefinition(&definition);
  dialog.DoModal();
}

}  // namespace

bool CadObjectUi::AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                                  uint32_t part) const {
  if (!menu_) return object.AppendPopupMenu(record, menu, part);
  return AppendDeleteAndProperties(menu, part);
}

bool CadObjectUi::EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                                 CWnd* parent) const {
  if (IVNurbsCurve* curve = IVNurbsCurve::From(&object)) {
    ShowSummary<MNurbsCurve, CDlgFreeformCurveInfo>(*curve, parent);
    return false;
  }
  if (IVNurbsSurface* surface = IVNurbsSurface::From(&object)) {
    ShowSummary<MNurbsSurface, CDlgFreeformSurfaceInfo>(*surface, parent);
    return false;
  }
  CadForm form;
  if (!FormOf(&object, &form)) return false;
  CDlgCadInfo dialog(form, parent);
  // The short circuit matters: an object that does not load never opens a dialog.
  if (!dialog.LoadFrom(object) || dialog.DoModal() != IDOK) return false;
  return ApplyForm(form, dialog.GetValues(), object, source);
}

bool RegisterCadObjectUi(ObjectUiRegistry& registry) {
  (void)registeredAtStartUp;
  // Function-local statics are built on the first call, so they are ready even when the start-up
  // initialiser makes that call.
  static const CadObjectUi entry(true);
  static const CadObjectUi withoutMenu(false);
  bool all = true;
  for (const MDynClass* descriptor :
       {&IVLine::classIVLine, &IVCircle::classIVCircle, &IVCylinder::classIVCylinder,
        &IVSphere::classIVSphere, &IVPlane::classIVPlane, &IVNurbsCurve::classIVNurbsCurve}) {
    // Register stands left of && so that it still runs after a failure; with the operands swapped,
    // one refused class would skip the rest.
    all = registry.Register(*descriptor, entry) && all;
  }
  for (const MDynClass* descriptor : {&IVCone::classIVCone, &IVNurbsSurface::classIVNurbsSurface})
    all = registry.Register(*descriptor, withoutMenu) && all;
  return all;
}
