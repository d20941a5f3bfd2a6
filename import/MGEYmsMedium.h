#pragma once
// The GE YMS optical disk: sectors of 256 bytes, big-endian numbers and a small file system of
// its own. Sector 0 is the label ("ODMP", the directory sector at byte 12); the directory sector
// heads fifteen chains of directory records (two sectors each, up to nine file entries of 50
// bytes); a file is found by its full name "<directory>.<name>.<extension>". The file
// "WR.STUDY.VR" lists the studies in two-sector records ("!STD"); each study names its image
// file, whose four-sector records ("!IMG") each name the data file that holds the image's
// pixels.
//
// MGEYmsVolume keeps the directory (MGEYmsDirectoryRecord nodes with their MGEYmsFileRecord
// entries) outside the tree and lists one MGEYmsStudy per study with one MGEYmsImageFile per
// image. An image converts through MReaderGEStudy from its study record, its image record and
// its pixels, joined in that order.
//
// What the disk claims is checked before it is used: a directory chain ends at a record met
// before, study records are read only within the sectors of the study list, a study lists at
// most as many images as its image file holds records, an image's pixels must lie within their
// data file, and sizes are computed in 64 bits with the bytes of one image limited to
// MScsiDevice::kMaxFileBytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "import/MMediumEntry.h"
#include "import/MVendorMedium.h"

class MGEYmsVolume;

// One file of the disk's directory. Never converted: it only lets files be found by name.
class MGEYmsFileRecord final : public MMediumFileEntry {
 public:
  static constexpr uint32_t kEntryBytes = 50;

  // Sets the device's sector size to 256.
  explicit MGEYmsFileRecord(MScsiDevice* device);
  MGEYmsFileRecord(const MGEYmsFileRecord& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // One 50-byte file entry, the record already a child of its directory record → false when its
  // first sector is 0; otherwise firstSector, sectorCount, dataSize (sectorCount × 256, held
  // at 0xFFFFFFFF when larger) and the label "<directory>.<name>.<extension>", blanks trimmed.
  bool InitFromRecord(const void* entry) override;
};

// One directory record (two sectors) of a chain; its children are its files.
class MGEYmsDirectoryRecord final : public MMediumDirectory {
 public:
  static constexpr uint32_t kRecordSectors = 2;
  static constexpr uint32_t kRecordBytes = 512;
  static constexpr uint32_t kFirstEntry = 16;

  explicit MGEYmsDirectoryRecord(MScsiDevice* device);
  MGEYmsDirectoryRecord(const MGEYmsDirectoryRecord& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // True when it has children. Otherwise reads its two sectors (false when that fails) and adds
  // its file entries in order, up to the first whose first sector is 0 and no further than the
  // entries that fit wholly in the 512 bytes (nine) → whether it has children.
  bool Expand() override;
  // Deletes the children → true.
  bool CanExpand() override;
  // True when it has a device.
  bool Identify() override;
  // A 512-byte directory record: the next record's sector and the directory name → true.
  bool InitFromRecord(const void* record) override;

  uint32_t nextSector = 0;  // 0 ends the chain
};

class MGEYmsVolume final : public MMediumVolume {
 public:
  static constexpr uint32_t kSectorBytes = 256;
  static constexpr uint32_t kChains = 15;

  // firstSector 0 and sectorCount 1 (the label); sets the device's sector size to 256.
  explicit MGEYmsVolume(MScsiDevice* device);
  // Clones the directory records; the studies and images of the copy belong to the copy.
  MGEYmsVolume(const MGEYmsVolume& other);
  ~MGEYmsVolume() override;

  std::unique_ptr<MTreeNode> Clone() const override;
  // The volume's Identify, then the label sector read whole and beginning with "ODMP" → label
  // "<vendor>: GE-YMS", output name "GE_YMS", the directory sector from byte 12; false (label
  // as the volume's Identify left it) otherwise.
  bool Identify() override;
  // True when it has children. Otherwise ReadDirectory (false: false), then ReadStudies →
  // whether it has children.
  bool Expand() override;

  // Reads the directory sector and follows every chain that is not empty, replacing the list
  // of directory records; a chain ends at 0 or at a record met before (in any chain) → false
  // when a read fails (the records read so far stay).
  bool ReadDirectory();
  // Lists one study per "!STD" record of "WR.STUDY.VR", no further than its sectors → false
  // when the list or a study's image file is not in the directory or a read fails (the
  // studies made so far stay), else whether a study was made.
  bool ReadStudies();
  // The first file of that full name, records and their files in order, or null.
  MGEYmsFileRecord* FindFile(const char* fullName) const;

  uint32_t directorySector = 0;
  std::vector<std::unique_ptr<MGEYmsDirectoryRecord>> directoryRecords;
};

// One study of the disk; its children are its images.
class MGEYmsStudy final : public MVendorDirectory {
 public:
  static constexpr uint32_t kRecordSectors = 2;
  static constexpr uint32_t kRecordBytes = 512;

  explicit MGEYmsStudy(MScsiDevice* device);
  MGEYmsStudy(const MGEYmsStudy& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // True when it has children. Otherwise one image per four-sector record of its image file
  // (firstSector on, sectorCount sectors), at most imageCount of them, up to the first record
  // that is not an image or whose pixels are not found → false when a read fails (the images
  // made so far stay), else whether it has children.
  bool Expand() override;

  uint16_t imageCount = 0;
  uint32_t studyRecordSector = 0;
  MGEYmsVolume* volume = nullptr;  // not owned

 protected:
  // Image files whose Identify succeeds, keyed by their header.
  bool TakeEntry(MTreeNode& entry, MImageSetKey& key) override;
  std::unique_ptr<MVendorDirectory> MakeGroup() const override;
};

// One image: its study record, its image record and its pixels, wherever each lies.
class MGEYmsImageFile final : public MVendorFileEntry {
 public:
  static constexpr uint32_t kRecordSectors = 4;
  static constexpr uint32_t kRecordBytes = 1024;

  explicit MGEYmsImageFile(MScsiDevice* device);
  MGEYmsImageFile(const MGEYmsImageFile& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // A 1024-byte image record → false unless it begins with "!IMG", its data file is in the
  // volume's directory and its pixels lie within that file; otherwise sets the data file's name
  // as sourceName, the pixel sector and length and the label "<kind> (<table position>)".
  bool InitFromRecord(const void* record) override;
  // Reads the study and image records (each whole) and the header from them with the entry's
  // kept reader → the header's result; a label still "File" becomes "<ID> (<SLICE_POS>)".
  bool Identify() override;

  // The bytes of a conversion: both records and the pixels (64 bits, never wraps).
  uint64_t ImageBytes() const;

  uint32_t studyRecordSector = 0;
  uint32_t studyRecordLength = MGEYmsStudy::kRecordBytes;
  uint32_t imageRecordSector = 0;
  uint32_t imageRecordLength = kRecordBytes;
  uint32_t pixelDataSector = 0;
  uint32_t pixelDataLength = 0;
  MGEYmsVolume* volume = nullptr;  // not owned

 protected:
  // Study record, image record and pixels, each read whole → false beyond kMaxFileBytes.
  bool ReadImageBytes(std::vector<uint8_t>& bytes) override;
  std::unique_ptr<MImageReader> MakeReader(MBinaryFile* source) const override;
};
