#pragma once
// MBatchList: the state of the batch processing list's window, without the window. It holds
// the batch queue (MBatchQueue) whose jobs it lists, and a record of every job that left the
// queue: the one whose worker runs, and those that ended, with how they ended and the messages
// their workers wrote. The list's rows are the ended jobs (each followed by one row per message
// of its worker), then the running job, then the queued jobs, oldest first.
//
// The list starts the queued jobs by itself, one after the other (RunNextJob from the window's
// timer or the idle processing). Stop ends the running worker and holds the queue; Go lets the
// queued jobs start again. No threads: every call comes from the user-interface thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rapid/MBatchQueue.h"

class MBatchList {
 public:
  // One row of the list: the job's kind, its output files and its status (or a message of its
  // worker in the status column, with the other two empty).
  struct Row {
    std::string job;
    std::string output;
    std::string status;
    // The queued job the row shows (its index in the queue); -1 for every other row.
    int queued = -1;
    bool operator==(const Row&) const = default;
  };

  // What closing the list asks while a worker runs.
  static constexpr const char* kCloseQuestion =
      "A batch job is still running.\nStop it and close the list?";

  MBatchList() = default;
  MBatchList(const MBatchList&) = delete;
  MBatchList& operator=(const MBatchList&) = delete;

  // The queue: the wizards queue their jobs in it (CreateJob).
  MBatchQueue& Queue() { return queue_; }
  const MBatchQueue& Queue() const { return queue_; }

  // Unless the list is held: the queue's RunNextJob, and the record of the jobs whose worker
  // started, ended, or could not be started in it → always 1.
  int RunNextJob();
  // Ends the running worker (its job is recorded as stopped) and holds the queue → false when
  // there was nothing to stop: no worker and no queued job, or the list was held already.
  bool Stop();
  // Lets the queued jobs start again → false when the list was not held.
  bool Go();
  // Takes queued job i out of the queue → false when there is no such job.
  bool Delete(size_t queued);

  bool IsHeld() const { return held_; }
  bool HasWorker() const { return queue_.HasWorker(); }
  bool CanStop() const { return !held_ && (queue_.HasWorker() || queue_.QueuedJobs() > 0); }
  bool CanGo() const { return held_; }
  // Closing the list must ask first (kCloseQuestion): a worker runs.
  bool MustAskBeforeClose() const { return queue_.HasWorker(); }

  std::vector<Row> Rows() const;
  // The jobs ended of all that reached the list, as a percentage (0 when none did).
  int EndedPercentage() const;
  // The title of the running job's progress window ("CLI: head.cli"); empty without a worker.
  std::string RunningTitle() const;
  // The running worker's progress lines and messages that were not taken yet.
  std::vector<std::string> TakeNewProgress();
  std::vector<std::string> TakeNewMessages();

  // The name of job kind `kind` ("CLI", "SLI", "SLC", "SSL", "F&S", "IGES", "STL", "VRML",
  // "Supports"); "?" for another kind.
  static const char* KindName(uint8_t kind);
  // The status text of a worker's exit status (WorkerStatus of BatchWorker.h; 128 + n for a
  // signal).
  static std::string StatusText(int status);

 private:
  // A job that left the queue.
  struct Run {
    std::string job;
    std::string output;
    std::string status;  // empty while its worker runs
    std::vector<std::string> messages;
  };
  // The kind and output files of queued job i.
  Run Describe(size_t i) const;
  // The running job has ended: its status and messages from the queue.
  void RunningEnded();
  // The lines of the running worker after the first `taken`; `taken` moves past them.
  std::vector<std::string> TakeLines(const std::vector<std::string>& lines, size_t& taken) const;

  MBatchQueue queue_;
  std::vector<Run> ended_;
  Run running_;
  bool hasRunning_ = false;
  bool held_ = false;
  size_t takenProgress_ = 0;
  size_t takenMessages_ = 0;
};
