/*
 * Serves the popup menu, property dialog and export of an implant that arrives as a general
 * IVObjectMouse. IVCylImplant::From narrows the object first, and a null result ends the call with
 * false before anything is touched. Menu and dialog start from the implant's current state; a
 * confirmed edit is written back to it and then announced by a hint.
 */
#include "implant/ui/ImplantUi.h"

#include "implant/IVCylImplant.h"
#include "implant/ImplantProperties.h"
#include "implant/ui/CDlgImplantProperties.h"
#include "implant/ui/DentalExportPath.h"
#include "objects/MUpdateInfo.h"
#include "platform/ui/CMenu.h"

bool ImplantUi::AppendPopupMenu(IVObjectMouse& object, IVPar* record, CMenu& menu,
                                uint32_t part) const {
  const IVCylImplant* implant = IVCylImplant::From(&object);
  if (implant == nullptr || part == 0) return false;
  for (const IVCylImplant::PopupEntry& entry : IVCylImplant::kPopupEntries) {
    const bool checked = implant->IsPopupChecked(entry.command, record);
    menu.AppendMenu(MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), entry.command, entry.text);
  }
  return true;
}

bool ImplantUi::EditProperties(IVObjectMouse& object, const MUpdateBase& source,
                               CWnd* parent) const {
  IVCylImplant* implant = IVCylImplant::From(&object);
  if (implant == nullptr || !implant->active) return false;
  vx::implant::ImplantProperties properties;
  properties.PresetFrom(*implant);
  CDlgImplantProperties dialog(properties, parent);
  if (dialog.DoModal() != IDOK) return false;
  // The dialog works on `properties` in place, so after OK it already holds the choices; the
  // length is read from the dialog itself.
  properties.ApplyTo(*implant, dialog.GetLength());
  // Sent after ApplyTo, so that a receiver finds the implant already changed.
  MUpdateInfo hint(source);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, implant);
  hint.Send();
  return true;
}

bool ImplantUi::HandlesCommand(uint32_t command) const {
  return command == IVCylImplant::kExportCommand;
}

bool ImplantUi::RunCommand(IVObjectMouse& object, uint32_t command, IVPar*, IVEngine&,
                           CWnd* parent) const {
  const IVCylImplant* implant = IVCylImplant::From(&object);
  if (implant == nullptr || command != IVCylImplant::kExportCommand || !implant->active)
    return false;
  RunDentalExport("cyl1", parent, [implant](const char* path, MString* error) {
    return implant->ExportToFile(path, error);
  });
  // Also reached after a cancel or a failed write: true means the command was taken, not that a
  // file exists.
  return true;
}
