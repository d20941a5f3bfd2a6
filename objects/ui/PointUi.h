#pragma once
// PointUi: the window side of IVPoint. Its popup menu, on a hit part (nonzero), holds "&Delete"
// (IVPoint::kDeleteCommand, which the point handles itself) and "&Properties"
// (IVPoint::kPropertiesCommand); on part 0 it appends nothing and cancels the menu. Its property
// dialog is "Point info" (CDlgPointInfo): on OK the point takes the typed position and the
// change is announced (hint 16); Cancel leaves it as it is.
#include "objects/ui/IVObjectUi.h"

class PointUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                      CWnd* parent) const override;
};
