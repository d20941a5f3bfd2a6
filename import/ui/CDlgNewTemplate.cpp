/*
 * Puts the preset name into the edit and, on OK, copies the edit back only once CheckNewName
 * accepts it, so a refused name leaves name_ unchanged.
 */
#include "import/ui/CDlgNewTemplate.h"

#include "foundation/MessageBoxes.h"
#include "import/TemplateDirectory.h"
#include "platform/ui/CString.h"

BOOL CDlgNewTemplate::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kName, name_.c_str());
  return TRUE;
}

void CDlgNewTemplate::OnOK() {
  CString text;
  GetDlgItemText(kName, text);
  MString message;
  if (!templates_.CheckNewName(text.GetString(), &message)) {
    WarningBox("%s", message.c_str());
    GotoDlgCtrl(GetDlgItem(kName));
    return;
  }
  name_ = text.GetString();
  EndDialog(IDOK);
}
