/*
 * Feeds list edits and hints to state_ and redraws from its answers: a hint leads to a full
 * refill, one redrawn row, a mode change or nothing. The state knows an object by its row's data,
 * and DataOf and FindRow translate between that and the item position.
 */
#include "project/ui/CMeshTab.h"

void CMeshTab::SetColumns(int list, int nameWidth, int visibleWidth, bool editableName) {
  SetList(list_, list);
  list_.InsertColumn("Name", nameWidth, editableName);
  list_.InsertCheckColumn("Visible", visibleWidth, true, 2, 3);
  list_.InsertCheckColumn("Transparency", 45, true, -1, -1);
}

void CMeshTab::Refill() {
  Fill(list_, state_.Refill());
  OnModeChanged();  // a refill ends a move or a rotation
}

void CMeshTab::RedrawRow(int item) {
  uint32_t row = 0;
  if (DataOf(list_, item, row)) SetRow(list_, item, state_.Row(row));
}

void CMeshTab::OnUpdateHint(MUpdateBase& hint) {
  int32_t row = -1;
  switch (state_.OnHint(hint, row)) {
    case MeshPageState::Reaction::kRefill:
      Refill();
      break;
    case MeshPageState::Reaction::kUpdateRow:
      RedrawRow(FindRow(list_, uint32_t(row)));
      break;
    case MeshPageState::Reaction::kMode:
      OnModeChanged();
      break;
    case MeshPageState::Reaction::kNone:
      break;
  }
}

LRESULT CMeshTab::OnListChanging(int item, int column, UINT changed) {
  uint32_t row = 0;
  // A refusal returns 1 and leaves the row as it is; otherwise the row is redrawn at once from the
  // state and 0 lets the change go on.
  if (changed != 2 || column != MeshPageState::kTransparency || !DataOf(list_, item, row)) return 0;
  const CEditListCell* cell = list_.GetCell(item, column);
  if (state_.VetoTransparency(row, cell != nullptr ? cell->text_.c_str() : "")) return 1;
  RedrawRow(item);
  return 0;
}

void CMeshTab::OnListChanged(int item, int column, UINT changed) {
  uint32_t row = 0;
  if ((changed != 1 && changed != 2) || !DataOf(list_, item, row)) return;
  const CEditListCell* cell = list_.GetCell(item, column);
  // The row is found again by its data afterwards, since `item` may be wrong if the call has led
  // to a refill.
  state_.Changed(row, column, cell != nullptr ? cell->text_.c_str() : "");
  // Drawn from the object: a load that failed leaves the row hidden.
  RedrawRow(FindRow(list_, row));
}

void CMeshTab::ChooseObjectColour() {
  uint32_t row = 0, colour = 0;
  if (!state_.ColourOfSelection(Selected(list_), row, colour)) return;
  if (!ChooseColour(colour, custom_)) return;
  state_.SetColour(row, colour);
  RedrawRow(FindRow(list_, row));
}
