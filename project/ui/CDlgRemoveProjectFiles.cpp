/*
 * Shows a borrowed list of names in a modal dialog: the pointer is set just for the run, and the
 * initialisation handler copies the names into the list box.
 */
#include "project/ui/CDlgRemoveProjectFiles.h"

#include "app/ui/HelpLauncher.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

BEGIN_MESSAGE_MAP(CDlgRemoveProjectFiles, CDialog)
ON_BN_CLICKED(CDlgRemoveProjectFiles::kHelp, OnHelp)
END_MESSAGE_MAP()

intptr_t CDlgRemoveProjectFiles::DoModalWithList(const std::vector<MString>& names) {
  names_ = &names;
  const intptr_t result = DoModal();
  names_ = nullptr;
  return result;
}

void CDlgRemoveProjectFiles::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kList, list_);
}

BOOL CDlgRemoveProjectFiles::OnInitDialog() {
  // The base call runs the data exchange that attaches list_ to its control, so it must come
  // before AddString.
  CDialog::OnInitDialog();
  if (names_ != nullptr)
    for (const MString& name : *names_) list_.AddString(name.c_str());
  return TRUE;
}

void CDlgRemoveProjectFiles::OnHelp() { OpenHelpPage("dlg_proj_rem_files.htm"); }
