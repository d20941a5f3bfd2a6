/*
 * Connects a dental polyline to its popup menu, its property dialog and its menu commands. The
 * methods that get an object first ask IVDentalPolyline::From for the polyline and return false
 * when it gives null. The work itself is done by the polyline, the property dialog or
 * RunDentalExport.
 */
#include "implant/ui/DentalPolylineUi.h"

#include "implant/IVDentalPolyline.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "implant/ui/DentalExportPath.h"
#include "platform/ui/CMenu.h"

bool DentalPolylineUi::AppendPopupMenu(IVObjectMouse& object, IVPar*, CMenu& menu,
                                       uint32_t part) const {
  const IVDentalPolyline* line = IVDentalPolyline::From(&object);
  if (line == nullptr || part == 0) return false;
  const bool onLine =
      part == IVDentalPolyline::kPartVertex || part == IVDentalPolyline::kPartSegment;
  for (const IVDentalPolyline::PopupEntry& entry : IVDentalPolyline::kPopupEntries) {
    // The add-point entry appears only when a vertex or a segment was hit; for any other nonzero
    // part the remaining entries are still shown.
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
  // The dialog writes into this copy, so the polyline changes only through SetSettings, which the
  // && reaches only after IDOK.
  IVDentalPolyline::Settings settings = line->GetSettings();
  CDlgDentalPolylineProperties dialog(settings, parent);
  return dialog.DoModal() == IDOK && line->SetSettings(settings);
}

// Keep this list in step with the switch in RunCommand, which returns false for a command it has
// no case for.
bool DentalPolylineUi::HandlesCommand(uint32_t command) const {
  return command == IVDentalPolyline::kExportCommand ||
         command == IVDentalPolyline::kReformatCommand ||
         command == IVDentalPolyline::kDeleteReformatCommand;
}

bool DentalPolylineUi::RunCommand(IVObjectMouse& object, uint32_t command, IVPar*,
                                  IVEngine& engine, CWnd* parent) const {
  IVDentalPolyline* line = IVDentalPolyline::From(&object);
  if (line == nullptr) return false;
  switch (command) {
    case IVDentalPolyline::kReformatCommand:
      return line->Reformat(engine);
    case IVDentalPolyline::kDeleteReformatCommand:
      return line->DeleteReformat(engine);
    case IVDentalPolyline::kExportCommand:
      // The lambda holds the plain pointer; RunDentalExport calls it, if at all, before returning
      // and doesn't keep it.
      RunDentalExport("polyl1", parent, [line](const char* path, MString* error) {
        return line->ExportToFile(path, error);
      });
      // True also after a cancelled or failed export: the command counts as handled, and
      // RunDentalExport has already shown any failure.
      return true;
    default:
      return false;
  }
}
