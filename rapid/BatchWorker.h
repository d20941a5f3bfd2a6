#pragma once
// The batch worker: the program started with a job file runs that one job without windows and
// ends with a status that says how it went. The interactive program's batch list starts its
// workers so; a person or a scheduler may start as many as they like, each an independent
// process with its own job file.
//
// The run shows its progress on standard output (a line redrawn in place on a terminal, one
// plain line per new status text otherwise) and its messages on standard error, each on one
// line of its own that begins with the job file as given ("jobs/head.job: Warning: Cannot
// write stl file. (out/head.stl: No space left on device)"); no message waits for an answer.
// The job file is left where it is. When VEXORA_THREADS asks for more threads than the machine
// gives, the progress output says so in a line of its own before the job runs.

// What a worker is asked to run.
enum class WorkerMode {
  kConversion,  // a conversion job (job kinds 0 to 7)
  kSupport,     // a support job (kind 255)
};

// Exit statuses of the worker.
enum WorkerStatus : int {
  kWorkerDone = 0,     // the job ran and succeeded
  kWorkerFailed = 1,   // the job ran and failed (its messages say why)
  kWorkerRefused = 2,  // no job ran: the command line or the job file cannot be used
  kWorkerFatal = 3,    // a fatal box ended the program (the fatal exit's status), or memory ran
                       // out or an unexpected error escaped the job (a warning says which)
  kWorkerStopped = 4,  // SIGTERM, SIGINT or SIGHUP stopped the job before it ended
};

// Loads the job file at `jobFile` (a path as given, relative to the current directory), runs
// its job when it is of the kind `mode` asks for, and answers the status: kWorkerRefused for a
// job file that cannot be opened ("The job file %s cannot be opened.") or is invalid or of the
// other mode (the loader's warning), kWorkerFailed or kWorkerDone as the job's run went, and
// kWorkerFatal, after a warning, when memory runs out or another exception escapes the job
// (its files being written are abandoned). The progress display and the message sink of the
// run are in place only during the call.
//
// During the call SIGPIPE is ignored (a progress line that cannot be written is dropped) and so
// is SIGXFSZ (a write beyond the file-size limit fails and the job fails with it), and SIGTERM,
// SIGINT and SIGHUP end the program with kWorkerStopped once every temporary file the job has
// (TemporaryFiles.h) is removed: the outputs being written stay as they were.
int RunBatchWorker(WorkerMode mode, const char* jobFile);
