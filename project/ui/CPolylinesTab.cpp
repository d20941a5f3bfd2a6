/*
 * Shows the polyline sets of state_ and hands edits and button clicks to it. Each row's data
 * identifies its set. The edit and button handlers do not refill the list directly: Refill runs
 * when OnUpdateHint gets a hint the state accepts.
 */
#include "project/ui/CPolylinesTab.h"

BOOL CPolylinesTab::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("Polylines");
  for (int button : {kFitSurface, kFitCurves})
    if (CWnd* window = GetDlgItem(button)) window->ShowWindow(SW_SHOW);
  SetList(list_, kList);
  list_.InsertColumn("Sets", 100, true);
  list_.InsertCheckColumn("V", 20, true, 2, 3);
  list_.InsertColumn("Based On", 80, false);
  return TRUE;
}

void CPolylinesTab::Refill() {
  Fill(list_, state_.Rows());
  UpdateData(FALSE);
}

void CPolylinesTab::OnUpdateHint(MUpdateBase& hint) {
  if (state_.OnHint(hint)) Refill();
}

void CPolylinesTab::OnListChanged(int item, int column, UINT changed) {
  uint32_t set = 0;
  if ((changed != 1 && changed != 2) || !DataOf(list_, item, set)) return;
  const CEditListCell* cell = list_.GetCell(item, column);
  // A check counts only in the kShown column, while a text edit is taken as a rename whatever its
  // column: `changed` 1 gives kName, 2 gives kShown.
  if (cell == nullptr || (changed == 2 && column != PolylinesPageState::kShown)) return;
  // The hint comes back to this page and refills the list: the cell is read before.
  const MString text = cell->text_;
  state_.Changed(set, changed == 1 ? PolylinesPageState::kName : PolylinesPageState::kShown,
                 text.c_str(), cell->checked_);
}

void CPolylinesTab::Colour() {
  uint32_t set = 0;
  if (!state_.SelectSet(Selected(list_), set)) return;
  if (!customFilled_) {
    uint32_t masks[16];
    state_.MaskColours(masks);
    for (int k = 0; k < 16; ++k) custom_[k] = masks[k];
    // Set before the dialog runs, so even a cancelled first dialog keeps the masks' colours from
    // being loaded again.
    customFilled_ = true;
  }
  uint32_t colour = state_.GetColour(set);
  if (ChooseColour(colour, custom_)) state_.SetColour(set, colour);
}

void CPolylinesTab::OnButton(UINT id) {
  switch (id) {
    case kNew:
      SendFrameCommand(kCalculatePolylines, kNew);
      break;
    case kDelete:
      state_.Delete(Selected(list_));
      break;
    case kColour:
      Colour();
      break;
    case kFitCurves:
    case kFitSurface:
      // The fit commands carry no set number, so the selected set is made current first; if that
      // fails, no command is sent.
      if (state_.MakeCurrent(Selected(list_)))
        SendFrameCommand(id == kFitCurves ? kFitCurvesCommand : kFitSurfaceCommand, kNew);
      break;
    default:
      break;
  }
}
