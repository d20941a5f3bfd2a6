#pragma once
// CadObjectUi: the window side of the CAD objects that offer a popup menu: the line, circle,
// cylinder, sphere, plane and NURBS curve. On a hit part (nonzero) their menu holds "&Delete"
// (0x4001) and "&Properties" (0x4002), both handled by the object's OnPopupCommand; on part 0 it
// appends nothing and cancels the menu. The cone and the NURBS surface get no entry: they offer
// no items. The CAD property dialogs are not built yet: EditProperties answers false and leaves
// the object as it is.
#include "objects/ui/IVObjectUi.h"

class ObjectUiRegistry;

class CadObjectUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, CWnd* parent) const override;
};

// Attaches the entry to each of the six classes in `registry` (the program's at start-up:
// ObjectUiRegistry::Global()) → false when a class had an entry already (it keeps that one;
// the others are attached).
bool RegisterCadObjectUi(ObjectUiRegistry& registry);
