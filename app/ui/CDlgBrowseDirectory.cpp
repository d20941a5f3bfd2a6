/*
 * Keeps path_ in step with the folder tree: each selection change stores the full path and shows a
 * shortened form, so the shortening never reaches the caller.
 */
#include "app/ui/CDlgBrowseDirectory.h"

#include "platform/ui/DataExchange.h"

namespace {

constexpr int kShownLength = 45;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgBrowseDirectory, CDialog)
ON_NOTIFY(TVN_SELCHANGED, CDlgBrowseDirectory::kTree, OnSelChanged)
END_MESSAGE_MAP()

CDlgBrowseDirectory::CDlgBrowseDirectory(const char* path, CWnd* parent)
    : CDialog(kTemplate, parent) {
  // A null path leaves path_ empty.
  if (path != nullptr) path_ = path;
}

void CDlgBrowseDirectory::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kTree), tree_);
}

BOOL CDlgBrowseDirectory::OnInitDialog() {
  CDialog::OnInitDialog();
  tree_.Init();
  // Selecting a folder can raise OnSelChanged, which overwrites path_, so SelectPath works on a
  // copy.
  const MString start = path_;
  tree_.SelectPath(start.c_str());
  return TRUE;
}

void CDlgBrowseDirectory::OnSelChanged(NMHDR* header, LRESULT* result) {
  (void)header;
  *result = 0;
  path_ = tree_.GetPath();
  MString shown;
  shown.SetShortPath(path_.c_str(), kShownLength, true);
  SetDlgItemText(kPathText, shown.c_str());
}
