/*
 * Appends the two shared menu items when a part was hit, and supplies the defaults by which an
 * entry leaves popup commands to the object.
 */
#include "objects/ui/IVObjectUi.h"

#include "objects/IVPoint.h"
#include "platform/ui/CMenu.h"

bool AppendDeleteAndProperties(CMenu& menu, uint32_t part) {
  if (part == 0) return false;
  menu.AppendMenu(MF_STRING, IVPoint::kDeleteCommand, "&Delete");
  menu.AppendMenu(MF_STRING, IVPoint::kPropertiesCommand, "&Properties");
  return true;
}

bool IVObjectUi::HandlesCommand(uint32_t) const { return false; }

bool IVObjectUi::RunCommand(IVObjectMouse&, uint32_t, IVPar*, IVEngine&, CWnd*) const {
  return false;
}
