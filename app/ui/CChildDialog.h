#pragma once
// CChildDialog: the base of dialogs made inside another window (the pages of a tab strip).
// Enter and Escape act on the enclosing dialog: OnOK and OnCancel do not end the dialog but send
// WM_COMMAND with IDOK or IDCANCEL to its owner (else its parent).
#include "platform/ui/CDialog.h"

class CChildDialog : public CDialog {
 public:
  explicit CChildDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

 protected:
  void OnOK() override;
  void OnCancel() override;

 private:
  void SendToOwner(UINT command);
};
