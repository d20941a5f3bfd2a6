/*
 * Fills the combo of sets on opening and takes the chosen set from it on OK.
 */
#include "surface/ui/CDlgChooseSet.h"

#include "platform/ui/DataExchange.h"
#include "surface/ui/SetComboFilling.h"

CDlgChooseSet::CDlgChooseSet(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgChooseSet::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kSets), sets_);
}

BOOL CDlgChooseSet::OnInitDialog() {
  CDialog::OnInitDialog();
  set_combo::CreatePictures(sets_);
  set_combo::Fill(sets_, model_, database_);
  return TRUE;
}

void CDlgChooseSet::OnOK() {
  // Read before the base OnOK, because that call ends the dialog.
  chosen_ = set_combo::SelectedSet(sets_);
  CDialog::OnOK();
}
