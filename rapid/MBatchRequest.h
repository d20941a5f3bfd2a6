#pragma once
// MBatchRequest: what the conversion wizard collects for one conversion job: the input 3DD
// volumes, an output file for each and the output kind. The batch list (MBatchQueue) builds
// the job from it and the wizard's parameter set.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MString.h"

struct MBatchRequest {
  // Source mask of an input the user chose as a 3DD file on disk.
  static constexpr int32_t kFileOnDisk = 65534;

  MString title;
  std::vector<int32_t> sourceMasks;  // per input: the mask (0 to 15) exported, or kFileOnDisk
  std::vector<MFileName> inputs;     // the input 3DD files
  std::vector<MFileName> outputs;    // index for index with inputs
  uint32_t outputKind = 0;           // job kind (MBatchJob::Kind 0 to 7)

  // Whether input i is a temporary export of a mask (source mask 0 to 16).
  bool IsMaskExport(size_t i) const {
    return i < sourceMasks.size() && sourceMasks[i] >= 0 && sourceMasks[i] < 17;
  }
};
