/*
 * Builds a complete optical medium in a SparseDisk, with all positions counted in sectors of 256
 * bytes. The number of directory records is worked out first, because the files start behind them.
 * Each study then gets its study record, image records and pixels, cut from the bytes the GE study
 * writer produces, and the collected file entries become three chains of directory records. The
 * directory sector with the chain heads and the label pointing to it come last.
 */
#include "import/testing/YMSMediumWriter.h"

#include <cstdio>

#include "platform/ScsiSimulator.h"

namespace vx::import::testing {

namespace {

constexpr uint32_t kSector = YmsDisk::kSectorBytes;
constexpr uint32_t kDirectorySector = 4;
constexpr uint32_t kFirstRecord = 8;
// The chain each directory's records hang on.
constexpr uint32_t kStudyChain = 0, kImageChain = 3, kDataChain = 14;

// Rounds up: 256 bytes take one sector, 257 take two, none take none.
uint32_t SectorsOf(size_t bytes) { return uint32_t((bytes + kSector - 1) / kSector); }

// The text padded with blanks to `width` characters.
std::string Padded(const std::string& text, size_t width) {
  // Longer text is cut, so the result has exactly `width` characters.
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}

// The study's image file name "<number>" and data file name "DATA<number>".
std::string ImageNumber(size_t study) {
  char text[16];
  // Study 0 gives 000012; its image file is named 0000120 once the caller appends the 0.
  std::snprintf(text, sizeof text, "%06u", unsigned(12 + study));
  return text;
}
std::string DataNumber(size_t study) {
  char text[16];
  std::snprintf(text, sizeof text, "DATA%04u", unsigned(12 + study));
  return text;
}

struct File {
  std::string name;
  std::string extension;
  uint32_t first = 0;
  uint32_t sectors = 0;
};

}  // namespace

SparseDisk YmsDisk::Disk(YmsLayout* layout) const {
  SparseDisk disk;
  YmsLayout placed;
  placed.directorySector = kDirectorySector;
  const uint32_t perRecord = filesPerRecord == 0 ? 1 : filesPerRecord;
  const uint32_t runRecords = uint32_t((studies.size() + perRecord - 1) / perRecord);
  // One record for the study list, then one run each for the image and the data files, at least
  // one record long. Ten studies at nine files per record make 1 + 2 * 2 = 5 records of two
  // sectors, sectors 8 to 17, and the files start at 26 after a gap of eight.
  const uint32_t records = 1 + 2 * (runRecords == 0 ? 1 : runRecords);
  // The files follow the directory records.
  uint32_t next = kFirstRecord + 2 * records + 8;
  const auto allocate = [&next](uint32_t sectors) {
    const uint32_t first = next;
    next += sectors;
    return first;
  };

  // The study list, then each study's image file and data file.
  placed.studyList = allocate(uint32_t(2 * studies.size()));
  File list{"STUDY", "VR", placed.studyList, uint32_t(2 * studies.size())};
  std::vector<File> imageFiles, dataFiles;
  for (size_t s = 0; s < studies.size(); ++s) {
    const YmsStudy& study = studies[s];
    const uint32_t imageFile = allocate(uint32_t(4 * study.images.size()));
    uint32_t dataSectors = 0;
    // This sum must agree with the pixel sectors counted below, or a data file would run into the
    // next file.
    for (const YmsImage& image : study.images) dataSectors += SectorsOf(image.file.Encode().size());
    const uint32_t dataFile = allocate(dataSectors);
    placed.imageFiles.push_back(imageFile);
    placed.dataFiles.push_back(dataFile);
    imageFiles.push_back(
        {ImageNumber(s) + "0", "RA", imageFile, uint32_t(4 * study.images.size())});
    dataFiles.push_back({DataNumber(s), "PX", dataFile, dataSectors});

    // A study without images still gets a study record, made from a default file.
    GeStudyFile header = study.images.empty() ? GeStudyFile() : study.images[0].file;
    header.prefix = 0;
    header.patient = Padded(study.name, 16);
    ByteBuilder record;
    const Bytes whole = header.Write();
    // The written file is cut at fixed places: 512 bytes of study record, 1024 bytes of image
    // record up to byte 1536, then the pixels.
    record.Raw(0, Bytes(whole.begin(), whole.begin() + 512));
    record.U16BE(218, uint16_t(study.images.size()));
    record.Text(226, "IMG", 8);
    record.Text(234, ImageNumber(s), 6);
    record.Text(242, "RA", 2);
    disk.Put(placed.studyList + 2 * s, kSector, record.Data());

    // Counts from the start of the study's data file, not of the disk; each image starts on a
    // sector of its own.
    uint32_t pixelSector = 0;
    for (size_t i = 0; i < study.images.size(); ++i) {
      const YmsImage& image = study.images[i];
      const Bytes file = image.file.Write();
      ByteBuilder imageRecord;
      imageRecord.Raw(0, Bytes(file.begin() + 512, file.begin() + 1536));
      imageRecord.Text(0, "!IMG", 4);
      imageRecord.Text(150, Padded(image.kind, 4), 4);
      const Bytes pixels(file.begin() + 1536, file.end());
      imageRecord.U32BE(538, uint32_t(pixels.size()));
      imageRecord.Text(554, Padded("PIX", 8), 8);
      imageRecord.Text(562, DataNumber(s), 8);
      imageRecord.Text(570, "PX", 2);
      imageRecord.U32BE(572, pixelSector);
      disk.Put(imageFile + 4 * i, kSector, imageRecord.Data());
      disk.Put(dataFile + pixelSector, kSector, pixels);
      pixelSector += SectorsOf(pixels.size());
    }
  }

  // The directory: one run of records per directory name, each run on its own chain.
  ByteBuilder directory(kSector);
  uint32_t record = kFirstRecord;
  const struct {
    const char* name;
    uint32_t chain;
    std::vector<File> files;
  } directories[] = {{"WR", kStudyChain, {list}},
                     {"IMG", kImageChain, imageFiles},
                     {"PIX", kDataChain, dataFiles}};
  for (const auto& d : directories) {
    // The head of chain c is at 26 + 16 * c: 74 for chain 3 and 250 for chain 14, which still fits
    // the sector.
    directory.U32BE(26 + 16 * d.chain, record);
    // The test for 0 writes one empty record for a name without files, so its chain head points at
    // a real record, as the count above assumes.
    for (size_t at = 0; at < d.files.size() || at == 0; at += perRecord) {
      ByteBuilder bytes(512);
      const bool last = at + perRecord >= d.files.size();
      // Records are two sectors apart and 0 ends the chain. With ten files at nine per record, the
      // first record links to the second and the second holds 0.
      bytes.U32BE(0, last ? 0 : record + 2);
      bytes.Text(6, Padded(d.name, 8), 8);
      for (size_t j = 0; j < perRecord && at + j < d.files.size(); ++j) {
        const File& f = d.files[at + j];
        const size_t entry = 16 + 50 * j;
        bytes.Text(entry, Padded(f.name, 8), 8);
        bytes.Text(entry + 8, Padded(f.extension, 4), 4);
        bytes.U32BE(entry + 12, f.first);
        bytes.U32BE(entry + 16, f.sectors);
      }
      disk.Put(record, kSector, bytes.Data());
      placed.directoryRecords.push_back(record);
      record += 2;
    }
  }
  disk.Put(kDirectorySector, kSector, directory.Data());

  ByteBuilder label(kSector);
  label.Text(0, "ODMP", 4);
  label.U32BE(12, kDirectorySector);
  disk.Put(0, kSector, label.Data());
  if (layout != nullptr) *layout = placed;
  return disk;
}

bool YmsDisk::AddTo(const SparseDisk& disk, vx::platform::ScsiSimulator& simulator,
                    const vx::platform::ScsiAddress& address) {
  return disk.AddTo(simulator, address, vx::platform::ScsiSimulator::Kind::kOptical,
                    BlockCount(disk));
}

}  // namespace vx::import::testing
