/*
 * Edits the limits and the search text of a raw dump in member copies, which reach the caller's
 * record only when OnOK has validated them.
 */
#include "import/ui/CDlgDumpParams.h"

#include "import/MDumpParams.h"
#include "platform/ui/DataExchange.h"

CDlgDumpParams::CDlgDumpParams(MDumpParams& parameters, CWnd* parent)
    : CDialog(kTemplate, parent), parameters_(parameters) {}

BOOL CDlgDumpParams::OnInitDialog() {
  // The members are filled before the base call, because that call runs the exchange that shows
  // them.
  startingSector_ = parameters_.startingSector;
  endingSector_ = parameters_.endingSector;
  textSearch_ = parameters_.textSearch ? 1 : 0;
  searchText_ = parameters_.searchText.c_str();
  return CDialog::OnInitDialog();
}

void CDlgDumpParams::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, kStartingSector, startingSector_);
  // Each range check follows the transfer of its own field, so a refusal points at that field.
  DDV_MinMaxInt(exchange, startingSector_, 0, MDumpParams::kMaxSector);
  DDX_Text(exchange, kEndingSector, endingSector_);
  DDV_MinMaxInt(exchange, endingSector_, 0, MDumpParams::kMaxSector);
  DDX_Check(exchange, kTextSearch, textSearch_);
  DDX_Text(exchange, kSearchText, searchText_);
  DDV_MaxChars(exchange, searchText_, MDumpParams::kMaxSearchText);
}

void CDlgDumpParams::OnOK() {
  // A failed check returns before the record is touched.
  if (!UpdateData(TRUE)) return;
  parameters_.startingSector = startingSector_;
  parameters_.endingSector = endingSector_;
  parameters_.textSearch = textSearch_ == 1;
  parameters_.searchText = searchText_.GetString();
  EndDialog(IDOK);
}
