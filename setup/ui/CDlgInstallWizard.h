#pragma once
// CDlgInstallWizard ("Install", template 102): the installer's only window. Its pages are the
// windows of the wizard state's active pages, placed in the page area (inside control 1005, less
// 5 pixels); Back (1007), Next (1004) and Cancel/Exit follow the state's button rules; the run
// shows its progress on the Copy page and, after a failure, the error panel. Exit before the
// last page asks with the exit dialog (CDlgExitSetup, template 130).
#include <map>
#include <memory>

#include "app/ui/CImageButton.h"
#include "platform/ui/CDialog.h"
#include "setup/InstallWizard.h"
#include "setup/ui/CSetupPageWnd.h"
#include "setup/ui/CWizardPicture.h"

namespace vx::setup::ui {

class CDlgExitSetup : public CDialog {
 public:
  // 130 for the installer, 132 for the uninstaller.
  explicit CDlgExitSetup(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
};

class CDlgInstallWizard : public CDialog, public vx::setup::WizardView {
 public:
  static constexpr UINT kTemplate = 102, kBack = 1007, kNext = 1004, kPageFrame = 1005;

  // `wizard` is initialised (its pages built).
  explicit CDlgInstallWizard(vx::setup::CInstallWizard& wizard);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnNext();
  void OnBack();
  void OnDestroy();
  // The picture stretched into the picture frame, inside a sunken edge.
  void OnPaint();

  void ShowPage(vx::setup::CWizardPage& page, bool show) override;
  void ButtonsChanged() override;
  void ShowErrorPanel() override;

  // The window of a page; null when it has none.
  CSetupPageWnd* PageWindow(const vx::setup::CWizardPage* page) const;
  CDlgSetupError& ErrorPanel() { return error_; }
  // The wizard picture ([General] Bitmap); empty when there is none or it is not 8-bit.
  const MDibImage& Picture() const { return picture_.Image(); }
  // The rectangle the picture fills, in client coordinates.
  CRect PictureRect() const { return CWizardPicture::Rect(*this); }
  CImageButton& BackButton() { return back_; }
  CImageButton& NextButton() { return next_; }
  CImageButton& CancelButton() { return cancel_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  std::unique_ptr<CSetupPageWnd> MakeWindow(vx::setup::CWizardPage* page);

  vx::setup::CInstallWizard& wizard_;
  std::map<const vx::setup::CWizardPage*, std::unique_ptr<CSetupPageWnd>> windows_;
  CDlgSetupError error_;
  CWizardPicture picture_;
  CImageButton back_, next_, cancel_;
  DECLARE_MESSAGE_MAP()
};

}  // namespace vx::setup::ui
