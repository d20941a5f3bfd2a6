#include "surface/ui/LabelUi.h"

#include "objects/IVEngine.h"
#include "platform/MessageBoxService.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/LabelProperties.h"
#include "surface/ui/CDlgLabelProperties.h"

bool LabelUi::AppendPopupMenu(IVObjectMouse&, IVPar*, CMenu& menu, uint32_t part) const {
  static_assert(IVLabel::kDeleteCommand == 0x4001 && IVLabel::kPropertiesCommand == 0x4002);
  return AppendDeleteAndProperties(menu, part);
}

bool LabelUi::EditProperties(IVObjectMouse& object, const MUpdateBase& source, CWnd* parent) const {
  IVLabel* label = IVLabel::From(&object);
  if (label == nullptr) return false;
  LabelProperties properties;
  properties.Preset(*label, masks_);
  CDlgLabelProperties dialog(properties, parent);
  if (dialog.DoModal() != IDOK) return false;
  MString error;
  if (!properties.ApplyTo(*label, source, &error)) {
    vx::platform::ShowMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}
