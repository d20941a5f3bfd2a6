#pragma once
// A Siemens optical disk as sectors of 512 bytes, from the record layouts of each model: the
// volume label, the patient key table, one image table per patient and the images, for the
// simulator's sparse disks and as (sector, 512 bytes) pairs for the fuzz target. The record
// offsets are written from the layout tables, not from the reader's descriptions.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/testing/ByteBuilder.h"
#include "import/testing/SparseDisk.h"

namespace vx::import::testing {

struct SiemensImageRecord {
  std::string type = "CT1";
  std::string position = "+012.5";
  Bytes data;  // the image file
  // The length in units of 1024 bytes; 0: the data's, at least 10.
  uint16_t blocks = 0;

  uint16_t Blocks() const;
};

struct SiemensPatient {
  std::string name = "DOE^JANE";
  std::vector<SiemensImageRecord> images;
};

struct SiemensDisk {
  // 1 other, 2 SOMATOM 4, 6 MAGNETOM, 10 SIENET, 16 EasyVision.
  uint8_t model = 1;
  std::vector<SiemensPatient> patients;
  // The label sector holding "VOL2" (2 to 31).
  uint32_t labelSector = 3;
  // The einde in the label: four blanks puts it into the short-label chain at 32, 34, ….
  bool chainedEinde = false;
  // Where the key table lies; einde lies this many sectors above it.
  uint32_t keySector = 100;
  uint32_t keyDistance = 20;
  static constexpr uint32_t kFirstImageTable = 200;
  static constexpr uint32_t kFirstImage = 1000;

  uint32_t Einde() const { return keySector + keyDistance; }
  // Sizes of a patient and an image record of the model.
  uint32_t PatientRecordSize() const;
  uint32_t ImageRecordSize() const;
  // The first sector of patient p's image table, and of image i of patient p.
  uint32_t ImageTableSector(size_t p) const;
  uint32_t ImageSector(size_t p, size_t i) const;

  // The written sectors; sectors not in it are blank.
  SparseDisk Medium() const;
  // Its blocks, each 512 bytes.
  std::map<uint64_t, Bytes> Sectors() const;
  static constexpr uint64_t kSpareBlocks = 16;
  uint64_t BlockCount() const;
  // Adds the disk to the simulator as a sparse write-once disk of 512-byte blocks.
  bool AddTo(vx::platform::ScsiSimulator& simulator,
             const vx::platform::ScsiAddress& address) const;
  // The sectors as (u32 little-endian sector, 512 bytes) pairs.
  Bytes Pairs() const;
};

}  // namespace vx::import::testing
