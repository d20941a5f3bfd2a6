#pragma once
// ImplantUi: the window side of IVCylImplant, attached to its class in ObjectUiRegistry. Its
// popup menu, on a hit part (nonzero), holds the implant's entries in their order
// (IVCylImplant::kPopupEntries), "&Active", "&Visible" and "&Shade" checked as the implant's
// IsPopupChecked says; on part 0 it appends nothing and cancels the menu. EditProperties runs
// "Implant properties" (CDlgImplantProperties) preset from the implant, never for an inactive
// one; on OK the implant takes the system, variant code, diameter and length, its mesh is
// rebuilt and the change announced (hint 16 from `source`, the implant in slot 0). Export asks
// for a file over `parent` (default name "cyl1") and writes the implant alone there
// (IVCylImplant::ExportToFile), a failure shown as a warning with the path; an inactive implant
// exports nothing (→ false), a cancelled dialog writes nothing.
#include "objects/ui/IVObjectUi.h"

class ImplantUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                      CWnd* parent) const override;
  bool HandlesCommand(uint32_t command) const override;
  bool RunCommand(IVObjectMouse& object, uint32_t command, IVPar* record, IVEngine& engine,
                  CWnd* parent) const override;
};
