#pragma once
// The GE Advantage optical disk: sectors of 512 bytes, big-endian numbers, a data dictionary on
// the disk that names each image-header field and its offset, and header records one after the
// other. Two layouts: the cluster layout (records tagged "DDIC", "CLFR", "NCFA", "CEOD", label
// at sector 10) and the "ODB_Stuff" layout (label at sector 22, each image's data found by its
// "IMGF" header from sector 30740 on).
//
// MGEAdvantageVolume lists one MGEAdvantageDirectory per patient and series, each with one
// MGEAdvantageFile per image; images convert through MReaderGEAdvantage.
//
// What the disk claims is checked before use: the dictionary text ends at its 6144 bytes even
// without a NUL, a field that would lie outside its 1024-byte record leaves the record unlisted,
// a next-cluster chain that comes back to a record it saw ends the walk with false (the entries
// made so far stay), image numbers outside 0..65535 pass their record over, the "IMGF" search
// looks at kImgfSearchSectors sectors at most, and the "ODB_Stuff" walk ends with success where
// the medium ends (a read past its last block, or a blank sector).
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/MString.h"
#include "import/MImageSetList.h"
#include "import/MVendorMedium.h"

// One line of the data dictionary.
struct MDictionaryEntry {
  MString name;  // at most 15 characters
  uint32_t offset = 0;
  MString recordName;  // at most 15 characters
};

// The first position of `text` within the first `n` bytes of `buffer` (the whole text inside
// them), or -1; an empty text is found at 0.
int32_t SearchBytes(const uint8_t* buffer, const char* text, uint32_t n);

class MGEAdvantageVolume final : public MMediumVolume {
 public:
  // The header fields the walks read, in the order of fieldOffsets.
  enum Field : uint8_t {
    kExamType,
    kRevision,
    kDataFileName,
    kDataSize,
    kPatientName,
    kHospitalName,
    kMatrixX,
    kMatrixY,
    kScanSpacing,
    kSliceThickness,
    kGantryTilt,
    kLocation,
    kPixelSizeX,
    kPixelSizeY,
    kLocationRas,
    kSeriesDescription,
    kFieldCount,
  };
  static constexpr uint32_t kRecordBytes = 1024;
  static constexpr uint32_t kDictionaryBytes = 6144;
  // A field no dictionary line has named.
  static constexpr uint32_t kNoOffset = 0xFFFFFFFF;
  static constexpr uint32_t kFirstDataSector = 30740;
  static constexpr uint32_t kImgfSearchSectors = 4096;
  static constexpr uint32_t kProgressSteps = 20;

  // The cluster layout's values; sets the device's sector size to 512.
  explicit MGEAdvantageVolume(MScsiDevice* device);
  // The five layout values; an empty dictionary and no field offsets.
  MGEAdvantageVolume(const MGEAdvantageVolume& other);

  std::unique_ptr<MTreeNode> Clone() const override;
  // The volume's Identify, then DetectLayout → label "<vendor>: GE-Advantage", output name
  // "GE-Advantage"; false (label as the volume's Identify left it) otherwise.
  bool Identify() override;
  // True when it has children; otherwise the walk of its layout → false when the walk fails
  // (the entries made stay), else whether it has children.
  bool Expand() override;

  // Reads the label sector: "DDIC" → cluster layout; otherwise the "ODB_Stuff" layout when
  // sector 22 holds "ODB_Stuff" within its first 32 bytes. A blank label sector counts as not
  // holding "DDIC"; any other failed read → false.
  bool DetectLayout();
  // Reads the dictionary from `firstSector` and sets the offsets of the fields it names
  // (record's offset + own offset) → false when the read fails.
  bool ReadDictionary(uint32_t firstSector);
  // The first entry named `name`, or null.
  const MDictionaryEntry* FindDictionaryEntry(const char* name) const;
  // Reads sectors from `sector` on, advancing it, until one holds 51 32 ED BA (the sector is
  // then the one after it) → false when a read fails.
  bool SkipToMarker(uint32_t& sector);
  bool ExpandClusterLayout();
  bool ExpandOdbLayout();

  uint32_t labelSector = 10;
  uint32_t odbStartSector = 22;
  uint32_t dictionarySectors = 12;
  uint32_t recordSectors = 2;
  uint8_t layout = 1;  // 1 cluster, 0 "ODB_Stuff"
  std::vector<MDictionaryEntry> dictionary;
  uint32_t fieldOffsets[kFieldCount];

 private:
  // One image header record as the walks read it.
  struct HeaderRecord {
    MString patient;
    MString series;
    MString examType;
    char dataFileName[20] = {};
    uint32_t dataAddress = 0;
    uint32_t dataSize = 0;
    float location = 0, pixelSizeX = 0, pixelSizeY = 0, gantryTilt = 0;
    uint16_t matrixX = 0, matrixY = 0;
  };
  // The fields at `base` + their offsets → false when one named field lies outside the record.
  bool ReadHeaderRecord(const uint8_t* record, uint32_t base, HeaderRecord& out) const;
  // True when the last failed read ran past the medium's end.
  bool AtEndOfMedium() const;
};

class MGEAdvantageDirectory final : public MVendorDirectory {
 public:
  explicit MGEAdvantageDirectory(MScsiDevice* device);
  MGEAdvantageDirectory(const MGEAdvantageDirectory& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;
  // The walk made the children → whether there are any.
  bool Expand() override;

 protected:
  bool TakeEntry(MTreeNode& entry, MImageSetKey& key) override;
  std::unique_ptr<MVendorDirectory> MakeGroup() const override;
};

class MGEAdvantageFile final : public MVendorFileEntry {
 public:
  explicit MGEAdvantageFile(MScsiDevice* device);
  MGEAdvantageFile(const MGEAdvantageFile& other) = default;

  std::unique_ptr<MTreeNode> Clone() const override;

  // The sector of the image's data (all bits set: unknown); the byte count is dataSize.
  uint32_t dataSector = 0xFFFFFFFF;
  MImageSetKey key;

 protected:
  // dataSize bytes from dataSector, all of them, beginning with "IMGF".
  bool ReadImageBytes(std::vector<uint8_t>& bytes) override;
  std::unique_ptr<MImageReader> MakeReader(MBinaryFile* source) const override;
};
