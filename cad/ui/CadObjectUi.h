#pragma once
// CadObjectUi: the window side of the CAD objects that offer a popup menu: the line, circle,
// cylinder, sphere, plane and NURBS curve. On a hit part (nonzero) their menu holds "&Delete"
// (0x4001) and "&Properties" (0x4002), both handled by the object's OnPopupCommand; on part 0 it
// appends nothing and cancels the menu. The cone and the NURBS surface get no entry: they offer
// no items. EditProperties opens the object's information dialog (CDlgCadInfo's forms; the
// NURBS curve's summary in "Freeform Curve info"): on OK a primitive takes the typed values,
// rebuilds its geometry and the change is announced (hint 16) → true; Cancel, and the read-only
// curve summary, leave the object as it is → false.
#include "objects/ui/IVObjectUi.h"

class ObjectUiRegistry;

class CadObjectUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, IVEngine& engine, CWnd* parent) const override;
};

// Attaches the entry to each of the six classes in `registry` → false when a class had an entry
// already (it keeps that one; the others are attached). The program's registry
// (ObjectUiRegistry::Global()) gets them from this file's static initialiser at start-up, so the
// views' "&Properties" open the dialogs.
bool RegisterCadObjectUi(ObjectUiRegistry& registry);
