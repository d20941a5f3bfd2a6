/*
 * Builds a tree of studies and images from the disk's own directory and gathers the bytes of one
 * image for conversion. The volume's Identify has to run before its Expand, because it stores the
 * directory sector from which the chains are followed. Expand then loads the directory records,
 * and the study list and each study's image file are looked up among them by full name. A study
 * reads its image records when it is expanded, and each image asks the volume once more for the
 * file with its pixels, so both carry a pointer to the volume. Listing ends at the first record
 * that does not fit, and what was listed before it stays.
 */
#include "import/MGEYmsMedium.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "foundation/MMemFile.h"
#include "import/MImageSetList.h"
#include "import/MReaderGEStudy.h"
#include "import/MScsiDevice.h"
#include "import/MediumRecord.h"

using vx::import::RecordFloat;
using vx::import::RecordText;
using vx::import::RecordU16;
using vx::import::RecordU32;
using vx::import::VendorFamilyId;

namespace {

constexpr uint32_t kSectorBytes = MGEYmsVolume::kSectorBytes;
constexpr const char* kStudyList = "WR.STUDY.VR";

// Study record fields.
constexpr size_t kStudyName = 54, kImageCount = 218, kImageDirectory = 226, kImageName = 234,
                 kImageExtension = 242;
// Image record fields.
constexpr size_t kTablePosition = 84, kKind = 150, kPixelLength = 538, kDataDirectory = 554,
                 kDataName = 562, kDataExtension = 570, kPixelSector = 572;

// Rounds up to whole sectors: 0 bytes need 0, 256 need 1 and 257 need 2. The sum is formed in 64
// bits, so a length near the 32-bit limit does not wrap to a small count.
uint64_t SectorsFor(uint64_t bytes) { return (bytes + kSectorBytes - 1) / kSectorBytes; }

// Every vendor entry reads big-endian numbers and sets the device's sector size.
void UseFamily(MMediumEntry& entry, MScsiDevice* device) {
  entry.byteOrder.SetFileOrder(0);
  vx::import::UseFamilySectorSize(device, VendorFamilyId::kGEYms);
}

}  // namespace

// --- MGEYmsFileRecord -----------------------------------------------------------------------

MGEYmsFileRecord::MGEYmsFileRecord(MScsiDevice* scsiDevice) : MMediumFileEntry(scsiDevice) {
  UseFamily(*this, scsiDevice);
}

std::unique_ptr<MTreeNode> MGEYmsFileRecord::Clone() const {
  return std::make_unique<MGEYmsFileRecord>(*this);
}

bool MGEYmsFileRecord::InitFromRecord(const void* entry) {
  const auto* bytes = static_cast<const uint8_t*>(entry);
  const uint32_t first = RecordU32(byteOrder, bytes + 12);
  // A first sector of 0 ends the list of entries. Nothing has been set yet at this point, and the
  // caller drops the record.
  if (first == 0) return false;
  firstSector = first;
  sectorCount = RecordU32(byteOrder, bytes + 16);
  // A sectorCount of 0x01000000 gives exactly 2^32 bytes, which would become 0 in 32 bits; here it
  // is held at 0xFFFFFFFF.
  dataSize = uint32_t(std::min<uint64_t>(uint64_t(sectorCount) * kSectorBytes, UINT32_MAX));
  const MString name = RecordText(bytes, 8, true);
  const MString extension = RecordText(bytes + 8, 4, true);
  // FindFile compares against this label, so the parent must already have its own label. Without a
  // parent the text begins with the dot.
  label.Format("%s.%s.%s", parent_ != nullptr ? parent_->label.c_str() : "", name.c_str(),
               extension.c_str());
  return true;
}

// --- MGEYmsDirectoryRecord ------------------------------------------------------------------

MGEYmsDirectoryRecord::MGEYmsDirectoryRecord(MScsiDevice* scsiDevice)
    : MMediumDirectory(scsiDevice) {
  UseFamily(*this, scsiDevice);
  sectorCount = kRecordSectors;
}

std::unique_ptr<MTreeNode> MGEYmsDirectoryRecord::Clone() const {
  return std::make_unique<MGEYmsDirectoryRecord>(*this);
}

bool MGEYmsDirectoryRecord::Expand() {
  if (GetChildCount() > 0) return true;
  if (device == nullptr) return false;
  uint8_t record[kRecordBytes];
  if (device->ReadSectors(record, firstSector, kRecordSectors) != int32_t(kRecordBytes)) {
    return false;
  }
  // Entries start at byte 16 and the ninth ends at 16 + 9 × 50 = 466. A tenth would end at 516,
  // beyond the 512 bytes, so the last 46 are not read.
  for (uint32_t at = kFirstEntry; at + MGEYmsFileRecord::kEntryBytes <= kRecordBytes;
       at += MGEYmsFileRecord::kEntryBytes) {
    auto file = std::make_unique<MGEYmsFileRecord>(device);
    // The reference is taken before the pointer is moved away; the object itself stays where it
    // is.
    MGEYmsFileRecord& added = *file;
    AddChild(std::move(file));  // the label names its directory
    if (!added.InitFromRecord(record + at)) {
      // The entry was added before it was known to be valid, so the end marker has to be taken out
      // again.
      children_.pop_back();
      break;
    }
  }
  return GetChildCount() > 0;
}

bool MGEYmsDirectoryRecord::CanExpand() {
  // Without children the next Expand reads the sectors again instead of returning early. Until
  // then FindFile finds nothing in this record.
  DeleteChildren();
  return true;
}

bool MGEYmsDirectoryRecord::Identify() { return device != nullptr; }

bool MGEYmsDirectoryRecord::InitFromRecord(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  // The record names only its successor, not its own sector; the caller has to fill in
  // firstSector.
  nextSector = RecordU32(byteOrder, bytes);
  label = RecordText(bytes + 6, 8, true);
  return true;
}

// --- MGEYmsVolume ---------------------------------------------------------------------------

MGEYmsVolume::MGEYmsVolume(MScsiDevice* scsiDevice) : MMediumVolume(scsiDevice) {
  UseFamily(*this, scsiDevice);
  firstSector = 0;
  sectorCount = 1;
}

namespace {

// The studies and images below `node` that belong to `from` belong to `to`.
void Rebind(MTreeNode& node, const MGEYmsVolume* from, MGEYmsVolume* to) {
  if (auto* study = dynamic_cast<MGEYmsStudy*>(&node); study != nullptr && study->volume == from) {
    study->volume = to;
  }
  if (auto* image = dynamic_cast<MGEYmsImageFile*>(&node);
      image != nullptr && image->volume == from) {
    image->volume = to;
  }
  for (size_t i = 0; i < node.GetChildCount(); ++i) Rebind(*node.GetChild(i), from, to);
}

}  // namespace

MGEYmsVolume::MGEYmsVolume(const MGEYmsVolume& other)
    : MMediumVolume(other), directorySector(other.directorySector) {
  // The directory records are not children of the volume, so the base copy does not bring them
  // along.
  for (const auto& record : other.directoryRecords) {
    directoryRecords.push_back(std::make_unique<MGEYmsDirectoryRecord>(*record));
  }
  // The copied studies and images still hold the other volume's pointer. Left so, they would
  // search its directory, even after it is gone.
  Rebind(*this, &other, this);
}

MGEYmsVolume::~MGEYmsVolume() = default;

std::unique_ptr<MTreeNode> MGEYmsVolume::Clone() const {
  return std::make_unique<MGEYmsVolume>(*this);
}

bool MGEYmsVolume::Identify() {
  if (!MMediumVolume::Identify()) return false;
  uint8_t sector[kSectorBytes] = {};
  if (device->ReadSectors(sector, firstSector, 1) != int32_t(kSectorBytes)) return false;
  // The directory sector, label and output name are set only after this test, so a foreign disk
  // leaves them as they were.
  if (std::memcmp(sector, "ODMP", 4) != 0) return false;
  directorySector = RecordU32(byteOrder, sector + 12);
  label.Format("%s: GE-YMS", device->vendor);
  outputName = "GE_YMS";
  return true;
}

bool MGEYmsVolume::Expand() {
  if (GetChildCount() > 0) return true;
  if (!ReadDirectory()) return false;
  // The result is not used: studies listed before a failure still make the volume expandable.
  ReadStudies();
  return GetChildCount() > 0;
}

bool MGEYmsVolume::ReadDirectory() {
  // This destroys the old records and their files, so pointers obtained from FindFile earlier end
  // here.
  directoryRecords.clear();
  uint8_t directory[kSectorBytes];
  if (device->ReadSectors(directory, directorySector, 1) != int32_t(kSectorBytes)) return false;
  // One set serves all chains. It also stops a chain that loops back on itself, which would
  // otherwise never reach 0.
  std::set<uint32_t> visited;
  uint8_t record[MGEYmsDirectoryRecord::kRecordBytes];
  // The chain heads lie 16 bytes apart from byte 26 on; the last, at 26 + 16 × 14 = 250, still
  // ends within the 256-byte sector.
  for (uint32_t i = 0; i < kChains; ++i) {
    // A record met before, in this chain or another, ends the chain: each is listed once.
    for (uint32_t sector = RecordU32(byteOrder, directory + 26 + 16 * i);
         sector != 0 && visited.insert(sector).second;) {
      if (device->ReadSectors(record, sector, MGEYmsDirectoryRecord::kRecordSectors) !=
          int32_t(sizeof record)) {
        return false;
      }
      auto made = std::make_unique<MGEYmsDirectoryRecord>(device);
      made->InitFromRecord(record);
      // Expand reads from firstSector and its files take this record's label, so both must be set
      // before it is called.
      made->firstSector = sector;
      made->sectorCount = MGEYmsDirectoryRecord::kRecordSectors;
      MGEYmsDirectoryRecord& added = *made;
      directoryRecords.push_back(std::move(made));
      // A record without files stays in the list and still leads on to the next one.
      added.Expand();
      sector = added.nextSector;
    }
  }
  return true;
}

bool MGEYmsVolume::ReadStudies() {
  const MGEYmsFileRecord* list = FindFile(kStudyList);
  if (list == nullptr) return false;
  const uint64_t end = uint64_t(list->firstSector) + list->sectorCount;
  uint8_t record[MGEYmsStudy::kRecordBytes];
  // Only whole records count: a list of 5 sectors from sector 100 ends at 105, so records at 100
  // and 102 are read and the odd sector 104 is not.
  for (uint64_t sector = list->firstSector; sector + MGEYmsStudy::kRecordSectors <= end;
       sector += MGEYmsStudy::kRecordSectors) {
    if (sector > UINT32_MAX ||
        device->ReadSectors(record, uint32_t(sector), MGEYmsStudy::kRecordSectors) !=
            int32_t(sizeof record)) {
      return false;
    }
    // Any other record is the normal end of the list, not a failure.
    if (std::memcmp(record, "!STD", 4) != 0) break;
    auto study = std::make_unique<MGEYmsStudy>(device);
    study->volume = this;
    study->label = RecordText(record + kStudyName, 16, true);
    study->outputName = MImageSetList::PatientFileBase(study->label);
    // The image file's texts are used as they stand; its name ends in the digit 0.
    const MString directory = RecordText(record + kImageDirectory, 8);
    const MString name = RecordText(record + kImageName, 6);
    const MString extension = RecordText(record + kImageExtension, 2);
    study->sourceName.Format("%s.%s0.%s", directory.c_str(), name.c_str(), extension.c_str());
    study->imageCount = RecordU16(byteOrder, record + kImageCount);
    const MGEYmsFileRecord* images = FindFile(study->sourceName.c_str());
    // The study is dropped and the listing ends here; later records are not looked at.
    if (images == nullptr) return false;
    // The study's sectors are those of its image file. Where its own record lies is kept apart in
    // studyRecordSector, since every image needs that record too.
    study->firstSector = images->firstSector;
    study->sectorCount = images->sectorCount;
    study->studyRecordSector = uint32_t(sector);
    AddChild(std::move(study));
  }
  return GetChildCount() > 0;
}

// The comparison is exact, including case. The file remains owned by its directory record, so the
// pointer must not be kept beyond a new ReadDirectory.
MGEYmsFileRecord* MGEYmsVolume::FindFile(const char* fullName) const {
  for (const auto& record : directoryRecords) {
    for (size_t i = 0; i < record->GetChildCount(); ++i) {
      auto* file = dynamic_cast<MGEYmsFileRecord*>(record->GetChild(i));
      if (file != nullptr && std::strcmp(file->label.c_str(), fullName) == 0) return file;
    }
  }
  return nullptr;
}

// --- MGEYmsStudy ----------------------------------------------------------------------------

MGEYmsStudy::MGEYmsStudy(MScsiDevice* scsiDevice)
    : MVendorDirectory(scsiDevice, VendorFamilyId::kGEYms) {}

// The copy keeps the same volume pointer, so that volume must still exist when the copy is
// expanded.
std::unique_ptr<MTreeNode> MGEYmsStudy::Clone() const {
  return std::make_unique<MGEYmsStudy>(*this);
}

bool MGEYmsStudy::Expand() {
  if (GetChildCount() > 0) return true;
  if (device == nullptr) return false;
  // The image file holds no more records than its sectors.
  const uint32_t count =
      std::min<uint32_t>(imageCount, sectorCount / MGEYmsImageFile::kRecordSectors);
  uint8_t record[MGEYmsImageFile::kRecordBytes];
  uint64_t sector = firstSector;
  // With an imageCount of 10 and 30 sectors, 30 / 4 = 7 records are read and the last two sectors
  // are left out.
  for (uint32_t i = 0; i < count; ++i, sector += MGEYmsImageFile::kRecordSectors) {
    if (sector > UINT32_MAX ||
        device->ReadSectors(record, uint32_t(sector), MGEYmsImageFile::kRecordSectors) !=
            int32_t(sizeof record)) {
      return false;
    }
    auto image = std::make_unique<MGEYmsImageFile>(device);
    // InitFromRecord looks up the pixel file through the volume and refuses the record without
    // one.
    image->volume = volume;
    image->originalIndex = uint16_t(i);
    image->imageRecordSector = uint32_t(sector);
    image->studyRecordSector = studyRecordSector;
    image->firstSector = studyRecordSector;
    MGEYmsImageFile& added = *image;
    AddChild(std::move(image));
    if (!added.InitFromRecord(record)) {
      children_.pop_back();
      break;
    }
    // This has to follow InitFromRecord, which sets the pixel length that the sum includes.
    added.dataSize = uint32_t(std::min<uint64_t>(added.ImageBytes(), UINT32_MAX));
  }
  return GetChildCount() > 0;
}

bool MGEYmsStudy::TakeEntry(MTreeNode& entry, MImageSetKey& key) {
  auto* file = dynamic_cast<MMediumFileEntry*>(&entry);
  // Identify comes last because it reads the disk, and it must succeed before the key is taken
  // from the header it fills.
  if (file == nullptr || !file->HasKind(kFile) || !file->Identify()) return false;
  key.SetFromHeader(file->header);
  return true;
}

std::unique_ptr<MVendorDirectory> MGEYmsStudy::MakeGroup() const {
  // The group has no volume and an imageCount of 0, so expanding it while empty reads nothing; its
  // images keep their own volume pointers.
  return std::make_unique<MGEYmsStudy>(device);
}

// --- MGEYmsImageFile ------------------------------------------------------------------------

MGEYmsImageFile::MGEYmsImageFile(MScsiDevice* scsiDevice)
    : MVendorFileEntry(scsiDevice, VendorFamilyId::kGEYms) {}

std::unique_ptr<MTreeNode> MGEYmsImageFile::Clone() const {
  return std::make_unique<MGEYmsImageFile>(*this);
}

uint64_t MGEYmsImageFile::ImageBytes() const {
  // The first term is widened, so the whole sum runs in 64 bits.
  return uint64_t(studyRecordLength) + imageRecordLength + pixelDataLength;
}

bool MGEYmsImageFile::InitFromRecord(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  if (std::memcmp(bytes, "!IMG", 4) != 0 || volume == nullptr) return false;
  const MString kind = RecordText(bytes + kKind, 4, true);
  const float position = RecordFloat(byteOrder, bytes + kTablePosition);
  const MString directory = RecordText(bytes + kDataDirectory, 8, true);
  const MString name = RecordText(bytes + kDataName, 8, true);
  const MString extension = RecordText(bytes + kDataExtension, 2, true);
  sourceName.Format("%s.%s.%s", directory.c_str(), name.c_str(), extension.c_str());
  const MGEYmsFileRecord* data = volume->FindFile(sourceName.c_str());
  if (data == nullptr) return false;
  // The pixels, counted from the data file's first sector, must lie within the file.
  const uint32_t length = RecordU32(byteOrder, bytes + kPixelLength);
  const uint64_t offset = RecordU32(byteOrder, bytes + kPixelSector);
  const uint64_t sector = data->firstSector + offset;
  // In a file of 100 sectors, 1000 bytes of pixels take 4 sectors: offset 96 just fits and 97 is
  // refused. The pixel fields are set only after this test.
  if (offset + SectorsFor(length) > data->sectorCount || sector > UINT32_MAX) return false;
  pixelDataSector = uint32_t(sector);
  pixelDataLength = length;
  // A position of 12.5 is shown as "+12.50"; the sign always appears.
  label.Format("%s (%+04.2f)", kind.c_str(), double(position));
  return true;
}

bool MGEYmsImageFile::Identify() {
  if (device == nullptr) return false;
  // The pixels are left out, so with the default lengths a header costs only 512 + 1024 = 1536
  // bytes.
  const uint64_t size = uint64_t(studyRecordLength) + imageRecordLength;
  if (size > MScsiDevice::kMaxFileBytes) return false;
  std::vector<uint8_t> bytes(size);
  if (device->ReadBytes(bytes.data(), studyRecordSector, studyRecordLength) !=
          int32_t(studyRecordLength) ||
      device->ReadBytes(bytes.data() + studyRecordLength, imageRecordSector, imageRecordLength) !=
          int32_t(imageRecordLength)) {
    return false;
  }
  MMemFile memory;
  if (!memory.OpenRead(int32_t(bytes.size()), bytes.data())) return false;
  if (!reader) reader = MakeReader(&memory);
  // A reader kept from an earlier call has no source any more, so each call has to give it the new
  // memory file.
  reader->SetSource(&memory);
  const bool read = reader->ReadHeader(header, nullptr);
  // The memory file goes with this call: the kept reader must not point at it.
  reader->SetSource(nullptr);
  if (read) LabelFromHeader();
  return read;
}

bool MGEYmsImageFile::ReadImageBytes(std::vector<uint8_t>& bytes) {
  if (device == nullptr || ImageBytes() > MScsiDevice::kMaxFileBytes) return false;
  // The full size is set before the pointer is taken, as a later resize could move the buffer.
  // After a failed read the bytes keep this size but are only partly filled.
  bytes.resize(ImageBytes());
  uint8_t* at = bytes.data();
  const struct {
    uint32_t sector;
    uint32_t length;
  } parts[] = {{studyRecordSector, studyRecordLength},
               {imageRecordSector, imageRecordLength},
               {pixelDataSector, pixelDataLength}};
  for (const auto& part : parts) {
    // An image without pixels skips the read and yields just its two records.
    if (part.length > 0 &&
        device->ReadBytes(at, part.sector, part.length) != int32_t(part.length)) {
      return false;
    }
    // With the default lengths the parts begin at bytes 0, 512 and 1536.
    at += part.length;
  }
  return true;
}

std::unique_ptr<MImageReader> MGEYmsImageFile::MakeReader(MBinaryFile* source) const {
  return std::make_unique<MReaderGEStudy>(source);
}
