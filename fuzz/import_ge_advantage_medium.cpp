// The GE Advantage optical disk on a simulated drive: the input is a sparse disk of
// (u32 little-endian sector, 512 bytes) pairs; identify, expand, grouping and the conversion of
// every image run on it.
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ImportReaders.h"
#include "import/MAspiLayer.h"
#include "import/MGEAdvantageMedium.h"
#include "import/MScsiDiskDevice.h"
#include "import/MScsiTapeDevice.h"
#include "import/testing/GEAdvantageMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "platform/MessageBoxService.h"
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

void ConvertAll(MTreeNode& node, const std::string& target) {
  if (auto* entry = dynamic_cast<MMediumEntry*>(&node)) {
    if (node.HasKind(MTreeNode::kFile)) {
      entry->Convert(target.c_str());
      return;
    }
  }
  for (size_t i = 0; i < node.GetChildCount(); ++i) ConvertAll(*node.GetChild(i), target);
}

// Where the images of every input go; removed when the process ends.
struct TargetDirectory {
  TargetDirectory()
      : path((std::filesystem::temp_directory_path() /
              ("fuzz_ge_advantage_medium_" + std::to_string(getpid())))
                 .string()) {
    std::filesystem::create_directories(path);
  }
  ~TargetDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("cluster", vx::fuzz::AsText(Disk(false).Pairs()));
  seeds.Add("odb", vx::fuzz::AsText(Disk(true).Pairs()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPair = 4 + 512;
  uint64_t last = 0;
  for (size_t at = 0; at + kPair <= size; at += kPair) {
    const uint64_t sector = uint64_t(data[at]) | uint64_t(data[at + 1]) << 8 |
                            uint64_t(data[at + 2]) << 16 | uint64_t(data[at + 3]) << 24;
    if (sector > last) last = sector;
  }
  // Keep the disk small enough to walk: sectors far out are dropped.
  if (last > 40000) last = 40000;
  ScsiSimulator simulator;
  if (!simulator.AddSparseDisk(kDrive, ScsiSimulator::Kind::kWorm, 512, last + kSpare)) return 0;
  for (size_t at = 0; at + kPair <= size; at += kPair) {
    const uint64_t sector = uint64_t(data[at]) | uint64_t(data[at + 1]) << 8 |
                            uint64_t(data[at + 2]) << 16 | uint64_t(data[at + 3]) << 24;
    if (sector <= last) simulator.WriteBlocks(kDrive, sector, data + at + 4, 512);
  }
  vx::platform::ScsiTransport* previous = vx::platform::SetScsiTransport(&simulator);
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  {
    MAspiLayer layer;
    MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
    MGEAdvantageVolume volume(&device);
    if (volume.Identify()) {
      volume.Expand();
      std::unique_ptr<MTreeNode> copy = volume.Clone();
      volume.GroupIntoImageSets();
      volume.SetChecked(true);
      volume.SetConversionMode(MMediumEntry::kModeMinimal);
      static const TargetDirectory target;
      ConvertAll(volume, target.path);
    }
  }
  MAspiLayer::GetDeviceEntries().clear();
  vx::platform::SetScsiTransport(previous);
  return 0;
}
