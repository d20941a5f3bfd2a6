/*
 * Shows progress in a modeless window that lives as long as its object. The factory creates,
 * centres and shows it and hands it to the caller, whose releasing the object closes the window.
 * Text may be set before the window exists, but position and range calls are ignored until then.
 */
#include "app/ui/CDlgProcessing.h"

#include "platform/ui/CWinApp.h"
#include "platform/ui/DataExchange.h"

CDlgProcessing::CDlgProcessing(CWnd* parent) : CDialog(kTemplate, parent) {}

CDlgProcessing::~CDlgProcessing() {
  // The window is destroyed here, while bar_ is still attached to it; a dialog whose creation
  // failed has no window and skips this.
  if (GetSafeHwnd() != nullptr) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
}

void CDlgProcessing::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kBar), bar_);
  DDX_Text(exchange, int(kText), text_);
}

BOOL CDlgProcessing::OnInitDialog() {
  CDialog::OnInitDialog();
  bar_.SetRange32(0, 100);
  bar_.SetPos(0);
  return TRUE;
}

void CDlgProcessing::OnCancel() {}

void CDlgProcessing::SetText(const char* text) {
  // A null text counts as empty. The member keeps the text, so data exchange can show it when the
  // window is made later.
  text_ = text != nullptr ? text : "";
  if (m_hWnd != nullptr) SetDlgItemText(int(kText), text_.GetString());
}

void CDlgProcessing::SetPosition(int32_t percentage) {
  if (m_hWnd == nullptr) return;
  bar_.SetPos(percentage);
  // Paints at once instead of waiting for the message loop, which may not run during a long
  // operation.
  UpdateWindow();
}

void CDlgProcessing::SetRange(int low, int high) {
  if (m_hWnd == nullptr) return;
  bar_.SetRange32(low, high);
  bar_.SetPos(low);
}

std::unique_ptr<ProgressDialog> ProcessingDialogFactory::Open() {
  CWnd* mainWindow = AfxGetMainWnd();
  auto dialog = std::make_unique<CDlgProcessing>(mainWindow);
  // On failure the unique_ptr deletes the dialog and the caller gets null.
  if (!dialog->Create(CDlgProcessing::kTemplate, mainWindow)) return nullptr;
  dialog->CenterWindow(mainWindow);
  dialog->ShowWindow(SW_SHOW);
  dialog->SetRange(0, 100);
  return dialog;
}
