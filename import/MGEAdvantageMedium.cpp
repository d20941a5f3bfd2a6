#include "import/MGEAdvantageMedium.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "app/MProgress.h"
#include "foundation/MessageBoxes.h"
#include "import/MReaderGE.h"
#include "import/MScsiDevice.h"
#include "import/MediumRecord.h"

using vx::import::RecordFloat;
using vx::import::RecordText;
using vx::import::RecordU16;
using vx::import::RecordU32;
using vx::import::VendorFamilyId;

namespace {

constexpr const char* kFieldNames[MGEAdvantageVolume::kFieldCount] = {
    "ex_typ",    "Revision",  "DSFileName",  "DSSize",  "patname", "hospname",
    "imatrix_X", "imatrix_Y", "scanspacing", "slthick", "gantilt", "loc",
    "pixsize_X", "pixsize_Y", "loc_ras",     "se_desc"};
constexpr uint32_t kDictionaryNameWidth = 15;
constexpr uint32_t kSectorBytes = 512;

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// The dictionary text, read column by column.
class DictionaryText {
 public:
  DictionaryText(const uint8_t* bytes, size_t size)
      : text_(reinterpret_cast<const char*>(bytes), size) {
    text_.resize(std::strlen(text_.c_str()));  // ends at its first NUL, or at its size
  }
  bool AtEnd() const { return at_ >= text_.size(); }
  static bool IsBreak(char c) { return c == '\n' || c == '\r'; }
  void SkipLine() {
    while (!AtEnd() && !IsBreak(text_[at_])) ++at_;
    if (!AtEnd()) ++at_;
  }
  void SkipBreaks() {
    while (!AtEnd() && IsBreak(text_[at_])) ++at_;
  }
  // Skips leading tabs, reads up to a tab or a line break and consumes it.
  std::string Column() {
    while (!AtEnd() && text_[at_] == '\t') ++at_;
    const size_t start = at_;
    while (!AtEnd() && text_[at_] != '\t' && !IsBreak(text_[at_])) ++at_;
    std::string column = text_.substr(start, at_ - start);
    if (!AtEnd()) ++at_;
    return column;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// A decimal offset column; anything that is not a number in 0..2^32-1 gives 0.
uint32_t OffsetOf(const std::string& column) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(column.c_str(), &end, 10);
  if (errno != 0 || end == column.c_str() || value < 0 || value > int64_t(UINT32_MAX)) return 0;
  return uint32_t(value);
}

}  // namespace

int32_t SearchBytes(const uint8_t* buffer, const char* text, uint32_t n) {
  const size_t length = std::strlen(text);
  if (length == 0) return 0;
  if (length > n) return -1;
  for (uint32_t i = 0; i + length <= n; ++i) {
    if (std::memcmp(buffer + i, text, length) == 0) return int32_t(i);
  }
  return -1;
}

// --- MGEAdvantageVolume ---------------------------------------------------------------------

MGEAdvantageVolume::MGEAdvantageVolume(MScsiDevice* scsiDevice) : MMediumVolume(scsiDevice) {
  byteOrder.SetFileOrder(0);
  vx::import::UseFamilySectorSize(scsiDevice, VendorFamilyId::kGEAdvantage);
  for (uint32_t& offset : fieldOffsets) offset = kNoOffset;
}

MGEAdvantageVolume::MGEAdvantageVolume(const MGEAdvantageVolume& other)
    : MMediumVolume(other),
      labelSector(other.labelSector),
      odbStartSector(other.odbStartSector),
      dictionarySectors(other.dictionarySectors),
      recordSectors(other.recordSectors),
      layout(other.layout) {
  for (uint32_t& offset : fieldOffsets) offset = kNoOffset;
}

std::unique_ptr<MTreeNode> MGEAdvantageVolume::Clone() const {
  return std::make_unique<MGEAdvantageVolume>(*this);
}

bool MGEAdvantageVolume::Identify() {
  if (!MMediumVolume::Identify()) return false;
  if (!DetectLayout()) return false;
  label.Format("%s: GE-Advantage", device->vendor);
  outputName = "GE-Advantage";
  return true;
}

bool MGEAdvantageVolume::DetectLayout() {
  uint8_t sector[kSectorBytes] = {};
  if (device->ReadSectors(sector, labelSector, 1) != int32_t(kSectorBytes)) {
    if (device->GetStatusDetail() != MScsiDevice::kBlank) return false;
    std::memset(sector, 0, sizeof sector);
  }
  if (std::memcmp(sector, "DDIC", 4) == 0) return true;
  labelSector = 22;
  odbStartSector = 22;
  dictionarySectors = 12;
  recordSectors = 2;
  layout = 0;
  std::memset(sector, 0, sizeof sector);
  if (device->ReadSectors(sector, odbStartSector, 1) != int32_t(kSectorBytes)) return false;
  return SearchBytes(sector, "ODB_Stuff", 32) >= 0;
}

bool MGEAdvantageVolume::Expand() {
  if (GetChildCount() > 0) return true;
  const bool walked = layout == 1 ? ExpandClusterLayout() : ExpandOdbLayout();
  return walked && GetChildCount() > 0;
}

bool MGEAdvantageVolume::ReadDictionary(uint32_t firstSector) {
  std::vector<uint8_t> bytes(size_t(dictionarySectors) * kSectorBytes);
  if (device->ReadSectors(bytes.data(), firstSector, dictionarySectors) != int32_t(bytes.size())) {
    return false;
  }
  dictionary.clear();
  DictionaryText text(bytes.data(), bytes.size());
  text.SkipLine();
  for (;;) {
    text.SkipBreaks();
    if (text.AtEnd()) break;
    MDictionaryEntry entry;
    entry.name = text.Column().substr(0, kDictionaryNameWidth).c_str();
    entry.offset = OffsetOf(text.Column());
    text.Column();
    text.Column();
    entry.recordName = text.Column().substr(0, kDictionaryNameWidth).c_str();
    dictionary.push_back(entry);
    for (uint32_t f = 0; f < kFieldCount; ++f) {
      if (std::strcmp(entry.name.c_str(), kFieldNames[f]) != 0) continue;
      // A record name that names no line read so far: the offset counts from the record.
      const MDictionaryEntry* record = FindDictionaryEntry(entry.recordName.c_str());
      const uint64_t offset = uint64_t(record != nullptr ? record->offset : 0) + entry.offset;
      fieldOffsets[f] = offset < kNoOffset ? uint32_t(offset) : kNoOffset;
    }
  }
  return true;
}

const MDictionaryEntry* MGEAdvantageVolume::FindDictionaryEntry(const char* name) const {
  for (const MDictionaryEntry& entry : dictionary) {
    if (std::strcmp(entry.name.c_str(), name) == 0) return &entry;
  }
  return nullptr;
}

bool MGEAdvantageVolume::SkipToMarker(uint32_t& sector) {
  static const uint8_t kMarker[4] = {0x51, 0x32, 0xED, 0xBA};
  uint8_t bytes[kSectorBytes];
  for (;;) {
    if (sector == UINT32_MAX) return false;
    if (device->ReadSectors(bytes, sector, 1) != int32_t(kSectorBytes)) return false;
    ++sector;
    if (::memmem(bytes, kSectorBytes, kMarker, sizeof kMarker) != nullptr) return true;
  }
}

bool MGEAdvantageVolume::AtEndOfMedium() const {
  const uint16_t detail = device->GetStatusDetail();
  // LOGICAL BLOCK ADDRESS OUT OF RANGE from the drive, a blank sector of a write-once disk, or
  // a read the device refused because it lies past the last block.
  return detail == 0x2100 || detail == MScsiDevice::kBlank ||
         device->GetStatus() == (uint32_t(MScsiDevice::kWrongCommandError) << 16 | 0x0500);
}

bool MGEAdvantageVolume::ReadHeaderRecord(const uint8_t* record, uint32_t base,
                                          HeaderRecord& out) const {
  const auto at = [&](Field field, uint32_t width, const uint8_t*& p) {
    p = nullptr;
    if (fieldOffsets[field] == kNoOffset) return true;  // not named: left at its default
    const uint64_t start = uint64_t(base) + fieldOffsets[field];
    if (start + width > kRecordBytes) return false;
    p = record + start;
    return true;
  };
  const uint8_t* p = nullptr;
  if (!at(kPatientName, 24, p)) return false;
  if (p != nullptr) out.patient = RecordText(p, 24);
  if (!at(kSeriesDescription, 29, p)) return false;
  if (p != nullptr) out.series = RecordText(p, 29);
  if (!at(kExamType, 2, p)) return false;
  if (p != nullptr) out.examType = RecordText(p, 2);
  if (layout == 1) {
    if (!at(kDataFileName, 4, p)) return false;
    if (p != nullptr) out.dataAddress = RecordU32(byteOrder, p);
  } else {
    if (!at(kDataFileName, 19, p)) return false;
    if (p != nullptr) std::memcpy(out.dataFileName, p, 19);
  }
  if (!at(kDataSize, 4, p)) return false;
  if (p != nullptr) out.dataSize = RecordU32(byteOrder, p);
  const struct {
    Field field;
    float* value;
  } floats[] = {{kLocation, &out.location},
                {kPixelSizeX, &out.pixelSizeX},
                {kPixelSizeY, &out.pixelSizeY},
                {kGantryTilt, &out.gantryTilt}};
  for (const auto& f : floats) {
    if (!at(f.field, 4, p)) return false;
    if (p != nullptr) *f.value = RecordFloat(byteOrder, p);
  }
  if (!at(kMatrixY, 2, p)) return false;
  if (p != nullptr) out.matrixY = RecordU16(byteOrder, p);
  if (!at(kMatrixX, 2, p)) return false;
  if (p != nullptr) out.matrixX = RecordU16(byteOrder, p);
  return true;
}

namespace {

MString DirectoryLabel(const MString& patient, const MString& series) {
  MString text;
  text.Format("%s %s", patient.c_str(), series.c_str());
  return text;
}

}  // namespace

// Fills a new file entry from its header record.
static std::unique_ptr<MGEAdvantageFile> MakeFile(MScsiDevice* device, const MString& patient,
                                                  const MString& examType, float location,
                                                  uint16_t matrixX, uint16_t matrixY,
                                                  float pixelSize, float tilt, uint16_t index) {
  auto file = std::make_unique<MGEAdvantageFile>(device);
  file->originalIndex = index;
  file->label.Format("%s (%+04.2f)", examType.c_str(), double(location));
  file->key.horizontalSize = matrixY;
  file->key.verticalSize = matrixX;
  file->key.pixelSize = pixelSize;
  file->key.patient = patient;
  file->key.gantryTilt = tilt;
  file->key.slicePosition = location;
  return file;
}

bool MGEAdvantageVolume::ExpandClusterLayout() {
  std::vector<uint8_t> record(size_t(recordSectors) * kSectorBytes);
  if (record.size() < kRecordBytes) return false;
  uint32_t counter = 0;
  MGEAdvantageDirectory* current = nullptr;
  MString previousPatient, previousSeries;
  uint64_t sector = labelSector;
  std::set<uint64_t> visited;
  for (;;) {
    if (sector > UINT32_MAX || !visited.insert(sector).second) return false;
    if (device->ReadSectors(record.data(), uint32_t(sector), recordSectors) !=
        int32_t(record.size())) {
      return false;
    }
    const uint8_t* tag = record.data();
    if (std::memcmp(tag, "DDIC", 4) == 0) {
      if (!ReadDictionary(uint32_t(sector))) return false;
      sector += dictionarySectors;
    } else if (std::memcmp(tag, "CEOD", 4) == 0) {
      return true;
    } else if (std::memcmp(tag, "NCFA", 4) == 0) {
      sector = RecordU32(byteOrder, record.data() + 8) / kSectorBytes;
    } else if (std::memcmp(tag, "CLFR", 4) == 0) {
      sector += recordSectors;
      HeaderRecord header;
      if (!ReadHeaderRecord(record.data(), 16, header)) continue;  // not listed
      if (header.pixelSizeX != header.pixelSizeY) {
        InfoBox("Pixel size of image %d is not equal in X- and Y- direction. Skipping file.",
                int(counter));
        continue;
      }
      if (current == nullptr || std::strcmp(header.patient.c_str(), previousPatient.c_str()) != 0 ||
          std::strcmp(header.series.c_str(), previousSeries.c_str()) != 0) {
        auto directory = std::make_unique<MGEAdvantageDirectory>(device);
        directory->isContainer = 1;
        directory->label = DirectoryLabel(header.patient, header.series);
        current = directory.get();
        AddChild(std::move(directory));
      }
      previousPatient = header.patient;
      previousSeries = header.series;
      auto file = MakeFile(device, current->label, header.examType, header.location, header.matrixX,
                           header.matrixY, header.pixelSizeX, header.gantryTilt, uint16_t(counter));
      file->dataSize = header.dataSize;
      file->dataSector = header.dataAddress / kSectorBytes;
      current->AddChild(std::move(file));
      ++counter;
    } else {
      return false;
    }
  }
}

bool MGEAdvantageVolume::ExpandOdbLayout() {
  std::vector<uint8_t> record(size_t(recordSectors) * kSectorBytes);
  if (record.size() < kRecordBytes) return false;
  ProgressBeginStep(0, kProgressSteps, "%s", label.c_str());
  // The walk ends where the medium ends: a read past its last block or a blank sector.
  const auto finish = [&](bool readFailed) {
    ProgressEndStep();
    return !readFailed || AtEndOfMedium();
  };
  static const uint8_t kSkip[4] = {0xAB, 0xDE, 0x23, 0x15};
  static const uint8_t kDictionary[6] = {0x0A, 0x0A, 0x0A, 'O', 'D', 'B'};
  uint64_t sector = odbStartSector;
  uint64_t dataSector = kFirstDataSector;
  for (;;) {
    ProgressAdvance(1);
    if (sector > UINT32_MAX) return finish(false);
    if (device->ReadSectors(record.data(), uint32_t(sector), recordSectors) !=
        int32_t(record.size())) {
      return finish(true);
    }
    if (AllZero(record.data(), record.size())) return finish(false);
    if (std::memcmp(record.data(), kSkip, 4) == 0) {
      uint32_t running = uint32_t(sector);
      if (!SkipToMarker(running)) return finish(true);
      sector = running;  // strictly after the record it was found from
      continue;
    }
    if (std::memcmp(record.data(), kDictionary, 6) == 0) {
      if (!ReadDictionary(uint32_t(sector))) return finish(true);
      sector += dictionarySectors;
      continue;
    }
    sector += recordSectors;
    HeaderRecord header;
    if (!ReadHeaderRecord(record.data(), 0, header)) continue;  // not listed
    // The image number: the digits of the file name from its sixth character.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(header.dataFileName + 5, &end, 10);
    if (errno != 0 || end == header.dataFileName + 5 || number < 0 || number > 65535) continue;

    const MString name = DirectoryLabel(header.patient, header.series);
    MGEAdvantageDirectory* directory = nullptr;
    for (const auto& child : children_) {
      if (std::strcmp(child->label.c_str(), name.c_str()) == 0) {
        directory = dynamic_cast<MGEAdvantageDirectory*>(child.get());
        break;
      }
    }
    if (directory == nullptr) {
      auto made = std::make_unique<MGEAdvantageDirectory>(device);
      made->isContainer = 1;
      made->label = name;
      directory = made.get();
      AddChild(std::move(made));
    }
    bool present = false;
    for (size_t i = 0; i < directory->GetChildCount(); ++i) {
      const auto* file = dynamic_cast<const MGEAdvantageFile*>(directory->GetChild(i));
      if (file != nullptr && file->originalIndex == number) present = true;
    }
    if (present) continue;

    // The image's data: the next sector from the data sector on that begins with "IMGF".
    uint8_t data[kSectorBytes];
    bool found = false;
    for (uint32_t looked = 0; looked < kImgfSearchSectors; ++looked, ++dataSector) {
      if (dataSector > UINT32_MAX) return finish(false);
      if (device->ReadSectors(data, uint32_t(dataSector), 1) != int32_t(kSectorBytes)) {
        return finish(true);
      }
      if (std::memcmp(data, "IMGF", 4) == 0) {
        found = true;
        break;
      }
    }
    if (!found) {
      ProgressEndStep();
      return false;
    }
    auto file = MakeFile(device, directory->label, header.examType, header.location, header.matrixX,
                         header.matrixY, header.pixelSizeX, header.gantryTilt, uint16_t(number));
    file->dataSize = header.dataSize;
    file->dataSector = uint32_t(dataSector);
    directory->AddChild(std::move(file));
    dataSector += (uint64_t(header.dataSize) + kSectorBytes - 1) / kSectorBytes + 1;
  }
}

// --- MGEAdvantageDirectory ------------------------------------------------------------------

MGEAdvantageDirectory::MGEAdvantageDirectory(MScsiDevice* scsiDevice)
    : MVendorDirectory(scsiDevice, VendorFamilyId::kGEAdvantage) {
  isContainer = 0;
}

std::unique_ptr<MTreeNode> MGEAdvantageDirectory::Clone() const {
  return std::make_unique<MGEAdvantageDirectory>(*this);
}

bool MGEAdvantageDirectory::Expand() { return GetChildCount() > 0; }

bool MGEAdvantageDirectory::TakeEntry(MTreeNode& entry, MImageSetKey& key) {
  auto* file = dynamic_cast<MGEAdvantageFile*>(&entry);
  if (file == nullptr) return false;
  key = file->key;
  return true;
}

std::unique_ptr<MVendorDirectory> MGEAdvantageDirectory::MakeGroup() const {
  return std::make_unique<MGEAdvantageDirectory>(device);
}

// --- MGEAdvantageFile -----------------------------------------------------------------------

MGEAdvantageFile::MGEAdvantageFile(MScsiDevice* scsiDevice)
    : MVendorFileEntry(scsiDevice, VendorFamilyId::kGEAdvantage) {
  dataSize = 0xFFFFFFFF;
}

std::unique_ptr<MTreeNode> MGEAdvantageFile::Clone() const {
  return std::make_unique<MGEAdvantageFile>(*this);
}

bool MGEAdvantageFile::ReadImageBytes(std::vector<uint8_t>& bytes) {
  if (device == nullptr || dataSector == 0xFFFFFFFF || dataSize < 4 ||
      dataSize > MScsiDevice::kMaxFileBytes) {
    return false;
  }
  bytes.resize(dataSize);
  if (device->ReadBytes(bytes.data(), dataSector, dataSize) != int32_t(dataSize)) return false;
  return std::memcmp(bytes.data(), "IMGF", 4) == 0;
}

std::unique_ptr<MImageReader> MGEAdvantageFile::MakeReader(MBinaryFile* source) const {
  return std::make_unique<MReaderGEAdvantage>(source);
}
