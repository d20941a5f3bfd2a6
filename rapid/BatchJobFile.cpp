/*
 * Turns job files into job objects and back. The leading kind byte drives loading: it is checked
 * against what the caller accepts, CreateJob picks the class from it, and that object then reads
 * the rest of the file. Loading for a worker goes on to run the job, while ReadJobFile stops after
 * reading and hands the job over.
 */
#include "rapid/BatchJobFile.h"

#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "platform/ReplacingFile.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/MPyloJob.h"

namespace {

JobLoadResult Refuse(const char* jobFile, const char* why) {
  WarningBox("The job file %s cannot be run:\n%s", jobFile, why);
  return JobLoadResult::kInvalid;
}

// Opens the file, reads the kind byte (`accept` decides whether the kind is taken here) and the
// job into `job` → kDone when it was read; the file is closed again.
template <typename Accept>
JobLoadResult Read(const char* jobFile, Accept accept, std::unique_ptr<MBatchJob>& job) {
  // The kCannotOpen exits show no box, so the caller has to report them; kInvalid has already been
  // reported by Refuse.
  if (jobFile == nullptr || *jobFile == '\0') return JobLoadResult::kCannotOpen;
  MFileName name;
  if (!name.SetPath(jobFile, false)) return JobLoadResult::kCannotOpen;
  MBinaryFile file;
  if (!file.OpenRead(name)) return JobLoadResult::kCannotOpen;
  uint8_t kind = 0;
  if (file.Read8(&kind, 1) != 1) return Refuse(jobFile, "the file is empty");
  // Passing this test does not make a kind known: 9 passes LoadJob's test, which bars only
  // kSupport, and is refused below when CreateJob returns null.
  if (!accept(kind)) {
    return Refuse(jobFile,
                  MString("the job kind %u is not one this worker runs", unsigned(kind)).c_str());
  }
  job = CreateJob(kind);
  if (job == nullptr) {
    return Refuse(jobFile, MString("the job kind %u is unknown", unsigned(kind)).c_str());
  }
  // On failure `job` still holds the partly read object, so callers must go by the result and not
  // by a non-null pointer.
  if (!job->Read(file)) return Refuse(jobFile, job->ReadError());
  return JobLoadResult::kDone;
}

template <typename Accept>
JobLoadResult Load(const char* jobFile, Accept accept) {
  std::unique_ptr<MBatchJob> job;
  const JobLoadResult read = Read(jobFile, accept, job);
  if (read != JobLoadResult::kDone) return read;
  if (job->Run()) return JobLoadResult::kDone;
  return job->RanOutOfMemory() ? JobLoadResult::kRanOutOfMemory : JobLoadResult::kRunFailed;
}

}  // namespace

std::unique_ptr<MBatchJob> CreateJob(uint8_t kind) {
  switch (kind) {
    case MBatchJob::kCli:
      return std::make_unique<MLyrCliJob>();
    case MBatchJob::kSli:
      return std::make_unique<MLyrSliJob>();
    case MBatchJob::kSlc:
      return std::make_unique<MLyrSlcJob>();
    case MBatchJob::kSsl:
      return std::make_unique<MLyrSslJob>();
    case MBatchJob::kFs:
      return std::make_unique<MLyrFsJob>();
    case MBatchJob::kIges:
      return std::make_unique<MLyrIgesJob>();
    case MBatchJob::kStl:
    case MBatchJob::kVrml:
      return std::make_unique<MLyrMeshJob>();
    case MBatchJob::kSupport:
      return std::make_unique<MPyloJob>();
    default:
      return nullptr;
  }
}

// `kind` is not checked against `job`; the caller must pass the matching one, because loading
// picks the class that reads the block from this byte alone.
bool SaveJobFile(const char* path, uint8_t kind, const MBatchJob& job, MString& error) {
  vx::platform::ReplacingFile target;
  if (!target.Open(path, true)) {
    error.Format("The job file %s cannot be created: %s", path, target.SystemError());
    return false;
  }
  bool written = false;
  {
    MBinaryFile file;
    file.Attach(target.Stream());
    written = file.Write8(&kind, 1) == 1 && job.Write(file) && file.Flush();
  }
  // Commit is reached only after a complete, flushed write, and the error text is taken before
  // Abandon gives the target up.
  if (!written || !target.Commit()) {
    error.Format("The job file %s cannot be written: %s", path, target.SystemError());
    target.Abandon();
    return false;
  }
  return true;
}

JobLoadResult LoadJob(const char* jobFile) {
  return Load(jobFile, [](uint8_t kind) { return kind != MBatchJob::kSupport; });
}

JobLoadResult LoadSupportJob(const char* jobFile) {
  return Load(jobFile, [](uint8_t kind) { return kind == MBatchJob::kSupport; });
}

JobLoadResult ReadJobFile(const char* jobFile, std::unique_ptr<MBatchJob>& job) {
  return Read(
      jobFile, [](uint8_t) { return true; }, job);
}
