/*
 * Lets the user pick, create, copy or delete a conversion template by name. DoModal lends the
 * caller's settings and path to the handlers for one run; OnOK, OnNew and OnCopy pass them to
 * templates_, which does the file work, and close the dialog on success. FillList brings the list
 * back in line with the directory.
 */
#include "import/ui/CDlgConversionTemplates.h"

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "import/MTemplateSettings.h"
#include "import/ui/CDlgNewTemplate.h"
#include "platform/ui/CString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CDlgConversionTemplates, CDialog)
ON_LBN_DBLCLK(CDlgConversionTemplates::kList, OnOK)
ON_BN_CLICKED(CDlgConversionTemplates::kNew, OnNew)
ON_BN_CLICKED(CDlgConversionTemplates::kCopy, OnCopy)
ON_BN_CLICKED(CDlgConversionTemplates::kDelete, OnDelete)
ON_BN_CLICKED(CDlgConversionTemplates::kHelp, OnHelp)
END_MESSAGE_MAP()

intptr_t CDlgConversionTemplates::DoModal(MTemplateSettings& settings, MFileName& path) {
  // The pointers are set only during this call; OnOK, OnNew and OnCopy do nothing when settings_
  // is null.
  settings_ = &settings;
  path_ = &path;
  const intptr_t result = CDialog::DoModal();
  settings_ = nullptr;
  path_ = nullptr;
  return result;
}

void CDlgConversionTemplates::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kList, list_);
}

BOOL CDlgConversionTemplates::OnInitDialog() {
  CDialog::OnInitDialog();
  FillList();
  // A path left from an earlier choice preselects its template; an empty path or a name no longer
  // listed leaves nothing selected.
  if (path_ != nullptr && !path_->IsEmpty()) {
    for (int index = 0; index < list_.GetCount(); ++index)
      if (list_.GetTextOf(index) == path_->GetName()) {
        list_.SetCurSel(index);
        break;
      }
  }
  return TRUE;
}

void CDlgConversionTemplates::FillList() {
  list_.ResetContent();
  for (const MString& name : templates_.Names()) list_.AddString(name.c_str());
  // OnDelete also ends here, so deleting the last template disables the button.
  if (CWnd* use = GetDlgItem(IDOK)) use->EnableWindow(list_.GetCount() > 0);
}

bool CDlgConversionTemplates::Selected(MString& name, const char* none) {
  const int index = list_.GetCurSel();
  if (index < 0) {
    WarningBox("%s", none);
    return false;
  }
  name = list_.GetTextOf(index).GetString();
  return true;
}

void CDlgConversionTemplates::Chosen(const char* name) {
  // AddString returns the position at which the entry was placed, which need not be the end of the
  // list.
  const int index = list_.AddString(name);
  list_.SetCurSel(index);
  EndDialog(IDOK);
}

void CDlgConversionTemplates::OnOK() {
  MString name, error;
  if (settings_ == nullptr || !Selected(name, "Please select a template to use.")) return;
  if (!templates_.Use(name.c_str(), *settings_, *path_, &error)) {
    WarningBox("%s", error.c_str());
    // Rebuilding the list drops an entry whose file has gone since the list was filled.
    FillList();
    return;
  }
  EndDialog(IDOK);
}

void CDlgConversionTemplates::OnNew() {
  if (settings_ == nullptr) return;
  CDlgNewTemplate ask(templates_, this);
  if (ask.DoModal() != IDOK) return;
  MString error;
  if (!templates_.Create(ask.GetName().c_str(), *settings_, *path_, &error)) {
    WarningBox("%s", error.c_str());
    return;
  }
  Chosen(ask.GetName().c_str());
}

void CDlgConversionTemplates::OnCopy() {
  MString name, error;
  if (settings_ == nullptr || !Selected(name, "Please select a template to copy.")) return;
  CDlgNewTemplate ask(templates_, this);
  // The source's name is offered as a starting point; it has to be changed, because a name that
  // exists is refused.
  ask.SetName(name.c_str());
  if (ask.DoModal() != IDOK) return;
  if (!templates_.Copy(name.c_str(), ask.GetName().c_str(), *settings_, *path_, &error)) {
    WarningBox("%s", error.c_str());
    return;
  }
  Chosen(ask.GetName().c_str());
}

void CDlgConversionTemplates::OnDelete() {
  MString name, error;
  if (!Selected(name, "Please select a template to delete.")) return;
  if (MessageBoxF(MB_YESNO | MB_ICONQUESTION, "Are you sure you want to delete the %s template ?",
                  name.c_str()) != IDYES)
    return;
  if (!templates_.Remove(name.c_str(), &error)) WarningBox("%s", error.c_str());
  // The list is rebuilt whether or not the removal worked, and this also clears the selection.
  FillList();
}

void CDlgConversionTemplates::OnHelp() { OpenHelpPage("dlg_unf_template.htm"); }
