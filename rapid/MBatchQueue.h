#pragma once
// MBatchQueue: the batch list of the interactive program without its dialog. It builds jobs
// from what the conversion and support wizards filled in, queues them, oldest first, and runs
// them one at a time, each in a batch worker: a new instance of the program started with the
// job written to a job file ("vexora /lyr FILE", "/pylo" for support jobs). The list never
// waits for a worker: RunNextJob, called from the idle processing, looks at the running
// worker without waiting and starts the next job only once it has ended.
//
// The temporary 3DD files the conversion wizard exported from masks (the request's inputs with
// a source mask) belong to their job: they are removed once its worker has ended, when the
// job leaves the queue without a worker (deleted, or its worker could not be started), and
// when the queue is destroyed with the job still queued.
//
// Job files hold patient file names: each is created new and exclusively, readable only by the
// user (mode 0600), in the temporary directory, and removed once its worker has ended (or when
// the worker could not be started). No threads: every call comes from the user-interface
// thread.
//
// A worker's standard output (its progress lines) and standard error (its messages) come to
// the list through pipes, read without waiting whenever the list looks at the worker, so that
// the batch list's window can show them while it runs and after it has ended.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "rapid/MBatchJob.h"
#include "rapid/MBatchRequest.h"

class MLyrFormatParams;
class MLyrMeshParams;
class MLyrJob;
class MLyrMeshJob;
class MPyloJob;
class MPyloParams;

class MBatchQueue {
 public:
  // At most this many progress lines and as many messages are kept of one worker; one more
  // line says that further ones were left out.
  static constexpr size_t kMaxWorkerLines = 500;

  MBatchQueue() = default;
  // Jobs still queued are neither run nor written (their temporary inputs are removed); a
  // worker still running goes on, and its job file and inputs stay (what it writes after that
  // is dropped).
  ~MBatchQueue();
  MBatchQueue(const MBatchQueue&) = delete;
  MBatchQueue& operator=(const MBatchQueue&) = delete;

  // The job of the conversion wizard's request: kinds 0 to 5 through CreateLayerJob, 6 and 7
  // through CreateMeshJob → true when a job was queued. Any other kind queues nothing.
  bool CreateJob(const MBatchRequest& request, const MLyrFormatParams& formatParams,
                 const MLyrMeshParams& meshParams);

  // The job of the support wizard's parameter set (CreateSupportJob), kind 255 → true when a
  // job was queued.
  bool CreateJob(const MPyloParams& supportParams);

  // A layer-format job (kinds 0 to 5) over the request's inputs: the volumes' data boxes and z
  // ranges gathered, the record filled from the parameter set. Null, with a warning box, when
  // an input cannot be opened or lacks a field (naming it), when the inputs differ in gantry
  // tilt ("Not all objects have te same Gantry tilt.") or in handedness or orientation ("Not
  // all objects are defined in the same orientation."), when there is no input, when inputs
  // and outputs differ in number, and for another kind.
  static std::unique_ptr<MLyrJob> CreateLayerJob(const MBatchRequest& request,
                                                 const MLyrFormatParams& formatParams,
                                                 uint32_t kind);
  // A surface job (kinds 6 and 7): as CreateLayerJob, and null too when the inputs differ in
  // pixel size ("Not all objects have the same pixel size.").
  static std::unique_ptr<MLyrMeshJob> CreateMeshJob(const MBatchRequest& request,
                                                    const MLyrMeshParams& meshParams,
                                                    uint32_t kind);

  // A support job: the wizard's input and output names, its support fields (straight layers,
  // perforation angle, length and borders, support angle and height, end height, xy offset,
  // connection length) and grid spacings (XHatch, YHatch); the other fields keep the job's
  // defaults. The wizard's output format index (0 CLI, 1 SLI, 2 SLC, 3 SSL, 4 F&S) becomes the
  // layer-file type code. Null, with a warning box, for a format index above 4.
  static std::unique_ptr<MPyloJob> CreateSupportJob(const MPyloParams& supportParams);

  // Called from the idle processing → always 1. When a worker is known it is looked at without
  // waiting, its new output read: while it runs nothing else happens; once it has ended the
  // rest of its output is read, it is reaped, its status kept and its job file removed. Then, when
  // jobs are queued, the oldest is written to a new job file and a worker started for it; the job
  // leaves the queue whether or not that worked. A job file that cannot be written ("The job file
  // %s cannot be written: %s") or a worker that cannot be started ("Cannot start the batch worker:
  // %s") is reported, and leaves no job file behind.
  int RunNextJob();

  // Ends the running worker by its process id (SIGTERM, on which it removes its temporaries;
  // SIGKILL when it has not ended within a few seconds), reads the rest of its output and
  // reaps it as RunNextJob does; no further job is started → false when no worker runs.
  bool StopWorker();
  // Takes queued job i out of the queue → false when there is no such job.
  bool RemoveQueued(size_t i);

  // The program the workers run: this program unless set (tests set the real program).
  void SetWorkerProgram(const std::string& path) { workerProgram_ = path; }

  size_t QueuedJobs() const { return jobs_.size(); }
  // The kind of queued job i.
  uint8_t QueuedKind(size_t i) const { return kinds_[i]; }
  // Queued job i (i < QueuedJobs()).
  const MBatchJob& QueuedJob(size_t i) const { return *jobs_[i]; }
  // Whether a worker was started and not yet seen to end.
  bool HasWorker() const { return worker_.GetState() == vx::platform::Process::State::kRunning; }
  // The process id of the running worker; 0 when there is none.
  pid_t WorkerId() const { return HasWorker() ? worker_.Id() : 0; }
  // The job file of the running worker; empty when there is none.
  const std::string& WorkerJobFile() const { return workerJobFile_; }
  // The exit status of the worker that ended last (WorkerStatus of BatchWorker.h); -1 before.
  int LastWorkerStatus() const { return lastStatus_; }
  // How many workers were seen to end (or were stopped) since the queue was made.
  uint32_t EndedWorkers() const { return endedWorkers_; }
  // What the running worker wrote so far: its progress lines, and its messages without the
  // "JOBFILE: " the worker puts before each; empty when none runs.
  const std::vector<std::string>& WorkerProgress() const { return progress_; }
  const std::vector<std::string>& WorkerMessages() const { return messages_; }
  // The messages of the worker that ended last, kept until the next one ends.
  const std::vector<std::string>& LastWorkerMessages() const { return lastMessages_; }

 private:
  // Appends a job, its kind and its temporary inputs.
  void Queue(std::unique_ptr<MBatchJob> job, uint8_t kind,
             std::vector<std::string> temporaries = {});
  // Removes the files.
  static void RemoveTemporaries(const std::vector<std::string>& files);
  // Starts a worker for the oldest job; the job leaves the queue.
  void StartOldestJob();
  // Reads what the worker's pipes hold now; with `toTheEnd`, until its last writer has closed
  // them (the worker has ended), and closes them then.
  void ReadWorkerOutput(bool toTheEnd);
  // After the worker has ended: the rest of its output, its status and messages kept, its job
  // file removed.
  void WorkerEnded();
  // Closes the pipes' read ends.
  void ClosePipes();

  // The read end of a worker's pipe, the part of a line read so far, and the lines.
  struct OutputPipe {
    int descriptor = -1;
    std::string partial;
    std::vector<std::string>* lines = nullptr;
    bool messages = false;  // standard error: lines begin with the job file
  };
  // Reads what `pipe` holds (waiting with `toTheEnd` until its writers are gone) → false once
  // the pipe has no writer left.
  bool ReadPipe(OutputPipe& pipe, bool toTheEnd);
  // Keeps a finished line of the pipe, within kMaxWorkerLines.
  void KeepLine(OutputPipe& pipe, std::string line) const;

  std::vector<std::unique_ptr<MBatchJob>> jobs_;
  std::vector<uint8_t> kinds_;  // index for index with jobs_
  std::vector<std::vector<std::string>> temporaries_;  // index for index with jobs_
  std::vector<std::string> workerTemporaries_;         // the running worker's job's
  vx::platform::Process worker_;
  std::string workerJobFile_;
  std::string workerProgram_;
  int lastStatus_ = -1;
  uint32_t endedWorkers_ = 0;
  std::vector<std::string> progress_;
  std::vector<std::string> messages_;
  std::vector<std::string> lastMessages_;
  OutputPipe outputPipe_{-1, {}, &progress_, false};
  OutputPipe errorPipe_{-1, {}, &messages_, true};
};
