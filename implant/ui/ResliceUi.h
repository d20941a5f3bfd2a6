#pragma once
// ResliceUi: the window side of IVReslice, attached to its class in ObjectUiRegistry. Its popup
// menu holds the reslice's entries in their order (IVReslice::kPopupEntries) whatever the part
// hit, "&Active" and "&Visible" checked as the reslice's IsPopupChecked says. A reslice has no
// property dialog (EditProperties → false). Export asks for a file over `parent` (default name
// "cyl1") and writes the reslice line file there (IVReslice::ExportToFile), a failure shown as
// a warning with the path; an inactive reslice exports nothing (→ false), a cancelled dialog
// writes nothing.
#include "objects/ui/IVObjectUi.h"

class ResliceUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                      CWnd* parent) const override;
  bool HandlesCommand(uint32_t command) const override;
  bool RunCommand(IVObjectMouse& object, uint32_t command, IVPar* record, IVEngine& engine,
                  CWnd* parent) const override;
};
