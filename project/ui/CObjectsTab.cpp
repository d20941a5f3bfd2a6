/*
 * Connects the objects list, its buttons and the dialogs they open to state_, which carries out
 * the changes. The page rebuilds its list when the dialog starts and when OnHint answers true; the
 * button handlers do not refill it themselves.
 */
#include "project/ui/CObjectsTab.h"

#include "foundation/MessageBoxes.h"
#include "objects/IVObjectMouse.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/CWinApp.h"

BOOL CObjectsTab::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("Objects");
  UpdateData(FALSE);
  SetList(list_, kList);
  list_.InsertColumn("Objects", 100, true);
  list_.InsertCheckColumn("V", 20, true, 2, 3);
  Refill();
  return TRUE;
}

void CObjectsTab::Refill() { Fill(list_, state_.Refill()); }

void CObjectsTab::OnUpdateHint(MUpdateBase& hint) {
  if (state_.OnHint(hint)) Refill();
}

void CObjectsTab::OnListChanged(int item, int column, UINT changed) {
  uint32_t row = 0;
  if ((changed != 1 && changed != 2) || !DataOf(list_, item, row)) return;
  const CEditListCell* cell = list_.GetCell(item, column);
  if (cell == nullptr) return;
  // A hint may refill the list: the cell is read before.
  const MString text = cell->text_;
  // A text edit and a check both go through this call, told apart by `column`; checked_ is read
  // before the call starts.
  state_.Changed(row, column, text.c_str(), cell->checked_);
}

void CObjectsTab::Colour() {
  uint32_t row = 0, colour = 0;
  if (!state_.ColourOfSelection(Selected(list_), row, colour)) return;
  if (ChooseColour(colour, custom_)) state_.SetColour(row, colour);
}

void CObjectsTab::NewMenu() {
  CMenu menu;
  if (!menu.LoadMenu(kCreateMenu)) return;
  CMenu* create = menu.GetSubMenu(0);
  POINT at{0, 0};
  GetCursorPos(&at);
  // GetCursorPos gives screen coordinates, as TrackPopupMenu expects. With the main window as
  // owner, the chosen item's command goes there and not to this page.
  if (create != nullptr) create->TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, AfxGetMainWnd());
}

void CObjectsTab::ExportIges() {
  // Taken once, so the proposed name and the export use the same rows although a dialog runs in
  // between.
  const std::vector<uint32_t> selected = Selected(list_);
  if (selected.empty()) {
    WarningBox("%s", "Please select on or more objects first.");
    return;
  }
  const MString name = state_.ExportName(selected);
  CString path;
  if (AskIgesPath(name.c_str(), path)) state_.ExportIges(selected, path.GetString());
}

void CObjectsTab::OnButton(UINT id) {
  switch (id) {
    case kNew:
      NewMenu();
      break;
    case kDelete:
      state_.Delete(Selected(list_));
      break;
    case kColour:
      Colour();
      break;
    case kProperties:
      // The objects' dialogs are the window layer's, attached to their classes in the registry.
      state_.Properties(Selected(list_), [this](MDynBase& object, const MUpdateBase& source) {
        // False tells the state that no dialog was opened, either because the object is no
        // IVObjectMouse or because its class has no entry in the registry.
        IVObjectMouse* mouse = IVObjectMouse::From(&object);
        const ObjectUiRegistry& registry = ObjectUiRegistry::Global();
        if (mouse == nullptr || registry.Find(mouse->GetDynClass()) == nullptr) return false;
        registry.EditProperties(*mouse, source, this);
        return true;
      });
      break;
    case kIges:
      ExportIges();
      break;
    default:
      break;
  }
}
