#include "imaging/ui/CDlgGantryTilt.h"

#include "app/ui/HelpLauncher.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CDlgGantryTilt, CDialog)
ON_BN_CLICKED(CDlgGantryTilt::kReverse, OnReverse)
ON_BN_CLICKED(CDlgGantryTilt::kHelp, OnHelp)
END_MESSAGE_MAP()

BOOL CDlgGantryTilt::Create(CWnd* parent) { return CDialog::Create(kTemplate, parent); }

BOOL CDlgGantryTilt::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  ShowTilt();
  return TRUE;
}

void CDlgGantryTilt::ShowTilt() {
  if (IsWindow()) SetDlgItemText(kTilt, model_.GetText().c_str());
}

void CDlgGantryTilt::OnUpdateHint(MUpdateBase& hint) {
  const bool hadDocument = model_.GetDocument() != nullptr;
  if (model_.OnHint(hint)) ShowTilt();
  // The closed project's tilt is no longer anyone's to reverse: the dialog goes away with it.
  if (hadDocument && model_.GetDocument() == nullptr && IsWindow()) ShowWindow(SW_HIDE);
}

void CDlgGantryTilt::OnReverse() {
  model_.Reverse();
  ShowTilt();
}

void CDlgGantryTilt::OnOK() {
  model_.Ok();
  ShowWindow(SW_HIDE);
}

void CDlgGantryTilt::OnCancel() {
  model_.Cancel();
  ShowTilt();
  ShowWindow(SW_HIDE);
}

void CDlgGantryTilt::OnHelp() { OpenHelpPage(kHelpPage); }
