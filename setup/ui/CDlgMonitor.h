#pragma once
// CDlgMonitor ("Debug Information", template 138): the window of the debug monitor, a list of
// lines and a Close button that hides it (it is shown again by MONITOR_SHOW). Installed as the
// monitor sink of the setup programs.
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"
#include "setup/SetupMonitor.h"

namespace vx::setup::ui {

class CDlgMonitor : public CDialog, public vx::setup::MonitorSink {
 public:
  static constexpr UINT kTemplate = 138, kList = 1007;

  bool Create(vx::platform::WindowHandle parent) override;
  void Destroy() override;
  void Show(bool show) override;
  void AddLine(const std::string& line) override;
  // Close hides the window.
  void OnCancel() override { ShowWindow(SW_HIDE); }
  int LineCount() const;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  CListBox list_;
};

}  // namespace vx::setup::ui
