#pragma once
// What the fuzz targets of the disk media share: the input as a sparse disk on the simulator,
// and the conversion of every image file of an import tree into a scratch directory that is
// removed when the process ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "import/MAspiLayer.h"
#include "import/MMediumEntry.h"
#include "import/MScsiDiskDevice.h"
#include "platform/MessageBoxService.h"
#include "platform/ScsiSimulator.h"

namespace vx::fuzz {

// The input's (u32 little-endian block, 512 bytes) pairs written to a new sparse disk of 512-byte
// blocks at `address`: blocks past `lastBlock` are dropped, and the disk ends `spareBlocks`
// after the last block given → false when the simulator refuses the disk.
inline bool LoadSparseDisk(vx::platform::ScsiSimulator& simulator,
                           const vx::platform::ScsiAddress& address,
                           vx::platform::ScsiSimulator::Kind kind, const uint8_t* data, size_t size,
                           uint64_t lastBlock, uint64_t spareBlocks) {
  constexpr size_t kPair = 4 + 512;
  const auto blockAt = [data](size_t at) {
    return uint64_t(data[at]) | uint64_t(data[at + 1]) << 8 | uint64_t(data[at + 2]) << 16 |
           uint64_t(data[at + 3]) << 24;
  };
  uint64_t last = 0;
  for (size_t at = 0; at + kPair <= size; at += kPair) {
    if (blockAt(at) > last) last = blockAt(at);
  }
  if (last > lastBlock) last = lastBlock;
  if (!simulator.AddSparseDisk(address, kind, 512, last + spareBlocks)) return false;
  for (size_t at = 0; at + kPair <= size; at += kPair) {
    if (blockAt(at) <= last) simulator.WriteBlocks(address, blockAt(at), data + at + 4, 512);
  }
  return true;
}

// Converts every file entry below `node` into `target`.
inline void ConvertAll(MTreeNode& node, const std::string& target) {
  if (auto* entry = dynamic_cast<MMediumEntry*>(&node)) {
    if (node.HasKind(MTreeNode::kFile)) {
      entry->Convert(target.c_str());
      return;
    }
  }
  for (size_t i = 0; i < node.GetChildCount(); ++i) ConvertAll(*node.GetChild(i), target);
}

// A directory "<temp>/fuzz_<name>_<pid>" for the images of every input; removed when the
// process ends.
struct TargetDirectory {
  explicit TargetDirectory(const char* name)
      : path((std::filesystem::temp_directory_path() /
              ("fuzz_" + std::string(name) + "_" + std::to_string(getpid())))
                 .string()) {
    std::filesystem::create_directories(path);
  }
  ~TargetDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// One input of a disk medium's target, once the disk stands at `drive` of `simulator`: the
// family's volume on it identified, expanded, copied, grouped, checked and every image
// converted in the minimal mode into `target`. `afterCopy`, when given, runs on the volume and
// its copy before the grouping (a target's budget of images, a walk of the copy; it may free
// the copy). The simulator is the SCSI transport and message boxes are answered by a script
// for the time of the call.
template <class Volume>
void RunDiskVolume(vx::platform::ScsiSimulator& simulator, vx::platform::ScsiAddress drive,
                   const std::string& target,
                   void (*afterCopy)(Volume&, std::unique_ptr<MTreeNode>&) = nullptr) {
  vx::platform::ScsiTransport* previous = vx::platform::SetScsiTransport(&simulator);
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  {
    MAspiLayer layer;
    MScsiDiskDevice device{MScsiDevice(drive.adapter, drive.target, 0)};
    Volume volume(&device);
    if (volume.Identify()) {
      volume.Expand();
      std::unique_ptr<MTreeNode> copy = volume.Clone();
      if (afterCopy != nullptr) afterCopy(volume, copy);
      volume.GroupIntoImageSets();
      volume.SetChecked(true);
      volume.SetConversionMode(MMediumEntry::kModeMinimal);
      ConvertAll(volume, target);
    }
  }
  MAspiLayer::GetDeviceEntries().clear();
  vx::platform::SetScsiTransport(previous);
}

}  // namespace vx::fuzz
