#pragma once
// CDlgUnInstallWizard ("UnInstall", template 102 of the uninstaller): the welcome page (131)
// and the removal page (130) in the page area; Continue (IDOK) checks the welcome page and runs
// the removal, Exit (IDCANCEL) asks with the exit dialog (132) while the removal page is the
// current step.
#include "platform/ui/CDialog.h"
#include "setup/Uninstaller.h"
#include "setup/ui/CSetupPageWnd.h"

namespace vx::setup::ui {

class CDlgUnInstallWizard : public CDialog {
 public:
  static constexpr UINT kTemplate = 102, kPageFrame = 1005;

  // `uninstaller` has read its log.
  explicit CDlgUnInstallWizard(vx::setup::CUninstaller& uninstaller);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void UpdateButtons();

  CPageWelcomeWnd& WelcomePage() { return welcome_; }
  CPageRemoveWnd& RemovePage() { return remove_; }

 private:
  vx::setup::CUninstaller& uninstaller_;
  CPageWelcomeWnd welcome_;
  CPageRemoveWnd remove_;
};

}  // namespace vx::setup::ui
