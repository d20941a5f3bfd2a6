// The Siemens optical disk on a simulated drive: the input is a sparse disk of (u32
// little-endian sector, 512 bytes) pairs; identify, expand, grouping and the conversion of every
// image run on it.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ImportReaders.h"
#include "fuzz/MediumInput.h"
#include "import/MSiemensMedium.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/testing/SiemensMediumWriter.h"
#include "platform/ScsiSimulator.h"

using vx::import::testing::Pixels;
using vx::import::testing::SiemensDisk;
using vx::import::testing::SiemensFile;
using vx::import::testing::SiemensImageRecord;
using vx::platform::ScsiSimulator;

namespace {

constexpr vx::platform::ScsiAddress kDrive{0, 3, 0};
// Sectors past the last one given that the disk still has.
constexpr uint64_t kSpare = 64;
// The walks read every second sector up to the block count: keep the disk small.
constexpr uint64_t kLastBlock = 20000;

SiemensDisk Disk(uint8_t model, bool chained) {
  SiemensDisk disk;
  disk.model = model;
  disk.chainedEinde = chained;
  disk.patients.resize(2);
  disk.patients[1].name = "SMITH";
  for (uint32_t i = 0; i < 3; ++i) {
    SiemensFile file;
    file.pixels = Pixels::Pattern(8, 8);
    file.location = std::to_string(i);
    SiemensImageRecord image;
    image.data = file.Write();
    disk.patients[i < 2 ? 0 : 1].images.push_back(image);
  }
  return disk;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("other", vx::fuzz::AsText(Disk(1, false).Pairs()));
  seeds.Add("somatom_chained", vx::fuzz::AsText(Disk(2, true).Pairs()));
  seeds.Add("magnetom", vx::fuzz::AsText(Disk(6, false).Pairs()));
  seeds.Add("sienet", vx::fuzz::AsText(Disk(10, false).Pairs()));
  seeds.Add("easyvision", vx::fuzz::AsText(Disk(16, false).Pairs()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScsiSimulator simulator;
  if (!vx::fuzz::LoadSparseDisk(simulator, kDrive, ScsiSimulator::Kind::kWorm, data, size,
                                kLastBlock, kSpare)) {
    return 0;
  }
  static const vx::fuzz::TargetDirectory target("siemens_medium");
  vx::fuzz::RunDiskVolume<MSiemensVolume>(simulator, kDrive, target.path);
  return 0;
}
