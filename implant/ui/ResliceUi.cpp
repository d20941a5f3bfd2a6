/*
 * Offers a reslice's popup entries and writes its line file on the export command, taking the
 * object as a general IVObjectMouse and returning false when IVReslice::From finds no reslice in
 * it.
 */
#include "implant/ui/ResliceUi.h"

#include "implant/IVReslice.h"
#include "implant/ui/DentalExportPath.h"
#include "platform/ui/CMenu.h"

bool ResliceUi::AppendPopupMenu(IVObjectMouse& object, IVPar*, CMenu& menu, uint32_t) const {
  const IVReslice* reslice = IVReslice::From(&object);
  if (reslice == nullptr) return false;
  for (const IVReslice::PopupEntry& entry : IVReslice::kPopupEntries) {
    const bool checked = reslice->IsPopupChecked(entry.command);
    menu.AppendMenu(MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), entry.command, entry.text);
  }
  return true;
}

bool ResliceUi::EditProperties(IVObjectMouse&, const MUpdateBase&, CWnd*) const { return false; }

bool ResliceUi::HandlesCommand(uint32_t command) const {
  return command == IVReslice::kExportCommand;
}

bool ResliceUi::RunCommand(IVObjectMouse& object, uint32_t command, IVPar*, IVEngine&,
                           CWnd* parent) const {
  const IVReslice* reslice = IVReslice::From(&object);
  // An inactive reslice is turned away here, before the file dialog could open.
  if (reslice == nullptr || command != IVReslice::kExportCommand || !reslice->active) return false;
  RunDentalExport("cyl1", parent, [reslice](const char* path, MString* error) {
    return reslice->ExportToFile(path, error);
  });
  // Reached after a cancel or a failed write too, because the outcome of RunDentalExport is not
  // passed on.
  return true;
}
