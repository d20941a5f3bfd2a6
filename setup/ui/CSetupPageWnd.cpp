/*
 * Builds the page windows inside a wizard's page frame and copies the setup state into their
 * controls and back. CreatePage makes a window and ends with the first Load; each PageChanged runs
 * the same Load again, so a Load has to be repeatable. The pages hold references to their state
 * objects, which must outlive the windows. A Load writes over what the user has typed, so Store
 * has to run first wherever the entries are to survive.
 */
#include "setup/ui/CSetupPageWnd.h"

#include "platform/ui/DataExchange.h"
#include "setup/SetupContext.h"
#include "setup/SetupPaths.h"

namespace vx::setup::ui {

std::string TaskLine(bool done, const char* text) {
  return std::string(done ? "[x] " : "[  ] ") + text;
}

bool CSetupPageWnd::CreatePage(CWnd* wizard, CWnd* frame) {
  wizard_ = wizard;
  // The wizard is remembered first, so that OnOK and OnCancel have their target once the window
  // exists.
  if (!frame || !Create(templateId_, frame)) return false;
  CRect area;
  frame->GetClientRect(&area);
  area.DeflateRect(5, 5);
  MoveWindow(&area);
  Load();
  return true;
}

void CSetupPageWnd::PageChanged() {
  // The state may change before the page has a window; nothing is lost, as CreatePage loads the
  // current state itself.
  if (!GetSafeHwnd()) return;
  Load();
  UpdateWindow();
}

void CSetupPageWnd::OnOK() {
  // Only the command id is passed on: in the uninstaller's wizard it is that of the Continue
  // button, while the installer's layout has no button with id 1.
  if (wizard_) wizard_->SendMessage(WM_COMMAND, IDOK, 0);
}

void CSetupPageWnd::OnCancel() {
  if (wizard_) wizard_->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

void CPageIntroWnd::Load() {
  SetDlgItemText(1015, page_.welcome.c_str());
  SetDlgItemText(1033, page_.steps.c_str());
}

BEGIN_MESSAGE_MAP(CPageDirectoryWnd, CSetupPageWnd)
ON_BN_CLICKED(CPageDirectoryWnd::kDemoData, OnDemoDataClicked)
ON_NOTIFY(TVN_SELCHANGED, CPageDirectoryWnd::kTree, OnFolderSelected)
END_MESSAGE_MAP()

void CPageDirectoryWnd::DoDataExchange(CDataExchange* exchange) {
  CSetupPageWnd::DoDataExchange(exchange);
  DDX_Control(exchange, int(kTree), tree_);
}

BOOL CPageDirectoryWnd::OnInitDialog() {
  CSetupPageWnd::OnInitDialog();
  // Filling the tree can select a folder; the flag keeps OnFolderSelected from taking that for the
  // user's choice and replacing the page's path.
  loading_ = true;
  tree_.Init();
  loading_ = false;
  return TRUE;
}

void CPageDirectoryWnd::Load() {
  SetDlgItemText(1016, page_.text.c_str());
  SetDlgItemText(kPath, page_.path.c_str());
  SetDlgItemText(1022, page_.spaceText.c_str());
  CheckDlgButton(kDemoData, page_.demoData ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* box = GetDlgItem(kDemoData)) box->ShowWindow(page_.DemoBoxShown() ? SW_SHOW : SW_HIDE);
  // The path can be edited, and a folder picked, only while the demo data is to be installed.
  if (CWnd* edit = GetDlgItem(kPath)) edit->EnableWindow(page_.demoData);
  // The tree has a window only after the data exchange has attached it.
  if (!tree_.GetSafeHwnd()) return;
  tree_.EnableWindow(page_.demoData);
  loading_ = true;
  std::string shown = NormalizePath(page_.path);
  // Climbs until the tree accepts a folder: with only /opt present, /opt/new/app is tried first,
  // then /opt/new, then /opt. The test for "/" ends the loop at the root even when that cannot be
  // selected. Only the local copy is shortened, so page_.path keeps the folder still to be made.
  while (!shown.empty() && !tree_.SelectPath(shown.c_str()) && shown != "/")
    shown = ParentPath(shown);
  loading_ = false;
}

void CPageDirectoryWnd::OnFolderSelected(NMHDR*, LRESULT* result) {
  *result = 0;
  if (loading_) return;
  page_.path = tree_.GetPath().c_str();
  SetDlgItemText(kPath, page_.path.c_str());
}

void CPageDirectoryWnd::Store() {
  CString path;
  GetDlgItemText(kPath, path);
  page_.path = path.GetString();
}

void CPageDirectoryWnd::OnDemoDataClicked() {
  // Takes the typed path into the state before Load rewrites the edit from it; without this the
  // click would discard the entry.
  Store();
  page_.DemoDataClicked();
  Load();
}

BEGIN_MESSAGE_MAP(CPageFolderWnd, CSetupPageWnd)
ON_LBN_SELCHANGE(CPageFolderWnd::kList, OnFolderListSelect)
END_MESSAGE_MAP()

void CPageFolderWnd::DoDataExchange(CDataExchange* exchange) {
  CSetupPageWnd::DoDataExchange(exchange);
  DDX_Control(exchange, int(kList), list_);
}

void CPageFolderWnd::Load() {
  SetDlgItemText(kFolder, page_.folderName.c_str());
  CheckDlgButton(kDesktop, page_.desktopIcons ? BST_CHECKED : BST_UNCHECKED);
  if (!list_.GetSafeHwnd()) return;
  // Emptied first, as a repeated Load would otherwise list every folder twice.
  list_.ResetContent();
  for (const std::string& folder : page_.existingFolders) list_.AddString(folder.c_str());
}

void CPageFolderWnd::Store() {
  CString name;
  GetDlgItemText(kFolder, name);
  page_.folderName = name.GetString();
  page_.desktopIcons = IsDlgButtonChecked(kDesktop) == BST_CHECKED;
}

void CPageFolderWnd::OnFolderListSelect() {
  int selected = list_.GetCurSel();
  // Without a selection the index is negative, and the typed name stays.
  if (selected < 0) return;
  SetDlgItemText(kFolder, list_.GetTextOf(selected).GetString());
}

void CPageCopyWnd::DoDataExchange(CDataExchange* exchange) {
  CSetupPageWnd::DoDataExchange(exchange);
  DDX_Control(exchange, int(kBar), bar_);
}

void CPageCopyWnd::Load() {
  SetDlgItemText(1010, page_.sourceText.c_str());
  SetDlgItemText(1009, page_.targetText.c_str());
  SetDlgItemText(1021, page_.status.c_str());
  if (!bar_.GetSafeHwnd()) return;
  bar_.SetRange32(0, int(page_.rangeEnd));
  bar_.SetPos(int(page_.position));
}

void CPageExtroWnd::Load() {
  SetDlgItemText(1017, page_.text.c_str());
  SetDlgItemText(1019, page_.step1.c_str());
  SetDlgItemText(1020, page_.step2.c_str());
  SetDlgItemText(1037, page_.contacts.c_str());
}

void CPageUserInfoWnd::Load() {
  SetDlgItemText(kName, page_.userName.c_str());
  SetDlgItemText(kOrganisation, page_.organisation.c_str());
  SetDlgItemText(kDealer, page_.dealerId.c_str());
  CheckDlgButton(kForce, page_.force ? BST_CHECKED : BST_UNCHECKED);
}

void CPageUserInfoWnd::Store() {
  CString text;
  GetDlgItemText(kName, text);
  page_.userName = text.GetString();
  GetDlgItemText(kOrganisation, text);
  page_.organisation = text.GetString();
  GetDlgItemText(kDealer, text);
  page_.dealerId = text.GetString();
  page_.force = IsDlgButtonChecked(kForce) == BST_CHECKED;
}

void CPageRegisterWnd::Load() {
  const char* tasks[] = {"Creating backup of system files.",
                         "Installation of the Internet Support Modules.",
                         "Registration of the Ombrix components."};
  // The controls are numbered in task order: done[0] marks 1040, done[2] marks 1042.
  for (int i = 0; i < 3; ++i) SetDlgItemText(1040 + i, TaskLine(page_.done[i], tasks[i]).c_str());
}

void CDlgSetupError::SetTexts(const std::string& error, const std::string& contacts) {
  SetDlgItemText(1017, error.c_str());
  SetDlgItemText(1037, contacts.c_str());
}

void CPageWelcomeWnd::Load() { SetDlgItemText(1003, uninstaller_.WelcomeText().c_str()); }

void CPageRemoveWnd::DoDataExchange(CDataExchange* exchange) {
  CSetupPageWnd::DoDataExchange(exchange);
  DDX_Control(exchange, int(kBar), bar_);
}

void CPageRemoveWnd::Load() {
  const char* steps[] = {"1. Removing all the installed files.",
                         "2. Removing Program Folder and Program Icons",
                         "3. Removing UnInstall program.",
                         "4. Removing all the application specific directories."};
  for (int i = 0; i < 4; ++i)
    SetDlgItemText(1050 + i, TaskLine(uninstaller_.done[i], steps[i]).c_str());
  if (bar_.GetSafeHwnd()) {
    bar_.SetRange32(0, int(uninstaller_.rangeEnd));
    bar_.SetPos(int(uninstaller_.position));
    // Once the run is finished the bar makes way for the final text.
    bar_.ShowWindow(uninstaller_.finished ? SW_HIDE : SW_SHOW);
  }
  SetDlgItemText(kFinal, uninstaller_.finished ? uninstaller_.FinalText().c_str() : "");
}

}  // namespace vx::setup::ui
