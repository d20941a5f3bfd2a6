#pragma once
// CadObjectUi: the window side of the CAD objects. The line, circle, cylinder, sphere, plane and
// NURBS curve offer a popup menu: on a hit part (nonzero) "&Delete" (0x4001) and "&Properties"
// (0x4002); on part 0 it appends nothing and cancels the menu. The cone and the NURBS surface
// are never hit and their entry offers no items (the object's own answer), but the Objects page
// opens their dialogs. EditProperties opens the object's information dialog (CDlgCadInfo's
// forms; the NURBS curve's and surface's summary in "Freeform Curve info" and "Freeform Surface
// info"): on OK a primitive takes the typed values, rebuilds its geometry and the change is
// announced (hint 16) → true; Cancel, and the read-only free-form summaries, leave the object
// as it is → false.
#include "objects/ui/IVObjectUi.h"

class ObjectUiRegistry;

class CadObjectUi : public IVObjectUi {
 public:
  // `menu`: whether the classes of the entry offer "&Delete" and "&Properties".
  explicit CadObjectUi(bool menu) : menu_(menu) {}

  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                      CWnd* parent) const override;

 private:
  bool menu_;
};

// Attaches the entries to the eight classes in `registry` → false when a class had an entry
// already (it keeps that one; the others are attached). The program's registry
// (ObjectUiRegistry::Global()) gets them from this file's static initialiser at start-up, so the
// views' "&Properties" and the Objects page open the dialogs.
bool RegisterCadObjectUi(ObjectUiRegistry& registry);
