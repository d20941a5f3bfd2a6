#include "rapid/BatchWorker.h"

#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "app/MProgress.h"
#include "app/TerminalProgressDisplay.h"
#include "foundation/MessageBoxes.h"
#include "foundation/WorkerThreads.h"
#include "platform/FatalExit.h"
#include "platform/MessageBoxService.h"
#include "platform/TemporaryFiles.h"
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

// A job stopped by a signal leaves no temporary file.
extern "C" void StopOnSignal(int) {
  vx::platform::RemoveTemporariesBeforeEnd();
  ::_exit(kWorkerStopped);
}

// The worker's answers to signals, in place from construction to destruction.
class WorkerSignals {
 public:
  WorkerSignals() {
    Install(SIGPIPE, SIG_IGN, 0);
    Install(SIGXFSZ, SIG_IGN, 1);
    Install(SIGTERM, StopOnSignal, 2);
    Install(SIGINT, StopOnSignal, 3);
    Install(SIGHUP, StopOnSignal, 4);
  }
  ~WorkerSignals() {
    const int signals[kCount] = {SIGPIPE, SIGXFSZ, SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < kCount; ++i) ::sigaction(signals[i], &previous_[i], nullptr);
  }
  WorkerSignals(const WorkerSignals&) = delete;
  WorkerSignals& operator=(const WorkerSignals&) = delete;

 private:
  static constexpr int kCount = 5;
  void Install(int signal, void (*handler)(int), int index) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &previous_[index]);
  }
  struct sigaction previous_[kCount] {};
};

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
  WorkerSignals signals_;
  TerminalProgressDisplay display_;
  WorkerMessageSink sink_;
  vx::platform::ScopedMessageBoxSink scope_;
};

// Loads and runs the job; what escapes it is a warning and kWorkerFatal.
JobLoadResult LoadAndRun(WorkerMode mode, const char* jobFile, bool& fatal) {
  try {
    return mode == WorkerMode::kSupport ? LoadSupportJob(jobFile) : LoadJob(jobFile);
  } catch (const std::bad_alloc&) {
    WarningBox("The job %s ran out of memory.", jobFile ? jobFile : "");
  } catch (const std::exception& error) {
    WarningBox("The job %s ended on an unexpected error: %s", jobFile ? jobFile : "", error.what());
  }
  fatal = true;
  return JobLoadResult::kRunFailed;
}

}  // namespace

int RunBatchWorker(WorkerMode mode, const char* jobFile) {
  WorkerRun run(jobFile);
  if (WorkerThreadsAsked() > WorkerThreadCount()) {
    run.Say("VEXORA_THREADS asks for " + std::to_string(WorkerThreadsAsked()) +
            " threads; the machine gives " + std::to_string(WorkerThreadCount()) + ".");
  }
  bool fatal = false;
  const JobLoadResult result = LoadAndRun(mode, jobFile, fatal);
  if (fatal) return kWorkerFatal;
  switch (result) {
    case JobLoadResult::kDone:
      return kWorkerDone;
    case JobLoadResult::kRunFailed:
      return kWorkerFailed;
    case JobLoadResult::kRanOutOfMemory:
      return kWorkerFatal;
    case JobLoadResult::kCannotOpen:
      WarningBox("The job file %s cannot be opened.", jobFile ? jobFile : "");
      return kWorkerRefused;
    case JobLoadResult::kInvalid:
      break;
  }
  return kWorkerRefused;
}
