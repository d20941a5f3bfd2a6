#pragma once
// CDlgUnInstallWizard ("UnInstall", template 102 of the uninstaller): the picture
// "UnInstall.bmp" of the program directory on the left, the welcome page (131) and the removal
// page (130) in the page area; Continue (IDOK) checks the welcome page and runs the removal,
// Exit (IDCANCEL) asks with the exit dialog (132) while the removal page is the current step.
// Both are image buttons with the installer's pictures.
#include "app/ui/CImageButton.h"
#include "platform/ui/CDialog.h"
#include "setup/Uninstaller.h"
#include "setup/ui/CSetupPageWnd.h"
#include "setup/ui/CWizardPicture.h"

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
  // The picture stretched into the picture frame, inside a sunken edge.
  void OnPaint();

  CPageWelcomeWnd& WelcomePage() { return welcome_; }
  CPageRemoveWnd& RemovePage() { return remove_; }
  // The wizard picture; empty when the file is missing or not 8-bit.
  const MDibImage& Picture() const { return picture_.Image(); }
  // The rectangle the picture fills, in client coordinates.
  CRect PictureRect() const { return CWizardPicture::Rect(*this); }
  CImageButton& ContinueButton() { return continue_; }
  CImageButton& CancelButton() { return cancel_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  vx::setup::CUninstaller& uninstaller_;
  CPageWelcomeWnd welcome_;
  CPageRemoveWnd remove_;
  CWizardPicture picture_;
  CImageButton continue_, cancel_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace vx::setup::ui
