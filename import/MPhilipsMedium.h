#pragma once
// The Philips CT optical disk: sectors of 1024 bytes, big-endian numbers, organised by patient.
// Sector 124 carries the volume label "VOL1CT-WXS"; the patient directory starts at sector 6200
// with eight 64-byte patient records in the first 512 bytes of each sector; each patient's image
// records follow the same pattern from the patient's first sector on, and each image record
// gives the address and length of the image's data, which MReaderPhilips reads.
//
// MPhilipsVolume lists one MPhilipsDirectory per patient, each with one MPhilipsFile per image.
//
// What the disk claims is checked before use: the patient walk ends at the first all-zero
// sector or the medium's end; an image walk ends at a sector that adds no image; image data
// addresses are computed in 64 bits and an image whose data would lie outside the medium (or
// that has fewer than two half-sectors) is not listed; record texts are copied at their width
// and terminated; patient texts reach the disk only through the patient file-name cleaning.
#include <cstdint>
#include <memory>
#include <vector>

#include "import/MVendorMedium.h"

class MPhilipsVolume final : public MMediumVolume {
 public:
  static constexpr uint32_t kSectorBytes = 1024;
  static constexpr uint32_t kLabelSector = 124;
  static constexpr uint32_t kDirectorySector = 6200;
  // Records of 64 bytes, eight in the first 512 bytes of a sector.
  static constexpr uint32_t kRecordBytes = 64;
  static constexpr uint32_t kRecordsPerSector = 8;

  // Sets the device's sector size to 1024.
  explicit MPhilipsVolume(MScsiDevice* device);
  MPhilipsVolume(const MPhilipsVolume& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // The volume's Identify, then sector 124 must begin with "VOL1CT-WXS" → label
  // "<vendor>: Philips", output name "Philips"; false when the read fails or the text differs.
  bool Identify() override;
  // True when it has children. Otherwise reads the directory sectors from 6200 on until a read
  // fails, a sector is all zero or the medium ends; in each sector the records up to the first
  // empty one become directories → whether the volume has children.
  bool Expand() override;
};

class MPhilipsDirectory final : public MVendorDirectory {
 public:
  explicit MPhilipsDirectory(MScsiDevice* device);
  MPhilipsDirectory(const MPhilipsDirectory& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // From a 64-byte patient record: the patient text (at 24, 26 characters; from 32, 18
  // characters, when it begins with "Patient") as label, cleaned as a patient file name as
  // output name; the first image sector (u32 at 50) and the image count (u16 at 54) → false,
  // count 0, for a first sector of 0.
  bool InitFromRecord(const void* record) override;
  // True when it has children. Otherwise reads image record sectors from the first sector on
  // until the image count is reached, a read fails, the medium ends or a sector adds no image;
  // within a sector the records up to the first that is not listed become files, numbered on
  // across sectors → true.
  bool Expand() override;

  // The number of images the patient record gives (the directory's word after its sets).
  uint32_t ImageCount() const { return reserved; }

 protected:
  // Philips files whose Identify succeeds, keyed by their header.
  bool TakeEntry(MTreeNode& entry, MImageSetKey& key) override;
  std::unique_ptr<MVendorDirectory> MakeGroup() const override;
};

class MPhilipsFile final : public MVendorFileEntry {
 public:
  // Image data addresses count in half-sectors from this address at this sector.
  static constexpr uint32_t kBaseAddress = 1987300;
  static constexpr uint32_t kBaseSector = 37200;

  // An image on the medium of `device`.
  explicit MPhilipsFile(MScsiDevice* device);
  // An image file on disk, read whole.
  explicit MPhilipsFile(const char* sourceName);
  MPhilipsFile(const MPhilipsFile& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // From a 64-byte image record: kind text, table position, first sector, sector count, data
  // size and the label "<index> : <kind> (<position>)" → false for an address of 0, an address
  // whose sector lies before the medium's start, a data length below 2, or data that would end
  // past the medium's last sector.
  bool InitFromRecord(const void* record) override;
  // Reads the image's bytes (the disk file without a device, dataSize bytes from firstSector
  // with one) and their header into `header` → the header read's result. A label still "File"
  // becomes "<ID> (<SLICE_POS>)".
  bool Identify() override;

  // The first sector of the data at `address`: (address − 1987300) / 2 + 37200, rounded toward
  // zero, in 64 bits (negative for addresses below 1912899).
  static int64_t SectorOfAddress(uint32_t address);

  // Handed to MReaderPhilips (its header mode).
  uint32_t readerFlag = 1;

 protected:
  bool ReadImageBytes(std::vector<uint8_t>& bytes) override;
  std::unique_ptr<MImageReader> MakeReader(MBinaryFile* source) const override;
};
