#include "import/testing/GEAdvantageMediumWriter.h"

#include <cstdio>

#include "import/testing/ReaderFileWriters.h"
#include "platform/ScsiSimulator.h"

namespace vx::import::testing {

namespace {

constexpr size_t kSector = 512;
// Offsets of the header fields within a header record (the dictionary below says the same:
// the exam fields count from EXAM at 100).
constexpr size_t kPatient = 140, kSeries = 200, kExamType = 240, kFileName = 300, kSize = 330,
                 kLocation = 340, kMatrixX = 350, kMatrixY = 352, kPixelX = 360, kPixelY = 364,
                 kTilt = 370;
constexpr uint64_t kClusterData = 1000;
constexpr uint64_t kOdbData = 30740;

std::string DictionaryText(const char* heading) {
  std::string text = heading;
  text +=
      "\nIMAGEHDR\t0\tr\t0\t\n"
      "EXAM\t100\tr\t0\tIMAGEHDR\n"
      "\n"
      "patname\t40\tc\t24\tEXAM\n";
  const struct {
    const char* name;
    size_t offset;
  } fields[] = {{"se_desc", kSeries},    {"ex_typ", kExamType},  {"DSFileName", kFileName},
                {"DSSize", kSize},       {"loc", kLocation},     {"imatrix_X", kMatrixX},
                {"imatrix_Y", kMatrixY}, {"pixsize_X", kPixelX}, {"pixsize_Y", kPixelY},
                {"gantilt", kTilt}};
  for (const auto& f : fields) {
    text += std::string(f.name) + "\t" + std::to_string(f.offset) + "\tx\t4\tIMAGEHDR\n";
  }
  return text;
}

Bytes HeaderRecord(const GEAdvantageImage& image, size_t base, bool odb, uint64_t dataSector) {
  ByteBuilder b(1024);
  b.Text(base + kPatient, image.patient, 24);
  b.Text(base + kSeries, image.series, 29);
  b.Text(base + kExamType, image.examType, 2);
  if (odb) {
    char name[20];
    std::snprintf(name, sizeof name, "DSF01%05u", image.number);
    b.Text(base + kFileName, name, 19);
  } else {
    b.U32BE(base + kFileName, uint32_t(dataSector * kSector));
  }
  b.U32BE(base + kSize, uint32_t(image.data.size()));
  b.FloatBE(base + kLocation, image.location);
  b.U16BE(base + kMatrixX, image.matrixX);
  b.U16BE(base + kMatrixY, image.matrixY);
  b.FloatBE(base + kPixelX, image.pixelSizeX);
  b.FloatBE(base + kPixelY, image.pixelSizeY);
  b.FloatBE(base + kTilt, image.gantryTilt);
  return b.Data();
}

uint64_t SectorsOf(size_t bytes) { return (bytes + kSector - 1) / kSector; }

}  // namespace

GEAdvantageImage PatternImage(const std::string& series, float location, uint32_t number) {
  GEAdvantageImage image;
  image.series = series;
  image.location = location;
  image.number = number;
  GeImageFile file;
  file.pixels = Pixels::Pattern(16, 16);
  file.tablePosition = location;
  file.gantryTilt = 0.0f;
  image.data = file.Write();
  return image;
}

SparseDisk GEAdvantageDisk::Disk() const {
  SparseDisk disk;
  if (!odbLayout) {
    std::string dictionary = "DDIC" + DictionaryText(" data dictionary");
    dictionary.resize(12 * kSector, '\0');
    disk.Put(10, kSector, Bytes(dictionary.begin(), dictionary.end()));
    uint64_t record = 22, data = kClusterData;
    for (size_t i = 0; i < images.size(); ++i) {
      if (jumpAfter != 0 && i == jumpAfter) {
        ByteBuilder ncfa(1024);
        ncfa.Text(0, "NCFA", 4);
        ncfa.U32BE(8, uint32_t((record + jumpSectors) * kSector));
        disk.Put(record, kSector, ncfa.Data());
        record += jumpSectors;
      }
      Bytes header = HeaderRecord(images[i], 16, false, data);
      header[0] = 'C', header[1] = 'L', header[2] = 'F', header[3] = 'R';
      disk.Put(record, kSector, header);
      record += 2;
      disk.Put(data, kSector, images[i].data);
      data += SectorsOf(images[i].data.size());
    }
    ByteBuilder end(1024);
    end.Text(0, "CEOD", 4);
    disk.Put(record, kSector, end.Data());
    return disk;
  }
  ByteBuilder label(1024);
  label.Text(0, "GE MEDICAL SYSTEMS OPTICAL 1", 23);
  label.Text(23, "ODB_Stuff", 9);
  disk.Put(22, kSector, label.Data());
  std::string dictionary = "\n\n\nODB" + DictionaryText(" dictionary");
  dictionary.resize(12 * kSector, '\0');
  disk.Put(24, kSector, Bytes(dictionary.begin(), dictionary.end()));
  uint64_t record = 36, data = kOdbData;
  for (const GEAdvantageImage& image : images) {
    disk.Put(record, kSector, HeaderRecord(image, 0, true, 0));
    record += 2;
    disk.Put(data, kSector, image.data);
    data += SectorsOf(image.data.size()) + 1;
  }
  return disk;
}

std::map<uint64_t, Bytes> GEAdvantageDisk::Sectors() const { return Disk().Blocks(); }

uint64_t GEAdvantageDisk::BlockCount() const { return Disk().End() + kSpareBlocks; }

bool GEAdvantageDisk::AddTo(vx::platform::ScsiSimulator& simulator,
                            const vx::platform::ScsiAddress& address) const {
  return Disk().AddTo(simulator, address, vx::platform::ScsiSimulator::Kind::kWorm, BlockCount());
}

Bytes GEAdvantageDisk::Pairs() const { return Disk().Pairs(); }

}  // namespace vx::import::testing
