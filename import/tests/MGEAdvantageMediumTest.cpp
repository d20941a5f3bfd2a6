/*
 * Checks that a GE Advantage medium is recognised, listed, grouped and converted. GEAdvantageDisk
 * describes the images and puts them on a simulated SCSI drive, which MGEAdvantageVolume reads
 * through an MScsiDiskDevice. Identify() comes first, Expand() lists the series with their images,
 * GroupIntoImageSets() gathers the images into project groups, and Convert() writes out what is
 * checked. Two disk layouts are covered, one that follows cluster records and the "ODB_Stuff" one,
 * with damaged records for both. The conversion check is shared with a test that serves the same
 * disk over iSCSI.
 */
#include "import/MGEAdvantageMedium.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageRun.h"
#include "imaging/MImageVolume.h"
#include "import/MAspiLayer.h"
#include "import/MScsiDiskDevice.h"
#include "import/testing/GEAdvantageMediumWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/tests/ScsiTestSupport.h"
#include "platform/MessageBoxService.h"
#include "project/MProjectData.h"
#include "scene/MGreyWindow12.h"

#ifdef VX_HAVE_LIBISCSI
#include "import/tests/TgtDiskSession.h"
#endif

namespace {

using namespace vx::import::testing;
using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;

constexpr ScsiAddress kDrive{0, 3, 0};

MMediumEntry* Child(MTreeNode& node, size_t i) {
  return static_cast<MMediumEntry*>(node.GetChild(i));
}

// Two series: HEAD with two images, NECK with one.
GEAdvantageDisk ConversionDisk() {
  GEAdvantageDisk disk;
  // The second argument becomes the slice position and so the order in the project; the {1, 2} and
  // {3} in ExpectConvertedMedium() depend on it.
  disk.images = {PatternImage("HEAD", 1), PatternImage("HEAD", 2), PatternImage("NECK", 3)};
  return disk;
}

// Groups and converts the identified volume of ConversionDisk() in mode Minimal: each series'
// project holds image files that match pixel for pixel and reads back with its images in order
// of position, their sizes and their pixels through the project's grey window.
void ExpectConvertedMedium(MGEAdvantageVolume& volume) {
  // Nothing here calls Expand(), so the listing has to happen on the way to the groups. The check
  // mark and the mode are set on the volume afterwards, when the groups exist, and must reach the
  // images below, because an unchecked image is not converted.
  ASSERT_TRUE(volume.GroupIntoImageSets());
  volume.SetChecked(true);
  volume.SetConversionMode(MMediumEntry::kModeMinimal);
  import_test::ScratchDirectory scratch;
  ASSERT_EQ(volume.GetChildCount(), 2u);
  const Pixels expected = Pixels::Pattern(16, 16);
  const struct {
    const char* name;
    std::vector<float> positions;
  } series[] = {{"DOE JANE HEAD", {1, 2}}, {"DOE JANE NECK", {3}}};
  for (size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(series[s].name);
    const std::string name = series[s].name;
    ASSERT_EQ(Child(volume, s)->GetChildCount(), 1u);
    MMediumEntry* group = Child(*Child(volume, s), 0);
    ASSERT_TRUE(group->HasKind(MTreeNode::kProjectGroup));
    EXPECT_EQ(std::string(group->outputName.c_str()), name + ".pat");
    ASSERT_TRUE(group->Convert(scratch.File("").c_str()));
    std::vector<std::string> images;
    for (size_t k = 0; k < series[s].positions.size(); ++k) {
      images.push_back(name + ".00" + std::to_string(k));
      SCOPED_TRACE(images.back());
      MImageFile written;
      ASSERT_TRUE(
          written.OpenRead(MFileName(scratch.File(name + ".pat/" + images.back()).c_str())));
      ASSERT_GT(written.ReadImageHeader(), 0);
      EXPECT_EQ(import_test::Text(written, MImageFile::kId), "MIN");
      MCompressedImage image;
      ASSERT_TRUE(written.ReadImage(image));
      ASSERT_TRUE(image.Expand());
      ASSERT_EQ(image.GetPlain()->GetRows(), 16);
      for (uint32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(image.GetPlain()->GetPixel(i), expected.values[i]) << i;
      }
    }

    // The project reads back with its series: the images in order of position, the sizes and
    // the pixels through the project's grey window.
    MProjectData project;
    ASSERT_TRUE(project.Read(MFileName(scratch.File(name + ".pat/" + name + ".vpj").c_str())));
    std::vector<std::string> listed;
    for (const MString& file : project.ImageFiles()) listed.push_back(file.c_str());
    EXPECT_EQ(listed, images);
    ASSERT_TRUE(project.ReadImages());
    EXPECT_EQ(project.SlicePositions(), series[s].positions);
    EXPECT_TRUE(project.MissingFiles().empty());
    const MImageVolume* loaded = project.FindVolume();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSize(0), 16);
    EXPECT_EQ(loaded->GetSize(1), 16);
    ASSERT_EQ(loaded->GetSize(2), uint16_t(images.size()));
    const MGreyWindow12& window = *project.GreyWindow().Get();
    for (uint16_t z = 0; z < loaded->GetSize(2); ++z) {
      for (uint16_t r = 0; r < 16; ++r) {
        // The volume keeps the rows the other way up: image row 0 is in run 15 and row 15 in run
        // 0.
        const MImageRun* run = loaded->GetRun(uint16_t(15 - r), z);
        ASSERT_NE(run, nullptr);
        for (int x = 0; x < 16; ++x) {
          // A run stores only the values from GetFirst() to GetLast(); a pixel outside them, or in
          // a run without values, counts as 0. With a first of 3 and a last of 10, x = 5 reads
          // value 2 and x = 2 gives 0.
          const bool held = run->HasValues() && x >= run->GetFirst() && x <= run->GetLast();
          const uint8_t value = held ? run->GetValues()[x - run->GetFirst()] : 0;
          // The volume holds grey values after the window and not the file's pixels, so the
          // expected pixel goes through the same window first.
          ASSERT_EQ(value, window.DisplayOf(expected.At(r, x))) << z << " " << r << " " << x;
        }
      }
    }
  }
}

// Holds the layer, the device and the volume of a test. The volume is given a plain pointer to the
// device, so the member order matters: destruction runs backwards, volume first, then device, then
// layer. Tests that need another medium fill simulator_ themselves and call MountDrive().
class MGEAdvantageMediumTest : public SimulatedScsiTest {
 protected:
  // The drive with `disk`, ready, and a volume on it.
  MGEAdvantageVolume& Mount(const GEAdvantageDisk& disk) {
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a reference cannot do.
    EXPECT_TRUE(disk.AddTo(simulator_, kDrive));
    return MountDrive();
  }
  MGEAdvantageVolume& MountDrive() {
    layer_ = std::make_unique<MAspiLayer>();
    device_ = std::make_unique<MScsiDiskDevice>(MScsiDevice(kDrive.adapter, kDrive.target, 0));
    device_->Inquiry();
    volume_ = std::make_unique<MGEAdvantageVolume>(device_.get());
    return *volume_;
  }
  void WriteSector(uint64_t sector, const std::vector<uint8_t>& bytes) {
    // A failed ASSERT leaves only this helper, so the calling test goes on. The bytes need not
    // fill a whole block: the dictionary test passes a short text.
    ASSERT_TRUE(simulator_.WriteBlocks(kDrive, sector, bytes.data(), bytes.size()));
  }

  std::unique_ptr<MAspiLayer> layer_;
  std::unique_ptr<MScsiDiskDevice> device_;
  std::unique_ptr<MGEAdvantageVolume> volume_;
};

// A match must lie wholly inside the limit: nine characters at 23 end at 32, so a limit of 32
// finds them and 31 does not. Empty text matches at 0 even when no bytes may be searched.
TEST(SearchBytesTest, FindsTheWholeTextWithinTheFirstBytes) {
  uint8_t sector[64] = {};
  std::memcpy(sector + 23, "ODB_Stuff", 9);
  EXPECT_EQ(SearchBytes(sector, "ODB_Stuff", 32), 23);
  EXPECT_EQ(SearchBytes(sector, "ODB_Stuff", 31), -1);
  EXPECT_EQ(SearchBytes(sector, "", 0), 0);
  EXPECT_EQ(SearchBytes(sector, "ODB_Stuffs", 64), -1);
}

TEST_F(MGEAdvantageMediumTest, ClusterLayoutListsPatientsAndSeries) {
  GEAdvantageDisk disk;
  disk.images = {PatternImage("HEAD", 1), PatternImage("HEAD", 2), PatternImage("HEAD", 3),
                 PatternImage("NECK", 4), PatternImage("NECK", 5)};
  // Puts the jump after the second image, inside HEAD, so the listing has to follow it to find the
  // third image and all of NECK.
  disk.jumpAfter = 2;
  MGEAdvantageVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  EXPECT_STREQ(volume.label.c_str(), "VEXSIM: GE-Advantage");
  EXPECT_STREQ(volume.outputName.c_str(), "GE-Advantage");
  EXPECT_EQ(device_->sectorSize, 512u);
  ASSERT_TRUE(volume.Expand());
  ASSERT_EQ(volume.GetChildCount(), 2u);
  EXPECT_STREQ(volume.GetChild(0)->label.c_str(), "DOE JANE HEAD");
  EXPECT_STREQ(volume.GetChild(1)->label.c_str(), "DOE JANE NECK");
  ASSERT_EQ(volume.GetChild(0)->GetChildCount(), 3u);
  ASSERT_EQ(volume.GetChild(1)->GetChildCount(), 2u);
  uint16_t index = 0;
  for (size_t d = 0; d < 2; ++d) {
    for (size_t i = 0; i < volume.GetChild(d)->GetChildCount(); ++i) {
      auto* file = dynamic_cast<MGEAdvantageFile*>(volume.GetChild(d)->GetChild(i));
      ASSERT_NE(file, nullptr);
      // The index counts through the whole medium and does not restart with a series: HEAD gets 0
      // to 2 and NECK 3 and 4. That is why it also serves as the index into disk.images.
      EXPECT_EQ(file->originalIndex, index++);
      EXPECT_EQ(file->dataSize, disk.images[file->originalIndex].data.size());
    }
  }
  EXPECT_STREQ(volume.GetChild(1)->GetChild(0)->label.c_str(), "CT (+4.00)");
  // A second expand adds nothing.
  EXPECT_TRUE(volume.Expand());
  EXPECT_EQ(volume.GetChildCount(), 2u);
}

TEST_F(MGEAdvantageMediumTest, DictionaryOffsetsCountFromTheirRecord) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kDrive, ScsiSimulator::Kind::kWorm, 512, 100));
  // A line gives a name, an offset, two further columns and the record the offset counts from. loc
  // is 40 within HDR, which starts at 1000, so its offset is 1040; patname has NONE there and
  // keeps 7. The heading and the blank line make no entry, which leaves 3.
  std::string text =
      "DDIC heading\nHDR\t1000\ta\tb\t\n\nloc\t40\ta\tb\tHDR\npatname\t7\ta\tb\tNONE\n";
  WriteSector(10, std::vector<uint8_t>(text.begin(), text.end()));
  MGEAdvantageVolume& volume = MountDrive();
  ASSERT_TRUE(device_->TestUnitReady());
  ASSERT_TRUE(volume.ReadDictionary(10));
  EXPECT_EQ(volume.dictionary.size(), 3u);
  EXPECT_EQ(volume.fieldOffsets[MGEAdvantageVolume::kLocation], 1040u);
  EXPECT_EQ(volume.fieldOffsets[MGEAdvantageVolume::kPatientName], 7u);
  EXPECT_EQ(volume.fieldOffsets[MGEAdvantageVolume::kSeriesDescription],
            MGEAdvantageVolume::kNoOffset);
  ASSERT_NE(volume.FindDictionaryEntry("HDR"), nullptr);
  EXPECT_EQ(volume.FindDictionaryEntry("HDR")->offset, 1000u);
  // 6144 bytes without a NUL end at their end.
  WriteSector(10, std::vector<uint8_t>(6144, 'a'));
  EXPECT_TRUE(volume.ReadDictionary(10));
  EXPECT_EQ(volume.dictionary.size(), 0u);
}

TEST_F(MGEAdvantageMediumTest, UnequalPixelSizesSkipTheImage) {
  GEAdvantageDisk disk;
  disk.images = {PatternImage("HEAD", 1), PatternImage("HEAD", 2), PatternImage("HEAD", 3)};
  disk.images[1].pixelSizeY = 0.25f;
  MGEAdvantageVolume& volume = Mount(disk);
  // Collects message boxes so that the test can read their text; it has to be in place before
  // Expand(), which raises the one expected here.
  vx::platform::ScriptMessageBoxSink sink;
  vx::platform::ScopedMessageBoxSink scoped(sink);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  ASSERT_EQ(sink.Boxes().size(), 1u);
  EXPECT_EQ(sink.Boxes()[0].text,
            "Pixel size of image 1 is not equal in X- and Y- direction. Skipping file.");
  ASSERT_EQ(volume.GetChild(0)->GetChildCount(), 2u);
  // A skipped image uses up no index: the third image on the disk, at position 3, takes index 1,
  // the same number the message gave for the one left out.
  EXPECT_EQ(static_cast<MMediumFileEntry*>(volume.GetChild(0)->GetChild(1))->originalIndex, 1);
  EXPECT_STREQ(volume.GetChild(0)->GetChild(1)->label.c_str(), "CT (+3.00)");
}

// Cluster disks whose walk fails: the entries made before stay.
TEST_F(MGEAdvantageMediumTest, MalformedClusterDisksEndTheWalk) {
  struct Case {
    const char* name;
    uint64_t sector;  // where the record goes (after the first image's at 22)
    std::vector<uint8_t> record;
  };
  std::vector<uint8_t> self(1024, 0), unknown(1024, 0), outside(1024, 0);
  std::memcpy(self.data(), "NCFA", 4);
  // Bytes 8 to 11 hold the next address in bytes, highest byte first. The 0x7F in the top byte of
  // the "outside" record therefore means 0x7F000000 / 512, sector 4161536.
  self[8] = 0, self[9] = 0, self[10] = 0x30, self[11] = 0x00;  // 12288 / 512 = 24: itself
  std::memcpy(unknown.data(), "JUNK", 4);
  std::memcpy(outside.data(), "NCFA", 4);
  outside[8] = 0x7F;  // far past the last block
  const Case cases[] = {{"next cluster pointing to itself", 24, self},
                        {"unknown tag", 24, unknown},
                        {"next cluster outside the medium", 24, outside}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh simulator for each case, so that no record is carried over into the next. The
    // transport is global, so the earlier one is kept to be put back.
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    GEAdvantageDisk disk;
    disk.images = {PatternImage("HEAD", 1)};
    ASSERT_TRUE(disk.AddTo(simulator, kDrive));
    ASSERT_TRUE(simulator.WriteBlocks(kDrive, c.sector, c.record.data(), c.record.size()));
    {
      // The inner scope ends the volume, the device and the layer while this simulator is still
      // the transport.
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MGEAdvantageVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      EXPECT_FALSE(volume.Expand());
      ASSERT_EQ(volume.GetChildCount(), 1u);
      EXPECT_EQ(volume.GetChild(0)->GetChildCount(), 1u);
    }
    vx::platform::SetScsiTransport(previous);
  }
}

TEST_F(MGEAdvantageMediumTest, NextClusterAddressGivesTheSector) {
  GEAdvantageDisk disk;
  disk.images = {PatternImage("HEAD", 1), PatternImage("HEAD", 2)};
  disk.jumpAfter = 1;
  disk.jumpSectors = 20;  // the NCFA at 24 holds (24 + 20) × 512
  MGEAdvantageVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  // Drops the commands sent by Identify(), so a read of sector 44 found in the log must come from
  // Expand().
  simulator_.ClearLog();
  ASSERT_TRUE(volume.Expand());
  EXPECT_EQ(volume.GetChild(0)->GetChildCount(), 2u);
  bool read44 = false;
  for (const auto& command : simulator_.GetLog()) {
    // 0x08 is the READ(6) command, which carries the lowest byte of its block address in byte 3;
    // sector 24 + 20 = 44 fits in that byte.
    if (command.cdb[0] == 0x08 && command.cdb[3] == 44) read44 = true;
  }
  EXPECT_TRUE(read44);
}

TEST_F(MGEAdvantageMediumTest, OdbLayoutEndsWithSuccessAtTheBlankEnd) {
  GEAdvantageDisk disk;
  disk.odbLayout = true;
  disk.images = {PatternImage("HEAD", 1, 7), PatternImage("HEAD", 2, 8),
                 PatternImage("BODY", 3, 9)};
  MGEAdvantageVolume& volume = Mount(disk);
  // A second record of image 8 in its directory: ignored.
  const std::map<uint64_t, Bytes> sectors = disk.Sectors();
  // Sectors 38 and 39 hold the record of image 8. The copy at 42 names the same image again, and
  // HEAD must still list two.
  Bytes again = sectors.at(38);
  again.insert(again.end(), sectors.at(39).begin(), sectors.at(39).end());
  WriteSector(42, again);
  ASSERT_TRUE(volume.Identify());
  EXPECT_EQ(volume.layout, 0);
  ASSERT_TRUE(volume.Expand());
  ASSERT_EQ(volume.GetChildCount(), 2u);
  ASSERT_EQ(volume.GetChild(0)->GetChildCount(), 2u);
  auto* second = static_cast<MGEAdvantageFile*>(volume.GetChild(0)->GetChild(1));
  // In this layout the index is the image number given to PatternImage(), here 8, and not a
  // running count as on a cluster disk.
  EXPECT_EQ(second->originalIndex, 8);
  // The first image's size is rounded up to whole sectors: 1025 bytes would take (1025 + 511) /
  // 512 = 3.
  EXPECT_EQ(second->dataSector, 30740u + (disk.images[0].data.size() + 511) / 512 + 1);
}

TEST_F(MGEAdvantageMediumTest, UnrecognisedOrEmptyDrives) {
  ASSERT_TRUE(simulator_.AddSparseDisk(kDrive, ScsiSimulator::Kind::kWorm, 512, 100));
  MGEAdvantageVolume& volume = MountDrive();
  EXPECT_FALSE(volume.Identify());
  simulator_.SetMediumLoaded(kDrive, false);
  EXPECT_FALSE(volume.Identify());
  EXPECT_STREQ(volume.label.c_str(), "VEXSIM : No medium");
}

TEST_F(MGEAdvantageMediumTest, ConvertsTheMediumIntoProjectsPixelForPixel) {
  MGEAdvantageVolume& volume = Mount(ConversionDisk());
  ASSERT_TRUE(volume.Identify());
  ExpectConvertedMedium(volume);
}

TEST_F(MGEAdvantageMediumTest, UncheckedImageReadsNothingFromTheMedium) {
  GEAdvantageDisk disk;
  disk.images = {PatternImage("HEAD", 1)};
  MGEAdvantageVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  auto* file = static_cast<MGEAdvantageFile*>(volume.GetChild(0)->GetChild(0));
  file->outputName = "x.000";
  import_test::ScratchDirectory scratch;
  simulator_.ClearLog();
  EXPECT_FALSE(file->Convert(scratch.File("").c_str()));
  // An empty log shows that the check mark is looked at before the device is touched.
  EXPECT_TRUE(simulator_.GetLog().empty());
  // Checked, but its data does not begin with "IMGF": nothing written.
  file->SetChecked(true);
  file->dataSector += 1;
  EXPECT_FALSE(file->Convert(scratch.File("").c_str()));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("x.000")));
}

TEST_F(MGEAdvantageMediumTest, GroupingKeepsTheFirstGroupingAndDropsWhatItDoesNotTake) {
  GEAdvantageDisk disk;
  disk.images = {PatternImage("HEAD", 1), PatternImage("HEAD", 2)};
  MGEAdvantageVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  MTreeNode* series = volume.GetChild(0);
  // This is a plain file entry and not an MGEAdvantageFile. Grouping removes it from the series
  // altogether, so the group is the only child left.
  series->AddChild(std::make_unique<MMediumFileEntry>("not of this family"));
  auto* directory = static_cast<MGEAdvantageDirectory*>(series);
  ASSERT_TRUE(directory->GroupIntoImageSets());
  ASSERT_EQ(series->GetChildCount(), 1u);
  MTreeNode* group = series->GetChild(0);
  ASSERT_EQ(group->GetChildCount(), 2u);
  EXPECT_STREQ(Child(*group, 1)->outputName.c_str(), "DOE JANE HEAD.001");
  // Grouping twice is allowed: the second call returns true and keeps the same group object with
  // its two images.
  EXPECT_TRUE(directory->GroupIntoImageSets());
  EXPECT_EQ(series->GetChild(0), group);
  EXPECT_EQ(group->GetChildCount(), 2u);

  // Having children to look at is enough for true, even when they are all dropped; a directory
  // that starts without children gives false.
  MGEAdvantageDirectory empty(device_.get());
  empty.AddChild(std::make_unique<MMediumFileEntry>("not of this family"));
  EXPECT_TRUE(empty.GroupIntoImageSets());
  EXPECT_EQ(empty.GetChildCount(), 0u);
  MGEAdvantageDirectory none(device_.get());
  EXPECT_FALSE(none.GroupIntoImageSets());
}

// "ODB_Stuff" disks with a bad record after images 7 and 8 of HEAD (records at 36 and 38).
TEST_F(MGEAdvantageMediumTest, MalformedOdbRecordsArePassedOver) {
  GEAdvantageDisk disk;
  disk.odbLayout = true;
  disk.images = {PatternImage("HEAD", 1, 7), PatternImage("HEAD", 2, 8)};
  const std::map<uint64_t, Bytes> sectors = disk.Sectors();
  // A record spans two sectors, so 36 and 37 are joined into one valid record; the variants below
  // change only the text at offset 300.
  Bytes record = sectors.at(36);
  record.insert(record.end(), sectors.at(37).begin(), sectors.at(37).end());
  // The digits after DSF01 are the image number: 99999 is above 65535, x is no digit, and 00012
  // asks for image 12, which has no data on this disk.
  Bytes outOfRange = record;
  std::memcpy(outOfRange.data() + 300, "DSF0199999", 10);
  Bytes noDigits = record;
  std::memcpy(noDigits.data() + 300, "DSF01x", 6);
  Bytes newImage = record;
  std::memcpy(newImage.data() + 300, "DSF0100012", 10);
  std::string text = "\n\n\nODB\nse_desc\t1000\tx\t4\t\n";
  Bytes dictionary(text.begin(), text.end());
  struct Case {
    const char* name;
    std::vector<std::pair<uint64_t, Bytes>> records;
    uint64_t blocks;  // 0: the disk's own
    bool expanded;
  };
  // Sector 40 comes right behind the record of image 8 at 38 and 39. In the third case the
  // dictionary goes to 40 and the image to 52, which is 12 sectors or 6144 bytes on, the length
  // used in the dictionary test. The last two cases differ only in the size of the medium:
  // reaching its end is accepted, giving up with sectors still left is a failure.
  const Case cases[] = {
      {"image number above 65535", {{40, outOfRange}}, 0, true},
      {"image number without digits", {{40, noDigits}}, 0, true},
      {"field outside its record", {{40, dictionary}, {52, newImage}}, 0, true},
      {"no IMGF before the end of the medium", {{40, newImage}}, 0, true},
      {"no IMGF within the searched sectors", {{40, newImage}}, 40000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      // The sectors are written one by one, without AddTo(), so that a case can choose a larger
      // medium. The bad records go last and overwrite what is already there.
      const uint64_t blocks = c.blocks != 0 ? c.blocks : disk.BlockCount();
      ASSERT_TRUE(simulator.AddSparseDisk(kDrive, ScsiSimulator::Kind::kWorm, 512, blocks));
      for (const auto& [sector, bytes] : sectors) {
        ASSERT_TRUE(simulator.WriteBlocks(kDrive, sector, bytes.data(), bytes.size()));
      }
      for (const auto& [sector, bytes] : c.records) {
        ASSERT_TRUE(simulator.WriteBlocks(kDrive, sector, bytes.data(), bytes.size()));
      }
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MGEAdvantageVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      EXPECT_EQ(volume.Expand(), c.expanded);
      ASSERT_EQ(volume.GetChildCount(), 1u);
      EXPECT_EQ(volume.GetChild(0)->GetChildCount(), 2u);
    }
    vx::platform::SetScsiTransport(previous);
  }
}

TEST_F(MGEAdvantageMediumTest, ConversionModeChoosesThePreset) {
  GEAdvantageDisk disk;
  disk.images = {PatternImage("HEAD", 1)};
  MGEAdvantageVolume& volume = Mount(disk);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  auto* file = static_cast<MGEAdvantageFile*>(volume.GetChild(0)->GetChild(0));
  file->SetChecked(true);
  import_test::ScratchDirectory scratch;
  // The same file is converted once for each mode, so the output name gets a new number every
  // time. Only the id follows the mode; the original index and the image name must come out the
  // same.
  const struct {
    uint32_t mode;
    const char* id;
  } cases[] = {{MMediumEntry::kModeCT, "CT"},
               {MMediumEntry::kModeMR, "MR"},
               {MMediumEntry::kModeMinimal, "MIN"},
               {7, "CT"}};  // another mode keeps the reader's preset
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    file->SetConversionMode(c.mode);
    file->outputName = ("image." + std::to_string(n++)).c_str();
    ASSERT_TRUE(file->Convert(scratch.File("").c_str()));
    MImageFile written;
    ASSERT_TRUE(written.OpenRead(MFileName(scratch.File(file->outputName.c_str()).c_str())));
    ASSERT_GT(written.ReadImageHeader(), 0);
    EXPECT_EQ(import_test::Text(written, MImageFile::kId), c.id);
    EXPECT_EQ(import_test::UShort(written, MImageFile::kOriginalIndex), 0);
    EXPECT_EQ(import_test::Text(written, MImageFile::kImageName), "CT (+1.00)");
  }
}

#ifdef VX_HAVE_LIBISCSI
// The same disk as a file of 512-byte blocks served by tgtd, identified, listed and converted
// over iSCSI. Skipped where tgtd cannot start.
TEST(GEAdvantageMediumOnTgtTest, ConvertsTheMediumIntoProjectsPixelForPixel) {
  import_test::TgtDiskSession session;
  const GEAdvantageDisk disk = ConversionDisk();
  // The backing file is written before Serve(), which offers it as the disk, and to the full block
  // count.
  ASSERT_TRUE(disk.Disk().WriteFile(session.ImagePath(), disk.BlockCount()));
  if (!session.Serve(4)) {
    ASSERT_FALSE(session.LoggedIn());
    GTEST_SKIP() << "tgtd could not start here";
  }
  // The device belongs to the session, which is declared before the volume and so outlives it.
  MScsiDiskDevice& device = session.Device();
  MGEAdvantageVolume volume(&device);
  ASSERT_TRUE(volume.Identify());
  EXPECT_EQ(device.blockLength, 512u);
  ExpectConvertedMedium(volume);
}
#endif  // VX_HAVE_LIBISCSI

}  // namespace
