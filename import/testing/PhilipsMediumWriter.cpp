#include "import/testing/PhilipsMediumWriter.h"

#include "platform/ScsiSimulator.h"

namespace vx::import::testing {

namespace {

constexpr size_t kSector = PhilipsMediumDisk::kSectorBytes;
constexpr size_t kRecord = 64;
constexpr size_t kRecordsPerSector = 8;

void Put(std::map<uint64_t, Bytes>& sectors, uint64_t first, const Bytes& bytes) {
  for (size_t at = 0; at < bytes.size(); at += kSector) {
    Bytes sector(kSector, 0);
    for (size_t i = 0; i < kSector && at + i < bytes.size(); ++i) sector[i] = bytes[at + i];
    sectors[first + at / kSector] = sector;
  }
}

uint64_t SectorsOf(size_t bytes) { return (bytes + kSector - 1) / kSector; }

}  // namespace

uint32_t PhilipsMediumDisk::AddressOf(uint64_t sector) {
  return uint32_t((sector - kFirstDataSector) * 2 + 1987300);
}

std::map<uint64_t, Bytes> PhilipsMediumDisk::Sectors() const {
  std::map<uint64_t, Bytes> sectors;
  ByteBuilder volume(kSector);
  volume.Text(0, label, 80);
  Put(sectors, 124, volume.Data());

  ByteBuilder directory(kSector * ((patients.size() + kRecordsPerSector - 1) / kRecordsPerSector));
  uint64_t recordSector = kFirstRecordSector, dataSector = kFirstDataSector;
  for (size_t p = 0; p < patients.size(); ++p) {
    const PhilipsMediumPatient& patient = patients[p];
    const size_t at = (p / kRecordsPerSector) * kSector + (p % kRecordsPerSector) * kRecord;
    directory.Text(at + 24, patient.text, 26);
    directory.U32BE(at + 50, uint32_t(recordSector));
    const size_t count = patient.count < 0 ? patient.images.size() : size_t(patient.count);
    directory.U16BE(at + 54, uint16_t(count));

    const size_t recordSectors =
        (patient.images.size() + kRecordsPerSector - 1) / kRecordsPerSector;
    ByteBuilder records(kSector * (recordSectors == 0 ? 1 : recordSectors));
    for (size_t i = 0; i < patient.images.size(); ++i) {
      const PhilipsMediumImage& image = patient.images[i];
      const size_t r = (i / kRecordsPerSector) * kSector + (i % kRecordsPerSector) * kRecord;
      if (image.raw) records.Text(r, "R", 1);
      records.U8(r + 12, image.kind);
      records.Text(r + 22, image.position, 6);
      uint32_t address = image.address;
      uint64_t sector = dataSector;
      if (address == 0) {
        address = AddressOf(dataSector);
        dataSector += SectorsOf(image.data.size());
      } else {
        const int64_t given = (int64_t(address) - 1987300) / 2 + int64_t(kFirstDataSector);
        sector = given < 0 ? UINT64_MAX : uint64_t(given);
      }
      records.U32BE(r + 48, address);
      const uint16_t length =
          image.length != 0 ? image.length : uint16_t(2 * SectorsOf(image.data.size()));
      records.U16BE(r + 52, length);
      if (sector != UINT64_MAX) Put(sectors, sector, image.data);
    }
    Put(sectors, recordSector, records.Data());
    recordSector += recordSectors == 0 ? 1 : recordSectors;
  }
  if (!patients.empty()) Put(sectors, kDirectorySector, directory.Data());
  return sectors;
}

uint64_t PhilipsMediumDisk::SectorCount() const {
  const std::map<uint64_t, Bytes> sectors = Sectors();
  return (sectors.empty() ? 0 : sectors.rbegin()->first + 1) + kSpareSectors;
}

bool PhilipsMediumDisk::AddTo(vx::platform::ScsiSimulator& simulator,
                              const vx::platform::ScsiAddress& address, uint32_t blockLength,
                              uint64_t extraSectors) const {
  if (blockLength == 0 || kSector % blockLength != 0) return false;
  const uint64_t perSector = kSector / blockLength;
  if (!simulator.AddSparseDisk(address, vx::platform::ScsiSimulator::Kind::kOptical, blockLength,
                               (SectorCount() + extraSectors) * perSector)) {
    return false;
  }
  for (const auto& [sector, bytes] : Sectors()) {
    if (!simulator.WriteBlocks(address, sector * perSector, bytes.data(), bytes.size())) {
      return false;
    }
  }
  return true;
}

SparseDisk PhilipsMediumDisk::Disk() const {
  SparseDisk disk;
  for (const auto& [sector, bytes] : Sectors()) disk.Put(sector, kSectorBytes, bytes);
  return disk;
}

Bytes PhilipsMediumDisk::Pairs() const { return Disk().Pairs(); }

bool PhilipsMediumDisk::WriteFile(const std::string& path) const {
  return Disk().WriteFile(path, SectorCount() * (kSectorBytes / SparseDisk::kBlockBytes));
}

}  // namespace vx::import::testing
