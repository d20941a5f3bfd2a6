/*
 * Shows the masks in a check list and has the document compute polylines for the checked ones on
 * OK. The model is needed only to fill the list, so it is local to the opening step.
 */
#include "surface/ui/CDlgCreatePolylines.h"

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "surface/calculation/IMaskCommands.h"
#include "surface/ui/MaskCheckList.h"

BEGIN_MESSAGE_MAP(CDlgCreatePolylines, CDialog)
ON_BN_CLICKED(CDlgCreatePolylines::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgCreatePolylines::CDlgCreatePolylines(CWnd* parent) : CDialog(kTemplate, parent) {}

intptr_t CDlgCreatePolylines::DoModalFor(IMaskCommands& document, const MMaskTable& masks) {
  document_ = &document;
  masks_ = &masks;
  return DoModal();
}

void CDlgCreatePolylines::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kMasks), list_);
}

BOOL CDlgCreatePolylines::OnInitDialog() {
  CDialog::OnInitDialog();
  MaskChoiceModel model;
  // Without a mask table, as when DoModalFor was not used, the list is filled from an empty model.
  if (masks_ != nullptr) model.Load(*masks_);
  FillMaskList(list_, model);
  return TRUE;
}

void CDlgCreatePolylines::OnOK() {
  if (!UpdateData(TRUE)) return;
  std::vector<uint16_t> masks;
  MString error;
  // Nothing is computed until this check has passed, so a refusal leaves the document untouched.
  if (!MaskChoiceModel::CheckedMasks(CheckedMasks(list_), &masks, &error)) {
    WarningBox("%s", error.c_str());
    return;
  }
  if (document_ != nullptr)
    for (uint16_t mask : masks) document_->CalculatePolylinesForMask(mask);
  EndDialog(IDOK);
}

void CDlgCreatePolylines::OnHelp() { OpenHelpPage(kHelpPage); }
