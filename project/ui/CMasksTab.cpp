/*
 * Moves edits, clicks and hints between the masks list and state_, which decides what is allowed.
 * A check change arrives twice: OnListChanging may refuse it, then OnListChanged passes it on.
 * Each row carries its mask's number as data, so the handlers turn an item into a mask with DataOf
 * before they ask the state. Refill rebuilds the list when the state answers true to a hint or a
 * button.
 */
#include "project/ui/CMasksTab.h"

#include "foundation/MFileName.h"
#include "imaging/MSegmentation.h"
#include "platform/ui/CommonDialogs.h"
#include "project/MDocument.h"
#include "project/PageSelection.h"

BOOL CMasksTab::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("Masks");
  SetList(list_, kList);
  list_.InsertColumn("Name", 80, true);
  list_.InsertCheckColumn("Active", 25, true, 0, 1);
  list_.InsertCheckColumn("Visible", 25, true, 2, 3);
  list_.InsertColumn("Lower Threshold", 35, false);
  list_.InsertColumn("Higher Threshold", 35, false);
  return TRUE;
}

void CMasksTab::Refill() { Fill(list_, state_.Rows()); }

void CMasksTab::OnUpdateHint(MUpdateBase& hint) {
  if (state_.OnHint(hint)) Refill();
}

LRESULT CMasksTab::OnListChanging(int item, int column, UINT changed) {
  uint32_t mask = 0;
  // `changed` is 2 for a check cell and 1 for a text edit. Only checks can be refused here; a
  // rename passes with 0.
  if (changed != 2 || !DataOf(list_, item, mask)) return 0;
  const CEditListCell* cell = list_.GetCell(item, column);
  return state_.VetoCheck(mask, column, cell != nullptr && cell->checked_) ? 1 : 0;
}

void CMasksTab::OnListChanged(int item, int column, UINT changed) {
  uint32_t mask = 0;
  if ((changed != 1 && changed != 2) || !DataOf(list_, item, mask)) return;
  const CEditListCell* cell = list_.GetCell(item, column);
  if (cell == nullptr) return;
  if (changed == 1) {
    state_.Rename(mask, cell->text_.c_str());
  } else if (column == MasksPageState::kActive) {
    // The rows show the new current mask (shown as well) before the hint goes out.
    for (int k = 0; k < list_.GetItemCount(); ++k)
      if (CEditListCell* active = list_.GetCell(k, MasksPageState::kActive))
        active->checked_ = k == item;
    if (CEditListCell* visible = list_.GetCell(item, MasksPageState::kVisible))
      visible->checked_ = true;
    // The cells were written directly, so the list has to be told to repaint, including the row
    // that was active before.
    list_.RedrawItems(0, list_.GetItemCount() - 1);
    state_.Activate(mask);
  } else if (column == MasksPageState::kVisible) {
    state_.SetVisible(mask, cell->checked_);
  }
}

// The document is asked twice, with only the path differing: the call with a null path must
// succeed before the dialog opens, and cancelling the dialog skips the second call.
void CMasksTab::Export3DD() {
  uint32_t mask = 0;
  auto* document = dynamic_cast<MDocument*>(state_.GetDocument());
  MSegmentation* segmentation = state_.GetSegmentation();
  if (document == nullptr || segmentation == nullptr ||
      !SelectOne(Selected(list_), "Please select a mask first.", "Please select only one mask.",
                 mask))
    return;
  // The document's checks first (nothing is written without a path).
  if (!document->Export3DD(uint16_t(mask), false, 0, nullptr)) return;
  const MString name = segmentation->GetMask(uint16_t(mask))->GetName();
  CFileDialog dialog(FALSE, "3dd", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "3DD Model Files (*.3dd)|*.3dd||", this);
  // Kept in a local because lpstrInitialDir only points at the text, which must outlive DoModal.
  const std::string folder = document->GetProject().GetDirectory();
  dialog.m_ofn.lpstrTitle = "Export 3dd model";
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return;
  const MFileName path(dialog.GetPathName().GetString());
  document->Export3DD(uint16_t(mask), false, 0, &path);
}

void CMasksTab::StartCommand(UINT command, int button) {
  // Without a segmentation the command opens without a preselection.
  const bool marked = state_.Preselect(Selected(list_));
  SendFrameCommand(command, button);
  // SendFrameCommand returns only after the main window has handled the command, so the
  // preselection lasts while the command runs and is dropped afterwards.
  if (marked) state_.ClearPreselection();
}

void CMasksTab::OnButton(UINT id) {
  switch (id) {
    case kNew:
      if (state_.New()) Refill();
      break;
    case kDelete:
      if (state_.Delete(Selected(list_))) Refill();
      break;
    case kDuplicate:
      if (state_.Duplicate(Selected(list_))) Refill();
      break;
    case kExport3DD:
      Export3DD();
      break;
    case kCalcPoly:
      StartCommand(kCalculatePolylines, kCalcPoly);
      break;
    case kCalc3D:
      StartCommand(kCalculate3D, kCalc3D);
      break;
    case kLyr:
      StartCommand(kLyrCommand, kLyr);
      break;
    default:
      break;
  }
}
