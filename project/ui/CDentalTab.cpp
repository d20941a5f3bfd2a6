#include "project/ui/CDentalTab.h"

CDentalTab::CDentalTab(UINT templateId, CWnd* parent, const char* title, int list,
                       DentalPageState::Kind kind, std::vector<ColumnSpec> columns)
    : CProjectTab(templateId, parent),
      title_(title),
      listControl_(list),
      columns_(std::move(columns)),
      state_(this, kind, CellsOf(columns_)) {}

std::vector<DentalPageState::Cell> CDentalTab::CellsOf(const std::vector<ColumnSpec>& columns) {
  std::vector<DentalPageState::Cell> cells;
  for (const ColumnSpec& column : columns) cells.push_back(column.cell);
  return cells;
}

BOOL CDentalTab::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(title_);
  SetList(list_, listControl_);
  for (const ColumnSpec& column : columns_) {
    if (column.unchecked >= 0) {
      list_.InsertCheckColumn(column.title, column.width, true, column.unchecked, column.checked);
    } else {
      list_.InsertColumn(column.title, column.width, false);
    }
  }
  return TRUE;
}

void CDentalTab::OnUpdateHint(MUpdateBase& hint) {
  if (state_.OnHint(hint)) Fill(list_, state_.Refill());
}
