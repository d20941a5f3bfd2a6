#pragma once
// DentalPolylineUi: the window side of IVDentalPolyline, attached to its class in
// ObjectUiRegistry. Its popup menu, on a hit part (nonzero), holds the polyline's entries in
// their order (IVDentalPolyline::kPopupEntries), "&Add Point" only over a vertex or a segment,
// "&Active" and "&Visible" checked as the polyline's IsPopupChecked says; on part 0 it appends
// nothing and cancels the menu. EditProperties runs "Dental Polyline and Reslice Properties"
// (CDlgDentalPolylineProperties) over the polyline's settings, never for an inactive polyline;
// OK gives them to the polyline (no hint: the settings change nothing that is drawn). Reformat
// and Delete Reformat run the polyline's own (its question answered over the main window, the
// hints sent from the view's engine); Export asks for a file over `parent` (default name
// "polyl1") and writes the polyline alone there, active or not, a failure shown as a warning
// with the path; a cancelled dialog writes nothing.
#include "objects/ui/IVObjectUi.h"

class DentalPolylineUi : public IVObjectUi {
 public:
  bool AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                       uint32_t part) const override;
  bool EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                      CWnd* parent) const override;
  bool HandlesCommand(uint32_t command) const override;
  bool RunCommand(IVObjectMouse& object, uint32_t command, IVPar* record, IVEngine& engine,
                  CWnd* parent) const override;
};
