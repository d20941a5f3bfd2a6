#pragma once
// A Philips CT optical disk as sectors of 1024 bytes: the volume label at sector 124, the
// patient directory from sector 6200, each patient's image records from sector 6400 on and the
// images' data from sector 37200 on. It goes to the simulator as a sparse optical disk of 1024-
// or 512-byte blocks, or becomes (sector, 512 bytes) pairs for the fuzz target.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/testing/ByteBuilder.h"
#include "import/testing/SparseDisk.h"

namespace vx::import::testing {

struct PhilipsMediumImage {
  uint8_t kind = 'C';  // byte 12 of the record
  bool raw = false;    // "R" at byte 0
  std::string position = "-01234";
  Bytes data;  // the image file, as PhilipsFile writes it
  // The data address and length written into the record; 0: where the writer puts the data
  // (after the previous image's) and two per 1024-byte sector of it.
  uint32_t address = 0;
  uint16_t length = 0;
};

struct PhilipsMediumPatient {
  std::string text = "Patient 12345";  // 26 characters at byte 24
  std::vector<PhilipsMediumImage> images;
  // The image count written into the record; -1: the number of images.
  int32_t count = -1;
};

struct PhilipsMediumDisk {
  static constexpr uint32_t kSectorBytes = 1024;
  static constexpr uint64_t kDirectorySector = 6200;
  static constexpr uint64_t kFirstRecordSector = 6400;
  static constexpr uint64_t kFirstDataSector = 37200;
  // The sectors after the last written one that the disk still has.
  static constexpr uint64_t kSpareSectors = 16;

  std::vector<PhilipsMediumPatient> patients;
  std::string label = "VOL1CT-WXS 0001";

  // The data address of a 1024-byte sector: two per sector from 1987300 at sector 37200.
  static uint32_t AddressOf(uint64_t sector);

  // The written sectors, each 1024 bytes; sectors not in the map read as zeros.
  std::map<uint64_t, Bytes> Sectors() const;
  uint64_t SectorCount() const;
  // Adds the disk to the simulator as a sparse optical disk of `blockLength` (512 or 1024) byte
  // blocks, with `extraSectors` more 1024-byte sectors at its end.
  bool AddTo(vx::platform::ScsiSimulator& simulator, const vx::platform::ScsiAddress& address,
             uint32_t blockLength = kSectorBytes, uint64_t extraSectors = 0) const;
  // The sectors as blocks of 512 bytes.
  SparseDisk Disk() const;
  // The sectors as (u32 little-endian 512-byte block, 512 bytes) pairs.
  Bytes Pairs() const;
  // The disk as a file of 512-byte blocks, SectorCount() sectors long → false when it cannot
  // be written whole.
  bool WriteFile(const std::string& path) const;
};

}  // namespace vx::import::testing
