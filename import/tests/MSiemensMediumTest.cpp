/*
 * Puts generated Siemens disks on a simulated drive and checks how they are identified, listed,
 * grouped and converted into a project. The calls follow the structure of the medium: a volume is
 * identified, then expanded into patient directories, and expanding a patient lists its image
 * files, whose headers are read when the file is identified. Grouping then replaces a patient's
 * files by a project group, which is what gets converted. With libiscsi available, the same
 * conversion also runs on a file served by tgtd.
 */
#include "import/MSiemensMedium.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "import/MAspiLayer.h"
#include "import/MImageSetList.h"
#include "import/MScsiDiskDevice.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/testing/SiemensMediumWriter.h"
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

constexpr ScsiAddress kDrive{0, 3, 0};
constexpr ScsiAddress kSecondDrive{0, 4, 0};

// The type goes into the disk's image table, while patient and location go into the image file
// itself. That is why a file's label changes once Identify has read the file.
SiemensImageRecord Image(float location, const std::string& type = "CT1",
                         const std::string& patient = "Doe^Jane") {
  SiemensFile file;
  file.pixels = Pixels::Pattern(40, 48);
  file.patient = patient;
  file.location = std::to_string(location);
  SiemensImageRecord image;
  image.type = type;
  image.data = file.Write();
  return image;
}

// Makes one patient whose images lie at positions 0, 1, 2 and so on, so that the index of an image
// is also its expected slice position. With no images the patient is still there, for tests that
// add their own records.
SiemensDisk Disk(uint8_t model, size_t images = 2) {
  SiemensDisk disk;
  disk.model = model;
  disk.patients.resize(1);
  for (size_t i = 0; i < images; ++i) disk.patients[0].images.push_back(Image(float(i)));
  return disk;
}

// Reads of single sectors (READ(6)) in the command log.
std::vector<uint32_t> SectorsRead(const ScsiSimulator& simulator) {
  std::vector<uint32_t> sectors;
  for (const auto& command : simulator.GetLog()) {
    if (command.cdb[0] != 0x08) continue;
    // READ(6) keeps its 21-bit address in the low five bits of byte 1 and in bytes 2 and 3, so 01
    // 00 02 gives sector 65538. The block count in byte 4 is not looked at: a longer read would
    // appear as its first sector.
    sectors.push_back(uint32_t(command.cdb[1] & 0x1F) << 16 | uint32_t(command.cdb[2]) << 8 |
                      command.cdb[3]);
  }
  return sectors;
}

class MSiemensMediumTest : public SimulatedScsiTest {
 protected:
  // The volume works through a plain pointer to the device, so the device is declared first and is
  // destroyed last.
  struct Drive {
    std::unique_ptr<MScsiDiskDevice> device;
    std::unique_ptr<MSiemensVolume> volume;
  };
  MSiemensVolume& Mount(const SiemensDisk& disk, const ScsiAddress& address = kDrive) {
    EXPECT_TRUE(disk.AddTo(simulator_, address));
    return MountDrive(address);
  }
  MSiemensVolume& MountDrive(const ScsiAddress& address = kDrive) {
    // One layer serves the drives of a test, so a second mount must not create another.
    if (!layer_) layer_ = std::make_unique<MAspiLayer>();
    Drive drive;
    drive.device =
        std::make_unique<MScsiDiskDevice>(MScsiDevice(address.adapter, address.target, 0));
    drive.device->Inquiry();
    drive.volume = std::make_unique<MSiemensVolume>(drive.device.get());
    drives_.push_back(std::move(drive));
    // The reference stays valid when a later mount makes the vector grow, because that moves the
    // owning pointers and not the volumes.
    return *drives_.back().volume;
  }
  // A failed assertion returns from this helper alone; the calling test goes on.
  void WriteSector(uint64_t sector, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(simulator_.WriteBlocks(kDrive, sector, bytes.data(), bytes.size()));
  }
  static MSiemensFile* FileAt(MTreeNode& directory, size_t i) {
    return dynamic_cast<MSiemensFile*>(directory.GetChild(i));
  }

  std::unique_ptr<MAspiLayer> layer_;
  std::vector<Drive> drives_;
};

TEST_F(MSiemensMediumTest, EveryModelListsItsPatientsAndImages) {
  const struct {
    uint8_t model;
    const char* firstLabel;  // before identification
  } cases[] = {{1, "CT1 +012.5"}, {2, "CT1 +012.5"}, {6, "IMG ?"}, {10, "IMG ?"}, {16, "CT1 ?"}};
  // The label before identification shows what each model's image table offers: type and position
  // for models 1 and 2, neither for 6 and 10, and the type alone for 16.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.model));
    ScsiSimulator simulator;
    // Each model gets its own simulator, so the transport is swapped here and put back at the end.
    // The inner block destroys the volume, the device and the layer before that. The device
    // entries outlive the layer and are cleared so that the next model starts without them.
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      SiemensDisk disk = Disk(c.model, 3);
      disk.patients.push_back({"  SMITH JOHN ", {Image(7.5f)}});
      ASSERT_TRUE(disk.AddTo(simulator, kDrive));
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      device.Inquiry();
      MSiemensVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      EXPECT_EQ(volume.model, c.model);
      EXPECT_EQ(volume.einde, disk.Einde());
      EXPECT_STREQ(volume.label.c_str(), "VEXSIM: Siemens");
      EXPECT_STREQ(volume.outputName.c_str(), "Siemens");
      EXPECT_EQ(device.sectorSize, 512u);
      ASSERT_TRUE(volume.Expand());
      EXPECT_EQ(volume.patientCount, 2);
      ASSERT_EQ(volume.GetChildCount(), 2u);
      auto* patient = dynamic_cast<MSiemensDirectory*>(volume.GetChild(1));
      ASSERT_NE(patient, nullptr);
      EXPECT_STREQ(patient->label.c_str(), "SMITH JOHN");
      EXPECT_EQ(patient->firstSector, disk.ImageTableSector(1));
      MTreeNode& first = *volume.GetChild(0);
      ASSERT_TRUE(static_cast<MSiemensDirectory&>(first).Expand());
      ASSERT_EQ(first.GetChildCount(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        MSiemensFile* file = FileAt(first, i);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->originalIndex, i);
        EXPECT_EQ(file->firstSector, disk.ImageSector(0, i));
        // Image lengths are counted in blocks of 1024 bytes, although the sectors of the disk have
        // 512.
        EXPECT_EQ(file->dataSize, disk.patients[0].images[i].Blocks() * 1024u);
        EXPECT_STREQ(file->label.c_str(), c.firstLabel);
      }
      // Identify takes the position from the image file, here 2, and no longer from the image
      // table with its +012.5.
      ASSERT_TRUE(FileAt(first, 2)->Identify());
      EXPECT_STREQ(FileAt(first, 2)->label.c_str(), "CT (+2.00)");
      // A second expand adds nothing.
      EXPECT_TRUE(volume.Expand());
      EXPECT_EQ(volume.GetChildCount(), 2u);
    }
    MAspiLayer::GetDeviceEntries().clear();
    vx::platform::SetScsiTransport(previous);
  }
}

TEST_F(MSiemensMediumTest, ImageLengthsOutsideTenTo750ArePassedOver) {
  SiemensDisk disk = Disk(1, 0);
  // Both limits belong to the range, so records 1, 3 and 5 remain. They keep their place in the
  // table as originalIndex, which therefore has gaps when records are passed over. The sizes
  // follow from these counts, not from the image data: 10 blocks are 10240 bytes.
  for (uint16_t blocks : {9, 10, 751, 750, 1, 12}) {
    SiemensImageRecord image = Image(1.0f);
    image.blocks = blocks;
    disk.patients[0].images.push_back(image);
  }
  MSiemensVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  MTreeNode& patient = *volume.GetChild(0);
  ASSERT_TRUE(static_cast<MSiemensDirectory&>(patient).Expand());
  ASSERT_EQ(patient.GetChildCount(), 3u);
  const struct {
    uint16_t index;
    uint32_t size;
  } listed[] = {{1, 10240}, {3, 750 * 1024}, {5, 12 * 1024}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(FileAt(patient, i)->originalIndex, listed[i].index);
    EXPECT_EQ(FileAt(patient, i)->dataSize, listed[i].size);
  }
}

TEST_F(MSiemensMediumTest, PatientNamesKeepTwentyFiveCharacters) {
  SiemensDisk disk = Disk(16, 1);
  // The name has 26 letters, one more than is kept, so the Z is lost. The second name shows that
  // leading white space is removed.
  disk.patients[0].name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  disk.patients.push_back({"\tSHORT NAME", {Image(1.0f)}});
  MSiemensVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  EXPECT_STREQ(volume.GetChild(0)->label.c_str(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_STREQ(volume.GetChild(1)->label.c_str(), "SHORT NAME");
}

// Each volume reads its tables with the layouts of its own model, whichever was identified
// last.
TEST_F(MSiemensMediumTest, TwoModelsMountedAtOnceEachUseTheirOwnLayouts) {
  const SiemensDisk somatom = Disk(2, 2);
  SiemensDisk easyVision = Disk(16, 3);
  easyVision.patients[0].name = "EASY";
  ASSERT_TRUE(somatom.AddTo(simulator_, kDrive));
  ASSERT_TRUE(easyVision.AddTo(simulator_, kSecondDrive));
  MSiemensVolume& first = MountDrive(kDrive);
  MSiemensVolume& second = MountDrive(kSecondDrive);
  ASSERT_TRUE(first.Identify());
  ASSERT_TRUE(second.Identify());
  // Both volumes are identified before either is expanded. A layout kept in common would by now be
  // that of model 16 and would misread the tables of the model 2 disk.
  ASSERT_TRUE(first.Expand());
  ASSERT_TRUE(second.Expand());
  EXPECT_STREQ(first.GetChild(0)->label.c_str(), "DOE^JANE");
  EXPECT_STREQ(second.GetChild(0)->label.c_str(), "EASY");
  ASSERT_TRUE(static_cast<MSiemensDirectory*>(first.GetChild(0))->Expand());
  ASSERT_TRUE(static_cast<MSiemensDirectory*>(second.GetChild(0))->Expand());
  ASSERT_EQ(first.GetChild(0)->GetChildCount(), 2u);
  ASSERT_EQ(second.GetChild(0)->GetChildCount(), 3u);
  EXPECT_STREQ(first.GetChild(0)->GetChild(1)->label.c_str(), "CT1 +012.5");
  EXPECT_STREQ(second.GetChild(0)->GetChild(1)->label.c_str(), "CT1 ?");
  EXPECT_EQ(FileAt(*first.GetChild(0), 1)->firstSector, somatom.ImageSector(0, 1));
  EXPECT_EQ(FileAt(*second.GetChild(0), 2)->firstSector, easyVision.ImageSector(0, 2));
}

TEST_F(MSiemensMediumTest, BlankEindeComesFromTheShortLabelChain) {
  SiemensDisk disk = Disk(1, 1);
  disk.chainedEinde = true;
  MSiemensVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  EXPECT_EQ(volume.einde, disk.Einde());  // the last non-zero link before the blank sector
  ASSERT_TRUE(volume.Expand());

  // Sector 32 already reads 0: einde stays four blanks, and no key table lies below it.
  WriteSector(32, std::vector<uint8_t>(512, 0));
  // The first volume has already read its einde, so a new volume on the same drive is needed to
  // see the changed sector.
  MSiemensVolume& again = MountDrive();
  ASSERT_TRUE(again.Identify());
  EXPECT_EQ(again.einde, MSiemensVolume::kBlankEinde);
  EXPECT_FALSE(again.Expand());
}

TEST_F(MSiemensMediumTest, TheShortLabelChainEndsAtTheLastBlock) {
  SiemensDisk disk = Disk(1, 0);
  disk.chainedEinde = true;
  ASSERT_TRUE(simulator_.AddSparseDisk(kDrive, ScsiSimulator::Kind::kOptical, 512, 64));
  std::vector<uint8_t> link(512, 0);
  link[20] = 50;
  for (const auto& [sector, bytes] : disk.Sectors()) {
    if (sector < 64) WriteSector(sector, bytes);
  }
  // Links fill the even sectors from 32 to 62 and none is blank, so nothing but the end of the
  // medium can stop the chain. The einde is then the value of the last link, the 50 stored at byte
  // 20.
  for (uint64_t s = 32; s < 64; s += 2) WriteSector(s, link);
  MSiemensVolume& volume = MountDrive();
  simulator_.ClearLog();
  ASSERT_TRUE(volume.Identify());
  EXPECT_EQ(volume.einde, 50u);
  for (uint32_t sector : SectorsRead(simulator_)) EXPECT_LT(sector, 64u);
}

TEST_F(MSiemensMediumTest, KeyTableSearchGoesNoLowerThanSectorOne) {
  // The distance is how far the key table lies below the einde. The search runs downwards over at
  // most 1023 sectors, so a table 1023 below is found and one 1024 below is not.
  const struct {
    uint32_t keySector;
    uint32_t distance;
    bool found;
  } cases[] = {{2, 1, true}, {100, 1023, true}, {100, 1024, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      SiemensDisk disk = Disk(1, 1);
      disk.keySector = c.keySector;
      disk.keyDistance = c.distance;
      // The label must lie within sectors 2 to 31, but clear of sector 2, where the first case has
      // its key table.
      disk.labelSector = 4;
      ASSERT_TRUE(disk.AddTo(simulator, kDrive));
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MSiemensVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      EXPECT_EQ(volume.Expand(), c.found);
    }
    MAspiLayer::GetDeviceEntries().clear();
    vx::platform::SetScsiTransport(previous);
  }
  // An einde of 3 without a key table: sectors 2 and 1 are searched, then nothing wraps.
  SiemensDisk disk = Disk(1, 0);
  disk.keySector = 0;
  disk.keyDistance = 3;
  std::map<uint64_t, Bytes> sectors = disk.Sectors();
  // Sector 0 is dropped from the generated sectors and written below as a bare VOL1. The disk then
  // has a valid label and an einde of 3, but no key table.
  sectors.erase(0);
  ASSERT_TRUE(simulator_.AddSparseDisk(kDrive, ScsiSimulator::Kind::kWorm, 512, disk.BlockCount()));
  ByteBuilder vol1(512);
  vol1.Text(0, "VOL1", 4);
  WriteSector(0, vol1.Data());
  for (const auto& [sector, bytes] : sectors) WriteSector(sector, bytes);
  MSiemensVolume& volume = MountDrive();
  ASSERT_TRUE(volume.Identify());
  ASSERT_EQ(volume.einde, 3u);
  simulator_.ClearLog();
  EXPECT_FALSE(volume.Expand());
  EXPECT_EQ(SectorsRead(simulator_), (std::vector<uint32_t>{2, 1}));
}

// Disks that are not Siemens disks, or whose tables cannot be used.
TEST_F(MSiemensMediumTest, MalformedDisksAreRefused) {
  const SiemensDisk disk = Disk(1, 1);
  const uint32_t table = disk.ImageTableSector(0);
  ByteBuilder noVol1(512), noVol2(512), hugeTable(512), hugeKeys(512), noDobj(512);
  noVol1.Text(0, "VOL9", 4);
  hugeTable.Text(0, "DOBJ", 4);
  hugeTable.U16LE(12, 60000);  // 60000 records run past the medium's end
  hugeKeys.Text(0, "PKEY", 4);
  hugeKeys.U16LE(12, 60000);
  noDobj.Text(0, "DOB", 3);
  struct Case {
    const char* name;
    uint64_t sector;
    Bytes bytes;
    uint64_t blocks;  // 0: the disk's own
    bool identified;
    bool expanded;
    bool patientExpanded;
  };
  // Each row replaces one sector of a good disk. The flags follow the order of the calls: Identify
  // needs VOL1 and VOL2, the volume's Expand needs the key table, and the patient's Expand needs
  // its image table. A broken image table therefore still leaves the patient listed. In the
  // one-sector case VOL1 is intact, but there is no room for VOL2.
  const Case cases[] = {
      {"no VOL1", 0, noVol1.Data(), 0, false, false, false},
      {"no VOL2 within sectors 2 to 31", disk.labelSector, noVol2.Data(), 0, false, false, false},
      {"medium of one sector", 0, disk.Sectors().at(0), 1, false, false, false},
      {"key table past the medium", disk.keySector, hugeKeys.Data(), 0, true, false, false},
      {"image table without DOBJ", table, noDobj.Data(), 0, true, true, false},
      {"image table past the medium", table, hugeTable.Data(), 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      const uint64_t blocks = c.blocks != 0 ? c.blocks : disk.BlockCount();
      ASSERT_TRUE(simulator.AddSparseDisk(kDrive, ScsiSimulator::Kind::kWorm, 512, blocks));
      for (const auto& [sector, bytes] : disk.Sectors()) {
        if (sector < blocks) simulator.WriteBlocks(kDrive, sector, bytes.data(), bytes.size());
      }
      if (c.sector < blocks) {
        ASSERT_TRUE(simulator.WriteBlocks(kDrive, c.sector, c.bytes.data(), c.bytes.size()));
      }
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MSiemensVolume volume(&device);
      EXPECT_EQ(volume.Identify(), c.identified);
      if (c.identified) {
        EXPECT_EQ(volume.Expand(), c.expanded);
        if (c.expanded) {
          auto* patient = static_cast<MSiemensDirectory*>(volume.GetChild(0));
          EXPECT_EQ(patient->Expand(), c.patientExpanded);
          // A refused table must leave no children behind, not even those from records that could
          // still be read.
          EXPECT_EQ(patient->GetChildCount(), 0u);
        }
      }
    }
    MAspiLayer::GetDeviceEntries().clear();
    vx::platform::SetScsiTransport(previous);
  }
}

TEST_F(MSiemensMediumTest, ImagesWithoutASiemensHeaderAreLeftOutOfTheGroups) {
  SiemensDisk disk = Disk(1, 3);
  disk.patients[0].images[1].data = Bytes(2048, 0x55);
  MSiemensVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  auto* patient = static_cast<MSiemensDirectory*>(volume.GetChild(0));
  ASSERT_TRUE(patient->Expand());
  ASSERT_EQ(patient->GetChildCount(), 3u);
  // The failed Identify leaves the label from the image table in place, and the file stays in the
  // list until the patient is grouped.
  EXPECT_FALSE(FileAt(*patient, 1)->Identify());
  EXPECT_STREQ(FileAt(*patient, 1)->label.c_str(), "CT1 +012.5");
  ASSERT_TRUE(patient->GroupIntoImageSets());
  ASSERT_EQ(patient->GetChildCount(), 1u);
  MTreeNode* group = patient->GetChild(0);
  ASSERT_TRUE(group->HasKind(MTreeNode::kProjectGroup));
  ASSERT_EQ(group->GetChildCount(), 2u);
  EXPECT_EQ(FileAt(*group, 1)->originalIndex, 2);
  // The name comes from the image headers, with the caret turned into a space, and not from the
  // patient table.
  EXPECT_STREQ(static_cast<MMediumEntry*>(group)->outputName.c_str(), "Doe Jane.pat");
  // Grouping again leaves the first grouping in place.
  EXPECT_TRUE(patient->GroupIntoImageSets());
  EXPECT_EQ(patient->GetChild(0), group);
}

TEST_F(MSiemensMediumTest, UncheckedImageReadsNothingFromTheMedium) {
  MSiemensVolume& volume = Mount(Disk(1, 1));
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  auto* patient = static_cast<MSiemensDirectory*>(volume.GetChild(0));
  ASSERT_TRUE(patient->Expand());
  MSiemensFile* file = FileAt(*patient, 0);
  ASSERT_TRUE(file->Identify());
  // The file is identified and has an output name, so the missing check mark is what makes Convert
  // refuse.
  file->outputName = "x.000";
  import_test::ScratchDirectory scratch;
  simulator_.ClearLog();
  EXPECT_FALSE(file->Convert(scratch.File("").c_str()));
  EXPECT_TRUE(simulator_.GetLog().empty());
  // Checked, but its data lies past the medium's end: nothing written.
  file->SetChecked(true);
  // A listed image has at least 10 blocks, which are 20 sectors, so one that starts four sectors
  // before the end cannot be read completely.
  file->firstSector = uint32_t(Disk(1, 1).BlockCount() - 4);
  EXPECT_FALSE(file->Convert(scratch.File("").c_str()));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("x.000")));
}

// Converts the disk's only patient and checks every image file pixel for pixel and the
// project's list of images.
void ExpectConvertedProject(MSiemensVolume& volume, const std::vector<Pixels>& expected,
                            const char* id) {
  // The caller needs to have identified the volume, but not expanded it. Grouping comes before the
  // check mark and the mode, because both are set on the volume and have to reach the groups below
  // it; the group converted here is never set directly.
  ASSERT_TRUE(volume.GroupIntoImageSets());
  volume.SetChecked(true);
  volume.SetConversionMode(MMediumEntry::kModeMinimal);
  import_test::ScratchDirectory scratch;
  auto* patient = static_cast<MMediumEntry*>(volume.GetChild(0));
  ASSERT_EQ(patient->GetChildCount(), 1u);
  auto* group = static_cast<MMediumEntry*>(patient->GetChild(0));
  ASSERT_TRUE(group->Convert(scratch.File("").c_str()));
  const std::string directory = scratch.File(group->outputName.c_str());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string path =
        directory + "/" +
        MImageSetList::ImageFileNameOf(group->fileNameBase.c_str(), uint32_t(i)).c_str();
    MImageFile written;
    ASSERT_TRUE(written.OpenRead(MFileName(path.c_str())));
    ASSERT_GT(written.ReadImageHeader(), 0);
    EXPECT_EQ(import_test::Text(written, MImageFile::kId), id);
    // This holds for disks whose images have their index as location; other positions would need
    // their own list of expected values.
    EXPECT_FLOAT_EQ(import_test::Float(written, MImageFile::kSlicePos), float(i));
    MCompressedImage image;
    ASSERT_TRUE(written.ReadImage(image));
    ASSERT_TRUE(image.Expand());
    ASSERT_EQ(image.GetPlain()->GetRows(), expected[i].rows);
    ASSERT_EQ(image.GetPlain()->GetColumns(), expected[i].columns);
    for (uint32_t p = 0; p < expected[i].values.size(); ++p) {
      ASSERT_EQ(image.GetPlain()->GetPixel(p), expected[i].values[p]) << p;
    }
  }
  MProjectData project;
  const std::string base = MImageSetList::PatientFileBase(group->label.c_str()).c_str();
  // The project file lies beside the images and is named after the patient's label, while the
  // image names are built from fileNameBase and the index.
  ASSERT_TRUE(project.Read(MFileName((directory + "/" + base + ".vpj").c_str())));
  ASSERT_EQ(project.ImageFiles().size(), expected.size());
  ASSERT_TRUE(project.ReadImages());
  std::vector<float> positions;
  for (size_t i = 0; i < expected.size(); ++i) positions.push_back(float(i));
  EXPECT_EQ(project.SlicePositions(), positions);
}

TEST_F(MSiemensMediumTest, ConvertsTheMediumIntoAProjectPixelForPixel) {
  MSiemensVolume& volume = Mount(Disk(6, 3));
  ASSERT_TRUE(volume.Identify());
  ExpectConvertedProject(volume, std::vector<Pixels>(3, Pixels::Pattern(40, 48)), "MIN");
}

// The images on the disk are the files dcmtk makes from the elements' dump.
TEST_F(MSiemensMediumTest, ConvertsImagesThatDcmtkWrote) {
  if (!import_test::HasTool("/usr/bin/dump2dcm")) {
    GTEST_SKIP() << "dcmtk is not installed (tools/setup installs it)";
  }
  import_test::ScratchDirectory scratch;
  SiemensDisk disk = Disk(10, 0);
  std::vector<Pixels> expected;
  for (int i = 0; i < 2; ++i) {
    SiemensFile file;
    // The two images get different pattern arguments, 1000 and 1001, whereas Image() gives its
    // images equal pixels, which would hide a swap.
    file.pixels = Pixels::Pattern(24, 20, uint16_t(1000 + i));
    file.location = std::to_string(i);
    expected.push_back(file.pixels);
    const std::string dump = scratch.File("image.dump"), made = scratch.File("image.dcm");
    {
      // The inner block closes the dump, so its text is completely on disk before dump2dcm reads
      // it.
      std::ofstream out(dump);
      out << file.DumpText();
    }
    std::string output;
    // The options make a bare data set: -F leaves out the file meta information, +ti writes
    // implicit VR little endian and -g removes the group lengths. +l raises the longest line that
    // dump2dcm accepts.
    ASSERT_EQ(
        import_test::RunCommand(
            "/usr/bin/dump2dcm -F +ti -g +l 100000 '" + dump + "' '" + made + "'", output, made),
        0)
        << output;
    SiemensImageRecord image;
    // The bytes are taken into memory at once, because the next round writes to the same two file
    // names.
    image.data = import_test::ReadFileBytes(made);
    disk.patients[0].images.push_back(image);
  }
  MSiemensVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ExpectConvertedProject(volume, expected, "MIN");
}

#ifdef VX_HAVE_LIBISCSI
// The same disk as a file served by tgtd, identified, listed and converted over iSCSI. Skipped
// where tgtd cannot start.
TEST(SiemensMediumOnTgtTest, ConvertsTheMediumIntoAProjectPixelForPixel) {
  import_test::TgtDiskSession session;
  const SiemensDisk disk = Disk(2, 3);
  {
    // The served file is a flat copy of the disk with sector n at byte n * 512, so sector 3 starts
    // at 1536. Sectors the generator does not list read as zeros.
    std::vector<uint8_t> bytes(disk.BlockCount() * 512, 0);
    for (const auto& [sector, data] : disk.Sectors()) {
      std::copy(data.begin(), data.end(), bytes.begin() + std::ptrdiff_t(sector * 512));
    }
    std::ofstream out(session.ImagePath(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  if (!session.Serve(4)) {
    // A server that cannot start is a reason to skip, but a session that did log in and then
    // failed is an error and must not be hidden by the skip.
    ASSERT_FALSE(session.LoggedIn());
    GTEST_SKIP() << "tgtd could not start here";
  }
  MScsiDiskDevice& device = session.Device();
  // The device belongs to the session, which is declared first and so outlives the volume.
  MSiemensVolume volume(&device);
  ASSERT_TRUE(volume.Identify());
  EXPECT_EQ(volume.model, 2);
  ExpectConvertedProject(volume, std::vector<Pixels>(3, Pixels::Pattern(40, 48)), "MIN");
}
#endif  // VX_HAVE_LIBISCSI

}  // namespace
