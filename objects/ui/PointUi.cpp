#include "objects/ui/PointUi.h"

#include "objects/IVPoint.h"
#include "platform/ui/CMenu.h"

bool PointUi::AppendPopupMenu(IVObjectMouse&, IVPar*, CMenu& menu, uint32_t part) const {
  if (part == 0) return false;
  menu.AppendMenu(MF_STRING, IVPoint::kDeleteCommand, "&Delete");
  menu.AppendMenu(MF_STRING, IVPoint::kPropertiesCommand, "&Properties");
  return true;
}

bool PointUi::EditProperties(IVObjectMouse&, IVEngine&, CWnd*) const { return false; }
