#include "objects/ui/PointUi.h"

bool PointUi::AppendPopupMenu(IVObjectMouse&, IVPar*, CMenu& menu, uint32_t part) const {
  return AppendDeleteAndProperties(menu, part);
}

bool PointUi::EditProperties(IVObjectMouse&, CWnd*) const { return false; }
