/*
 * Leads the user through the removal on two pages that are created together and shown in turn. The
 * uninstaller's Index drives the buttons: 0 is the welcome page, 1 the removal, and a higher value
 * means that it is over. OnOK performs the run within a single call, with the removal page as the
 * uninstaller's view.
 */
#include "setup/ui/CDlgUnInstallWizard.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowDC.h"
#include "setup/SetupMonitor.h"
#include "setup/ui/CDlgInstallWizard.h"
#include "setup/ui/SetupLayouts.h"

namespace vx::setup::ui {

BEGIN_MESSAGE_MAP(CDlgUnInstallWizard, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgUnInstallWizard::CDlgUnInstallWizard(vx::setup::CUninstaller& uninstaller)
    : CDialog(kTemplate, nullptr),
      uninstaller_(uninstaller),
      welcome_(uninstaller),
      remove_(uninstaller) {}

void CDlgUnInstallWizard::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDOK, continue_);
  DDX_Control(exchange, IDCANCEL, cancel_);
}

BOOL CDlgUnInstallWizard::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(uninstaller_.Title().c_str());
  MONITOR_INIT(reinterpret_cast<vx::platform::WindowHandle>(GetSafeHwnd()), 2);
  picture_.Load(uninstaller_.PicturePath());
  for (CImageButton* button : {&continue_, &cancel_}) {
    button->CreateImageList(SetupLayouts::kButtonPictures, SetupLayouts::kButtonPictureWidth,
                            SetupLayouts::kButtonMask);
    button->SetLayout(2);
  }
  continue_.SetImages(11, 10, FALSE);
  CWnd* frame = GetDlgItem(int(kPageFrame));
  welcome_.CreatePage(this, frame);
  remove_.CreatePage(this, frame);
  welcome_.ShowWindow(SW_SHOW);
  remove_.ShowWindow(SW_HIDE);
  // Set after CreatePage, so that the view already has its window when a run starts.
  uninstaller_.view = &remove_;
  UpdateButtons();
  return TRUE;
}

void CDlgUnInstallWizard::OnPaint() {
  CPaintDC dc(this);
  picture_.Paint(dc, PictureRect(), true);
}

void CDlgUnInstallWizard::UpdateButtons() {
  // At Index 2, for example, Continue is disabled and the other button reads "E&xit" with pictures
  // 13 and 12.
  const bool removing = uninstaller_.Index() == 1;
  if (continue_.GetSafeHwnd()) continue_.EnableWindow(uninstaller_.Index() == 0);
  if (cancel_.GetSafeHwnd()) {
    cancel_.SetWindowText(removing ? "&Cancel" : "E&xit");
    cancel_.SetImages(removing ? 9 : 13, removing ? 8 : 12);
    cancel_.SetFocus();
  }
}

void CDlgUnInstallWizard::OnOK() {
  // Keeps a later OnOK from starting the run a second time.
  if (uninstaller_.Index() > 0) return;
  // The removal page shows the run; a failed welcome check brings the welcome page back.
  welcome_.ShowWindow(SW_HIDE);
  remove_.ShowWindow(SW_SHOW);
  // Paints now, because Continue does its work before control returns to the message loop.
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
  // remove_ is a member of this dialog, so the uninstaller must not keep a pointer to it.
  uninstaller_.view = nullptr;
  EndDialog(IDCANCEL);
}

}  // namespace vx::setup::ui
