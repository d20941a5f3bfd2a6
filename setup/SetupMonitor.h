#pragma once
// The debug monitor of the setup programs: five plain functions that list, line by line, every
// step the programs take with its outcome. They do nothing unless the debug flag is set, and all
// but MONITOR_INIT do nothing while no monitor exists. Where the lines go is the installed
// monitor sink: the window layer installs the "Debug Information" window, tests a recording
// sink. Without a sink MONITOR_INIT creates nothing.
//
// Every added line lets pending messages through (PumpMessages), so button handlers of the
// wizard run inside each report and trace call.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MessageQueue.h"

namespace vx::setup {

// What the monitor functions drive.
class MonitorSink {
 public:
  virtual ~MonitorSink() = default;
  // Creates and shows the monitor owned by `parent` → false when it cannot be made.
  virtual bool Create(vx::platform::WindowHandle parent) = 0;
  // Destroys the monitor; its lines are gone.
  virtual void Destroy() = 0;
  virtual void Show(bool show) = 0;
  // Adds `line` as the new last line.
  virtual void AddLine(const std::string& line) = 0;
};

// Tests: keeps the lines and the state of the monitor.
class RecordingMonitorSink final : public MonitorSink {
 public:
  bool Create(vx::platform::WindowHandle parent) override;
  void Destroy() override;
  void Show(bool show) override { visible = show; }
  void AddLine(const std::string& line) override { lines.push_back(line); }

  int created = 0;     // successful Create calls
  bool exists = false;
  bool visible = false;
  vx::platform::WindowHandle parent = 0;
  std::vector<std::string> lines;
};

// Installs `sink` (not owned; null removes it, forgetting a monitor made through the old sink)
// and returns the previous one.
MonitorSink* SetMonitorSink(MonitorSink* sink);
// The program's debug flag (set at start-up from the script or the log).
void SetMonitorDebug(bool debug);
bool MonitorDebug();
// True while a monitor exists.
bool MonitorExists();

}  // namespace vx::setup

// Creates and shows the monitor when debug mode is on and none exists; `flags` is not used.
void MONITOR_INIT(vx::platform::WindowHandle parent, unsigned long flags);
// Destroys the monitor and forgets it.
void MONITOR_CLEANUP();
// Shows or hides the monitor; its lines stay.
void MONITOR_SHOW(bool show);
// Adds the formatted line followed by " - SUCCESS" or " - FAILED".
void MONITOR_ADD_REPORT(bool success, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Adds the formatted line unchanged.
void MONITOR_ADD_TRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));
