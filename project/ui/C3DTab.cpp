/*
 * Maps the list and buttons of the surfaces page onto the page state: handlers turn the current
 * selection or item into state rows, and the state decides whether a rename, a deletion or an
 * export goes ahead.
 */
#include "project/ui/C3DTab.h"

#include "surface/objects/IVSTLBased.h"

BOOL C3DTab::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("3D");
  if (CWnd* iges = GetDlgItem(kIges)) iges->ShowWindow(SW_SHOW);
  SetColumns(kList, 100, 20, true);
  list_.InsertColumn("Quality", 35, false);
  return TRUE;
}

LRESULT C3DTab::OnListBeginEdit(int item, int column) {
  uint32_t row = 0;
  // An edit in another column, or on an item without a row, gets 0 without asking the state.
  if (column != MeshPageState::kName || !DataOf(list_, item, row)) return 0;
  return state_.VetoEdit(row) ? 1 : 0;
}

void C3DTab::ExportIges() {
  uint32_t row = 0;
  if (!state_.SelectForIges(Selected(list_), row)) return;
  CString path;
  if (AskIgesPath(state_.GetObject(row)->GetName().c_str(), path))
    state_.ExportIges(row, path.GetString());
}

void C3DTab::OnButton(UINT id) {
  switch (id) {
    case kNew:
      SendFrameCommand(kCalculate3D, kNew);
      break;
    case kDelete:
      if (state_.Delete(Selected(list_))) Refill();
      break;
    case kColour:
      ChooseObjectColour();
      break;
    case kIges:
      ExportIges();
      break;
    default:
      break;
  }
}
