#pragma once
// InputVolume: what a conversion run reads of an input 3DD volume's header before it hands the
// volume to the layer engine or the surface calculation; and the output name a run derives from
// the job's output.
#include <vector>

#include "foundation/MFileName.h"

struct InputVolume {
  float pixelSize = 0.0f;
  float tilt = 0.0f;
  std::vector<float> table;
};

// Opens the volume, reads its pixel size, tilt and slice table → false, reported in a warning
// box, when it cannot be opened or has no pixel size or no slices.
bool ReadInputVolume(const MFileName& name, InputVolume& volume);

// `name` with its extension replaced.
MFileName WithExtension(const MFileName& name, const char* extension);
