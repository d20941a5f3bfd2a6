#include "setup/ui/CDlgUnInstallWizard.h"

#include "setup/SetupMonitor.h"
#include "setup/ui/CDlgInstallWizard.h"

namespace vx::setup::ui {

CDlgUnInstallWizard::CDlgUnInstallWizard(vx::setup::CUninstaller& uninstaller)
    : CDialog(kTemplate, nullptr),
      uninstaller_(uninstaller),
      welcome_(uninstaller),
      remove_(uninstaller) {}

BOOL CDlgUnInstallWizard::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(uninstaller_.Title().c_str());
  MONITOR_INIT(reinterpret_cast<vx::platform::WindowHandle>(GetSafeHwnd()), 2);
  CWnd* frame = GetDlgItem(int(kPageFrame));
  welcome_.CreatePage(this, frame);
  remove_.CreatePage(this, frame);
  welcome_.ShowWindow(SW_SHOW);
  remove_.ShowWindow(SW_HIDE);
  uninstaller_.view = &remove_;
  UpdateButtons();
  return TRUE;
}

void CDlgUnInstallWizard::UpdateButtons() {
  CWnd* next = GetDlgItem(IDOK);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (next) next->EnableWindow(uninstaller_.Index() == 0);
  if (cancel) {
    cancel->SetWindowText(uninstaller_.Index() == 1 ? "&Cancel" : "E&xit");
    cancel->SetFocus();
  }
}

void CDlgUnInstallWizard::OnOK() {
  if (uninstaller_.Index() > 0) return;
  // The removal page shows the run; a failed welcome check brings the welcome page back.
  welcome_.ShowWindow(SW_HIDE);
  remove_.ShowWindow(SW_SHOW);
  remove_.UpdateWindow();
  if (!uninstaller_.Continue()) {
    remove_.ShowWindow(SW_HIDE);
    welcome_.ShowWindow(SW_SHOW);
  }
  UpdateButtons();
}

void CDlgUnInstallWizard::OnCancel() {
  if (uninstaller_.ExitNeedsConfirmation()) {
    CDlgExitSetup exit(132, this);
    if (exit.DoModal() != IDOK) return;
  }
  uninstaller_.view = nullptr;
  EndDialog(IDCANCEL);
}

}  // namespace vx::setup::ui
