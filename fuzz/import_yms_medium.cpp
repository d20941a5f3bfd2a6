// The GE YMS optical disk on a simulated drive: the input is a sparse disk of
// (u32 little-endian block, 512 bytes) pairs; identify, expand (the directory, the studies and
// their images), a copy of the tree, grouping and the conversion of every image run on it.
#include "fuzz/FuzzSupport.h"
#include "fuzz/ImportReaders.h"
#include "fuzz/MediumInput.h"
#include "import/MGEYmsMedium.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/testing/YMSMediumWriter.h"
#include "platform/ScsiSimulator.h"

using vx::import::testing::Pixels;
using vx::import::testing::YmsDisk;
using vx::import::testing::YmsImage;
using vx::import::testing::YmsStudy;
using vx::platform::ScsiSimulator;

namespace {

constexpr vx::platform::ScsiAddress kDrive{0, 4, 0};
// Blocks past the last one given that the disk still has.
constexpr uint64_t kSpare = 64;

YmsDisk Disk(uint32_t filesPerRecord) {
  YmsDisk disk;
  disk.filesPerRecord = filesPerRecord;
  for (uint32_t s = 0; s < 2; ++s) {
    YmsStudy study;
    study.name = s == 0 ? "HEAD" : "NECK";
    for (uint32_t i = 0; i < 2; ++i) {
      YmsImage image;
      image.file.pixels = Pixels::Pattern(8, uint16_t(8 + 2 * s));
      image.file.tablePosition = float(i);
      study.images.push_back(image);
    }
    disk.studies.push_back(study);
  }
  return disk;
}

void ExpandAll(MTreeNode& node) {
  node.Expand();
  for (size_t i = 0; i < node.GetChildCount(); ++i) ExpandAll(*node.GetChild(i));
}

// The copy is walked whole, then freed before the volume converts.
void ExpandCopy(MGEYmsVolume&, std::unique_ptr<MTreeNode>& copy) {
  ExpandAll(*copy);
  copy.reset();
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("one_record_each", vx::fuzz::AsText(Disk(9).Disk().Pairs()));
  seeds.Add("chained_records", vx::fuzz::AsText(Disk(1).Disk().Pairs()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScsiSimulator simulator;
  // Blocks far out are dropped, to keep the disk small enough to walk.
  if (!vx::fuzz::LoadSparseDisk(simulator, kDrive, ScsiSimulator::Kind::kOptical, data, size, 40000,
                                kSpare)) {
    return 0;
  }
  static const vx::fuzz::TargetDirectory target("yms_medium");
  vx::fuzz::RunDiskVolume<MGEYmsVolume>(simulator, kDrive, target.path, ExpandCopy);
  return 0;
}
