/*
 * Formats report and trace lines and hands them to one installed sink; the sink pointer, the debug
 * flag and the existence flag are shared by the functions here. The variadic entry points pack
 * their arguments into a va_list and funnel into one helper that checks all three before
 * formatting. A sink must be installed and debug turned on before MONITOR_INIT, or no monitor
 * comes into being.
 */
#include "setup/SetupMonitor.h"

#include <cstdarg>

#include "foundation/MString.h"
#include "foundation/MessagePump.h"

namespace vx::setup {
namespace {

MonitorSink* g_sink = nullptr;
bool g_debug = false;
bool g_exists = false;

void AddFormatted(const char* suffix, const char* format, va_list args) {
  if (!g_debug || !g_exists || !g_sink) return;
  MString text;
  text.FormatV(format, args);
  text += suffix;
  g_sink->AddLine(text.c_str());
  // Runs after the line is stored, so a handler that reports from inside the pump adds its line
  // below this one.
  PumpMessages();
}

}  // namespace

void AddFormattedLine(const char* suffix, const char* format, va_list args) {
  AddFormatted(suffix, format, args);
}

bool RecordingMonitorSink::Create(vx::platform::WindowHandle owner) {
  ++created;
  exists = visible = true;
  parent = owner;
  lines.clear();
  return true;
}

void RecordingMonitorSink::Destroy() {
  exists = visible = false;
  lines.clear();
}

MonitorSink* SetMonitorSink(MonitorSink* sink) {
  MonitorSink* previous = g_sink;
  g_sink = sink;
  g_exists = false;
  return previous;
}

void SetMonitorDebug(bool debug) { g_debug = debug; }
bool MonitorDebug() { return g_debug; }
bool MonitorExists() { return g_exists; }

}  // namespace vx::setup

void MONITOR_INIT(vx::platform::WindowHandle parent, unsigned long /*flags*/) {
  using namespace vx::setup;
  if (!g_debug || g_exists || !g_sink) return;
  // Keeps the sink's answer, so after a failed Create a later call tries again.
  g_exists = g_sink->Create(parent);
}

void MONITOR_CLEANUP() {
  using namespace vx::setup;
  if (!g_debug || !g_exists) return;
  g_sink->Destroy();
  g_exists = false;
}

void MONITOR_SHOW(bool show) {
  using namespace vx::setup;
  if (!g_debug || !g_exists) return;
  g_sink->Show(show);
}

void MONITOR_ADD_REPORT(bool success, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vx::setup::AddFormattedLine(success ? " - SUCCESS" : " - FAILED", format, args);
  va_end(args);
}

void MONITOR_ADD_TRACE(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vx::setup::AddFormattedLine("", format, args);
  va_end(args);
}
