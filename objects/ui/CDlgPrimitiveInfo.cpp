/*
 * Keeps one float per field, paired with fields_ by index, and moves them between the edits and
 * values_ during data exchange.
 */
#include "objects/ui/CDlgPrimitiveInfo.h"

#include "platform/ui/DataExchange.h"

// The size comes from fields_, as the parameter is already moved from; this relies on fields_
// being declared before values_.
CDlgPrimitiveInfo::CDlgPrimitiveInfo(UINT templateId, std::vector<Field> fields, CWnd* parent)
    : CDialog(templateId, parent), fields_(std::move(fields)), values_(fields_.size(), 0.0f) {}

void CDlgPrimitiveInfo::SetValues(const std::vector<float>& values) {
  for (size_t k = 0; k < values_.size() && k < values.size(); ++k) values_[k] = values[k];
}

void CDlgPrimitiveInfo::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  for (size_t k = 0; k < fields_.size(); ++k) DDX_Text(exchange, int(fields_[k].id), values_[k]);
}

BOOL CDlgPrimitiveInfo::OnInitDialog() {
  CDialog::OnInitDialog();
  // The read-only fields are read-only edits of the template.
  for (const Field& field : fields_) {
    if (field.readOnly) continue;
    if (CWnd* edit = GetDlgItem(int(field.id))) edit->EnableWindow(editable_ != 0);
  }
  return TRUE;
}
