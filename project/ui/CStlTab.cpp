/*
 * Turns the buttons of the STL list into operations of the page state. The handlers take the
 * selected rows from the list when they run, and the state does the deleting, saving and
 * manipulating. The Move and Rotate buttons are only a picture of the state's mode, so
 * OnModeChanged has to run after each step that may have changed it.
 */
#include "project/ui/CStlTab.h"

#include "foundation/MessageBoxes.h"
#include "platform/ui/CommonDialogs.h"
#include "surface/objects/IVSTLBased.h"
#include "surface/ui/CDlgStlProperties.h"

namespace {

// OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST.
constexpr DWORD kSaveFlags = 0x806;

}  // namespace

BOOL CStlTab::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("STL");
  SetColumns(kList, 125, 25, false);
  return TRUE;
}

void CStlTab::OnModeChanged() {
  // Both checks are derived from the one mode value, so at most one button is down, and neither is
  // when no manipulation runs.
  CheckDlgButton(kMove, state_.GetMode() == MeshPageState::kMoveMode ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kRotate,
                 state_.GetMode() == MeshPageState::kRotateMode ? BST_CHECKED : BST_UNCHECKED);
}

void CStlTab::OnListChanged(int item, int column, UINT changed) {
  // A new selection ends a move or a rotation.
  if (changed == LVIF_STATE && state_.EndManipulation()) {
    // The change that ended a mode stops here: only the two buttons are refreshed and the base
    // handler does not see it.
    OnModeChanged();
    return;
  }
  CMeshTab::OnListChanged(item, column, changed);
}

void CStlTab::SaveAs() {
  const std::vector<uint32_t> selected = Selected(list_);
  if (selected.empty()) {
    WarningBox("%s", "Please select one or more objects first.");
    return;
  }
  // Each selected row gets its own dialog with the object's name preset. Cancelling one skips that
  // object only and the loop goes on with the next.
  for (uint32_t row : selected) {
    const IVSTLBased* object = state_.GetObject(row);
    if (object == nullptr) continue;
    CFileDialog dialog(FALSE, ".stl", object->GetName().c_str(), kSaveFlags,
                       "STL Files (*.stl)|*.stl|All Files (*.*)|*.*||", this);
    dialog.m_ofn.lpstrTitle = "Save STL file as";
    if (dialog.DoModal() == IDOK) state_.SaveMesh(row, dialog.GetPathName().GetString());
  }
}

void CStlTab::Manipulate(bool move) {
  // A start is tried only when the toggle returns false; after either path the buttons are set
  // again from the resulting mode.
  if (!state_.ToggleManipulation(move)) state_.StartManipulation(move, Selected(list_));
  OnModeChanged();
}

void CStlTab::ShowProperties() {
  const std::vector<uint32_t> selected = Selected(list_);
  if (selected.empty()) {
    WarningBox("%s", "Please select an object first.");
    return;
  }
  if (selected.size() > 1) {
    WarningBox("%s", "Please select only one object.");
    return;
  }
  IVSTLBased* object = state_.GetObject(selected[0]);
  if (object == nullptr) return;
  CDlgStlProperties dialog(this);
  dialog.DoModalFor(object->GetMesh(), object->GetName().c_str());
}

void CStlTab::OnButton(UINT id) {
  switch (id) {
    case kLoad:
      // The id equals CVexoraNTDoc::kLoadStlFile, so the command ends in the document's
      // OnLoadStlFile and no row is added here.
      SendFrameCommand(kLoadStl, 0);
      break;
    case kRemove:
      if (state_.Delete(Selected(list_))) Refill();
      break;
    case kSaveAs:
      SaveAs();
      break;
    case kColour:
      ChooseObjectColour();
      break;
    case kProperties:
      ShowProperties();
      break;
    case kMove:
      Manipulate(true);
      break;
    case kRotate:
      Manipulate(false);
      break;
    default:
      break;
  }
}
