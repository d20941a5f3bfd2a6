#include "import/testing/SiemensMediumWriter.h"

#include "platform/ScsiSimulator.h"

namespace vx::import::testing {

namespace {

constexpr size_t kSector = 512;

// Field offsets of one model's records (-1: the record has no such field).
struct Layout {
  uint32_t patientSize;
  uint32_t directoryAt;  // beeld_dir
  uint32_t imageSize;
  int32_t typeAt;
  int32_t positionAt;
  uint32_t firstAt;   // beeld
  uint32_t blocksAt;  // blokken
};

Layout LayoutOf(uint8_t model) {
  switch (model) {
    case 2:
    case 6:
      return {80, 72, 98, 68, 72, 90, 94};
    case 10:
      return {112, 104, 38, -1, -1, 30, 34};
    case 16:
      return {220, 212, 348, 108, -1, 340, 344};
    default:
      return {58, 50, 64, 46, 50, 56, 60};
  }
}

uint64_t SectorsOf(size_t bytes) { return (bytes + kSector - 1) / kSector; }

// A table: the tag and the record count in its 14-byte header.
ByteBuilder Table(const char* tag, size_t count) {
  ByteBuilder b(14);
  b.Text(0, tag, 4);
  b.U16LE(12, uint16_t(count));
  return b;
}

}  // namespace

uint16_t SiemensImageRecord::Blocks() const {
  if (blocks != 0) return blocks;
  const size_t units = (data.size() + 1023) / 1024;
  return uint16_t(units < 10 ? 10 : units);
}

uint32_t SiemensDisk::PatientRecordSize() const { return LayoutOf(model).patientSize; }
uint32_t SiemensDisk::ImageRecordSize() const { return LayoutOf(model).imageSize; }

uint32_t SiemensDisk::ImageTableSector(size_t p) const {
  uint64_t sector = kFirstImageTable;
  for (size_t q = 0; q < p; ++q) {
    sector += SectorsOf(14 + patients[q].images.size() * ImageRecordSize()) + 1;
  }
  return uint32_t(sector);
}

uint32_t SiemensDisk::ImageSector(size_t p, size_t i) const {
  uint64_t sector = kFirstImage;
  for (size_t q = 0; q <= p && q < patients.size(); ++q) {
    for (size_t j = 0; j < patients[q].images.size(); ++j) {
      if (q == p && j == i) return uint32_t(sector);
      sector += uint64_t(patients[q].images[j].Blocks()) * 2;
    }
  }
  return uint32_t(sector);
}

SparseDisk SiemensDisk::Medium() const {
  SparseDisk medium;
  const auto put = [&medium](uint64_t sector, const Bytes& bytes) {
    medium.Put(sector, kSector, bytes);
  };
  const Layout layout = LayoutOf(model);
  // The label sectors are all written: a blank one before "VOL2" cannot be read.
  for (uint64_t s = 2; s <= 31; ++s) put(s, Bytes(kSector, 0));
  ByteBuilder volume(kSector);
  volume.Text(0, "VOL1", 4);
  if (model == 16) volume.Text(136, "EasyVision", 10);
  put(0, volume.Data());
  ByteBuilder names(kSector);
  if (model == 2) names.Text(14, "SOMATOM 4", 9);
  if (model == 6) names.Text(14, "MAGNETOM IMPACT", 15);
  if (model == 10) names.Text(54, "SIENET", 6);
  put(1, names.Data());
  ByteBuilder label(kSector);
  label.Text(0, "VOL2", 4);
  if (chainedEinde) {
    label.Text(136, "    ", 4);
    // Two links; the chain ends at the blank sector 36.
    ByteBuilder first(kSector), second(kSector);
    first.U32LE(20, Einde() + 500);
    second.U32LE(20, Einde());
    put(32, first.Data());
    put(34, second.Data());
  } else {
    label.U32LE(136, Einde());
  }
  put(labelSector, label.Data());

  ByteBuilder keys = Table("PKEY", patients.size());
  for (size_t p = 0; p < patients.size(); ++p) {
    const size_t at = 14 + p * layout.patientSize;
    keys.Resize(at + layout.patientSize);
    keys.Text(at, patients[p].name, 26);
    keys.U32LE(at + layout.directoryAt, ImageTableSector(p));

    const std::vector<SiemensImageRecord>& images = patients[p].images;
    ByteBuilder table = Table("DOBJ", images.size());
    for (size_t i = 0; i < images.size(); ++i) {
      const size_t record = 14 + i * layout.imageSize;
      table.Resize(record + layout.imageSize);
      table.Text(record, "SCANNER", 7);
      if (layout.typeAt >= 0) table.Text(record + size_t(layout.typeAt), images[i].type, 4);
      if (layout.positionAt >= 0) {
        table.Text(record + size_t(layout.positionAt), images[i].position, 6);
      }
      table.U32LE(record + layout.firstAt, ImageSector(p, i));
      table.U16LE(record + layout.blocksAt, images[i].Blocks());
      // The whole length is written: a write-once disk cannot read its blank sectors.
      Bytes data = images[i].data;
      data.resize(size_t(images[i].Blocks()) * 1024, 0);
      put(ImageSector(p, i), data);
    }
    put(ImageTableSector(p), table.Data());
  }
  put(keySector, keys.Data());
  return medium;
}

std::map<uint64_t, Bytes> SiemensDisk::Sectors() const { return Medium().Blocks(); }

uint64_t SiemensDisk::BlockCount() const {
  uint64_t last = Medium().End();
  for (size_t p = 0; p < patients.size(); ++p) {
    for (size_t i = 0; i < patients[p].images.size(); ++i) {
      const uint64_t end = ImageSector(p, i) + uint64_t(patients[p].images[i].Blocks()) * 2;
      if (end > last) last = end;
    }
  }
  return last + kSpareBlocks;
}

bool SiemensDisk::AddTo(vx::platform::ScsiSimulator& simulator,
                        const vx::platform::ScsiAddress& address) const {
  return Medium().AddTo(simulator, address, vx::platform::ScsiSimulator::Kind::kWorm, BlockCount());
}

Bytes SiemensDisk::Pairs() const { return Medium().Pairs(); }

}  // namespace vx::import::testing
