#pragma once
// A stand-in for the project's masks in the wizards' tests: a mask table that the test fills,
// and exports that write the ball volume as a real 3DD file, or fail from export `failAt` on
// (counted from 1). Every export is recorded: the mask and whether it went without images.
#include <cstdint>
#include <utility>
#include <vector>

#include "imaging/MMaskTable.h"
#include "rapid/IBatchMaskSource.h"
#include "rapid/tests/SurfaceVolumes.h"

class BallMaskSource : public IBatchMaskSource {
 public:
  const MMaskTable* BatchMaskTable() const override { return &table; }
  bool ExportBatchMask(uint16_t mask, const MFileName& file, bool withoutImages) override {
    exports.push_back({mask, withoutImages});
    if (int(exports.size()) >= failAt) return false;
    return surface_volumes::WriteMaskVolume(file.GetPath(), surface_volumes::VolumeSpec(),
                                            surface_volumes::Sphere(16, 16, 12, 8, 1));
  }

  MMaskTable table;
  std::vector<std::pair<uint16_t, bool>> exports;
  int failAt = 1000;
};
