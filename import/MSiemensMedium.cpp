#include "import/MSiemensMedium.h"

#include <algorithm>
#include <cstring>

#include "foundation/MMemFile.h"
#include "import/MFormatDescription.h"
#include "import/MImageSetList.h"
#include "import/MReaderSiemens.h"
#include "import/MScsiDiskDevice.h"
#include "import/MediumRecord.h"

using vx::import::SiemensModel;
using vx::import::VendorFamilyId;

namespace {

using Lines = const char[][MFormatDescription::kLineSize];

const char kTypes[][MFormatDescription::kLineSize] = {"char   1", "ushort 2", "ulong  4"};

Lines kLabel = {"char buf 136", "ulong einde"};
Lines kShortLabel = {"char buf 20", "ulong einde"};
Lines kTableHeader = {"char buf 12", "ushort aantal"};
Lines kPatient1 = {"char naam 26",
                   "char geboorte 10",
                   "char geslacht 2",
                   "char scan 8",
                   "4",
                   "ulong beeld_dir",
                   "4"};
Lines kPatient2 = {"char naam 26",
                   "char geboorte 10",
                   "char geslacht 2",
                   "char scan 8",
                   "26",
                   "ulong beeld_dir",
                   "4"};
Lines kPatient10 = {"char naam 26", "78", "ulong beeld_dir", "4"};
Lines kPatient16 = {"char naam 26",    "34", "char geboorte 10", "char geslacht 2",
                    "char scan 9",     "91", "char datum 26",    "14",
                    "ulong beeld_dir", "4"};
Lines kImage1 = {
    "char scanner 12", "2",          "char datum 22", "char index 6",   "char id 3", "1",
    "char type 4",     "char pos 6", "ulong beeld",   "ushort blokken", "2"};
Lines kImage2 = {"char scanner 10",
                 "char inst 16",
                 "2",
                 "char datum 30",
                 "char index 6",
                 "char id 3",
                 "1",
                 "char type 4",
                 "char pos 6",
                 "char uur 12",
                 "ulong beeld",
                 "ushort blokken",
                 "2"};
Lines kImage10 = {"char scanner 12", "char datum 16", "2", "ulong beeld", "ushort blokken", "2"};
Lines kImage16 = {"32",          "char scan 9", "31",          "char datum 18",  "8", "6", "4",
                  "char type 4", "228",         "ulong beeld", "ushort blokken", "2"};

template <int32_t N>
MFormatDescription Describe(const char (&lines)[N][MFormatDescription::kLineSize]) {
  MFormatDescription description;
  description.Set(lines, N, kTypes, 3, 0);
  return description;
}

// The table rows by model: 2 and 6 share theirs, a model without a row uses kOther's.
enum class Row : uint8_t { kOther, kSomatomMagnetom, kSienet, kEasyVision };

Row RowOf(uint8_t model) {
  switch (SiemensModel(model)) {
    case SiemensModel::kSomatom:
    case SiemensModel::kMagnetom:
      return Row::kSomatomMagnetom;
    case SiemensModel::kSienet:
      return Row::kSienet;
    case SiemensModel::kEasyVision:
      return Row::kEasyVision;
    default:
      return Row::kOther;
  }
}

// The records' numbers are little-endian and used as stored.
const MByteOrder kStored(MByteOrder::kMachineOrder);

// The bytes of a described field of the record at `start` into `raw` (`capacity` bytes) →
// false when the field lies outside the bytes or does not fit.
bool FieldBytes(const MFormatDescription& d, const std::vector<uint8_t>& bytes, uint64_t start,
                const char* name, uint8_t* raw, int64_t capacity) {
  return d.GetFieldSize(name) <= capacity &&
         d.ReadFormatField(raw, bytes.data(), int64_t(bytes.size()), int64_t(start), name);
}

bool ReadU32(const MFormatDescription& d, const std::vector<uint8_t>& bytes, uint64_t start,
             const char* name, uint32_t& value) {
  uint8_t raw[4];
  if (!FieldBytes(d, bytes, start, name, raw, sizeof raw)) return false;
  value = vx::import::RecordU32(kStored, raw);
  return true;
}

bool ReadU16(const MFormatDescription& d, const std::vector<uint8_t>& bytes, uint64_t start,
             const char* name, uint16_t& value) {
  uint8_t raw[2];
  if (!FieldBytes(d, bytes, start, name, raw, sizeof raw)) return false;
  value = vx::import::RecordU16(kStored, raw);
  return true;
}

// The first `width` characters of a described text field, ending at a NUL.
bool ReadText(const MFormatDescription& d, const std::vector<uint8_t>& bytes, uint64_t start,
              const char* name, uint32_t width, MString& text) {
  uint8_t raw[32] = {};
  if (width > d.GetFieldSize(name) || !FieldBytes(d, bytes, start, name, raw, sizeof raw)) {
    return false;
  }
  text = vx::import::RecordText(raw, width);
  return true;
}

bool Holds(const uint8_t* sector, uint32_t at, const char* text) {
  return std::memcmp(sector + at, text, std::strlen(text)) == 0;
}

// The model that sector 1 names; "MAGNETOM IMPACT" and "MAGNETOM EXPERT" begin with
// "MAGNETOM".
uint8_t ModelOfSectorOne(const uint8_t* sector) {
  static const struct {
    uint32_t at;
    const char* text;
    SiemensModel model;
  } kNames[] = {{14, "SOMATOM 4", SiemensModel::kSomatom},
                {14, "MAGNETOM", SiemensModel::kMagnetom},
                {54, "SIENET", SiemensModel::kSienet}};
  for (const auto& name : kNames) {
    if (Holds(sector, name.at, name.text)) return uint8_t(name.model);
  }
  return uint8_t(SiemensModel::kOther);
}

}  // namespace

namespace vx::import {

const MFormatDescription& SiemensLabelDescription() {
  static const MFormatDescription d = Describe(kLabel);
  return d;
}

const MFormatDescription& SiemensShortLabelDescription() {
  static const MFormatDescription d = Describe(kShortLabel);
  return d;
}

const MFormatDescription& SiemensTableHeaderDescription() {
  static const MFormatDescription d = Describe(kTableHeader);
  return d;
}

const MFormatDescription& SiemensPatientDescription(uint8_t model) {
  static const MFormatDescription rows[] = {Describe(kPatient1), Describe(kPatient2),
                                            Describe(kPatient10), Describe(kPatient16)};
  return rows[size_t(RowOf(model))];
}

const MFormatDescription& SiemensImageDescription(uint8_t model) {
  static const MFormatDescription rows[] = {Describe(kImage1), Describe(kImage2),
                                            Describe(kImage10), Describe(kImage16)};
  return rows[size_t(RowOf(model))];
}

}  // namespace vx::import

// --- MSiemensVolume -------------------------------------------------------------------------

MSiemensVolume::MSiemensVolume(MScsiDevice* scsiDevice) : MMediumVolume(scsiDevice) {
  byteOrder.SetFileOrder(0);
  vx::import::UseFamilySectorSize(scsiDevice, VendorFamilyId::kSiemens);
}

std::unique_ptr<MTreeNode> MSiemensVolume::Clone() const {
  return std::make_unique<MSiemensVolume>(*this);
}

bool MSiemensVolume::Identify() {
  if (!MMediumVolume::Identify()) return false;
  std::vector<uint8_t> sector(kSectorBytes, 0);
  if (device->ReadSectors(sector.data(), 0, 1) != int32_t(kSectorBytes)) return false;
  if (!Holds(sector.data(), 0, "VOL1")) return false;
  const bool easyVision = Holds(sector.data(), 136, "EasyVision");
  if (device->ReadSectors(sector.data(), 1, 1) != int32_t(kSectorBytes)) return false;
  const uint8_t found =
      easyVision ? uint8_t(SiemensModel::kEasyVision) : ModelOfSectorOne(sector.data());

  bool labelled = false;
  for (uint32_t s = 2; s <= kLastLabelSector && !labelled; ++s) {
    if (device->ReadSectors(sector.data(), s, 1) != int32_t(kSectorBytes)) return false;
    labelled = Holds(sector.data(), 0, "VOL2");
  }
  if (!labelled) return false;
  model = found;
  einde = 0;
  ReadU32(vx::import::SiemensLabelDescription(), sector, 0, "einde", einde);
  if (einde == 0 || einde == kBlankEinde) ReadShortLabelChain();
  label.Format("%s: Siemens", device->vendor);
  outputName = "Siemens";
  return true;
}

void MSiemensVolume::ReadShortLabelChain() {
  const auto* disk = dynamic_cast<const MScsiDiskDevice*>(device);
  // Another kind of device ends the chain at its first failed read.
  const uint64_t blocks = disk != nullptr ? disk->GetBlockCount() : uint64_t(UINT32_MAX) + 1;
  std::vector<uint8_t> sector(kSectorBytes);
  for (uint64_t s = kShortLabelStart; s < blocks; s += 2) {
    std::fill(sector.begin(), sector.end(), 0);
    device->ReadSectors(sector.data(), uint32_t(s), 1);  // a failed read leaves einde 0
    uint32_t value = 0;
    ReadU32(vx::import::SiemensShortLabelDescription(), sector, 0, "einde", value);
    if (value == 0) return;
    einde = value;
  }
}

bool MSiemensVolume::Expand() {
  if (GetChildCount() > 0) return true;
  if (device == nullptr) return false;
  std::vector<uint8_t> sector(kSectorBytes);
  uint32_t key = 0;
  for (uint32_t back = 1; back <= kKeySearchSectors && back < einde && key == 0; ++back) {
    std::fill(sector.begin(), sector.end(), 0);
    // A sector that cannot be read (a blank one of a write-once disk) holds no table.
    if (device->ReadSectors(sector.data(), einde - back, 1) == int32_t(kSectorBytes) &&
        Holds(sector.data(), 0, "PKEY")) {
      key = einde - back;
    }
  }
  if (key == 0) return false;
  ReadU16(vx::import::SiemensTableHeaderDescription(), sector, 0, "aantal", patientCount);

  const MFormatDescription& patient = vx::import::SiemensPatientDescription(model);
  const uint64_t recordSize = uint64_t(patient.GetRecordSize());
  const uint64_t bytes = 14 + uint64_t(patientCount) * recordSize;
  const uint64_t sectors = (bytes + kSectorBytes - 1) / kSectorBytes;
  std::vector<uint8_t> table(sectors * kSectorBytes);
  if (device->ReadSectors(table.data(), key, uint32_t(sectors)) != int32_t(table.size())) {
    return false;
  }
  for (uint32_t i = 0; i < patientCount; ++i) {
    const uint64_t start = 14 + uint64_t(i) * recordSize;
    auto directory = std::make_unique<MSiemensDirectory>(device, model);
    // The 26th character gives way to the terminator.
    if (!ReadText(patient, table, start, "naam", 25, directory->label)) return false;
    directory->label.Trim(true, true);
    if (!ReadU32(patient, table, start, "beeld_dir", directory->firstSector)) return false;
    AddChild(std::move(directory));
  }
  return GetChildCount() > 0;
}

// --- MSiemensDirectory ----------------------------------------------------------------------

MSiemensDirectory::MSiemensDirectory(MScsiDevice* scsiDevice, uint8_t kind)
    : MVendorDirectory(scsiDevice, VendorFamilyId::kSiemens), model(kind) {}

std::unique_ptr<MTreeNode> MSiemensDirectory::Clone() const {
  return std::make_unique<MSiemensDirectory>(*this);
}

bool MSiemensDirectory::Expand() {
  if (GetChildCount() > 0) return true;
  if (device == nullptr) return false;
  std::vector<uint8_t> sector(MSiemensVolume::kSectorBytes, 0);
  if (device->ReadSectors(sector.data(), firstSector, 1) != int32_t(sector.size())) return false;
  if (!Holds(sector.data(), 0, "DOBJ")) return false;
  uint16_t count = 0;
  ReadU16(vx::import::SiemensTableHeaderDescription(), sector, 0, "aantal", count);

  const MFormatDescription& image = vx::import::SiemensImageDescription(model);
  const uint64_t recordSize = uint64_t(image.GetRecordSize());
  std::vector<uint8_t> table(14 + uint64_t(count) * recordSize);
  if (device->ReadBytes(table.data(), firstSector, uint32_t(table.size())) !=
      int32_t(table.size())) {
    return false;
  }
  const SiemensModel kind = SiemensModel(model);
  const bool imageLabel = kind == SiemensModel::kMagnetom || kind == SiemensModel::kSienet;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t start = 14 + uint64_t(i) * recordSize;
    MString type, position;
    if (imageLabel) {
      type = "IMG";
      position = "?";
    } else {
      if (!ReadText(image, table, start, "type", 3, type)) return false;
      if (kind == SiemensModel::kEasyVision) {
        position = "?";
      } else if (!ReadText(image, table, start, "pos", 6, position)) {
        return false;
      }
    }
    uint32_t first = 0;
    uint16_t blocks = 0;
    if (!ReadU32(image, table, start, "beeld", first) ||
        !ReadU16(image, table, start, "blokken", blocks)) {
      return false;
    }
    if (blocks < kMinBlocks || blocks > kMaxBlocks) continue;
    auto file = std::make_unique<MSiemensFile>(device);
    file->originalIndex = uint16_t(i);
    file->firstSector = first;
    file->dataSize = uint32_t(blocks) * 1024;
    file->label.Format("%s %s", type.c_str(), position.c_str());
    AddChild(std::move(file));
  }
  return true;
}

bool MSiemensDirectory::TakeEntry(MTreeNode& entry, MImageSetKey& key) {
  auto* file = dynamic_cast<MSiemensFile*>(&entry);
  if (file == nullptr || !file->Identify()) return false;
  key.SetFromHeader(file->header);
  return true;
}

std::unique_ptr<MVendorDirectory> MSiemensDirectory::MakeGroup() const {
  return std::make_unique<MSiemensDirectory>(device, model);
}

// --- MSiemensFile ---------------------------------------------------------------------------

MSiemensFile::MSiemensFile(MScsiDevice* scsiDevice)
    : MVendorFileEntry(scsiDevice, VendorFamilyId::kSiemens) {}

std::unique_ptr<MTreeNode> MSiemensFile::Clone() const {
  return std::make_unique<MSiemensFile>(*this);
}

bool MSiemensFile::Identify() {
  if (device == nullptr) return false;
  std::vector<uint8_t> bytes(kHeaderBytes);
  if (device->ReadBytes(bytes.data(), firstSector, kHeaderBytes) != int32_t(kHeaderBytes)) {
    return false;
  }
  MMemFile memory;
  if (!memory.OpenRead(int32_t(bytes.size()), bytes.data())) return false;
  if (!reader) reader = MakeReader(&memory);
  reader->SetSource(&memory);
  const bool read = reader->ReadHeader(header, nullptr);
  // The bytes go with this call: the kept reader must not point at them.
  reader->SetSource(nullptr);
  memory.Close();
  if (!read) return false;
  char id[MFieldValue::kTextSize] = {};
  if (!header.GetString(MImageFile::kId, id) || id[0] == '\0') std::strcpy(id, "CT");
  float position = 0.0f;
  header.GetFloat(MImageFile::kSlicePos, position);
  label.Format("%s (%+04.2f)", id, double(position));
  return true;
}

bool MSiemensFile::ReadImageBytes(std::vector<uint8_t>& bytes) {
  const uint32_t sectors = dataSize / MSiemensVolume::kSectorBytes;
  if (device == nullptr || sectors == 0 ||
      uint64_t(sectors) * MSiemensVolume::kSectorBytes > MScsiDevice::kMaxFileBytes) {
    return false;
  }
  bytes.resize(size_t(sectors) * MSiemensVolume::kSectorBytes);
  return device->ReadSectors(bytes.data(), firstSector, sectors) == int32_t(bytes.size());
}

std::unique_ptr<MImageReader> MSiemensFile::MakeReader(MBinaryFile* source) const {
  return std::make_unique<MReaderSiemens>(source);
}
