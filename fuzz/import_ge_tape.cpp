// The GE tape on a simulated drive: the input becomes a tape of records and filemarks (per
// object a u16 little-endian length: 0 a filemark, 0xFFFF the start of the next partition,
// anything else a record of that many bytes); identify, expand, grouping and the conversion of
// every series run on it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "import/MAspiLayer.h"
#include "import/MGETapeMedium.h"
#include "import/MScsiTapeDevice.h"
#include "import/testing/GETapeWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "platform/MessageBoxService.h"
#include "platform/ScsiSimulator.h"

using vx::import::testing::GeImageFile;
using vx::import::testing::GETape;
using vx::import::testing::GETapeExam;
using vx::import::testing::GETapeImage;
using vx::import::testing::GETapeSeries;
using vx::import::testing::Pixels;
using vx::platform::ScsiSimulator;

namespace {

constexpr vx::platform::ScsiAddress kDrive{0, 4, 0};
constexpr uint32_t kMaxPartitions = 4;
constexpr uint16_t kNextPartition = 0xFFFF;

GETapeImage Image(int16_t number) {
  GeImageFile file;
  file.layout = GeImageFile::kDat;
  file.pixels = Pixels::Pattern(8, 8);
  file.tablePosition = float(number);
  return GETapeImage{number, file.Write()};
}

std::string Encode(const std::vector<GETape::Partition>& partitions) {
  std::string bytes;
  const auto length = [&](uint16_t n) {
    bytes.push_back(char(n & 0xFF));
    bytes.push_back(char(n >> 8));
  };
  for (size_t p = 0; p < partitions.size(); ++p) {
    if (p > 0) length(kNextPartition);
    for (const auto& object : partitions[p]) {
      length(object.filemark ? 0 : uint16_t(object.data.size()));
      bytes.append(object.data.begin(), object.data.end());
    }
  }
  return bytes;
}

GETape Tape(bool labelled) {
  GETape tape;
  tape.labelled = labelled;
  tape.mediumText = labelled ? "GENESIS" : "Advantage";
  tape.exams.push_back(GETapeExam{"EXAM", "CT", {GETapeSeries{1, {Image(2), Image(0)}}}});
  tape.exams.push_back(GETapeExam{"SECOND", "MR", {GETapeSeries{2, {Image(3)}}}});
  return tape;
}

// Where the images of every input go; removed when the process ends.
struct TargetDirectory {
  TargetDirectory()
      : path((std::filesystem::temp_directory_path() / ("fuzz_ge_tape_" + std::to_string(getpid())))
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
  seeds.Add("unlabelled", Encode(Tape(false).Partitions()));
  seeds.Add("labelled", Encode(Tape(true).Partitions()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<GETape::Partition> partitions(1);
  for (size_t at = 0; at + 2 <= size;) {
    const uint16_t length = uint16_t(data[at] | data[at + 1] << 8);
    at += 2;
    if (length == kNextPartition) {
      if (partitions.size() == kMaxPartitions) break;
      partitions.emplace_back();
      continue;
    }
    ScsiSimulator::TapeObject object;
    object.filemark = length == 0;
    const size_t n = std::min<size_t>(length, size - at);
    if (!object.filemark && n == 0) break;  // a record cut off before its first byte
    object.data.assign(data + at, data + at + n);
    at += n;
    partitions.back().push_back(std::move(object));
  }
  ScsiSimulator simulator;
  if (!GETape().AddTo(simulator, kDrive, partitions)) return 0;
  vx::platform::ScsiTransport* previous = vx::platform::SetScsiTransport(&simulator);
  MScsiTapeDevice::SetPollDelay(0);
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  {
    MAspiLayer layer;
    MScsiTapeDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
    MGETapeVolume volume(&device);
    if (volume.Identify() && volume.Expand()) {
      std::unique_ptr<MTreeNode> copy = volume.Clone();
      static const TargetDirectory target;
      // Each input converts into an empty directory, so that no earlier project is asked about.
      const std::string run = target.path + "/run";
      volume.SetConversionMode(MMediumEntry::kModeMinimal);
      for (size_t s = 0; s < volume.GetChildCount(); ++s) {
        auto* series = static_cast<MGETapeSeriesDirectory*>(volume.GetChild(s));
        if (!series->GroupIntoImageSets() || series->GetChildCount() == 0) continue;
        auto* group = static_cast<MMediumEntry*>(series->GetChild(0));
        group->SetChecked(true);
        group->Convert(run.c_str());
      }
      // A file identified where the conversions left the tape.
      if (copy->GetChildCount() > 0 && copy->GetChild(0)->Expand()) {
        static_cast<MMediumEntry*>(copy->GetChild(0)->GetChild(0))->Identify();
      }
      std::error_code ignored;
      std::filesystem::remove_all(run, ignored);
    }
  }
  MAspiLayer::GetDeviceEntries().clear();
  vx::platform::SetScsiTransport(previous);
  return 0;
}
