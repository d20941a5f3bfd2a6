#pragma once
// DentalPolylineUi: the window side of IVDentalPolyline, attached to its class in
// ObjectUiRegistry. Its popup menu, on a hit part (nonzero), holds the polyline's entries in
// their order (IVDentalPolyline::kPopupEntries), "&Add Point" only over a vertex or a segment,
// "&Active" and "&Visible" checked as the polyline's IsPopupChecked says; on part 0 it appends
// nothing and cancels the menu. EditProperties runs "Dental Polyline and Reslice Properties"
// (CDlgDentalPolylineProperties) over the polyline's settings, never for an inactive polyline;
// OK gives them to the polyline (no hint: the settings change nothing that is drawn).
#include "objects/ui/IVObjectUi.h"

class DentalPolylineUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                      CWnd* parent) const override;
};
