/*
 * Keeps the record behind the batch list: a job is described while it is still queued, becomes the
 * running entry when the queue starts its worker, and moves to the ended entries with a status
 * text and its worker's messages. RunNextJob drives this by comparing the queue's counters before
 * and after one step of the queue, so it has to be called repeatedly. Stop sets the hold that
 * makes those calls do nothing, and Go clears it.
 */
#include "rapid/MBatchList.h"

#include <utility>

#include "rapid/BatchWorker.h"

namespace {

// The file-name part of a path.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const char* MBatchList::KindName(uint8_t kind) {
  switch (kind) {
    case MBatchJob::kCli:
      return "CLI";
    case MBatchJob::kSli:
      return "SLI";
    case MBatchJob::kSlc:
      return "SLC";
    case MBatchJob::kSsl:
      return "SSL";
    case MBatchJob::kFs:
      return "F&S";
    case MBatchJob::kIges:
      return "IGES";
    case MBatchJob::kStl:
      return "STL";
    case MBatchJob::kVrml:
      return "VRML";
    case MBatchJob::kSupport:
      return "Supports";
    default:
      return "?";
  }
}

std::string MBatchList::StatusText(int status) {
  switch (status) {
    case kWorkerDone:
      return "Done";
    case kWorkerFailed:
      return "Failed";
    case kWorkerRefused:
      return "Refused: the job file cannot be used";
    case kWorkerFatal:
      return "Ended on a fatal error";
    case kWorkerStopped:
      return "Stopped";
    default:
      break;
  }
  // 143 gives "Ended by signal 15"; 128 itself names no signal and falls through to the plain
  // number.
  if (status > 128) return "Ended by signal " + std::to_string(status - 128);
  return "Ended with status " + std::to_string(status);
}

MBatchList::Run MBatchList::Describe(size_t i) const {
  Run run;
  run.job = KindName(queue_.QueuedKind(i));
  for (const std::string& path : queue_.QueuedJob(i).OutputFiles()) {
    if (!run.output.empty()) run.output += ", ";
    run.output += FileNameOf(path);
  }
  return run;
}

int MBatchList::RunNextJob() {
  if (held_) return 1;
  const uint32_t endedBefore = queue_.EndedWorkers();
  const size_t queuedBefore = queue_.QueuedJobs();
  Run next;
  // The queue drops a job when it starts it, so the description has to be taken beforehand; it
  // goes unused if the running worker goes on.
  if (queuedBefore > 0) next = Describe(0);
  queue_.RunNextJob();
  // One step of the queue can both end a worker and start the next, so the old entry is closed
  // before running_ is overwritten below.
  if (queue_.EndedWorkers() != endedBefore && hasRunning_) RunningEnded();
  if (queue_.QueuedJobs() < queuedBefore) {
    if (queue_.HasWorker()) {
      running_ = std::move(next);
      hasRunning_ = true;
      takenProgress_ = takenMessages_ = 0;
    } else {
      // The queue has said why in a box.
      next.status = "Not started";
      ended_.push_back(std::move(next));
    }
  }
  return 1;
}

void MBatchList::RunningEnded() {
  running_.status = StatusText(queue_.LastWorkerStatus());
  running_.messages = queue_.LastWorkerMessages();
  ended_.push_back(std::move(running_));
  running_ = Run();
  hasRunning_ = false;
}

bool MBatchList::Stop() {
  if (!CanStop()) return false;
  held_ = true;
  // With jobs queued but no worker, StopWorker returns false and just the hold takes effect.
  if (queue_.StopWorker() && hasRunning_) RunningEnded();
  return true;
}

bool MBatchList::Go() {
  if (!held_) return false;
  held_ = false;
  return true;
}

bool MBatchList::Delete(size_t queued) { return queue_.RemoveQueued(queued); }

std::vector<MBatchList::Row> MBatchList::Rows() const {
  std::vector<Row> rows;
  for (const Run& run : ended_) {
    rows.push_back({run.job, run.output, run.status});
    for (const std::string& message : run.messages) rows.push_back({"", "", message});
  }
  if (hasRunning_) {
    std::string status = "Running";
    const std::vector<std::string>& progress = queue_.WorkerProgress();
    if (!progress.empty()) status += ": " + progress.back();
    rows.push_back({running_.job, running_.output, status});
  }
  for (size_t i = 0; i < queue_.QueuedJobs(); ++i) {
    Run run = Describe(i);
    rows.push_back({run.job, run.output, held_ ? "Held" : "Queued", static_cast<int>(i)});
  }
  return rows;
}

int MBatchList::EndedPercentage() const {
  const size_t total = ended_.size() + (hasRunning_ ? 1 : 0) + queue_.QueuedJobs();
  // One job ended, one running and two queued give 1 * 100 / 4 = 25.
  return total == 0 ? 0 : static_cast<int>(ended_.size() * 100 / total);
}

std::string MBatchList::RunningTitle() const {
  return hasRunning_ ? running_.job + ": " + running_.output : std::string();
}

std::vector<std::string> MBatchList::TakeLines(const std::vector<std::string>& lines,
                                               size_t& taken) const {
  if (!hasRunning_ || taken >= lines.size()) return {};
  // Of 5 lines with 3 taken, the lines at index 3 and 4 are returned and `taken` becomes 5.
  std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(taken), lines.end());
  taken = lines.size();
  return fresh;
}

std::vector<std::string> MBatchList::TakeNewProgress() {
  return TakeLines(queue_.WorkerProgress(), takenProgress_);
}

std::vector<std::string> MBatchList::TakeNewMessages() {
  return TakeLines(queue_.WorkerMessages(), takenMessages_);
}
