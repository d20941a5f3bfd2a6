/*
 * Keeps one list and its buttons in step with a page state. The constructor only stores the column
 * and button tables; OnInitDialog builds the columns from them and then does the first fill, so
 * the columns exist before any row. Hints and list edits go to the state first, and the list is
 * refilled only when the state answers true.
 */
#include "project/ui/CDentalTab.h"

CDentalTab::CDentalTab(UINT templateId, CWnd* parent, const char* title, int list,
                       DentalPageState::Kind kind, std::vector<ColumnSpec> columns,
                       std::vector<ButtonSpec> buttons)
    : CProjectTab(templateId, parent),
      state_(this, kind),
      title_(title),
      listControl_(list),
      columns_(std::move(columns)),
      buttons_(std::move(buttons)) {}

BOOL CDentalTab::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(title_);
  SetList(list_, listControl_);
  for (const ColumnSpec& column : columns_) {
    if (column.unchecked >= 0) {
      list_.InsertCheckColumn(column.title, column.width, column.editable, column.unchecked,
                              column.checked);
    } else {
      list_.InsertColumn(column.title, column.width, column.editable);
    }
  }
  Refill();
  return TRUE;
}

void CDentalTab::Refill() {
  Fill(list_, state_.Refill());
  UpdateButtons();
}

void CDentalTab::UpdateButtons() {
  // The state answers with a bit mask for the number of selected rows. A button whose rule is 0
  // shares no bit with it and so stays disabled.
  const uint32_t enabled = state_.EnabledButtons(SelectedRows().size());
  for (const ButtonSpec& button : buttons_)
    if (CWnd* control = GetDlgItem(button.id)) control->EnableWindow((enabled & button.rule) != 0);
}

void CDentalTab::OnUpdateHint(MUpdateBase& hint) {
  if (state_.OnHint(hint)) Refill();
}

void CDentalTab::OnListChanged(int item, int column, UINT changed) {
  uint32_t row = 0;
  // The value is compared whole: a change of exactly 1 or 2 is offered to the state, while a
  // combined 3 only updates the buttons.
  if ((changed == 1 || changed == 2) && DataOf(list_, item, row)) {
    const CEditListCell* cell = list_.GetCell(item, column);
    if (cell != nullptr) {
      // The refill frees the cell: it is read before.
      const MString text = cell->text_;
      if (state_.Changed(row, column, changed, text.c_str(), cell->checked_)) {
        Refill();
        return;
      }
    }
  }
  UpdateButtons();
}

bool CDentalTab::ApplyToAllButton(UINT id) {
  using Apply = DentalPageState::ApplyToAll;
  static constexpr struct {
    int id;
    Apply action;
  } kButtons[] = {{kActive, Apply::kActive},   {kInactive, Apply::kInactive},
                  {kVisible, Apply::kVisible}, {kInvisible, Apply::kInvisible},
                  {kShaded, Apply::kShaded},   {kUnshaded, Apply::kUnshaded}};
  for (const auto& button : kButtons) {
    if (int(id) != button.id) continue;
    state_.Apply(button.action);
    if (button.action != Apply::kShaded && button.action != Apply::kUnshaded) Refill();
    return true;
  }
  // An id outside the table leaves the state and the list untouched.
  return false;
}
