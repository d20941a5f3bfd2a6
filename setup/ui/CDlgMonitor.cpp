/*
 * Shows the monitor's lines in a modeless list window. Create comes first: without a window, Show,
 * AddLine and Destroy do nothing and LineCount gives 0.
 */
#include "setup/ui/CDlgMonitor.h"

#include "platform/ui/DataExchange.h"

namespace vx::setup::ui {

void CDlgMonitor::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kList), list_);
}

bool CDlgMonitor::Create(vx::platform::WindowHandle parent) {
  CWnd* owner = parent ? CWnd::FromHandle(reinterpret_cast<HWND>(parent)) : nullptr;
  if (!CDialog::Create(kTemplate, owner)) return false;
  ShowWindow(SW_SHOW);
  return true;
}

void CDlgMonitor::Destroy() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CDlgMonitor::Show(bool show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgMonitor::AddLine(const std::string& line) {
  if (!list_.GetSafeHwnd()) return;
  int index = list_.AddString(line.c_str());
  // Scrolls to the new line; a negative index means that it was not added.
  if (index >= 0) list_.SetTopIndex(index);
}

int CDlgMonitor::LineCount() const { return list_.GetSafeHwnd() ? list_.GetCount() : 0; }

}  // namespace vx::setup::ui
