#pragma once
// MPyloJob: the support generation job (job kind 255). For every input layer file (CLI, SLI,
// SLC, SSL or F&S, told by its extension) it writes the output of the same index: a layer file
// of the job's output type holding the support structures for that part.
//
// Job file block, after the job record (MBatchJob.h): the MPyloParams block (MPyloParams.h).
// Reading refuses a block the parameters refuse; Write and Read are true only when both the
// record and the block were.
#include <string>
#include <vector>

#include "rapid/MBatchJob.h"
#include "rapid/MPyloParams.h"

class MPyloJob final : public MBatchJob {
 public:
  MPyloJob() = default;

  // Opens every input in the input layer store (MHistoryFile) and builds its supports into
  // the output of the same index, named with the extension of params.outputType. The job is
  // refused before any input is read (a warning box saying why, → false) for an output type
  // that is not a layer format (0, 3, 4, 5, 6), unequal input and output counts, more than 256
  // inputs, grid spacings ≤ 0 or an angle outside (0°, 90°]. An input with an unknown
  // extension, one that cannot be opened or scanned, one whose output would overwrite an input
  // or another output, and one whose supports cannot be built is reported and passed over; the
  // others are still built. → true when every input got its output. A failed output leaves no
  // file behind, nor does it destroy a file that stood at its name before.
  bool Run() override;
  // Each output with the extension of params.outputType.
  std::vector<std::string> OutputFiles() const override;

  MPyloParams params;

 protected:
  bool WriteBlock(JobFileWriter& out) const override;
  bool ReadBlock(JobFileReader& in) override;
};
