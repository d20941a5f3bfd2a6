#include "import/MPhilipsMedium.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "import/MAspiLayer.h"
#include "import/MScsiDiskDevice.h"
#include "import/testing/PhilipsMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/tests/ScsiTestSupport.h"
#include "project/MProjectData.h"

#ifdef VX_HAVE_LIBISCSI
#include "import/tests/TgtDiskSession.h"
#endif

namespace {

using namespace vx::import::testing;
using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;

constexpr ScsiAddress kDrive{0, 4, 0};

// Image i of a series: 12 × 12 pixels at table position −10.0 − i mm.
PhilipsFile ImageFile(int i) {
  PhilipsFile file;
  file.pixels = Pixels::Pattern(12, 12, 3000);
  file.tablePosition = "-00" + std::to_string(100 + 10 * i);
  return file;
}

PhilipsMediumImage Image(int i) {
  PhilipsMediumImage image;
  image.data = ImageFile(i).Write();
  image.position = ImageFile(i).tablePosition;
  return image;
}

PhilipsMediumPatient Patient(const std::string& text, int images) {
  PhilipsMediumPatient patient;
  patient.text = text;
  for (int i = 0; i < images; ++i) patient.images.push_back(Image(i));
  return patient;
}

// A 64-byte record with the given bytes at the given offsets.
std::vector<uint8_t> Record(std::initializer_list<std::pair<size_t, std::string>> fields) {
  std::vector<uint8_t> record(64, 0);
  for (const auto& [at, bytes] : fields)
    std::memcpy(record.data() + at, bytes.data(), bytes.size());
  return record;
}

std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Be16(uint16_t v) { return {char(v >> 8), char(v)}; }

class MPhilipsMediumTest : public SimulatedScsiTest {
 protected:
  MPhilipsVolume& Mount(const PhilipsMediumDisk& disk, uint32_t blockLength = 1024) {
    EXPECT_TRUE(disk.AddTo(simulator_, kDrive, blockLength));
    sectors_ = disk.Sectors();
    layer_ = std::make_unique<MAspiLayer>();
    device_ = std::make_unique<MScsiDiskDevice>(MScsiDevice(kDrive.adapter, kDrive.target, 0));
    device_->Inquiry();
    volume_ = std::make_unique<MPhilipsVolume>(device_.get());
    return *volume_;
  }
  // Writes `bytes` at byte `offset` of the mounted disk's sector `sector` (1024-byte blocks).
  void Patch(uint64_t sector, size_t offset, const std::string& bytes) {
    Bytes& block = sectors_[sector];
    block.resize(1024);
    std::memcpy(block.data() + offset, bytes.data(), bytes.size());
    ASSERT_TRUE(simulator_.WriteBlocks(kDrive, sector, block.data(), block.size()));
  }
  static MMediumEntry* At(MTreeNode& node, size_t i) {
    return static_cast<MMediumEntry*>(node.GetChild(i));
  }
  // The first sectors of the READ commands sent, in 1024-byte blocks.
  std::vector<uint64_t> ReadSectors() const {
    std::vector<uint64_t> sectors;
    for (const auto& command : simulator_.GetLog()) {
      const std::vector<uint8_t>& c = command.cdb;
      if (c[0] == 0x08) sectors.push_back(uint64_t(c[1] & 0x1F) << 16 | c[2] << 8 | c[3]);
      if (c[0] == 0x28) {
        sectors.push_back(uint64_t(c[2]) << 24 | uint64_t(c[3]) << 16 | c[4] << 8 | c[5]);
      }
    }
    return sectors;
  }

  std::unique_ptr<MAspiLayer> layer_;
  std::unique_ptr<MScsiDiskDevice> device_;
  std::unique_ptr<MPhilipsVolume> volume_;
  std::map<uint64_t, Bytes> sectors_;
};

TEST(MPhilipsFileTest, DataAddressGivesTheFirstSectorIn64Bits) {
  const struct {
    uint32_t address;
    int64_t sector;
  } cases[] = {{1987300, 37200}, {1987301, 37200}, {1987302, 37201}, {1912899, 0},
               {1912898, -1},    {1, -956449},     {2, -956449},     {0xFFFFFFFF, 2146527197}};
  for (const auto& c : cases) {
    EXPECT_EQ(MPhilipsFile::SectorOfAddress(c.address), c.sector) << c.address;
  }
}

TEST(MPhilipsFileTest, ImageRecordsGiveSectorsSizeAndLabel) {
  const struct {
    const char* name;
    std::vector<uint8_t> record;
    uint16_t index;
    bool listed;
    uint32_t firstSector, sectorCount, dataSize;
    const char* label;
  } cases[] = {
      {"plain CT", Record({{12, "C"}, {22, "-01234"}, {48, Be32(1987300)}, {52, Be16(33)}}), 0,
       true, 37200, 16, 16384, "000 : CT (-123.40)"},
      {"odd address", Record({{12, "c"}, {22, "000050"}, {48, Be32(1987301)}, {52, Be16(2)}}), 8,
       true, 37200, 1, 1024, "008 : CT (+5.00)"},
      {"scanogram", Record({{12, "s"}, {22, "+00010"}, {48, Be32(1987302)}, {52, Be16(4)}}), 12,
       true, 37201, 2, 2048, "012 : SC (+1.00)"},
      {"raw data", Record({{0, "R"}, {12, "C"}, {48, Be32(1987300)}, {52, Be16(2)}}), 1, true,
       37200, 1, 1024, "001 : Raw (+0.00)"},
      {"unknown kind, no number",
       Record({{12, "x"}, {22, "ab"}, {48, Be32(1912899)}, {52, Be16(3)}}), 2, true, 0, 1, 1024,
       "002 : ??? (+0.00)"},
      {"empty slot", Record({{12, "C"}, {52, Be16(2)}}), 0, false, 0, 0, 0, ""},
      {"address before the first sector", Record({{48, Be32(1912898)}, {52, Be16(2)}}), 0, false, 0,
       0, 0, ""},
      {"length 1", Record({{48, Be32(1987300)}, {52, Be16(1)}}), 0, false, 0, 0, 0, ""},
      {"length 0", Record({{48, Be32(1987300)}}), 0, false, 0, 0, 0, ""},
      {"highest address", Record({{48, Be32(0xFFFFFFFF)}, {52, Be16(0xFFFF)}}), 0, true, 2146527197,
       32767, 32767 * 1024, "000 : ??? (+0.00)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MPhilipsFile file(static_cast<MScsiDevice*>(nullptr));
    file.originalIndex = c.index;
    EXPECT_EQ(file.InitFromRecord(c.record.data()), c.listed);
    if (!c.listed) continue;
    EXPECT_EQ(file.firstSector, c.firstSector);
    EXPECT_EQ(file.sectorCount, c.sectorCount);
    EXPECT_EQ(file.dataSize, c.dataSize);
    EXPECT_STREQ(file.label.c_str(), c.label);
    EXPECT_EQ(file.readerFlag, 1u);
  }
}

TEST(MPhilipsDirectoryTest, PatientRecordsGiveTextSectorAndCount) {
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26, up to the sector field
  const struct {
    const char* name;
    std::vector<uint8_t> record;
    bool listed;
    const char* label;
    const char* outputName;
    uint32_t firstSector, count;
  } cases[] = {
      {"numbered patient", Record({{24, "Patient 12345"}, {50, Be32(6400)}, {54, Be16(9)}}), true,
       "12345", "12345", 6400, 9},
      {"named patient", Record({{24, "Jones Mary"}, {50, Be32(7000)}, {54, Be16(1)}}), true,
       "Jones Mary", "Jones Mary", 7000, 1},
      {"26 characters", Record({{24, longName}, {50, Be32(7000)}, {54, Be16(1)}}), true,
       longName.c_str(), longName.c_str(), 7000, 1},
      {"Patient and 18 characters",
       Record({{24, "Patient " + longName.substr(0, 18)}, {50, Be32(1)}}), true,
       "ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR", 1, 0},
      {"a path as name", Record({{24, "../../etc/x"}, {50, Be32(9)}, {54, Be16(1)}}), true,
       "../../etc/x", "etc x", 9, 1},
      {"empty slot", Record({{24, "Smith"}, {54, Be16(5)}}), false, "Smith", "Smith", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MPhilipsDirectory directory(nullptr);
    EXPECT_EQ(directory.InitFromRecord(c.record.data()), c.listed);
    EXPECT_STREQ(directory.label.c_str(), c.label);
    EXPECT_STREQ(directory.outputName.c_str(), c.outputName);
    EXPECT_EQ(directory.firstSector, c.firstSector);
    EXPECT_EQ(directory.ImageCount(), c.count);
  }
}

TEST_F(MPhilipsMediumTest, ListsPatientsAndImagesNumberedAcrossSectors) {
  PhilipsMediumDisk disk;
  disk.patients = {Patient("Patient 12345", 9), Patient("Jones Mary", 2)};
  disk.patients[0].images[8].kind = 's';
  disk.patients[0].images[1].raw = true;
  MPhilipsVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  EXPECT_STREQ(volume.label.c_str(), "VEXSIM: Philips");
  EXPECT_STREQ(volume.outputName.c_str(), "Philips");
  EXPECT_EQ(device_->sectorSize, 1024u);
  ASSERT_TRUE(volume.Expand());
  ASSERT_EQ(volume.GetChildCount(), 2u);
  EXPECT_STREQ(volume.GetChild(0)->label.c_str(), "12345");
  EXPECT_STREQ(volume.GetChild(1)->label.c_str(), "Jones Mary");
  MTreeNode& first = *volume.GetChild(0);
  ASSERT_TRUE(first.Expand());
  ASSERT_EQ(first.GetChildCount(), 9u);
  EXPECT_STREQ(first.GetChild(0)->label.c_str(), "000 : CT (-10.00)");
  EXPECT_STREQ(first.GetChild(1)->label.c_str(), "001 : Raw (-11.00)");
  EXPECT_STREQ(first.GetChild(8)->label.c_str(), "008 : SC (-18.00)");
  auto* ninth = static_cast<MPhilipsFile*>(first.GetChild(8));
  EXPECT_EQ(ninth->originalIndex, 8);
  EXPECT_EQ(ninth->firstSector, 37200u + 8 * 2);  // two sectors per 1.2 kB image
  ASSERT_TRUE(volume.GetChild(1)->Expand());
  EXPECT_EQ(volume.GetChild(1)->GetChildCount(), 2u);
  // A second expand adds nothing.
  EXPECT_TRUE(volume.Expand());
  EXPECT_TRUE(first.Expand());
  EXPECT_EQ(volume.GetChildCount(), 2u);
  EXPECT_EQ(first.GetChildCount(), 9u);
}

TEST_F(MPhilipsMediumTest, PatientWalkEndsAtTheFirstAllZeroSector) {
  PhilipsMediumDisk disk;
  for (int p = 0; p < 10; ++p) disk.patients.push_back(Patient("P" + std::to_string(p), 1));
  MPhilipsVolume& volume = Mount(disk);
  // The third record of the first directory sector is empty: the rest of that sector is not
  // read, the next sector is.
  Patch(6200, 2 * 64 + 50, Be32(0));
  ASSERT_TRUE(volume.Identify());
  simulator_.ClearLog();
  ASSERT_TRUE(volume.Expand());
  ASSERT_EQ(volume.GetChildCount(), 4u);
  EXPECT_STREQ(volume.GetChild(1)->label.c_str(), "P1");
  EXPECT_STREQ(volume.GetChild(2)->label.c_str(), "P8");
  // Sectors 6200 and 6201 hold patients, 6202 is all zero: nothing after it is read.
  EXPECT_EQ(ReadSectors(), (std::vector<uint64_t>{6200, 6201, 6202}));
}

TEST_F(MPhilipsMediumTest, PatientWalkEndsAtTheMediumEnd) {
  // Patient sectors up to the last sector of the medium: the walk stops there without a
  // command past it.
  PhilipsMediumDisk disk;
  disk.patients = {Patient("Smith", 1)};
  ASSERT_TRUE(simulator_.AddSparseDisk(kDrive, ScsiSimulator::Kind::kOptical, 1024, 6203));
  for (const auto& [sector, bytes] : disk.Sectors()) {
    if (sector < 6203) {
      ASSERT_TRUE(simulator_.WriteBlocks(kDrive, sector, bytes.data(), 1024));
    }
  }
  const std::vector<uint8_t> patients = disk.Sectors().at(6200);
  ASSERT_TRUE(simulator_.WriteBlocks(kDrive, 6201, patients.data(), 1024));
  ASSERT_TRUE(simulator_.WriteBlocks(kDrive, 6202, patients.data(), 1024));
  layer_ = std::make_unique<MAspiLayer>();
  device_ = std::make_unique<MScsiDiskDevice>(MScsiDevice(kDrive.adapter, kDrive.target, 0));
  MPhilipsVolume volume(device_.get());
  ASSERT_TRUE(volume.Identify());
  simulator_.ClearLog();
  ASSERT_TRUE(volume.Expand());
  EXPECT_EQ(volume.GetChildCount(), 3u);
  EXPECT_EQ(ReadSectors(), (std::vector<uint64_t>{6200, 6201, 6202}));
}

// Image lists that end early: a record that is not listed ends its sector (the next sector
// goes on numbering), a sector that adds no image ends the list; the images before stay.
TEST_F(MPhilipsMediumTest, MalformedImageRecordsEndTheirSector) {
  const uint64_t records = PhilipsMediumDisk::kFirstRecordSector;
  const struct {
    const char* name;
    int32_t count;  // the patient record's image count
    size_t record;  // the record changed (of 9 images, two sectors)
    size_t offset;
    std::string bytes;
    size_t listed;  // the records before it and the ninth image from the second sector
  } cases[] = {
      {"count larger than the records", 40, 0, 0, "", 9},
      {"empty slot in the first sector", 9, 3, 48, Be32(0), 3 + 1},
      {"empty slot starting the second sector", 40, 8, 48, Be32(0), 8},
      {"length below 2", 9, 5, 52, Be16(1), 5 + 1},
      {"address before the first sector", 9, 2, 48, Be32(1000), 2 + 1},
      {"data past the medium's end", 9, 4, 48, Be32(PhilipsMediumDisk::AddressOf(90000)), 4 + 1},
      {"data ending past the medium's end", 9, 0, 52, Be16(0xFFFF), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      PhilipsMediumDisk disk;
      disk.patients = {Patient("Smith", 9)};
      disk.patients[0].count = c.count;
      ASSERT_TRUE(disk.AddTo(simulator, kDrive));
      if (!c.bytes.empty()) {
        const uint64_t sector = records + c.record / 8;
        Bytes block = disk.Sectors().at(sector);
        std::memcpy(block.data() + (c.record % 8) * 64 + c.offset, c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(simulator.WriteBlocks(kDrive, sector, block.data(), block.size()));
      }
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MPhilipsVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      ASSERT_TRUE(volume.Expand());
      ASSERT_EQ(volume.GetChildCount(), 1u);
      EXPECT_TRUE(volume.GetChild(0)->Expand());
      ASSERT_EQ(volume.GetChild(0)->GetChildCount(), c.listed);
      if (c.listed > 0) {
        const auto* last = static_cast<MPhilipsFile*>(volume.GetChild(0)->GetChild(c.listed - 1));
        EXPECT_EQ(last->originalIndex, c.listed - 1);
      }
      // Label, two directory sectors, at most the two record sectors and the all-zero one
      // after them.
      size_t reads = 0;
      for (const auto& command : simulator.GetLog()) reads += command.cdb[0] == 0x08;
      EXPECT_LE(reads, 6u);
    }
    vx::platform::SetScsiTransport(previous);
  }
}

TEST_F(MPhilipsMediumTest, UnrecognisedOrEmptyDrives) {
  PhilipsMediumDisk disk;
  disk.patients = {Patient("Smith", 1)};
  disk.label = "VOL1CT-WX";  // nine characters
  MPhilipsVolume& volume = Mount(disk);
  EXPECT_FALSE(volume.Identify());
  Patch(124, 0, "VOL1CT-WXS");
  EXPECT_TRUE(volume.Identify());
  simulator_.InjectFault(kDrive, 0x08, ScsiSimulator::Fault::kMediumError);
  EXPECT_FALSE(volume.Identify());
  simulator_.SetMediumLoaded(kDrive, false);
  EXPECT_FALSE(volume.Identify());
  EXPECT_STREQ(volume.label.c_str(), "VEXSIM : No medium");
}

// Three images of patient 12345 and one that cannot be read, which is left out of every group.
PhilipsMediumDisk ConversionDisk() {
  PhilipsMediumDisk disk;
  disk.patients = {Patient("Patient 12345", 3)};
  PhilipsMediumImage broken = Image(9);
  broken.data[0] = 'X';
  disk.patients[0].images.push_back(broken);
  return disk;
}

// Groups and converts the identified volume of ConversionDisk under the Minimal preset: the
// image files hold the images' pixels and the project lists them.
void ExpectConvertedMedium(MPhilipsVolume& volume) {
  ASSERT_TRUE(volume.GroupIntoImageSets());
  ASSERT_EQ(volume.GetChildCount(), 1u);
  MTreeNode* patient = volume.GetChild(0);
  ASSERT_EQ(patient->GetChildCount(), 1u);
  auto* group = static_cast<MMediumEntry*>(patient->GetChild(0));
  ASSERT_TRUE(group->HasKind(MTreeNode::kProjectGroup));
  EXPECT_STREQ(group->outputName.c_str(), "Jones Mary.pat");
  ASSERT_EQ(group->GetChildCount(), 3u);
  EXPECT_STREQ(group->GetChild(2)->label.c_str(), "002 : CT (-12.00)");
  volume.SetChecked(true);
  volume.SetConversionMode(MMediumEntry::kModeMinimal);
  import_test::ScratchDirectory scratch;
  ASSERT_TRUE(volume.Convert(scratch.File("").c_str()));

  const std::string directory = scratch.File("Philips/12345/Jones Mary.pat/");
  MProjectData project;
  ASSERT_TRUE(project.Read(MFileName((directory + "Jones Mary.vpj").c_str())));
  // The project lists the images by table position.
  ASSERT_EQ(project.ImageFiles().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const std::string name = "Jones Mary.00" + std::to_string(i);
    SCOPED_TRACE(name);
    EXPECT_STREQ(project.ImageFiles()[2 - i], name.c_str());
    MImageFile written;
    ASSERT_TRUE(written.OpenRead(MFileName((directory + name).c_str())));
    ASSERT_GT(written.ReadImageHeader(), 0);
    EXPECT_EQ(import_test::Text(written, MImageFile::kId), "MIN");
    EXPECT_EQ(import_test::UShort(written, MImageFile::kOriginalIndex), int(i));
    EXPECT_EQ(import_test::Text(written, MImageFile::kImageName),
              "00" + std::to_string(i) + " : CT (-1" + std::to_string(i) + ".00)");
    EXPECT_FLOAT_EQ(import_test::Float(written, MImageFile::kSlicePos), -10.0f - float(i));
    MCompressedImage image;
    ASSERT_TRUE(written.ReadImage(image));
    ASSERT_TRUE(image.Expand());
    const Pixels expected = ImageFile(int(i)).Expected();
    ASSERT_EQ(image.GetPlain()->GetRows(), 12);
    ASSERT_EQ(image.GetPlain()->GetColumns(), 12);
    for (uint32_t p = 0; p < 144; ++p) {
      ASSERT_EQ(image.GetPlain()->GetPixel(p), expected.values[p]) << p;
    }
  }
}

// On drives of 1024- and 512-byte blocks.
TEST_F(MPhilipsMediumTest, ConvertsTheMediumIntoProjectsPixelForPixel) {
  for (const uint32_t blockLength : {1024u, 512u}) {
    SCOPED_TRACE(blockLength);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      ASSERT_TRUE(ConversionDisk().AddTo(simulator, kDrive, blockLength));
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MPhilipsVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      ExpectConvertedMedium(volume);
    }
    MAspiLayer::GetDeviceEntries().clear();
    vx::platform::SetScsiTransport(previous);
  }
}

TEST_F(MPhilipsMediumTest, DataPastTwoToThe21BlocksIsReadWithRead10) {
  PhilipsMediumDisk disk;
  disk.patients = {Patient("Smith", 2)};
  const uint64_t far = (uint64_t(1) << 21) + 100;
  disk.patients[0].images[1].address = PhilipsMediumDisk::AddressOf(far);
  MPhilipsVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  ASSERT_TRUE(volume.GetChild(0)->Expand());
  ASSERT_EQ(volume.GetChild(0)->GetChildCount(), 2u);
  auto* file = static_cast<MPhilipsFile*>(volume.GetChild(0)->GetChild(1));
  EXPECT_EQ(file->firstSector, far);
  simulator_.ClearLog();
  ASSERT_TRUE(file->Identify());
  ASSERT_FALSE(simulator_.GetLog().empty());
  EXPECT_EQ(simulator_.GetLog()[0].cdb[0], 0x28);
  EXPECT_EQ(ReadSectors(), (std::vector<uint64_t>{far}));
  EXPECT_EQ(import_test::Text(file->header, MImageFile::kId), "CT");
}

TEST_F(MPhilipsMediumTest, UncheckedImageReadsNothingAndAFailedReadWritesNothing) {
  PhilipsMediumDisk disk;
  disk.patients = {Patient("Smith", 1)};
  MPhilipsVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  ASSERT_TRUE(volume.GetChild(0)->Expand());
  auto* file = static_cast<MPhilipsFile*>(volume.GetChild(0)->GetChild(0));
  file->outputName = "x.000";
  import_test::ScratchDirectory scratch;
  simulator_.ClearLog();
  EXPECT_FALSE(file->Convert(scratch.File("").c_str()));
  EXPECT_TRUE(simulator_.GetLog().empty());
  file->SetChecked(true);
  simulator_.InjectFault(kDrive, 0x08, ScsiSimulator::Fault::kMediumError);
  EXPECT_FALSE(file->Convert(scratch.File("").c_str()));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("x.000")));
  EXPECT_TRUE(file->Convert(scratch.File("").c_str()));
  EXPECT_TRUE(std::filesystem::exists(scratch.File("x.000")));
}

TEST(MPhilipsFileTest, ImageFileOnDiskIsReadWhole) {
  import_test::ScratchDirectory scratch;
  const std::string path = scratch.Write("image.ct", ImageFile(4).Write());
  MPhilipsFile file(path.c_str());
  ASSERT_TRUE(file.Identify());
  EXPECT_STREQ(file.label.c_str(), "CT (-14.00)");
  file.SetChecked(true);
  file.outputName = "out.000";
  ASSERT_TRUE(file.Convert(scratch.File("").c_str()));
  EXPECT_TRUE(std::filesystem::exists(scratch.File("out.000")));

  MPhilipsFile missing(scratch.File("none").c_str());
  EXPECT_FALSE(missing.Identify());
  MPhilipsFile directory(scratch.File("").c_str());
  EXPECT_FALSE(directory.Identify());
}

TEST_F(MPhilipsMediumTest, DirectoryWithoutReadableImagesGroupsToNothing) {
  PhilipsMediumDisk disk;
  disk.patients = {Patient("Smith", 2)};
  for (PhilipsMediumImage& image : disk.patients[0].images) image.data[1] = 'X';
  MPhilipsVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  auto* patient = static_cast<MPhilipsDirectory*>(volume.GetChild(0));
  EXPECT_TRUE(patient->GroupIntoImageSets());
  EXPECT_EQ(patient->GetChildCount(), 0u);
  EXPECT_TRUE(patient->GroupIntoImageSets());
}

#ifdef VX_HAVE_LIBISCSI
// The same disk as a file of 512-byte blocks served by tgtd, identified, listed and converted
// over iSCSI. Skipped where tgtd cannot start.
TEST(PhilipsMediumOnTgtTest, ConvertsTheMediumIntoProjectsPixelForPixel) {
  import_test::TgtDiskSession session;
  const PhilipsMediumDisk disk = ConversionDisk();
  ASSERT_TRUE(disk.WriteFile(session.ImagePath()));
  if (!session.Serve(7)) {
    ASSERT_FALSE(session.LoggedIn());
    GTEST_SKIP() << "tgtd could not start here";
  }
  MScsiDiskDevice& device = session.Device();
  MPhilipsVolume volume(&device);
  ASSERT_TRUE(volume.Identify());
  EXPECT_EQ(device.blockLength, 512u);
  ExpectConvertedMedium(volume);
}
#endif  // VX_HAVE_LIBISCSI

}  // namespace
