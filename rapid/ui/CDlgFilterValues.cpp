/*
 * Edits a filter switch and four lengths through the dialog's data exchange, and keeps the length
 * fields enabled in step with the check box.
 */
#include "rapid/ui/CDlgFilterValues.h"

#include "app/ui/NumericEdits.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

constexpr int kDecimals = 4;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgFilterValues, CDialog)
ON_BN_CLICKED(CDlgFilterValues::kUseFilters, OnUseFilters)
END_MESSAGE_MAP()

CDlgFilterValues::CDlgFilterValues(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgFilterValues::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Check(exchange, kUseFilters, useFilters);
  DDX_FloatEdit(exchange, kSegmentLength, segmentLength, kDecimals);
  DDX_FloatEdit(exchange, kOutOfLine, outOfLineDistance, kDecimals);
  DDX_FloatEdit(exchange, kInner, innerContours, kDecimals);
  DDX_FloatEdit(exchange, kAll, allContours, kDecimals);
}

BOOL CDlgFilterValues::OnInitDialog() {
  // Must come first: it loads useFilters into the check box, which EnableFields then reads.
  CDialog::OnInitDialog();
  EnableFields();
  return TRUE;
}

void CDlgFilterValues::EnableFields() {
  // Asks the button itself, because after a click useFilters keeps its old value until the next
  // data exchange. Disabling a field does not clear it, and its length is still part of the
  // exchange.
  const BOOL on = IsDlgButtonChecked(kUseFilters) != 0 ? TRUE : FALSE;
  for (int id : {kSegmentLength, kOutOfLine, kInner, kAll}) {
    if (CWnd* window = GetDlgItem(id)) window->EnableWindow(on);
  }
}

void CDlgFilterValues::OnUseFilters() { EnableFields(); }
