#pragma once
// A GE Advantage optical disk as sectors of 512 bytes, in either layout: the data dictionary,
// one header record per image and each image's "IMGF" data, for the simulator's sparse disks
// and as (sector, 512 bytes) pairs for the fuzz target.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/testing/ByteBuilder.h"
#include "import/testing/SparseDisk.h"

namespace vx::import::testing {

struct GEAdvantageImage {
  std::string patient = "DOE JANE";
  std::string series = "HEAD";
  std::string examType = "CT";
  float location = 0.0f;
  uint16_t matrixX = 16;
  uint16_t matrixY = 16;
  float pixelSizeX = 0.5f;
  float pixelSizeY = 0.5f;
  float gantryTilt = 0.0f;
  // "ODB_Stuff" layout: the image number in the data file name.
  uint32_t number = 0;
  Bytes data;  // the image file, beginning with "IMGF"
};

// An image of `series` at table location `location`: an "IMGF" file of 16 x 16 pattern pixels
// with that table position and no tilt, numbered `number` for the "ODB_Stuff" layout.
GEAdvantageImage PatternImage(const std::string& series, float location, uint32_t number = 0);

struct GEAdvantageDisk {
  bool odbLayout = false;
  std::vector<GEAdvantageImage> images;
  // Cluster layout: after this many header records an "NCFA" record moves the walk on by
  // `jumpSectors` (0: none).
  uint32_t jumpAfter = 0;
  uint32_t jumpSectors = 64;

  // The disk's written sectors.
  SparseDisk Disk() const;
  // The written sectors, each 512 bytes; sectors not in the map are blank.
  std::map<uint64_t, Bytes> Sectors() const;
  // The blocks after the last written one that the disk still has.
  static constexpr uint64_t kSpareBlocks = 16;
  uint64_t BlockCount() const;
  // Adds the disk to the simulator as a sparse write-once disk of 512-byte blocks.
  bool AddTo(vx::platform::ScsiSimulator& simulator,
             const vx::platform::ScsiAddress& address) const;
  // The sectors as (u32 little-endian sector, 512 bytes) pairs.
  Bytes Pairs() const;
};

}  // namespace vx::import::testing
