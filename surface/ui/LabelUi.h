#pragma once
// LabelUi: the window side of IVLabel, attached to its class in ObjectUiRegistry
// (RegisterSurfaceObjectUi). Its popup menu, on a hit part (nonzero), holds "&Delete"
// (IVLabel::kDeleteCommand, which the label handles itself) and "&Properties"
// (IVLabel::kPropertiesCommand); on part 0 it appends nothing and cancels the menu.
// EditProperties runs the "Label Properties" dialog preset from the label and, on OK, applies
// it (LabelProperties::ApplyTo: the label laid out and placed again, hint 16 from the engine);
// a failure is shown in a message box.
//
// The mask list comes from the mask table set with SetMaskTable (the open project's; null, the
// default: no list, the label keeps its mask). The table must outlive its use; the document
// sets it when a project opens and clears it when it closes.
#include "objects/ui/IVObjectUi.h"

class MMaskTable;

class LabelUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                      CWnd* parent) const override;

  void SetMaskTable(const MMaskTable* table) { masks_ = table; }

 private:
  const MMaskTable* masks_ = nullptr;
};
