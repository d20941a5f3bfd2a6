#include "rapid/BatchWorker.h"

#include <cstdio>
#include <string>

#include "app/MProgress.h"
#include "app/TerminalProgressDisplay.h"
#include "foundation/MessageBoxes.h"
#include "foundation/WorkerThreads.h"
#include "platform/FatalExit.h"
#include "platform/MessageBoxService.h"
#include "rapid/BatchJobFile.h"

static_assert(kWorkerFatal == kFatalBoxExitCode, "a fatal box ends a worker with its status");

namespace {

// Boxes go to standard error, each on one line that begins with the job file, so that the
// lines of many workers in one log say which job they come from: a line break inside a text
// becomes a space, one at its end goes. The progress line steps aside for each and comes back
// under it.
class WorkerMessageSink final : public vx::platform::MessageBoxSink {
 public:
  WorkerMessageSink(TerminalProgressDisplay& display, const char* jobFile)
      : display_(display), terminal_(nullptr, jobFile ? jobFile : "") {}
  int Show(const char* text, uint32_t style) override {
    std::string line = text ? text : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    display_.HideLine();
    const int answer = terminal_.Show(line.c_str(), style);
    display_.ShowLine();
    return answer;
  }

 private:
  TerminalProgressDisplay& display_;
  vx::platform::TerminalMessageBoxSink terminal_;
};

// The display of the run, for the fatal exit, which leaves no half-drawn line behind.
TerminalProgressDisplay* g_runDisplay = nullptr;
vx::platform::FatalExitHandler g_previousFatalHandler = nullptr;

void ClearLineAtFatalExit(int exitCode) {
  if (g_runDisplay != nullptr) g_runDisplay->HideLine();
  if (g_previousFatalHandler != nullptr) g_previousFatalHandler(exitCode);
}

// The display and the sink of one run, in place from construction to destruction.
class WorkerRun {
 public:
  explicit WorkerRun(const char* jobFile)
      : display_(stdout), sink_(display_, jobFile), scope_(sink_) {
    MProgress::Instance().SetDisplay(&display_);
    g_runDisplay = &display_;
    g_previousFatalHandler = vx::platform::SetFatalExitHandler(ClearLineAtFatalExit);
  }
  ~WorkerRun() {
    vx::platform::SetFatalExitHandler(g_previousFatalHandler);
    g_previousFatalHandler = nullptr;
    g_runDisplay = nullptr;
    MProgress::Instance().SetDisplay(nullptr);
    display_.HideLine();
  }
  WorkerRun(const WorkerRun&) = delete;
  WorkerRun& operator=(const WorkerRun&) = delete;

  // A line of its own in the progress output.
  void Say(const std::string& line) {
    display_.HideLine();
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    display_.ShowLine();
  }

 private:
  TerminalProgressDisplay display_;
  WorkerMessageSink sink_;
  vx::platform::ScopedMessageBoxSink scope_;
};

}  // namespace

int RunBatchWorker(WorkerMode mode, const char* jobFile) {
  WorkerRun run(jobFile);
  if (WorkerThreadsAsked() > WorkerThreadCount()) {
    run.Say("VEXORA_THREADS asks for " + std::to_string(WorkerThreadsAsked()) +
            " threads; the machine gives " + std::to_string(WorkerThreadCount()) + ".");
  }
  const JobLoadResult result =
      mode == WorkerMode::kSupport ? LoadSupportJob(jobFile) : LoadJob(jobFile);
  switch (result) {
    case JobLoadResult::kDone:
      return kWorkerDone;
    case JobLoadResult::kRunFailed:
      return kWorkerFailed;
    case JobLoadResult::kCannotOpen:
      WarningBox("The job file %s cannot be opened.", jobFile ? jobFile : "");
      return kWorkerRefused;
    case JobLoadResult::kInvalid:
      break;
  }
  return kWorkerRefused;
}
