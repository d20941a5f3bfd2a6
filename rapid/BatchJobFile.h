#pragma once
// Job files: a kind byte (MBatchJob::Kind) and the job's block (MBatchJob::Write), and the
// batch worker's loading step, which reads a job file back into a job of its kind and runs it.
//
// Kinds 0 to 5 make the layer-format jobs (MLyrCliJob .. MLyrIgesJob), 6 and 7 the surface job
// (MLyrMeshJob), 255 the support job (MPyloJob). Paths in job files are plain data: they are
// only ever opened as files.
#include <cstdint>
#include <memory>

#include "foundation/MString.h"
#include "rapid/MBatchJob.h"

// What a worker's load of a job file came to; the worker makes its exit status of it.
enum class JobLoadResult {
  kDone,        // the job was read and its run succeeded
  kCannotOpen,  // the job file could not be opened (no message)
  kInvalid,     // the file holds no job this worker runs: an unknown kind, a support job
                // where a conversion is asked for or the reverse, or a damaged block
                // (reported in a warning box; nothing ran)
  kRunFailed,   // the job ran and failed (its run reported why)
  kRanOutOfMemory,  // the job ran and failed because memory ran out (its run reported it)
};

// A new job of `kind`: the classes above; null for any other kind.
std::unique_ptr<MBatchJob> CreateJob(uint8_t kind);

// Writes `kind` and the job into the job file at `path` through a replacing file: the previous
// file stays until the new one is complete → false, with `error` saying why, when it cannot
// be written.
bool SaveJobFile(const char* path, uint8_t kind, const MBatchJob& job, MString& error);

// The worker: opens the job file, reads its kind, creates the job, reads it (refusing a
// damaged file with a warning box "The job file %s cannot be run:\n%s") and runs it. The job
// file is left where it is.
JobLoadResult LoadJob(const char* jobFile);
// The same for a support job (kind 255) only: every other kind is refused.
JobLoadResult LoadSupportJob(const char* jobFile);
// Reads the job of any kind from the job file into `job` without running it → kDone when it
// was read, kCannotOpen or kInvalid (reported) as LoadJob.
JobLoadResult ReadJobFile(const char* jobFile, std::unique_ptr<MBatchJob>& job);
