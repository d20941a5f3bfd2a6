/*
 * Reads a Philips medium into the import tree in stages. The volume recognises its label sector
 * and turns directory records into MPhilipsDirectory nodes, each of which turns its image records
 * into MPhilipsFile nodes. Image data is not touched until a file's Identify, which TakeEntry
 * calls to get the header for the grouping key. Record fields are checked against the end of the
 * medium before a file entry accepts them.
 */
#include "import/MPhilipsMedium.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/MProgress.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MFieldValue.h"
#include "foundation/MFileName.h"
#include "foundation/MMemFile.h"
#include "import/MImageSetList.h"
#include "import/MReaderPhilips.h"
#include "import/MScsiDiskDevice.h"
#include "import/MediumRecord.h"
#include "platform/FileSystem.h"

using vx::import::RecordText;
using vx::import::RecordU16;
using vx::import::RecordU32;
using vx::import::VendorFamilyId;

namespace {

constexpr uint32_t kSectorBytes = MPhilipsVolume::kSectorBytes;
constexpr uint32_t kRecordBytes = MPhilipsVolume::kRecordBytes;
constexpr uint32_t kRecords = MPhilipsVolume::kRecordsPerSector;
// Sector numbers the entries can hold.
constexpr uint64_t kSectorLimit = uint64_t(UINT32_MAX) + 1;

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// The medium's end in 1024-byte sectors, as far as the entries can address it: the block count
// READ CAPACITY gave when the device is a disk that has one.
uint64_t MediumEnd(const MScsiDevice* device) {
  const auto* disk = dynamic_cast<const MScsiDiskDevice*>(device);
  // A null device also ends up here, because the cast of a null pointer gives null. The limit then
  // checks nothing but the 32-bit range.
  if (disk == nullptr || disk->GetBlockCount() == 0) return kSectorLimit;
  // For example, 1000 blocks of 512 bytes make 500 sectors; a partial sector at the end is
  // dropped.
  const uint64_t sectors = disk->GetBlockCount() * disk->blockLength / kSectorBytes;
  return sectors < kSectorLimit ? sectors : kSectorLimit;
}

}  // namespace

// --- MPhilipsVolume -------------------------------------------------------------------------

MPhilipsVolume::MPhilipsVolume(MScsiDevice* scsiDevice) : MMediumVolume(scsiDevice) {
  byteOrder.SetFileOrder(0);
  vx::import::UseFamilySectorSize(scsiDevice, VendorFamilyId::kPhilips);
}

std::unique_ptr<MTreeNode> MPhilipsVolume::Clone() const {
  return std::make_unique<MPhilipsVolume>(*this);
}

bool MPhilipsVolume::Identify() {
  // The base class has to run first: it checks the device and sets a general label, which stays in
  // place if the label sector does not match.
  if (!MMediumVolume::Identify()) return false;
  uint8_t sector[kSectorBytes] = {};
  if (device->ReadSectors(sector, kLabelSector, 1) != int32_t(kSectorBytes)) return false;
  if (std::strcmp(RecordText(sector, 10).c_str(), "VOL1CT-WXS") != 0) return false;
  label.Format("%s: Philips", device->vendor);
  outputName = "Philips";
  return true;
}

bool MPhilipsVolume::Expand() {
  // Existing children mean the medium has been read already, so a second call adds no duplicates.
  if (GetChildCount() > 0) return true;
  if (device == nullptr) return false;
  const uint64_t end = MediumEnd(device);
  uint8_t sector[kSectorBytes];
  for (uint64_t at = kDirectorySector; at < end; ++at) {
    // The cast loses nothing, since MediumEnd never exceeds the 32-bit sector range. A short read
    // ends the directory and keeps what was found before it.
    if (device->ReadSectors(sector, uint32_t(at), 1) != int32_t(kSectorBytes)) break;
    // The directory ends before the first sector nothing was written to.
    if (AllZero(sector, sizeof sector)) break;
    ProgressBeginStep(0, kRecords, "%s", label.c_str());
    for (uint32_t r = 0; r < kRecords; ++r) {
      ProgressAdvance(1);
      auto directory = std::make_unique<MPhilipsDirectory>(device);
      // A record without a first sector ends this sector only; the outer loop goes on with the
      // next one.
      if (!directory->InitFromRecord(sector + r * kRecordBytes)) break;
      directory->isContainer = 1;
      AddChild(std::move(directory));
    }
    ProgressEndStep();
  }
  return GetChildCount() > 0;
}

// --- MPhilipsDirectory ----------------------------------------------------------------------

MPhilipsDirectory::MPhilipsDirectory(MScsiDevice* scsiDevice)
    : MVendorDirectory(scsiDevice, VendorFamilyId::kPhilips) {}

std::unique_ptr<MTreeNode> MPhilipsDirectory::Clone() const {
  return std::make_unique<MPhilipsDirectory>(*this);
}

bool MPhilipsDirectory::InitFromRecord(const void* record) {
  const auto* r = static_cast<const uint8_t*>(record);
  MString text = RecordText(r + 24, 26);
  // Skips the eight bytes of a "Patient" prefix and its separator. Both fields end at byte 50,
  // where the first sector starts: 24 + 26 and 32 + 18.
  if (std::strncmp(text.c_str(), "Patient", 7) == 0) text = RecordText(r + 32, 18);
  label = text;
  outputName = MImageSetList::PatientFileBase(text.c_str());
  firstSector = RecordU32(byteOrder, r + 50);
  reserved = firstSector != 0 ? RecordU16(byteOrder, r + 54) : 0;
  return firstSector != 0;
}

bool MPhilipsDirectory::Expand() {
  if (GetChildCount() > 0) return true;
  const uint64_t end = MediumEnd(device);
  const uint32_t count = ImageCount();
  uint8_t sector[kSectorBytes];
  uint32_t n = 0;
  // The device is tested in the loop condition because MediumEnd accepts a null one. The count,
  // the medium's end and a failed read each end the list.
  for (uint64_t at = firstSector; device != nullptr && n < count && at < end; ++at) {
    if (device->ReadSectors(sector, uint32_t(at), 1) != int32_t(kSectorBytes)) break;
    uint32_t added = 0;
    for (uint32_t j = 0; j < kRecords && n + j < count; ++j) {
      auto file = std::make_unique<MPhilipsFile>(device);
      // Must be set before InitFromRecord, which puts the index into the label.
      file->originalIndex = uint16_t(n + j);
      if (!file->InitFromRecord(sector + j * kRecordBytes)) break;
      AddChild(std::move(file));
      ++added;
    }
    // Image records run on without a gap: a sector without one ends the list.
    if (added == 0) break;
    // Counts only accepted records, so numbering stays continuous: after three from the first
    // sector, the next one starts at index 3.
    n += added;
  }
  // An empty directory is still a success, unlike an empty volume.
  return true;
}

bool MPhilipsDirectory::TakeEntry(MTreeNode& entry, MImageSetKey& key) {
  auto* file = dynamic_cast<MPhilipsFile*>(&entry);
  // Identify reads the image and fills the header, so the key below must not be set before it.
  if (file == nullptr || !file->HasKind(kFile) || !file->Identify()) return false;
  key.SetFromHeader(file->header);
  return true;
}

std::unique_ptr<MVendorDirectory> MPhilipsDirectory::MakeGroup() const {
  return std::make_unique<MPhilipsDirectory>(device);
}

// --- MPhilipsFile ---------------------------------------------------------------------------

MPhilipsFile::MPhilipsFile(MScsiDevice* scsiDevice)
    : MVendorFileEntry(scsiDevice, VendorFamilyId::kPhilips) {}

// Without a device, ReadImageBytes takes the data from the file of this name.
MPhilipsFile::MPhilipsFile(const char* name) : MVendorFileEntry(nullptr, VendorFamilyId::kPhilips) {
  sourceName = name;
}

std::unique_ptr<MTreeNode> MPhilipsFile::Clone() const {
  return std::make_unique<MPhilipsFile>(*this);
}

int64_t MPhilipsFile::SectorOfAddress(uint32_t address) {
  // Addresses count half sectors: kBaseAddress + 10 gives kBaseSector + 5. Signed 64-bit
  // arithmetic lets a low address come out negative, which InitFromRecord refuses, instead of
  // wrapping.
  return (int64_t(address) - kBaseAddress) / 2 + kBaseSector;
}

bool MPhilipsFile::InitFromRecord(const void* record) {
  const auto* r = static_cast<const uint8_t*>(record);
  const uint32_t address = RecordU32(byteOrder, r + 48);
  const uint16_t length = RecordU16(byteOrder, r + 52);
  if (address == 0) return false;
  const int64_t sector = SectorOfAddress(address);
  // The length is in half sectors too: 5 gives 2 sectors, and 1 gives none and is refused.
  const uint32_t sectors = length / 2u;
  if (sector < 0 || sectors == 0) return false;
  // Adding in 64 bits avoids a wrap, and passing this test means the sector fits the 32-bit field
  // below. The fields are set only after the last refusal.
  if (uint64_t(sector) + sectors > MediumEnd(device)) return false;

  const char* kind = "???";
  // The raw mark wins over the letter at byte 12.
  if (r[0] == 'R') {
    kind = "Raw";
  } else if (r[12] == 'C' || r[12] == 'c') {
    kind = "CT";
  } else if (r[12] == 'S' || r[12] == 's') {
    kind = "SC";
  }
  // The table position in tenths of a millimetre; no number reads as 0.
  const MString digits = RecordText(r + 22, 6);
  char* stop = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise turn a
  // good position into 0. The digits "-1234" give -123.4 and show as "-123.40".
  errno = 0;
  long tenths = std::strtol(digits.c_str(), &stop, 10);
  if (errno != 0 || stop == digits.c_str()) tenths = 0;
  const float position = float(tenths) * 0.1f;

  firstSector = uint32_t(sector);
  sectorCount = sectors;
  dataSize = sectors * kSectorBytes;
  label.Format("%03u : %s (%+04.2f)", unsigned(originalIndex), kind, double(position));
  return true;
}

bool MPhilipsFile::ReadImageBytes(std::vector<uint8_t>& bytes) {
  if (device == nullptr) {
    MBinaryFile file;
    if (!vx::platform::IsRegularFile(sourceName) || !file.OpenRead(MFileName(sourceName))) {
      return false;
    }
    const int32_t length = file.GetLength();
    // The size is limited before the buffer grows, here and for the device below. A read shorter
    // than expected fails as a whole.
    if (length <= 0 || uint64_t(length) > MScsiDevice::kMaxFileBytes) return false;
    bytes.resize(size_t(length));
    return file.Read(bytes.data(), length, 1) == length;
  }
  if (dataSize == 0 || dataSize > MScsiDevice::kMaxFileBytes) return false;
  bytes.resize(dataSize);
  return device->ReadBytes(bytes.data(), firstSector, dataSize) == int32_t(dataSize);
}

std::unique_ptr<MImageReader> MPhilipsFile::MakeReader(MBinaryFile* source) const {
  return std::make_unique<MReaderPhilips>(source, readerFlag);
}

bool MPhilipsFile::Identify() {
  std::vector<uint8_t> bytes;
  if (!ReadImageBytes(bytes)) return false;
  MMemFile memory;
  if (!memory.OpenRead(int32_t(bytes.size()), bytes.data())) return false;
  MReaderPhilips philips(&memory, readerFlag);
  const bool read = philips.ReadHeader(header, nullptr);
  // Detaches the reader from the local memory file before both are destroyed. The label from the
  // record is replaced only if the header could be read.
  philips.SetSource(nullptr);
  if (read) LabelFromHeader();
  return read;
}
