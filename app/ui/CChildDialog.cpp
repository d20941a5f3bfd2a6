/*
 * Forwards OK and Cancel synchronously, so the enclosing window has handled the command when
 * SendMessage returns.
 */
#include "app/ui/CChildDialog.h"

void CChildDialog::OnOK() { SendToOwner(IDOK); }

void CChildDialog::OnCancel() { SendToOwner(IDCANCEL); }

void CChildDialog::SendToOwner(UINT command) {
  CWnd* owner = GetOwner();
  if (owner == nullptr) owner = GetParent();
  if (owner != nullptr) owner->SendMessage(WM_COMMAND, WPARAM(command), 0);
}
