/*
 * Offers the polyline sets in a combo and hands the selected one to the caller through setIndex_,
 * which OnOK alone writes.
 */
#include "cad/ui/CDlgSelectPolylineSet.h"

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "surface/ui/SetComboFilling.h"

BEGIN_MESSAGE_MAP(CDlgSelectPolylineSet, CDialog)
ON_BN_CLICKED(CDlgSelectPolylineSet::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgSelectPolylineSet::CDlgSelectPolylineSet(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgSelectPolylineSet::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kSets), sets_);
}

BOOL CDlgSelectPolylineSet::OnInitDialog() {
  CDialog::OnInitDialog();
  set_combo::CreatePictures(sets_);
  set_combo::Fill(sets_, model_, database_);
  return TRUE;
}

void CDlgSelectPolylineSet::OnOK() {
  const int32_t set = set_combo::SelectedSet(sets_);
  // Returning without EndDialog keeps the dialog open, so Cancel is the way out when the combo
  // lists nothing.
  if (set == kNoSet) {
    WarningBox("%s", kNothingListed);
    return;
  }
  setIndex_ = set;
  EndDialog(IDOK);
}

void CDlgSelectPolylineSet::OnHelp() { OpenHelpPage(kHelpPage); }
