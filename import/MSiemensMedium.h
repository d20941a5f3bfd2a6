#pragma once
// The Siemens optical disk: sectors of 512 bytes, little-endian numbers, a volume label
// ("VOL1" at sector 0, "VOL2" within sectors 2 to 31), a patient key table ("PKEY", found
// below the end of the key area) and one image table ("DOBJ") per patient. The record layouts
// differ from model to model; each is a built-in description read with MFormatDescription.
//
// MSiemensVolume lists one MSiemensDirectory per patient, each one MSiemensFile per image;
// images convert through MReaderSiemens.
//
// The model kind belongs to the volume that recognised it and goes with its directories, so two
// disks of different models in two drives each read their tables with their own layouts. What
// the disk claims is checked before use: the short-label chain ends at the medium's last block,
// the key table search goes down to sector 1 and no further, texts are copied and terminated,
// and every table is read whole or not used.
#include <cstdint>
#include <memory>
#include <vector>

#include "import/MVendorMedium.h"

class MFormatDescription;

namespace vx::import {

// The record layouts a Siemens disk may carry, by model.
enum class SiemensModel : uint8_t {
  kOther = 1,
  kSomatom = 2,
  kMagnetom = 6,
  kSienet = 10,
  kEasyVision = 16,
};

// The description of each record kind for `model` (a model without a row of its own uses the
// rows of kOther).
const MFormatDescription& SiemensLabelDescription();
const MFormatDescription& SiemensShortLabelDescription();
const MFormatDescription& SiemensTableHeaderDescription();
const MFormatDescription& SiemensPatientDescription(uint8_t model);
const MFormatDescription& SiemensImageDescription(uint8_t model);

}  // namespace vx::import

class MSiemensVolume final : public MMediumVolume {
 public:
  static constexpr uint32_t kSectorBytes = 512;
  // The last sector searched for "VOL2".
  static constexpr uint32_t kLastLabelSector = 31;
  // The first sector of the short-label chain (every second sector from it on).
  static constexpr uint32_t kShortLabelStart = 32;
  // Sectors searched below the end of the key area for "PKEY".
  static constexpr uint32_t kKeySearchSectors = 1023;
  // An einde of four blanks: the end comes from the short-label chain.
  static constexpr uint32_t kBlankEinde = 0x20202020;

  // Model kOther; sets the device's sector size to 512.
  explicit MSiemensVolume(MScsiDevice* device);
  MSiemensVolume(const MSiemensVolume& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // The volume's Identify, then the label: "VOL1" at sector 0, the model from sectors 0 and 1,
  // "VOL2" within sectors 2 to 31 and its einde (from the short-label chain when it is 0 or
  // four blanks) → label "<vendor>: Siemens", output name "Siemens". False, model and einde
  // unchanged, when a label read fails or a label is missing.
  bool Identify() override;
  // True when it has children; otherwise the patient key table: the first sector from einde - 1
  // down to einde - 1023 (never below sector 1) that begins with "PKEY", one directory per
  // patient record → false when there is none or the table cannot be read whole, else whether
  // it has children.
  bool Expand() override;

  uint8_t model = uint8_t(vx::import::SiemensModel::kOther);
  uint32_t einde = 0;
  uint16_t patientCount = 0;

 private:
  // The einde of the short-label chain: sectors 32, 34, … below the block count, each read into
  // a cleared buffer, up to the first whose einde is 0.
  void ReadShortLabelChain();
};

class MSiemensDirectory final : public MVendorDirectory {
 public:
  // A directory reading its image table with the layouts of `model`.
  MSiemensDirectory(MScsiDevice* device, uint8_t model);
  MSiemensDirectory(const MSiemensDirectory& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // True when it has children; false without a device. Otherwise the image table at
  // firstSector: "DOBJ", the record count, the records read whole → one MSiemensFile for each
  // record whose blokken lies in 10..750 (the others are passed over) → true; false when the
  // sector does not begin with "DOBJ" or the table cannot be read whole.
  bool Expand() override;

  static constexpr uint16_t kMinBlocks = 10;
  static constexpr uint16_t kMaxBlocks = 750;

  uint8_t model;

 protected:
  // Siemens files whose Identify succeeds, keyed by the header it read.
  bool TakeEntry(MTreeNode& entry, MImageSetKey& key) override;
  std::unique_ptr<MVendorDirectory> MakeGroup() const override;
};

class MSiemensFile final : public MVendorFileEntry {
 public:
  static constexpr uint32_t kHeaderBytes = 8192;

  explicit MSiemensFile(MScsiDevice* device);
  MSiemensFile(const MSiemensFile& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // Reads exactly the first 8192 bytes of the image and gives them to the kept reader's
  // ReadHeader → its result; on success the label becomes "<ID> (<slice position>)" ("CT" when
  // the header has no ID). The reader is detached from the bytes before they are freed.
  bool Identify() override;

 protected:
  // dataSize / 512 sectors from firstSector, all of them.
  bool ReadImageBytes(std::vector<uint8_t>& bytes) override;
  std::unique_ptr<MImageReader> MakeReader(MBinaryFile* source) const override;
};
