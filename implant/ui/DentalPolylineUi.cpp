#include "implant/ui/DentalPolylineUi.h"

#include "implant/IVDentalPolyline.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "platform/ui/CMenu.h"

bool DentalPolylineUi::AppendPopupMenu(IVObjectMouse& object, IVPar*, CMenu& menu,
                                       uint32_t part) const {
  const IVDentalPolyline* line = IVDentalPolyline::From(&object);
  if (line == nullptr || part == 0) return false;
  const bool onLine =
      part == IVDentalPolyline::kPartVertex || part == IVDentalPolyline::kPartSegment;
  for (const IVDentalPolyline::PopupEntry& entry : IVDentalPolyline::kPopupEntries) {
    if (entry.command == IVDentalPolyline::kAddPointCommand && !onLine) continue;
    const bool checked = line->IsPopupChecked(entry.command);
    menu.AppendMenu(MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), entry.command, entry.text);
  }
  return true;
}

bool DentalPolylineUi::EditProperties(IVObjectMouse& object, const MUpdateBase&,
                                      CWnd* parent) const {
  IVDentalPolyline* line = IVDentalPolyline::From(&object);
  if (line == nullptr || !line->active) return false;
  IVDentalPolyline::Settings settings = line->GetSettings();
  CDlgDentalPolylineProperties dialog(settings, parent);
  return dialog.DoModal() == IDOK && line->SetSettings(settings);
}
