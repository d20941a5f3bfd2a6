// Scanner media: per vendor medium family, a simulated medium of 300 images of 512 x 512 (the
// first argument changes the count) built by the family's medium builder is found by the SCSI
// adapter node, listed, grouped and converted into its project on the simulated SCSI target.
// Beside it, in the same run and from the same medium, every image's bytes are copied plainly
// (the image's bytes read through the device, written to a file, no decoding). Prints images
// per second of both, their ratio, the SCSI commands sent per image by each and the bytes of an
// image on the medium.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "import/MGEAdvantageMedium.h"
#include "import/MGETapeMedium.h"
#include "import/MGEYmsMedium.h"
#include "import/MMediumEntry.h"
#include "import/MPhilipsMedium.h"
#include "import/MScsiAdapterEntry.h"
#include "import/MScsiDevice.h"
#include "import/MSiemensMedium.h"
#include "import/testing/GEAdvantageMediumWriter.h"
#include "import/testing/GETapeWriter.h"
#include "import/testing/PhilipsMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/testing/SiemensMediumWriter.h"
#include "import/testing/YMSMediumWriter.h"
#include "platform/ScsiSimulator.h"

namespace fs = std::filesystem;
using namespace vx::import::testing;
using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;
using Clock = std::chrono::steady_clock;

namespace {

constexpr ScsiAddress kDrive{0, 2, 0};

// Where an image's bytes lie on a disk: (first sector in the family's sector size, bytes) for
// each piece, in order.
using Pieces = std::vector<std::pair<uint32_t, uint32_t>>;

struct Family {
  const char* name;
  // Puts a medium of `count` images on the simulator at kDrive → false when it cannot.
  std::function<bool(ScsiSimulator&, uint32_t count)> build;
  // Disks: the pieces of an image of the listing → false for an entry that is not one.
  std::function<bool(MTreeNode&, Pieces&)> pieces;
};

Pixels Slice(uint32_t i, uint16_t maximum = 4095) {
  Pixels p = Pixels::Pattern(512, 512, maximum);
  for (uint16_t& v : p.values) v = uint16_t((v + i) % (uint32_t(maximum) + 1));
  return p;
}

// A position as the disks' records write it: a sign and five digits.
std::string PositionText(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%+06d", value);
  return text;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every image entry below `node`, in tree order.
void CollectImages(MTreeNode& node, std::vector<MTreeNode*>& images) {
  if (node.HasKind(MTreeNode::kFile)) images.push_back(&node);
  for (size_t i = 0; i < node.GetChildCount(); ++i) CollectImages(*node.GetChild(i), images);
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, size_t count) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, count, f) == count;
  return std::fclose(f) == 0 && ok;
}

// Copies every image of a disk listing: each piece read through the device into one buffer,
// the buffer written to a file → the images copied.
uint32_t CopyDiskImages(const Family& family, MMediumVolume& volume, const fs::path& directory,
                        uint64_t& total) {
  std::vector<MTreeNode*> images;
  CollectImages(volume, images);
  std::vector<uint8_t> buffer;
  uint32_t copied = 0;
  for (MTreeNode* image : images) {
    Pieces pieces;
    if (!family.pieces(*image, pieces)) continue;
    size_t size = 0;
    bool read = true;
    for (const auto& [sector, bytes] : pieces) {
      buffer.resize(size + bytes);
      read =
          read && volume.device->ReadBytes(buffer.data() + size, sector, bytes) == int32_t(bytes);
      size += bytes;
    }
    if (read && WriteFile(directory / ("image." + std::to_string(copied)), buffer, size)) {
      ++copied;
      total += size;
    }
  }
  return copied;
}

// Copies the tape files of `count` images from the images' position: records of 8192 bytes up
// to each filemark → the images copied.
uint32_t CopyTapeImages(MGETapeVolume& volume, uint32_t count, const fs::path& directory,
                        uint64_t& total) {
  MScsiDevice& device = *volume.device;
  if (!MGETapeVolume::Position(device, volume.labelled != 0, MGETapeVolume::Place::kImages)) {
    return 0;
  }
  std::vector<uint8_t> buffer;
  uint32_t copied = 0;
  for (uint32_t i = 0; i < count; ++i) {
    buffer.clear();
    bool endOfData = false, filemark = false;
    int32_t n = 0;
    do {
      buffer.resize(buffer.size() + GETape::kRecordBytes);
      n = device.ReadChecked(buffer.data() + buffer.size() - GETape::kRecordBytes,
                             GETape::kRecordBytes, endOfData, filemark);
      buffer.resize(buffer.size() - GETape::kRecordBytes + (n > 0 ? size_t(n) : 0));
    } while (n > 0);
    if (n < 0 || !filemark) break;
    if (WriteFile(directory / ("image." + std::to_string(copied)), buffer, buffer.size())) {
      ++copied;
      total += buffer.size();
    }
  }
  return copied;
}

// Each family runs this many times; the fastest run of each side counts.
constexpr int kRounds = 3;

struct Round {
  bool ok = false;
  uint32_t converted = 0, copied = 0;
  double convertSeconds = 0, copySeconds = 0;
  size_t convertCommands = 0, copyCommands = 0;
  uint64_t bytes = 0;  // copied
};

// One conversion and one copy of a fresh medium of the family in `work`.
Round RunRound(const Family& family, uint32_t count, const fs::path& work) {
  Round r;
  fs::remove_all(work);
  fs::create_directories(work / "project");
  fs::create_directories(work / "copy");
  ScsiSimulator simulator;
  auto* previous = vx::platform::SetScsiTransport(&simulator);
  if (family.build(simulator, count)) {
    MScsiAdapterEntry adapter;
    simulator.ClearLog();
    const auto start = Clock::now();
    r.ok = adapter.Expand() && adapter.GetChildCount() == 1;
    auto* volume = r.ok ? dynamic_cast<MMediumVolume*>(adapter.GetChild(0)) : nullptr;
    // As the import dialog adds them: every listed directory grouped into its projects and
    // checked, then the whole medium converted.
    r.ok = volume != nullptr && volume->Expand();
    for (size_t i = 0; r.ok && i < volume->GetChildCount(); ++i) {
      auto* listed = dynamic_cast<MMediumEntry*>(volume->GetChild(i));
      r.ok = listed != nullptr && listed->GroupIntoImageSets();
      if (r.ok) listed->SetChecked(true);
    }
    r.ok = r.ok && volume->Convert((work / "project").c_str());
    r.convertSeconds = Seconds(start);
    r.convertCommands = simulator.GetLog().size();
    for (const auto& entry : fs::recursive_directory_iterator(work / "project")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.size() > 4 && name[name.size() - 4] == '.' &&
          name.compare(name.size() - 3, 3, "vpj") != 0 && name != "lyrdat.inf") {
        ++r.converted;
      }
    }

    simulator.ClearLog();
    const auto copyStart = Clock::now();
    if (volume != nullptr) {
      auto* tape = dynamic_cast<MGETapeVolume*>(volume);
      r.copied = tape != nullptr ? CopyTapeImages(*tape, count, work / "copy", r.bytes)
                                 : CopyDiskImages(family, *volume, work / "copy", r.bytes);
    }
    r.copySeconds = Seconds(copyStart);
    r.copyCommands = simulator.GetLog().size();
  }
  vx::platform::SetScsiTransport(previous);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t count = argc > 1 ? uint32_t(std::atoi(argv[1])) : 300;
  // Both write into memory where the system offers it, so that the disk's write-back does not
  // decide the figures.
  std::error_code error;
  const fs::path base =
      fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path work = base / ("vx-bench-import-media-" + std::to_string(getpid()));

  const std::vector<Family> families = {
      {"GE Advantage optical disk",
       [](ScsiSimulator& simulator, uint32_t n) {
         GEAdvantageDisk disk;
         for (uint32_t i = 0; i < n; ++i) {
           GEAdvantageImage image;
           image.location = float(i);
           image.matrixX = image.matrixY = 512;
           GeImageFile file;
           file.pixels = Slice(i);
           file.tablePosition = float(i);
           image.data = file.Write();
           disk.images.push_back(std::move(image));
         }
         return disk.AddTo(simulator, kDrive);
       },
       [](MTreeNode& node, Pieces& pieces) {
         auto* file = dynamic_cast<MGEAdvantageFile*>(&node);
         if (file == nullptr) return false;
         pieces = {{file->dataSector, file->dataSize}};
         return true;
       }},
      {"GE YMS optical disk",
       [](ScsiSimulator& simulator, uint32_t n) {
         YmsDisk disk;
         disk.studies.resize(1);
         for (uint32_t i = 0; i < n; ++i) {
           YmsImage image;
           image.file.pixels = Slice(i, 3000);  // the reader adds 1000
           image.file.tablePosition = float(i);
           disk.studies[0].images.push_back(std::move(image));
         }
         return disk.AddTo(simulator, kDrive);
       },
       [](MTreeNode& node, Pieces& pieces) {
         auto* file = dynamic_cast<MGEYmsImageFile*>(&node);
         if (file == nullptr) return false;
         pieces = {{file->studyRecordSector, file->studyRecordLength},
                   {file->imageRecordSector, file->imageRecordLength},
                   {file->pixelDataSector, file->pixelDataLength}};
         return true;
       }},
      {"GE tape",
       [](ScsiSimulator& simulator, uint32_t n) {
         GETape tape;
         tape.exams.resize(1);
         tape.exams[0].series.resize(1);
         for (uint32_t i = 0; i < n; ++i) {
           GeImageFile file;
           file.layout = GeImageFile::kDat;
           file.pixels = Slice(i);
           file.tablePosition = float(i);
           tape.exams[0].series[0].images.push_back({int16_t(i), file.Write()});
         }
         return tape.AddTo(simulator, kDrive);
       },
       nullptr},
      {"Philips optical disk",
       [](ScsiSimulator& simulator, uint32_t n) {
         PhilipsMediumDisk disk;
         disk.patients.resize(1);
         for (uint32_t i = 0; i < n; ++i) {
           PhilipsFile file;
           file.pixels = Slice(i, 3000);  // the reader adds 1000
           file.tablePosition = PositionText(int(i) * 10);
           PhilipsMediumImage image;
           image.data = file.Write();
           image.position = file.tablePosition;
           disk.patients[0].images.push_back(std::move(image));
         }
         return disk.AddTo(simulator, kDrive);
       },
       [](MTreeNode& node, Pieces& pieces) {
         auto* file = dynamic_cast<MPhilipsFile*>(&node);
         if (file == nullptr) return false;
         pieces = {{file->firstSector, file->dataSize}};
         return true;
       }},
      {"Siemens optical disk",
       [](ScsiSimulator& simulator, uint32_t n) {
         SiemensDisk disk;
         disk.patients.resize(1);
         for (uint32_t i = 0; i < n; ++i) {
           SiemensFile file;
           file.pixels = Slice(i);
           file.location = std::to_string(i);
           SiemensImageRecord image;
           image.data = file.Write();
           image.position = PositionText(int(i));
           disk.patients[0].images.push_back(std::move(image));
         }
         return disk.AddTo(simulator, kDrive);
       },
       [](MTreeNode& node, Pieces& pieces) {
         auto* file = dynamic_cast<MSiemensFile*>(&node);
         if (file == nullptr) return false;
         pieces = {{file->firstSector, file->dataSize}};
         return true;
       }},
  };

  std::printf("%-28s %7s %13s %13s %7s %12s %12s %8s\n", "family", "images", "convert img/s",
              "copy img/s", "ratio", "commands/img", "copy cmd/img", "KiB/img");
  for (const Family& family : families) {
    Round best = RunRound(family, count, work);
    for (int round = 1; round < kRounds && best.ok; ++round) {
      const Round r = RunRound(family, count, work);
      if (!r.ok) continue;
      best.convertSeconds = std::min(best.convertSeconds, r.convertSeconds);
      best.copySeconds = std::min(best.copySeconds, r.copySeconds);
    }
    if (!best.ok || best.converted == 0 || best.copied == 0) {
      std::printf("%-28s failed (%u converted, %u copied)\n", family.name, best.converted,
                  best.copied);
      continue;
    }
    const double convertRate = best.converted / best.convertSeconds;
    const double copyRate = best.copied / best.copySeconds;
    std::printf("%-28s %7u %13.1f %13.1f %7.3f %12.1f %12.1f %8.1f\n", family.name, best.converted,
                convertRate, copyRate, convertRate / copyRate,
                double(best.convertCommands) / best.converted,
                double(best.copyCommands) / best.copied, double(best.bytes) / best.copied / 1024);
    std::fflush(stdout);
  }
  fs::remove_all(work);
  return 0;
}
