/*
 * Checks the reading of GE-YMS disks, from the label in the first sector to converted projects. A
 * YmsDisk is laid out as sectors and served by a simulated optical drive, while a YmsLayout
 * reports where each part was put. Identify finds the directory sector; Expand follows the chains
 * of directory records and reads the study list, and each study then lists its images from its
 * image file. Pixels lie in separate data files, found by name through the volume's directory. One
 * shared check compares converted pixels with their source, for the simulator and for tgtd alike.
 */
#include "import/MGEYmsMedium.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "import/MAspiLayer.h"
#include "import/MConvertResult.h"
#include "import/MScsiDiskDevice.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/testing/YMSMediumWriter.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/tests/ScsiTestSupport.h"
#include "platform/MessageBoxService.h"
#include "project/MProjectData.h"

#ifdef VX_HAVE_LIBISCSI
#include "import/tests/TgtDiskSession.h"
#endif

namespace {

using namespace vx::import::testing;
using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;

constexpr ScsiAddress kDrive{0, 4, 0};

// A square image, 16 by 16 unless a size is given. Images of one study that differ in size end up
// in separate projects, so the tests keep the default where they expect one.
YmsImage Image(float position, uint16_t size = 16) {
  YmsImage image;
  // The reader adds 1000; the conversion keeps values up to 4095.
  image.file.pixels = Pixels::Pattern(size, size, 3000);
  image.file.tablePosition = position;
  return image;
}

// Makes one image for each position, in the order given. The position later identifies the image
// through its label and slice position.
YmsStudy Study(const std::string& name, std::vector<float> positions) {
  YmsStudy study;
  study.name = name;
  for (float position : positions) study.images.push_back(Image(position));
  return study;
}

// Two studies: HEAD with three images, NECK with two; directory records of one file each.
YmsDisk TwoStudies() {
  YmsDisk disk;
  disk.studies = {Study("HEAD", {1, 2, 3}), Study("NECK", {4, 5})};
  // With one file to a record, the two IMG files and the two PIX files each need a second
  // directory record. That gives the tests chains to follow: one WR, two IMG and two PIX records,
  // five in all.
  disk.filesPerRecord = 1;
  return disk;
}

// A 50-byte file entry.
Bytes Entry(const std::string& name, const std::string& extension, uint32_t first,
            uint32_t sectors) {
  // The entry holds the name in bytes 0 to 7, the extension from byte 8, the first sector at 12
  // and the number of sectors at 16, both with the high byte first.
  ByteBuilder b(MGEYmsFileRecord::kEntryBytes);
  b.Text(0, name, 8);
  b.Text(8, extension, 4);
  b.U32BE(12, first);
  b.U32BE(16, sectors);
  return b.Data();
}

class MGEYmsMediumTest : public SimulatedScsiTest {
 protected:
  MGEYmsVolume& Mount(const SparseDisk& disk) {
    EXPECT_TRUE(YmsDisk::AddTo(disk, simulator_, kDrive));
    return MountDrive();
  }
  MGEYmsVolume& MountDrive() {
    // The old volume goes before the device it points to is replaced, so that a test can mount
    // more than once.
    volume_.reset();
    layer_ = std::make_unique<MAspiLayer>();
    device_ = std::make_unique<MScsiDiskDevice>(MScsiDevice(kDrive.adapter, kDrive.target, 0));
    device_->Inquiry();
    volume_ = std::make_unique<MGEYmsVolume>(device_.get());
    return *volume_;
  }
  // These casts aren't checked. They hold for a volume that has been expanded but not grouped, as
  // grouping puts project groups between a study and its images.
  static MGEYmsStudy& StudyAt(MTreeNode& volume, size_t i) {
    return *static_cast<MGEYmsStudy*>(volume.GetChild(i));
  }
  static MGEYmsImageFile& ImageAt(MTreeNode& study, size_t i) {
    return *static_cast<MGEYmsImageFile*>(study.GetChild(i));
  }

  // Destroyed in reverse order: the volume before the device it uses, and the device before the
  // layer.
  std::unique_ptr<MAspiLayer> layer_;
  std::unique_ptr<MScsiDiskDevice> device_;
  std::unique_ptr<MGEYmsVolume> volume_;
};

TEST_F(MGEYmsMediumTest, ListsTheStudiesAndImagesOfTheStudyList) {
  const YmsDisk disk = TwoStudies();
  // Filled in by Disk with the sectors the writer chose, so the test compares with the real layout
  // and not with fixed numbers.
  YmsLayout layout;
  MGEYmsVolume& volume = Mount(disk.Disk(&layout));
  ASSERT_TRUE(volume.Identify());
  EXPECT_STREQ(volume.label.c_str(), "VEXSIM: GE-YMS");
  EXPECT_STREQ(volume.outputName.c_str(), "GE_YMS");
  EXPECT_EQ(volume.directorySector, layout.directorySector);
  EXPECT_EQ(device_->sectorSize, 256u);
  ASSERT_TRUE(volume.Expand());
  // WR, two IMG and two PIX records on their chains; none in the tree.
  EXPECT_EQ(volume.directoryRecords.size(), 5u);
  ASSERT_EQ(volume.GetChildCount(), 2u);

  // Trailing blanks of the directory, name and extension fields do not count.
  const MGEYmsFileRecord* list = volume.FindFile("WR.STUDY.VR");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->firstSector, layout.studyList);
  // Each of the two studies has a record of 512 bytes, which is two sectors of 256. The second
  // study's record therefore starts at studyList + 2.
  EXPECT_EQ(list->sectorCount, 4u);
  EXPECT_EQ(list->dataSize, 4u * 256);
  // The full name of directory, name and extension has to match; leaving out the extension finds
  // nothing.
  EXPECT_EQ(volume.FindFile("WR.STUDY"), nullptr);

  // The image file fields IMG, 000012 and RA name IMG.0000120.RA.
  MGEYmsStudy& head = StudyAt(volume, 0);
  EXPECT_STREQ(head.label.c_str(), "HEAD");
  EXPECT_STREQ(head.outputName.c_str(), "HEAD");
  EXPECT_STREQ(head.sourceName.c_str(), "IMG.0000120.RA");
  EXPECT_EQ(head.firstSector, layout.imageFiles[0]);
  EXPECT_EQ(head.studyRecordSector, layout.studyList);
  EXPECT_EQ(head.imageCount, 3);
  EXPECT_EQ(StudyAt(volume, 1).studyRecordSector, layout.studyList + 2);
  ASSERT_TRUE(head.Expand());
  ASSERT_EQ(head.GetChildCount(), 3u);
  // The pixels of a study's images follow one another in its data file, each starting on a sector
  // boundary. With 600 bytes an image would take (600 + 255) / 256 = 3 sectors.
  uint32_t pixelSector = layout.dataFiles[0];
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const MGEYmsImageFile& image = ImageAt(head, i);
    const size_t pixels = disk.studies[0].images[i].file.Encode().size();
    EXPECT_EQ(image.originalIndex, i);
    // An image record has 1024 bytes, which is four sectors, so image 2 has its record at sector 8
    // of the image file.
    EXPECT_EQ(image.imageRecordSector, layout.imageFiles[0] + 4 * i);
    EXPECT_EQ(image.studyRecordSector, layout.studyList);
    // An image starts with its study's record, so all images of a study share this first sector.
    // The pixels have a sector number of their own.
    EXPECT_EQ(image.firstSector, layout.studyList);
    EXPECT_EQ(image.pixelDataSector, pixelSector);
    EXPECT_EQ(image.pixelDataLength, pixels);
    // An image is put together from three places: the study record of 512 bytes, the image record
    // of 1024 and the pixels.
    EXPECT_EQ(image.dataSize, 512 + 1024 + pixels);
    EXPECT_STREQ(image.sourceName.c_str(), "PIX.DATA0012.PX");
    pixelSector += uint32_t((pixels + 255) / 256);
  }
  EXPECT_STREQ(ImageAt(head, 1).label.c_str(), "CT (+2.00)");
  // A second expand adds nothing.
  EXPECT_TRUE(volume.Expand());
  EXPECT_EQ(volume.GetChildCount(), 2u);
}

TEST_F(MGEYmsMediumTest, DirectoryRecordListsItsFilesUpToTheFirstWithoutASector) {
  struct Case {
    const char* name;
    // A first sector of 0 marks the end of the entries. Entries behind it aren't listed, even
    // though the test fills them with valid data.
    uint32_t emptyEntry;  // the entry whose first sector is 0 (9: none)
    size_t files;
  };
  const Case cases[] = {{"third entry empty", 2, 2},
                        {"first entry empty", 0, 0},
                        {"all nine entries, nothing after the 512 bytes", 9, 9}};
  // Blocks of 512 bytes, while the records count sectors of 256. Sector numbers have to be halved
  // to get the block.
  ASSERT_TRUE(simulator_.AddSparseDisk(kDrive, ScsiSimulator::Kind::kOptical, 512, 64));
  MountDrive();
  ASSERT_TRUE(device_->TestUnitReady());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two blocks long, so that the entry written across byte 512 really is on the disk and a
    // reader going too far would find it.
    ByteBuilder record(1024);
    record.U32BE(0, 0);
    record.Text(6, "DIR     ", 8);
    for (uint32_t j = 0; j < 9; ++j) {
      // Entries start at byte 16 and are 50 bytes long. Nine of them end at 16 + 9 * 50 = 466; a
      // tenth would end at 516, past the record's 512 bytes.
      record.Raw(16 + 50 * j,
                 Entry("F" + std::to_string(j), "EXT", j == c.emptyEntry ? 0 : 100 + j, 3));
    }
    // What would be a tenth entry straddles the record's end and the next sector.
    record.Raw(466, Entry("TENTH", "X", 500, 1));
    ASSERT_TRUE(simulator_.WriteBlocks(kDrive, 10, record.Data().data(), 1024));
    MGEYmsDirectoryRecord directory(device_.get());
    ASSERT_TRUE(directory.InitFromRecord(record.Data().data()));
    EXPECT_STREQ(directory.label.c_str(), "DIR");
    directory.firstSector = 20;  // block 10 of 512 bytes
    // A directory that lists no file reports failure, as in the case where the first entry is
    // already empty.
    EXPECT_EQ(directory.Expand(), c.files > 0);
    ASSERT_EQ(directory.GetChildCount(), c.files);
    if (c.files > 0) {
      EXPECT_STREQ(directory.GetChild(0)->label.c_str(), "DIR.F0.EXT");
      EXPECT_EQ(static_cast<MGEYmsFileRecord*>(directory.GetChild(0))->firstSector, 100u);
    }
    if (c.files == 9) {
      EXPECT_STREQ(directory.GetChild(8)->label.c_str(), "DIR.F8.EXT");
    }
    // Asking again whether the directory can expand drops the files listed before, and the answer
    // is yes even where the last expand found none.
    EXPECT_TRUE(directory.CanExpand());
    EXPECT_EQ(directory.GetChildCount(), 0u);
  }
}

// Image records against a data file "PIX.DATA.PX" of 100 sectors from sector 1000.
TEST(MGEYmsImageRecordTest, PixelsLieWithinTheirDataFile) {
  // Neither the volume nor its records have a device. InitFromRecord works from the bytes passed
  // in and the directory in memory, so no drive is needed.
  MGEYmsVolume volume(nullptr);
  auto directory = std::make_unique<MGEYmsDirectoryRecord>(nullptr);
  ByteBuilder name(512);
  name.Text(6, "PIX", 8);
  ASSERT_TRUE(directory->InitFromRecord(name.Data().data()));
  auto file = std::make_unique<MGEYmsFileRecord>(nullptr);
  // The directory takes ownership in the next step. This reference stays valid and lets the end of
  // the test give the same entry a larger size.
  MGEYmsFileRecord& data = *file;
  directory->AddChild(std::move(file));
  ASSERT_TRUE(data.InitFromRecord(Entry("DATA", "PX", 1000, 100).data()));
  volume.directoryRecords.push_back(std::move(directory));

  struct Case {
    const char* name;
    const char* signature;
    const char* dataName;
    uint32_t sector;
    uint32_t length;
    bool listed;
    uint32_t pixelSector;
  };
  // The file covers sectors 1000 to 1099. From sector 98, 512 bytes fill its last two sectors
  // exactly; from 99, 257 bytes would need a sector more than there is. In 32 bits, 1000 +
  // 0xFFFFFFFF wraps to 999, and 1536 + 0xFFFFFA00 wraps to 0, so bounds checks on sums cut to 32
  // bits would see small, harmless values.
  const Case cases[] = {
      {"sector 5 counts from the file's first sector", "!IMG", "DATA", 5, 600, true, 1005},
      {"pixels ending at the file's end", "!IMG", "DATA", 98, 512, true, 1098},
      {"no image signature", "!IMX", "DATA", 5, 600, false, 0},
      {"data file not in the directory", "!IMG", "OTHER", 5, 600, false, 0},
      {"pixels past the file's end", "!IMG", "DATA", 99, 257, false, 0},
      {"pixel sector past the file", "!IMG", "DATA", 0xFFFFFFFF, 1, false, 0},
      {"a length that wraps 1536 + length in 32 bits", "!IMG", "DATA", 0, 0xFFFFFA00, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuilder record(1024);
    record.Text(0, c.signature, 4);
    // A negative position shows that the label keeps the sign: "MR (-12.50)". The four bytes at
    // 150 give the "MR", without their blanks.
    record.FloatBE(84, -12.5f);
    record.Text(150, "MR  ", 4);
    record.U32BE(538, c.length);
    record.Text(554, "PIX     ", 8);
    record.Text(562, c.dataName, 8);
    record.Text(570, "PX", 2);
    record.U32BE(572, c.sector);
    MGEYmsImageFile image(nullptr);
    // Has to be set before InitFromRecord, which looks up the data file in this volume's directory
    // to turn the relative sector into one on the disk.
    image.volume = &volume;
    ASSERT_EQ(image.InitFromRecord(record.Data().data()), c.listed);
    if (!c.listed) continue;
    EXPECT_EQ(image.pixelDataSector, c.pixelSector);
    EXPECT_EQ(image.pixelDataLength, c.length);
    EXPECT_EQ(image.ImageBytes(), 1536u + c.length);
    EXPECT_STREQ(image.sourceName.c_str(), "PIX.DATA.PX");
    EXPECT_STREQ(image.label.c_str(), "MR (-12.50)");
  }

  // In a data file large enough the wrapping length is listed, and its bytes count in 64 bits.
  ASSERT_TRUE(data.InitFromRecord(Entry("DATA", "PX", 1000, 0x01000000).data()));
  // The file now has 0x01000000 sectors of 256 bytes, which is 2^32 bytes and enough for a length
  // of 0xFFFFFA00. The sector at byte 572 stays 0, so the pixels start with the file.
  ByteBuilder record(1024);
  record.Text(0, "!IMG", 4);
  record.U32BE(538, 0xFFFFFA00);
  record.Text(554, "PIX", 8);
  record.Text(562, "DATA", 8);
  record.Text(570, "PX", 2);
  MGEYmsImageFile image(nullptr);
  image.volume = &volume;
  ASSERT_TRUE(image.InitFromRecord(record.Data().data()));
  // 1536 is 0x600, and 0xFFFFFA00 + 0x600 is exactly 2^32. In 32 bits the result would be 0.
  EXPECT_EQ(image.ImageBytes(), uint64_t(1) << 32);
}

// Disks the walk must not believe: each case changes bytes of the two-study disk.
TEST_F(MGEYmsMediumTest, MalformedDisksEndTheirWalks) {
  const YmsDisk disk = TwoStudies();
  YmsLayout layout;
  const SparseDisk good = disk.Disk(&layout);
  // Directory records: [0] WR, [1] [2] IMG and [3] [4] PIX (the files of HEAD, then NECK).
  const uint64_t wr = layout.directoryRecords[0] * 256ull,
                 img = layout.directoryRecords[1] * 256ull,
                 pix = layout.directoryRecords[3] * 256ull, list = layout.studyList * 256ull,
                 directory = layout.directorySector * 256ull;
  // The start of HEAD's image file. Its records follow every 1024 bytes, so image0 + 1024 is the
  // record of the second image.
  const uint64_t image0 = layout.imageFiles[0] * 256ull;
  const auto u32 = [](uint32_t value) {
    ByteBuilder b(4);
    b.U32BE(0, value);
    return b.Data();
  };
  const auto u16 = [](uint16_t value) { return Bytes{uint8_t(value >> 8), uint8_t(value)}; };
  // Copies the letters without the terminating NUL, so only those bytes of a field change and the
  // rest keep their old content.
  const auto text = [](const char* t) { return Bytes(t, t + std::strlen(t)); };
  struct Case {
    const char* name;
    // Positions count bytes from the start of the disk, whatever the size of its blocks.
    std::vector<std::pair<uint64_t, Bytes>> changes;  // (byte position, bytes)
    bool identified;
    bool expanded;
    std::vector<size_t> images;  // listed per study
    // Checked after a failed expand as well: a chain that leads off the medium at its last record
    // still leaves the five records read before it.
    size_t records;              // directory records read
  };
  // A directory record starts with the sector of the next one, and its first entry lies at 16, so
  // + 16 + 16 is that entry's number of sectors. Two sectors for the study list leave one study of
  // the two. Eight for HEAD's image file leave two records of four sectors, whatever the study's
  // image count says. An image record without its signature ends the study: with the second one
  // damaged, the good third isn't listed either, giving {1, 2}.
  const Case cases[] = {
      {"label without ODMP", {{0, text("ODMX")}}, false, false, {}, 0},
      {"chain pointing back to its own record",
       {{wr, u32(uint32_t(wr / 256))}},
       true,
       true,
       {3, 2},
       5},
      {"chain pointing back to its first record",
       {{img + 512, u32(uint32_t(img / 256))}},
       true,
       true,
       {3, 2},
       5},
      {"second chain into records listed already",
       {{directory + 26 + 16 * 5, u32(uint32_t(pix / 256))}},
       true,
       true,
       {3, 2},
       5},
      {"directory sector past the medium", {{12, u32(0x7F000000)}}, true, false, {}, 0},
      {"chain leading past the medium", {{pix + 512, u32(0x7F000000)}}, true, false, {}, 5},
      {"study record past the study list's sectors", {{wr + 16 + 16, u32(2)}}, true, true, {3}, 5},
      {"no study list", {{wr + 16, text("STUDIES")}}, true, false, {}, 5},
      {"image count above the image file's records",
       {{list + 218, u16(7)}, {img + 16 + 16, u32(8)}},
       true,
       true,
       {2, 2},
       5},
      {"image file of a study not in the directory",
       {{list + 512 + 234, text("999999")}},
       true,
       true,
       {3},
       5},
      {"data file not in the directory", {{pix + 16, text("NODATA")}}, true, true, {0, 2}, 5},
      {"image record without its signature",
       {{image0 + 1024, text("!IMX")}},
       true,
       true,
       {1, 2},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh copy, so the changes of one don't reach the next.
    SparseDisk changed = good;
    for (const auto& [position, bytes] : c.changes) changed.Put(position, 1, bytes);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    ASSERT_TRUE(YmsDisk::AddTo(changed, simulator, kDrive));
    {
      MAspiLayer layer;
      MScsiDiskDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MGEYmsVolume volume(&device);
      EXPECT_EQ(volume.Identify(), c.identified);
      if (c.identified) {
        EXPECT_EQ(volume.Expand(), c.expanded);
        EXPECT_EQ(volume.directoryRecords.size(), c.records);
        ASSERT_EQ(volume.GetChildCount(), c.images.size());
        for (size_t s = 0; s < c.images.size(); ++s) {
          // The result isn't checked, as a study may end up with no images; the child count that
          // follows is what matters.
          StudyAt(volume, s).Expand();
          EXPECT_EQ(volume.GetChild(s)->GetChildCount(), c.images[s]) << s;
        }
      }
    }
    vx::platform::SetScsiTransport(previous);
  }
}

// HEAD's three images in one project; NECK's two differ in size and make two projects.
YmsDisk ConversionDisk() {
  YmsDisk disk = TwoStudies();
  // 24 by 20 against the 16 by 16 of the first image. The two can't share a project, and unequal
  // sides would also show rows and columns being swapped.
  disk.studies[1].images[1].file.pixels = Pixels::Pattern(24, 20, 3000);
  return disk;
}

// Groups and converts the identified volume of ConversionDisk under the Minimal preset: the
// image files hold the images' pixels and the projects list them.
void ExpectConvertedMedium(MGEYmsVolume& volume) {
  // The expected pixels and positions come from a second build of the same disk. The caller must
  // therefore have mounted ConversionDisk and nothing else.
  const YmsDisk disk = ConversionDisk();
  // The volume has only been identified so far. Grouping lists the studies and their images
  // itself, so no Expand comes first.
  ASSERT_TRUE(volume.GroupIntoImageSets());
  // Checks must be set after grouping, so that they reach the groups and images that grouping
  // arranged.
  volume.SetChecked(true);
  volume.SetConversionMode(MMediumEntry::kModeMinimal);
  import_test::ScratchDirectory scratch;
  const struct {
    size_t study;
    const char* group;
    const char* project;         // named after the patient
    std::vector<size_t> images;  // per project group, the images of the study
  } expected[] = {
      {0, "HEAD", "HEAD", {0, 1, 2}}, {1, "NECK", "NECK", {0}}, {1, "NECK01", "NECK", {1}}};
  ASSERT_EQ(volume.GetChildCount(), 2u);
  ASSERT_EQ(volume.GetChild(0)->GetChildCount(), 1u);
  ASSERT_EQ(volume.GetChild(1)->GetChildCount(), 2u);
  // Counts the groups taken from each study. The two NECK rows thus get groups 0 and 1 of the
  // second study, which is why the rows have to stand in group order.
  size_t groupIndex[2] = {0, 0};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.group);
    MTreeNode* study = volume.GetChild(e.study);
    auto* group = static_cast<MMediumEntry*>(study->GetChild(groupIndex[e.study]++));
    ASSERT_TRUE(group->HasKind(MTreeNode::kProjectGroup));
    EXPECT_STREQ(group->outputName.c_str(), (std::string(e.group) + ".pat").c_str());
    ASSERT_TRUE(group->Convert(scratch.File("").c_str()));
    MProjectData project;
    const std::string directory = scratch.File(std::string(e.group) + ".pat/");
    // The folder and the project file can differ in name: NECK's second group goes to NECK01.pat,
    // but the project in it is still NECK.vpj.
    ASSERT_TRUE(project.Read(MFileName((directory + e.project + ".vpj").c_str())));
    ASSERT_EQ(project.ImageFiles().size(), e.images.size());
    for (size_t k = 0; k < e.images.size(); ++k) {
      const YmsImage& source = disk.studies[e.study].images[e.images[k]];
      const std::string name = project.ImageFiles()[k].c_str();
      SCOPED_TRACE(name);
      MImageFile written;
      ASSERT_TRUE(written.OpenRead(MFileName((directory + name).c_str())));
      ASSERT_GT(written.ReadImageHeader(), 0);
      EXPECT_EQ(import_test::Text(written, MImageFile::kId), "MIN");
      EXPECT_EQ(import_test::Text(written, MImageFile::kPatientName),
                e.study == 0 ? "HEAD" : "NECK");
      // The index counts within the study and not within the group. The only image of NECK01
      // therefore has 1.
      EXPECT_EQ(import_test::UShort(written, MImageFile::kOriginalIndex), int(e.images[k]));
      EXPECT_FLOAT_EQ(import_test::Float(written, MImageFile::kSlicePos),
                      source.file.tablePosition);
      MCompressedImage image;
      ASSERT_TRUE(written.ReadImage(image));
      ASSERT_TRUE(image.Expand());
      // Compared with Expected and not with the raw pattern, as the reader changes the stored
      // values by its offset.
      const Pixels pixels = source.file.Expected();
      ASSERT_EQ(image.GetPlain()->GetRows(), pixels.rows);
      ASSERT_EQ(image.GetPlain()->GetColumns(), pixels.columns);
      for (uint32_t i = 0; i < pixels.values.size(); ++i) {
        ASSERT_EQ(image.GetPlain()->GetPixel(i), pixels.values[i]) << i;
      }
    }
  }
}

TEST_F(MGEYmsMediumTest, ConvertsTheMediumIntoProjectsPixelForPixel) {
  MGEYmsVolume& volume = Mount(ConversionDisk().Disk());
  ASSERT_TRUE(volume.Identify());
  ExpectConvertedMedium(volume);
}

// A study named to climb out of the chosen folder is converted below it under its cleaned name;
// an output name that would still leave it is refused with a box naming the study.
TEST_F(MGEYmsMediumTest, AStudyNameNeverLeadsOutOfTheImportFolder) {
  YmsDisk disk;
  disk.studies = {Study("../../escape", {1, 2})};
  MGEYmsVolume& volume = Mount(disk.Disk());
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.GroupIntoImageSets());
  volume.SetConversionMode(MMediumEntry::kModeMinimal);
  import_test::ScratchDirectory scratch;
  // Two levels deep, so that a study written to ../../escape would still land inside the scratch
  // directory, where the scan below finds it and reports it.
  const std::string target = scratch.File("a/b/target");
  std::filesystem::create_directories(target);
  volume.SetChecked(true);
  ASSERT_TRUE(volume.Convert(target.c_str()));
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.File(""))) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // rfind with the start 0 matches only at the beginning of the path, so this asks whether the
    // file lies below the target.
    EXPECT_EQ(entry.path().string().rfind(target + "/", 0), 0u) << entry.path();
  }
  // Two images and at least a project file. Without this the scan would also pass if nothing had
  // been written.
  EXPECT_GT(files, 2u);
  EXPECT_TRUE(std::filesystem::is_directory(target + "/GE_YMS/escape"));

  vx::platform::ScriptMessageBoxSink boxes;
  vx::platform::ScopedMessageBoxSink scoped(boxes);
  for (const char* name : {"..", ".", "../up", "a/b"}) {
    SCOPED_TRACE(name);
    // Overrides the cleaned name that the volume gave the study. This reaches the second barrier,
    // the check in Convert itself.
    StudyAt(volume, 0).outputName = name;
    volume.SetChecked(true);
    const MConvertResult result = StudyAt(volume, 0).Convert(scratch.File("refused/t").c_str());
    EXPECT_EQ(result.GetOutcome(), MConvertResult::Outcome::kFailed);
    EXPECT_STREQ(result.GetReason(),
                 "The name of ../../escape leads out of the import folder. It is not converted.");
    EXPECT_TRUE(boxes.Boxes().empty()) << "the caller shows the reason";
    // The parent of the target doesn't exist beforehand. That it is still absent shows that the
    // name is refused before any folder is made.
    EXPECT_FALSE(std::filesystem::exists(scratch.File("refused")));
  }
}

TEST_F(MGEYmsMediumTest, UncheckedImageReadsNothingAndAFailedOneWritesNothing) {
  YmsLayout layout;
  MGEYmsVolume& volume = Mount(TwoStudies().Disk(&layout));
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  MGEYmsStudy& head = StudyAt(volume, 0);
  ASSERT_TRUE(head.Expand());
  MGEYmsImageFile& image = ImageAt(head, 0);
  image.outputName = "x.000";
  import_test::ScratchDirectory scratch;
  simulator_.ClearLog();
  EXPECT_FALSE(image.Convert(scratch.File("").c_str()));
  // Each image on a disk is read by its sector, so an unchecked one can be skipped without a
  // command. On a tape its file would have to be read past.
  EXPECT_TRUE(simulator_.GetLog().empty());
  // Checked, but its header was never read: nothing written.
  MGEYmsImageFile& unread = ImageAt(head, 1);
  unread.outputName = "y.001";
  unread.SetChecked(true);
  EXPECT_FALSE(unread.Convert(scratch.File("").c_str()));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("y.001")));
  // Checked, with pixels that end before the image does: nothing written.
  image.SetChecked(true);
  // Identify reads the header and creates the reader that the image keeps for its conversion. The
  // checks on that reader further down depend on this step.
  ASSERT_TRUE(image.Identify());
  // Eight bytes can't hold the 256 pixels that the header announces, so the conversion fails after
  // reading and before writing.
  image.pixelDataLength = 8;
  EXPECT_FALSE(image.Convert(scratch.File("").c_str()));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("x.000")));
  // The kept reader is detached from the freed bytes.
  ASSERT_NE(image.reader, nullptr);
  EXPECT_EQ(image.reader->GetSource(), nullptr);
  // Bytes beyond the read limit are not asked for.
  image.pixelDataLength = 0xFFFFFA00;
  // Clears the commands of the failed conversion before it. The log then shows that the length
  // alone, close to 2^32, stops the next one before a read is sent.
  simulator_.ClearLog();
  EXPECT_FALSE(image.Convert(scratch.File("").c_str()));
  EXPECT_TRUE(simulator_.GetLog().empty());
}

TEST_F(MGEYmsMediumTest, ACopyOfTheVolumeFindsFilesInItsOwnDirectory) {
  MGEYmsVolume& volume = Mount(TwoStudies().Disk());
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  std::unique_ptr<MTreeNode> copy = volume.Clone();
  // The original is destroyed before the copy is used. A study still pointing to the old volume
  // would then look up its files in freed memory.
  volume_.reset();
  auto& copied = static_cast<MGEYmsVolume&>(*copy);
  EXPECT_EQ(copied.directoryRecords.size(), 5u);
  MGEYmsStudy& neck = StudyAt(copied, 1);
  // Cloning must turn the back pointers of the studies to the new volume. The images that a copied
  // study lists later take the same volume from it.
  EXPECT_EQ(neck.volume, &copied);
  ASSERT_TRUE(neck.Expand());
  EXPECT_EQ(neck.GetChildCount(), 2u);
  EXPECT_EQ(ImageAt(neck, 0).volume, &copied);
  EXPECT_NE(copied.FindFile("PIX.DATA0013.PX"), nullptr);
}

TEST_F(MGEYmsMediumTest, UnrecognisedOrEmptyDrives) {
  // Nothing is written to the 100 blocks, so the drive has a readable medium without a YMS label.
  ASSERT_TRUE(simulator_.AddSparseDisk(kDrive, ScsiSimulator::Kind::kOptical, 512, 100));
  MGEYmsVolume& volume = MountDrive();
  EXPECT_FALSE(volume.Identify());
  simulator_.SetMediumLoaded(kDrive, false);
  EXPECT_FALSE(volume.Identify());
  // An empty drive also fails to identify, but its label says why, so a user can tell it from a
  // disk of another kind.
  EXPECT_STREQ(volume.label.c_str(), "VEXSIM : No medium");
}

#ifdef VX_HAVE_LIBISCSI
// The same disk as a file of 512-byte blocks served by tgtd, identified, listed and converted
// over iSCSI. Skipped where tgtd cannot start.
TEST(GEYmsMediumOnTgtTest, ConvertsTheMediumIntoProjectsPixelForPixel) {
  import_test::TgtDiskSession session;
  const SparseDisk disk = ConversionDisk().Disk();
  // The image file must be complete before Serve, as the daemon serves what it finds at that path.
  ASSERT_TRUE(disk.WriteFile(session.ImagePath(), YmsDisk::BlockCount(disk)));
  if (!session.Serve(7)) {
    // Skipping is allowed only when no login took place. If the daemon was reached and something
    // failed after that, the test fails here.
    ASSERT_FALSE(session.LoggedIn());
    GTEST_SKIP() << "tgtd could not start here";
  }
  MScsiDiskDevice& device = session.Device();
  MGEYmsVolume volume(&device);
  ASSERT_TRUE(volume.Identify());
  EXPECT_EQ(device.blockLength, 512u);
  // The same relation as on the simulator: two sectors of 256 bytes to each block of 512, so the
  // sector numbers in the records mean the same on both.
  EXPECT_EQ(device.sectorSize, 256u);
  ExpectConvertedMedium(volume);
}
#endif  // VX_HAVE_LIBISCSI

}  // namespace
