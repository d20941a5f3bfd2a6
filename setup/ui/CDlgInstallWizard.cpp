/*
 * Puts the install wizard's state on screen and passes the user's clicks back to it. A click first
 * stores the current page's fields; the wizard then decides on the step, and the dialog,
 * registered as its view, shows pages, buttons and the error panel. The windows_ map owns the page
 * windows, while each page holds a plain pointer to its own. OnInitDialog sets these links up and
 * OnDestroy clears them.
 */
#include "setup/ui/CDlgInstallWizard.h"

#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowDC.h"
#include "setup/SetupMonitor.h"
#include "setup/ui/SetupLayouts.h"

namespace vx::setup::ui {

// Only Next and Back need entries by control id; OnOK and OnCancel are virtual overrides.
BEGIN_MESSAGE_MAP(CDlgInstallWizard, CDialog)
ON_BN_CLICKED(CDlgInstallWizard::kNext, OnNext)
ON_BN_CLICKED(CDlgInstallWizard::kBack, OnBack)
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgInstallWizard::CDlgInstallWizard(vx::setup::CInstallWizard& wizard)
    : CDialog(kTemplate, nullptr), wizard_(wizard) {}

// Pages are told apart by address, being members of the wizard; both directory pages share one
// window class. Whatever matches no test is treated as registerPage, so a new page needs its own
// line above the last return.
std::unique_ptr<CSetupPageWnd> CDlgInstallWizard::MakeWindow(vx::setup::CWizardPage* page) {
  if (page == &wizard_.intro) return std::make_unique<CPageIntroWnd>(wizard_.intro);
  if (page == &wizard_.mainDir) return std::make_unique<CPageDirectoryWnd>(wizard_.mainDir);
  if (page == &wizard_.dataDir) return std::make_unique<CPageDirectoryWnd>(wizard_.dataDir);
  if (page == &wizard_.copy) return std::make_unique<CPageCopyWnd>(wizard_.copy);
  if (page == &wizard_.folder) return std::make_unique<CPageFolderWnd>(wizard_.folder);
  if (page == &wizard_.extro) return std::make_unique<CPageExtroWnd>(wizard_.extro);
  if (page == &wizard_.userInfo) return std::make_unique<CPageUserInfoWnd>(wizard_.userInfo);
  return std::make_unique<CPageRegisterWnd>(wizard_.registerPage);
}

void CDlgInstallWizard::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kBack), back_);
  DDX_Control(exchange, int(kNext), next_);
  DDX_Control(exchange, IDCANCEL, cancel_);
}

BOOL CDlgInstallWizard::OnInitDialog() {
  // The base call runs the data exchange that attaches the button members used below.
  CDialog::OnInitDialog();
  SetWindowText(wizard_.Title().c_str());
  for (CImageButton* button : {&back_, &next_, &cancel_}) {
    button->CreateImageList(SetupLayouts::kButtonPictures, SetupLayouts::kButtonPictureWidth,
                            SetupLayouts::kButtonMask);
    button->SetLayout(2);
  }
  back_.SetImages(4, 0, FALSE);
  next_.SetImages(5, 1, FALSE);
  cancel_.SetImages(13, 12, FALSE);
  picture_.Load(wizard_.PicturePath());
  MONITOR_INIT(reinterpret_cast<vx::platform::WindowHandle>(GetSafeHwnd()), 2);
  CWnd* frame = GetDlgItem(int(kPageFrame));
  for (vx::setup::CWizardPage* page : wizard_.ActivePages()) {
    // A page listed twice keeps its first window; replacing the map entry would destroy the window
    // that page->view points to.
    if (windows_.count(page)) continue;
    std::unique_ptr<CSetupPageWnd> window = MakeWindow(page);
    // A page whose window cannot be created gets no entry. PageWindow then returns null, and its
    // callers skip the page.
    if (!window->CreatePage(this, frame)) continue;
    window->ShowWindow(page == wizard_.Current() ? SW_SHOW : SW_HIDE);
    page->view = window.get();
    windows_[page] = std::move(window);
  }
  if (error_.CreatePage(this, frame)) error_.ShowWindow(SW_HIDE);
  // The view is registered once the windows exist, so that ShowPage can find them. The first
  // button state is then fetched by hand.
  wizard_.SetView(this);
  ButtonsChanged();
  return TRUE;
}

CSetupPageWnd* CDlgInstallWizard::PageWindow(const vx::setup::CWizardPage* page) const {
  auto it = windows_.find(page);
  return it == windows_.end() ? nullptr : it->second.get();
}

void CDlgInstallWizard::ShowPage(vx::setup::CWizardPage& page, bool show) {
  CSetupPageWnd* window = PageWindow(&page);
  if (!window) return;
  // The fields are filled before the window appears, and UpdateWindow paints it at once instead of
  // waiting for the message loop.
  if (show) window->Load();
  window->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (show) window->UpdateWindow();
}

void CDlgInstallWizard::OnPaint() {
  CPaintDC dc(this);
  picture_.Paint(dc, PictureRect(), false);
}

// Copies the wizard's button rules to the controls, skipping a button that has no window yet.
// Cancel is neither hidden nor disabled here; only its caption, pictures and focus change.
void CDlgInstallWizard::ButtonsChanged() {
  const vx::setup::WizardButtons buttons = wizard_.UpdateButtons();
  if (back_.GetSafeHwnd()) {
    back_.SetWindowText("&Back");
    back_.ShowWindow(buttons.backShown ? SW_SHOW : SW_HIDE);
    back_.EnableWindow(buttons.backEnabled);
  }
  if (next_.GetSafeHwnd()) {
    next_.SetWindowText(buttons.nextCaption.c_str());
    next_.SetImages(buttons.nextImages[0], buttons.nextImages[1]);
    next_.ShowWindow(buttons.nextShown ? SW_SHOW : SW_HIDE);
    next_.EnableWindow(buttons.nextEnabled);
  }
  if (cancel_.GetSafeHwnd()) {
    cancel_.SetWindowText(buttons.cancelCaption.c_str());
    cancel_.SetImages(buttons.cancelImages[0], buttons.cancelImages[1]);
    if (buttons.cancelFocus) cancel_.SetFocus();
  }
}

void CDlgInstallWizard::ShowErrorPanel() {
  error_.SetTexts(wizard_.ErrorText(), wizard_.ErrorContacts());
  error_.ShowWindow(SW_SHOW);
  error_.UpdateWindow();
}

void CDlgInstallWizard::OnNext() {
  // Storing comes first so that Next works with what the user has just entered.
  if (CSetupPageWnd* window = PageWindow(wizard_.Current())) window->Store();
  wizard_.Next();
}

void CDlgInstallWizard::OnBack() {
  if (CSetupPageWnd* window = PageWindow(wizard_.Current())) window->Store();
  wizard_.Back();
}

// Does not call the base class, so Enter cannot close the dialog by itself; it acts as Cancel or
// Next, as the wizard's state says.
void CDlgInstallWizard::OnOK() {
  if (wizard_.EnterActsAsCancel())
    OnCancel();
  else
    OnNext();
}

// The wizard chooses the way out. The exit question closes the dialog only on IDOK, whereas either
// answer to the reboot question closes it.
void CDlgInstallWizard::OnCancel() {
  switch (wizard_.Cancel()) {
    case vx::setup::CInstallWizard::CancelAction::kConfirmExit: {
      CDlgExitSetup exit(130, this);
      if (exit.DoModal() == IDOK) EndDialog(IDCANCEL);
      return;
    }
    case vx::setup::CInstallWizard::CancelAction::kAskReboot:
      if (MessageBoxF(MB_YESNO | MB_ICONEXCLAMATION, "%s",
                      "The installation program needs to reboot your system in order to "
                      "complete the installation.\nDo you want to reboot now ?") == IDYES)
        MONITOR_ADD_TRACE("Restarting the system: not supported on this platform");
      EndDialog(IDCANCEL);
      return;
    case vx::setup::CInstallWizard::CancelAction::kClose:
      EndDialog(IDCANCEL);
      return;
  }
}

void CDlgInstallWizard::OnDestroy() {
  // The wizard is held by reference and can outlive the dialog, so its pointers to the view and
  // the page windows are cleared before these go. The cast is needed because the map's keys are
  // const.
  wizard_.SetView(nullptr);
  for (auto& [page, window] : windows_) const_cast<vx::setup::CWizardPage*>(page)->view = nullptr;
  MONITOR_CLEANUP();
  CDialog::OnDestroy();
}

}  // namespace vx::setup::ui
