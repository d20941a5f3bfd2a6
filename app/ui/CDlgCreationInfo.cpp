/*
 * Keeps the read-out's texts in members and copies them to the controls through data exchange.
 * Each setter stores first and then calls Show, so values set before the window exists are kept
 * until it does.
 */
#include "app/ui/CDlgCreationInfo.h"

#include <new>

#include "platform/ui/CWinApp.h"
#include "platform/ui/DataExchange.h"

CDlgCreationInfo::CDlgCreationInfo(CWnd* parent) : CDialog(kTemplate, parent) {}

std::unique_ptr<MUpdateCreate::Readout> CDlgCreationInfo::MakeShared() {
  std::unique_ptr<CDlgCreationInfo> dialog(new (std::nothrow) CDlgCreationInfo);
  // If creation fails, the unique_ptr deletes the dialog; on success the caller owns it.
  if (dialog == nullptr || !dialog->Create(kTemplate, AfxGetMainWnd())) return nullptr;
  return dialog;
}

void CDlgCreationInfo::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, int(kX), x_);
  DDX_Text(exchange, int(kY), y_);
  DDX_Text(exchange, int(kZ), z_);
  DDX_Text(exchange, int(kHint), hint_);
}

void CDlgCreationInfo::Show() {
  // FALSE moves data from the members to the controls; without a window there are no controls to
  // fill.
  if (m_hWnd != nullptr) UpdateData(FALSE);
}

void CDlgCreationInfo::SetPosition(float x, float y, float z) {
  x_ = MString(x).c_str();
  y_ = MString(y).c_str();
  z_ = MString(z).c_str();
  Show();
}

void CDlgCreationInfo::Clear() {
  x_ = y_ = z_ = "xxx";
  Show();
}

void CDlgCreationInfo::SetHint(const MString& hint) {
  hint_ = hint.c_str();
  Show();
}

void CDlgCreationInfo::ShowNormal() {
  // Before the window exists this does nothing, and the request is not remembered.
  if (m_hWnd != nullptr) ShowWindow(SW_SHOWNORMAL);
}
