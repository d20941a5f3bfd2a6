// The GE Advantage optical disk on a simulated drive: the input is a sparse disk of
// (u32 little-endian sector, 512 bytes) pairs; identify, expand, grouping and the conversion of
// every image run on it.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ImportReaders.h"
#include "fuzz/MediumInput.h"
#include "import/MGEAdvantageMedium.h"
#include "import/MScsiTapeDevice.h"
#include "import/testing/GEAdvantageMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "platform/ScsiSimulator.h"

using vx::import::testing::GEAdvantageDisk;
using vx::import::testing::GEAdvantageImage;
using vx::import::testing::GeImageFile;
using vx::import::testing::Pixels;
using vx::platform::ScsiSimulator;

namespace {

constexpr vx::platform::ScsiAddress kDrive{0, 3, 0};
// Sectors past the last one given that the disk still has.
constexpr uint64_t kSpare = 64;

GEAdvantageDisk Disk(bool odb) {
  GEAdvantageDisk disk;
  disk.odbLayout = odb;
  for (uint32_t i = 0; i < 3; ++i) {
    GEAdvantageImage image;
    image.series = i < 2 ? "HEAD" : "NECK";
    image.location = float(i);
    image.number = i + 1;
    GeImageFile file;
    file.pixels = Pixels::Pattern(8, 8);
    image.data = file.Write();
    disk.images.push_back(image);
  }
  disk.jumpAfter = odb ? 0 : 1;
  return disk;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("cluster", vx::fuzz::AsText(Disk(false).Pairs()));
  seeds.Add("odb", vx::fuzz::AsText(Disk(true).Pairs()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScsiSimulator simulator;
  // Sectors far out are dropped, to keep the disk small enough to walk.
  if (!vx::fuzz::LoadSparseDisk(simulator, kDrive, ScsiSimulator::Kind::kWorm, data, size, 40000,
                                kSpare)) {
    return 0;
  }
  static const vx::fuzz::TargetDirectory target("ge_advantage_medium");
  vx::fuzz::RunDiskVolume<MGEAdvantageVolume>(simulator, kDrive, target.path);
  return 0;
}
