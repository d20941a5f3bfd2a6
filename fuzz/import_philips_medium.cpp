// The Philips CT optical disk on a simulated drive: the input is a sparse disk of 512-byte
// blocks given as (u32 little-endian block, 512 bytes) pairs; identify, expand, grouping and
// the conversion of every image run on it.
//
// A record may ask for up to 32 MiB of image data, and every patient may name the same image
// records: to keep one input within the fuzzer's time, the expanded tree keeps at most
// kImageBudget images of at most kImageBytes each (the tests read large images).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ImportReaders.h"
#include "fuzz/MediumInput.h"
#include "import/MPhilipsMedium.h"
#include "import/testing/PhilipsMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "platform/ScsiSimulator.h"

using vx::import::testing::PhilipsFile;
using vx::import::testing::PhilipsMediumDisk;
using vx::import::testing::PhilipsMediumImage;
using vx::import::testing::PhilipsMediumPatient;
using vx::import::testing::Pixels;
using vx::platform::ScsiSimulator;

namespace {

constexpr vx::platform::ScsiAddress kDrive{0, 4, 0};
// Blocks past the last one given that the disk still has, and the highest block kept (just
// past the images of the seeds).
constexpr uint64_t kSpareBlocks = 64;
constexpr uint64_t kLastBlock = 2 * PhilipsMediumDisk::kFirstDataSector + 4096;
constexpr size_t kImageBudget = 48;
constexpr uint32_t kImageBytes = 256 * 1024;

PhilipsMediumDisk Disk(uint8_t scannerType) {
  PhilipsMediumDisk disk;
  const char* names[] = {"Patient 12345", "Jones Mary"};
  for (int p = 0; p < 2; ++p) {
    PhilipsMediumPatient patient;
    patient.text = names[p];
    for (int i = 0; i < (p == 0 ? 9 : 2); ++i) {
      PhilipsFile file;
      file.scannerType = scannerType;
      file.pixels = Pixels::Pattern(8, 8, 3000);
      file.tablePosition = std::to_string(100000 + 10 * i).substr(1);
      PhilipsMediumImage image;
      image.kind = i == 8 ? 's' : 'C';
      image.raw = i == 3;
      image.position = file.tablePosition;
      image.data = file.Write();
      patient.images.push_back(image);
    }
    disk.patients.push_back(patient);
  }
  return disk;
}

// Keeps the first images of at most kImageBytes within the budget; the rest leave the tree.
void Prune(MPhilipsVolume& volume, std::unique_ptr<MTreeNode>&) {
  size_t kept = 0;
  for (size_t d = 0; d < volume.GetChildCount(); ++d) {
    MTreeNode& patient = *volume.GetChild(d);
    patient.Expand();
    for (size_t i = patient.GetChildCount(); i-- > 0;) {
      const auto* file = dynamic_cast<const MPhilipsFile*>(patient.GetChild(i));
      if (file == nullptr || file->dataSize > kImageBytes) patient.RemoveChild(i);
    }
    while (patient.GetChildCount() > 0 && kept + patient.GetChildCount() > kImageBudget) {
      patient.RemoveChild(patient.GetChildCount() - 1);
    }
    kept += patient.GetChildCount();
  }
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  seeds.Add("fd", vx::fuzz::AsText(Disk(0).Pairs()));
  seeds.Add("cn", vx::fuzz::AsText(Disk(20).Pairs()));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScsiSimulator simulator;
  if (!vx::fuzz::LoadSparseDisk(simulator, kDrive, ScsiSimulator::Kind::kOptical, data, size,
                                kLastBlock, kSpareBlocks)) {
    return 0;
  }
  static const vx::fuzz::TargetDirectory target("philips_medium");
  vx::fuzz::RunDiskVolume<MPhilipsVolume>(simulator, kDrive, target.path, Prune);
  return 0;
}
