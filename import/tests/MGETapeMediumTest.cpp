/*
 * Checks the reading of GE tapes, from recognising the medium to the project files written on
 * disk. A GETape describes exams, series and images; its partitions of records and filemarks go
 * into a simulated SCSI drive, over which a layer, a tape device and a volume are built in that
 * order. The volume is identified, then expanded into series, whose images are grouped and
 * converted. The tape's position carries over from one step to the next, so several tests check
 * the commands sent or where the tape stands. The last test takes the same path over iSCSI with
 * tgtd.
 */
#include "import/MGETapeMedium.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageVolume.h"
#include "import/MAspiLayer.h"
#include "import/MScsiTapeDevice.h"
#include "import/testing/GETapeWriter.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/tests/ReaderTestSupport.h"
#include "import/tests/ScsiTestSupport.h"
#include "project/MProjectData.h"

#ifdef VX_HAVE_LIBISCSI
#include "import/tests/IscsiTransport.h"
#include "platform/tests/TgtTarget.h"
#endif

namespace {

using namespace vx::import::testing;
using vx::platform::ScsiAddress;
using vx::platform::ScsiSimulator;

constexpr ScsiAddress kDrive{0, 4, 0};

// Each image its own pixels and table position, so that a file read under another image's
// name shows.
Pixels PixelsOf(int16_t number) { return Pixels::Pattern(16, 16, uint16_t(1000 + 97 * number)); }

// The image number also becomes the table position, so a converted file's slice position tells
// which image it came from. TapeImage(3) has the position 3.0 and a pattern made from 1000 + 97 *
// 3 = 1291.
GETapeImage TapeImage(int16_t number) {
  GeImageFile file;
  file.layout = GeImageFile::kDat;
  file.pixels = PixelsOf(number);
  file.tablePosition = float(number);
  return GETapeImage{number, file.Write()};
}

// Builds one exam with one series whose index entries follow the order given. Tests pass numbers
// out of order, such as {7, 3, 5}, to see that the reader sorts them. A number is also the place
// of the image's file among the image files on the tape.
GETape TapeWith(const std::vector<int16_t>& numbers, bool labelled = false) {
  GETape tape;
  tape.labelled = labelled;
  tape.exams.resize(1);
  tape.exams[0].series.resize(1);
  for (int16_t n : numbers) tape.exams[0].series[0].images.push_back(TapeImage(n));
  return tape;
}

std::string Hex(const std::vector<uint8_t>& cdb) {
  std::string text;
  // Room for a blank, two hex digits and the terminating NUL. The first byte gets no blank, so the
  // bytes 08 and 00 give "08 00".
  char byte[4];
  for (uint8_t b : cdb) {
    std::snprintf(byte, sizeof byte, "%s%02X", text.empty() ? "" : " ", b);
    text += byte;
  }
  return text;
}

// Gives each test a mounted volume on the base class's simulator_. Tests that run several cases
// don't use Mount; they build a simulator, a layer and a device for each case.
class MGETapeMediumTest : public SimulatedScsiTest {
 protected:
  MGETapeVolume& Mount(const GETape& tape) { return Mount(tape, tape.Partitions()); }
  MGETapeVolume& Mount(const GETape& tape, const std::vector<GETape::Partition>& partitions) {
    // EXPECT and not ASSERT, as ASSERT returns without a value and can't be used in a function
    // that returns a reference. The tape must be in the drive before the device is asked about
    // itself.
    EXPECT_TRUE(tape.AddTo(simulator_, kDrive, partitions));
    layer_ = std::make_unique<MAspiLayer>();
    device_ = std::make_unique<MScsiTapeDevice>(MScsiDevice(kDrive.adapter, kDrive.target, 0));
    device_->Inquiry();
    volume_ = std::make_unique<MGETapeVolume>(device_.get());
    return *volume_;
  }
  // The cast isn't checked: the child must exist and be an MMediumEntry, so callers check the
  // child count first or know the tape they mounted.
  static MMediumEntry* At(MTreeNode& node, size_t i) {
    return static_cast<MMediumEntry*>(node.GetChild(i));
  }
  // The opcodes sent since the log was cleared.
  std::vector<uint8_t> Opcodes() const {
    std::vector<uint8_t> opcodes;
    for (const auto& command : simulator_.GetLog()) opcodes.push_back(command.cdb[0]);
    return opcodes;
  }
  // The series' project group after grouping, every image unchecked.
  MMediumEntry* Group(MGETapeVolume& volume) {
    // The order is fixed: Identify recognises the tape, Expand reads the index and lists the
    // series, and only then is there a series to group. Grouping puts a project group between the
    // series and its images, so the images are children of the returned entry.
    EXPECT_TRUE(volume.Identify());
    EXPECT_TRUE(volume.Expand());
    auto* series = static_cast<MGETapeSeriesDirectory*>(volume.GetChild(0));
    EXPECT_TRUE(series->GroupIntoImageSets());
    // The images of a test tape share one size and series, so they form a single group. A tape
    // that split into more groups would fail here rather than have a test convert only part of it.
    EXPECT_EQ(series->GetChildCount(), 1u);
    return At(*series, 0);
  }

  // Members are destroyed in the reverse of this order: the volume first, as it holds a plain
  // pointer to the device, then the device, then the layer.
  std::unique_ptr<MAspiLayer> layer_;
  std::unique_ptr<MScsiTapeDevice> device_;
  std::unique_ptr<MGETapeVolume> volume_;
};

TEST_F(MGETapeMediumTest, ListsSeriesAndImagesInImageNumberOrder) {
  for (bool labelled : {false, true}) {
    SCOPED_TRACE(labelled ? "labelled" : "unlabelled");
    ScsiSimulator simulator;
    // The former transport is put back only after the inner block has ended, so the volume, the
    // device and the layer are gone before their simulator stops being the transport.
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      GETape tape = TapeWith({7, 3, 5}, labelled);
      // The expected output names are GE_ and the first four letters of this text in capitals:
      // "GENESIS" gives GE_GENE and "Advantage" gives GE_ADVA.
      tape.mediumText = labelled ? "GENESIS" : "Advantage";
      // A second series in the first exam and one in a second exam. The volume lists all three
      // side by side, with the exam only as part of the label and not as a level of the tree.
      tape.exams[0].series.push_back(GETapeSeries{12, {TapeImage(0)}});
      tape.exams.push_back(GETapeExam{"SECOND EXAM", "MR", {GETapeSeries{4, {TapeImage(1)}}}});
      ASSERT_TRUE(tape.AddTo(simulator, kDrive));
      MAspiLayer layer;
      MScsiTapeDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      ASSERT_TRUE(device.Inquiry());
      auto volume = std::make_unique<MGETapeVolume>(&device);
      // The sector size is in place before Identify. It is also the length of each tape read: the
      // read commands checked further down ask for 00 20 00, which is 8192 bytes.
      EXPECT_EQ(device.sectorSize, 8192u);
      ASSERT_TRUE(volume->Identify());
      EXPECT_EQ(volume->labelled, labelled ? 1 : 0);
      EXPECT_STREQ(volume->label.c_str(),
                   labelled ? "VEXSIM: GE HiLight Advantage" : "VEXSIM: GE Advantage");
      EXPECT_STREQ(volume->outputName.c_str(), labelled ? "GE_GENE" : "GE_ADVA");
      ASSERT_TRUE(volume->Expand());
      ASSERT_EQ(volume->GetChildCount(), 3u);
      EXPECT_STREQ(volume->GetChild(0)->label.c_str(), "EXAM 4711 CT series 1");
      EXPECT_STREQ(volume->GetChild(1)->label.c_str(), "EXAM 4711 CT series 12");
      EXPECT_STREQ(volume->GetChild(2)->label.c_str(), "SECOND EXAM MR series 4");
      EXPECT_EQ(volume->GetChild(0)->isContainer, 0);
      // The index was read and the tape left at the images.
      uint32_t partition = 9;
      uint64_t object = 0;
      ASSERT_TRUE(simulator.GetTapePosition(kDrive, partition, object));
      EXPECT_EQ(partition, 0u);
      // An unlabelled tape keeps its index in partition 1, so the images start at object 0 of
      // partition 0. A labelled tape has everything in one partition, where 14 objects, seven of
      // them filemarks, come before the images.
      EXPECT_EQ(object, labelled ? 14u : 0u);

      // A copy of the tree stays whole without the volume it was made from.
      std::unique_ptr<MTreeNode> copy = volume->Clone();
      // The series read their image records from an index held by shared pointer. With the volume
      // gone, the copy's series can be expanded only if they hold that index themselves.
      volume.reset();
      MTreeNode& series = *copy->GetChild(0);
      ASSERT_TRUE(series.Expand());
      ASSERT_EQ(series.GetChildCount(), 3u);
      const char* labels[] = {"CT (3)", "CT (5)", "CT (7)"};
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(series.GetChild(i)->label.c_str(), labels[i]);
        // The original index is the image number from the tape's index, giving 3, 5 and 7, and not
        // the place in the sorted list, which would be 0, 1 and 2.
        EXPECT_EQ(static_cast<MGETapeFile*>(series.GetChild(i))->originalIndex, 3 + 2 * i);
      }
      ASSERT_TRUE(copy->GetChild(2)->Expand());
      EXPECT_STREQ(copy->GetChild(2)->GetChild(0)->label.c_str(), "MR (1)");
      // A second expand adds nothing.
      EXPECT_TRUE(series.Expand());
      EXPECT_EQ(series.GetChildCount(), 3u);
    }
    vx::platform::SetScsiTransport(previous);
  }
}

TEST_F(MGETapeMediumTest, SortIsStableOnTheSignedImageNumber) {
  auto index = std::make_shared<MGeTapeIndex>();
  // The sorted numbers are -2, 0, 5, 5, 32767. Read as unsigned, -2 would be 65534 and come last;
  // the two fives show whether equal numbers keep their order.
  const int16_t numbers[] = {5, -2, 5, 0, 32767};
  for (int16_t n : numbers) {
    MGeTapeIndexA record;
    record.imageNumber = n;
    index->images.push_back(record);
  }
  // Sorting needs only the records of the index, so neither the series nor its files have a device
  // here.
  MGETapeSeriesDirectory series(nullptr, index, -1);
  for (int32_t i = 0; i < 5; ++i) {
    auto file = std::make_unique<MGETapeFile>(nullptr, index, i);
    // The label holds the place before the sort. After it the labels read 1, 3, 0, 2, 4: record 1
    // holds -2, record 3 holds 0, records 0 and 2 hold the fives in their first order, and record
    // 4 holds 32767.
    file->label.Format("%d", int(i));
    series.AddChild(std::move(file));
  }
  series.SortByImageNumber();
  std::string order;
  for (size_t i = 0; i < 5; ++i) order += series.GetChild(i)->label.c_str();
  EXPECT_EQ(order, "13024");
}

// Tapes that are not GE tapes: Identify is false.
TEST_F(MGETapeMediumTest, OtherTapesAreNotIdentified) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t blockBytes;
    bool labelled;
    bool onePartition;  // an unlabelled tape without the index partition
  };
  // Each case leaves one condition of a GE tape unmet. "Advantage2" shows that the text must match
  // as a whole and not just at its start, and the lengths 1024 and 100 show that the right text in
  // a block of another size isn't enough. The 512 letters A fill the block, so no NUL ends the
  // text within it.
  const Case cases[] = {
      {"another medium text", "Advantage2", 512, false, false},
      {"medium text in a longer block", "Advantage", 1024, false, false},
      {"medium text in a shorter block", "GENESIS", 100, false, false},
      {"medium text without its NUL", std::string(512, 'A'), 512, false, false},
      {"no index partition", "Advantage", 512, false, true},
      {"label in a longer block", "Advantage", 1024, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      GETape tape = TapeWith({0});
      tape.mediumText = c.text;
      tape.textBlockBytes = c.blockBytes;
      tape.labelled = c.labelled;
      std::vector<GETape::Partition> partitions = tape.Partitions();
      // Keeps partition 0 with the images and drops partition 1 with the index, so the tape has
      // image files but nothing that describes them.
      if (c.onePartition) partitions.resize(1);
      ASSERT_TRUE(tape.AddTo(simulator, kDrive, partitions));
      MAspiLayer layer;
      MScsiTapeDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MGETapeVolume volume(&device);
      EXPECT_FALSE(volume.Identify());
    }
    vx::platform::SetScsiTransport(previous);
  }
}

// Index files that claim what is not there: the listing uses what is sound, every record once.
TEST_F(MGETapeMediumTest, MalformedIndexFilesListWhatIsSound) {
  // The sound tape has three series: images 0, 1 and 2 in the first, image 3 in the second, and
  // image 4 in the third, which belongs to the second exam. Unaltered, it lists {3, 1, 1}.
  const GETape base = [] {
    GETape tape = TapeWith({0, 1, 2});
    tape.exams[0].series.push_back(GETapeSeries{2, {TapeImage(3)}});
    tape.exams.push_back(GETapeExam{"OTHER", "MR", {GETapeSeries{3, {TapeImage(4)}}}});
    return tape;
  }();
  using Files = std::vector<Bytes>;
  // Writes a 16-bit word with its high byte first, the byte order of the index. The caller must
  // keep at + 1 within the file.
  const auto word = [](Bytes& file, size_t at, uint16_t value) {
    file[at] = uint8_t(value >> 8);
    file[at + 1] = uint8_t(value);
  };
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything. That is why
    // word is handed to them as a parameter.
    void (*alter)(Files&, decltype(word)&);
    bool expanded;
    std::vector<size_t> imagesPerSeries;
  };
  // The files are f[0] exams and f[1] series, both with records of 256 bytes, and f[2] images with
  // records of 34. An exam links to its first series at byte 10, a series to the next at byte 8,
  // an image to the next at byte 6; links are record numbers from 0. A file that ends early hurts
  // the series behind it: with image record 3 refused, or cut off at 3 * 34 + 20 = 122 bytes, only
  // records 0 to 2 remain and the list is {3, 0, 0}.
  const Case cases[] = {
      {"sound", [](Files&, decltype(word)&) {}, true, {3, 1, 1}},
      {"fourth exam record of kind 2 ends the exams",
       [](Files& f, decltype(word)& w) {
         f[0].resize(4 * 256, 0);  // exams 3 and 4 without series
         w(f[0], 2 * 256, 1);
         // 0xFFFF is no link, so this added exam brings no series of its own to the list.
         w(f[0], 2 * 256 + 10, 0xFFFF);
         w(f[0], 3 * 256, 2);
       },
       true,
       {3, 1, 1}},
      {"series chain that comes back",
       [](Files& f, decltype(word)& w) { w(f[1], 256 + 8, 0); },
       true,
       {3, 1, 1}},
      {"image chain that comes back",
       [](Files& f, decltype(word)& w) { w(f[2], 2 * 34 + 6, 0); },
       true,
       {3, 1, 1}},
      {"two exams share a series",
       [](Files& f, decltype(word)& w) { w(f[0], 256 + 10, 0); },
       true,
       {3, 1}},
      {"links at and past the end are none",
       [](Files& f, decltype(word)& w) {
         // The series are records 0 to 2, so 3 is the first number outside the array. The first
         // series then has no successor, and the second is never reached.
         w(f[1], 8, 3);         // next series: the array's size
         // Image record 1 now ends its chain, which leaves records 0 and 1 in the series. With the
         // second exam's link gone as well, the list is {2}.
         w(f[2], 34 + 6, 500);  // next image
         w(f[0], 256 + 10, 0x8000);
       },
       true,
       {2}},
      {"a negative image number ends the images",
       [](Files& f, decltype(word)& w) { w(f[2], 3 * 34 + 2, 0xFFFE); },
       true,
       {3, 0, 0}},
      {"a negative word at 12 ends the images",
       [](Files& f, decltype(word)& w) { w(f[2], 1 * 34 + 12, 0x8000); },
       true,
       {1, 0, 0}},
      {"partial records are not read",
       [](Files& f, decltype(word)&) { f[2].resize(3 * 34 + 20); },
       true,
       {3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      Files files = base.IndexFiles();
      c.alter(files, word);
      // The altered index goes on the tape with the image files unchanged. Listing depends on the
      // index alone, so nothing else can account for a difference between the cases.
      ASSERT_TRUE(base.AddTo(simulator, kDrive, base.Partitions(files)));
      MAspiLayer layer;
      MScsiTapeDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MGETapeVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      EXPECT_EQ(volume.Expand(), c.expanded);
      std::vector<size_t> images;
      for (size_t s = 0; s < volume.GetChildCount(); ++s) {
        volume.GetChild(s)->Expand();
        images.push_back(volume.GetChild(s)->GetChildCount());
      }
      EXPECT_EQ(images, c.imagesPerSeries);
    }
    vx::platform::SetScsiTransport(previous);
  }
}

// First a long index that must be read to its end, then the same tape with one unreadable record,
// which must fail the whole expand and not leave a partial list.
TEST_F(MGETapeMediumTest, IndexFilesAreReadWholeAndReadFailuresFailTheExpand) {
  GETape tape = TapeWith({0});
  // 200 exams: 51200 bytes, past any fixed buffer of 32768.
  for (int e = 1; e < 200; ++e) tape.exams.push_back(GETapeExam{"E", "CT", {}});
  // Of the 200 exams only the first and the last have a series. The second entry in the list
  // therefore proves that the exam file was read up to its final record.
  tape.exams.back().series.push_back(GETapeSeries{9, {TapeImage(1)}});
  std::vector<GETape::Partition> partitions = tape.Partitions();
  MGETapeVolume& volume = Mount(tape, partitions);
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  ASSERT_NE(volume.index, nullptr);
  EXPECT_EQ(volume.index->exams.size(), 200u);
  ASSERT_EQ(volume.GetChildCount(), 2u);
  EXPECT_STREQ(volume.GetChild(1)->label.c_str(), "E CT series 9");

  // A record of the series file that reads as a medium error.
  volume_.reset();
  // The fixture's objects go in the order volume, device, layer, before another layer is built on
  // a different simulator.
  device_.reset();
  layer_.reset();
  ScsiSimulator simulator;
  auto* previous = vx::platform::SetScsiTransport(&simulator);
  {
    // Partition 1: text, filemark, directory, filemark, the 7 exam records, filemark, series.
    partitions[1][4 + 7 + 1].bad = true;
    ASSERT_TRUE(tape.AddTo(simulator, kDrive, partitions));
    MAspiLayer layer;
    MScsiTapeDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
    MGETapeVolume bad(&device);
    // The bad record lies in the series file, which Identify doesn't need. The tape is therefore
    // still recognised, and the error shows only when Expand reads the index.
    ASSERT_TRUE(bad.Identify());
    EXPECT_FALSE(bad.Expand());
    EXPECT_EQ(bad.GetChildCount(), 0u);
  }
  vx::platform::SetScsiTransport(previous);
}

// A tape file longer than kMaxFileBytes fails, and the read stops at the cap.
TEST_F(MGETapeMediumTest, TapeFilesPastTheCapFail) {
  ASSERT_TRUE(simulator_.AddTape(kDrive, 1, false));
  // One record more than fit under the cap. The division rounds down, so these records hold more
  // than kMaxFileBytes whether or not the cap is a multiple of the record size.
  const uint32_t records = uint32_t(MScsiDevice::kMaxFileBytes / GETape::kRecordBytes) + 1;
  const ScsiSimulator::TapeObject record{false, false, Bytes(GETape::kRecordBytes, 7)};
  for (uint32_t i = 0; i < records; ++i)
    ASSERT_TRUE(simulator_.AppendTapeObject(kDrive, 0, record));
  // The filemark is object number records, counted from 0. A read that ran on to the end of the
  // file would leave the tape one object further than the test expects.
  ASSERT_TRUE(simulator_.AppendTapeObject(kDrive, 0, {true, false, {}}));
  MAspiLayer layer;
  MScsiTapeDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadGETapeFile(device, bytes));
  uint32_t partition = 0;
  uint64_t object = 0;
  ASSERT_TRUE(simulator_.GetTapePosition(kDrive, partition, object));
  EXPECT_EQ(object, records);  // the filemark not read
}

// Five images, the second and third checked: LOCATE to the images, SPACE to the second
// image's file, two file reads; a project of two images that match pixel for pixel.
TEST_F(MGETapeMediumTest, ConvertsTheCheckedImagesInOnePass) {
  MGETapeVolume& volume = Mount(TapeWith({0, 1, 2, 3, 4}));
  MMediumEntry* group = Group(volume);
  ASSERT_TRUE(group->HasKind(MTreeNode::kProjectGroup));
  EXPECT_EQ(group->isContainer, 1);
  const std::string name = "EXAM 4711 CT series 1";
  EXPECT_EQ(group->outputName.c_str(), name + ".pat");
  ASSERT_EQ(group->GetChildCount(), 5u);
  At(*group, 1)->SetChecked(true);
  At(*group, 2)->SetChecked(true);
  group->SetConversionMode(MMediumEntry::kModeMinimal);
  import_test::ScratchDirectory scratch;
  // Drops the commands of Identify and Expand, so that the log holds only what the conversion
  // sends.
  simulator_.ClearLog();
  ASSERT_TRUE(group->Convert(scratch.File("").c_str()));

  const auto& log = simulator_.GetLog();
  ASSERT_EQ(log.size(), 7u);
  // LOCATE to block 0 of partition 0. The 03 sets two bits: change the partition, and return at
  // once without waiting for the tape. Because of the second, a TEST UNIT READY has to follow to
  // learn when the drive has arrived.
  EXPECT_EQ(Hex(log[0].cdb), "2B 03 00 00 00 00 00 00 00 00");
  EXPECT_EQ(Hex(log[1].cdb), "00 00 00 00 00 00");  // the drive is ready
  // SPACE forward over one filemark, which skips the file of the unchecked image 0.
  EXPECT_EQ(Hex(log[2].cdb), "11 01 00 00 01 00");
  // Two reads for each file: one returns its only record, the next meets the filemark. That
  // filemark leaves the tape at the next file, so no SPACE is needed between images 1 and 2.
  for (size_t i = 3; i < 7; ++i) EXPECT_EQ(Hex(log[i].cdb), "08 00 00 20 00 00");

  const std::string directory = scratch.File(name + ".pat/");
  // The suffix is the image's place in the group, counted with the unchecked images. The first
  // file written is therefore .001 and not .000.
  std::vector<std::string> images = {name + ".001", name + ".002"};
  for (size_t k = 0; k < images.size(); ++k) {
    SCOPED_TRACE(images[k]);
    MImageFile written;
    ASSERT_TRUE(written.OpenRead(MFileName((directory + images[k]).c_str())));
    ASSERT_GT(written.ReadImageHeader(), 0);
    EXPECT_EQ(import_test::Text(written, MImageFile::kId), "MIN");
    EXPECT_EQ(import_test::Float(written, MImageFile::kSlicePos), float(k + 1));
    MCompressedImage image;
    ASSERT_TRUE(written.ReadImage(image));
    ASSERT_TRUE(image.Expand());
    const Pixels expected = PixelsOf(int16_t(k + 1));
    ASSERT_EQ(image.GetPlain()->GetRows(), 16);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(image.GetPlain()->GetPixel(i), expected.values[i]);
  }
  EXPECT_FALSE(std::filesystem::exists(directory + name + ".000"));
  EXPECT_FALSE(std::filesystem::exists(directory + name + ".003"));
  EXPECT_TRUE(std::filesystem::exists(directory + "lyrdat.inf"));
  MProjectData project;
  ASSERT_TRUE(project.Read(MFileName((directory + name + ".vpj").c_str())));
  std::vector<std::string> listed;
  for (const MString& file : project.ImageFiles()) listed.push_back(file.c_str());
  EXPECT_EQ(listed, images);
  ASSERT_TRUE(project.ReadImages());
  EXPECT_EQ(project.SlicePositions(), (std::vector<float>{1.0f, 2.0f}));
  const MImageVolume* loaded = project.FindVolume();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetSize(2), 2);
  // A conversion that succeeds clears the checks, while one that fails leaves them set, as the
  // test of tape faults shows.
  EXPECT_FALSE(group->IsAnyChecked());
}

// A labelled tape with images 7, 3, 5 (and 5 again): the images lie seven filemarks after the
// start; before each image the tape spaces over the files between, and each file converts
// under its own name.
TEST_F(MGETapeMediumTest, LabelledTapeConvertsEachFileUnderItsOwnName) {
  GETape tape = TapeWith({7, 3, 5}, true);
  // A second index entry for image 5. It takes the place .002 in the sorted group but names a file
  // that the tape has already passed.
  GETapeImage again = TapeImage(5);
  tape.exams[0].series[0].images.push_back(again);
  MGETapeVolume& volume = Mount(tape);
  MMediumEntry* group = Group(volume);
  ASSERT_EQ(group->GetChildCount(), 4u);
  group->SetChecked(true);
  group->SetConversionMode(MMediumEntry::kModeMinimal);
  import_test::ScratchDirectory scratch;
  simulator_.ClearLog();
  ASSERT_TRUE(group->Convert(scratch.File("").c_str()));
  std::vector<std::string> commands;
  for (const auto& command : simulator_.GetLog()) {
    // Leaves out READ (08) and TEST UNIT READY (00), so that only the commands that move the tape
    // without reading it are compared.
    if (command.cdb[0] != 0x08 && command.cdb[0] != 0x00) commands.push_back(Hex(command.cdb));
  }
  // A rewind, then seven filemarks to reach the first image file, numbered 0. Three more lead to
  // image 3. Reading it leaves the tape at file 4, so one filemark leads to 5, and after that one
  // more leads to 7. The second entry for 5 causes no command.
  EXPECT_EQ(commands,
            (std::vector<std::string>{"01 01 00 00 00 00", "11 01 00 00 07 00", "11 01 00 00 03 00",
                                      "11 01 00 00 01 00", "11 01 00 00 01 00"}));
  const std::string directory = scratch.File("EXAM 4711 CT series 1.pat/");
  const struct {
    const char* suffix;
    int16_t number;
  } images[] = {{".000", 3}, {".001", 5}, {".003", 7}};
  for (const auto& expected : images) {
    SCOPED_TRACE(expected.number);
    MImageFile written;
    const std::string path = directory + "EXAM 4711 CT series 1" + expected.suffix;
    ASSERT_TRUE(written.OpenRead(MFileName(path.c_str())));
    ASSERT_GT(written.ReadImageHeader(), 0);
    EXPECT_EQ(import_test::Float(written, MImageFile::kSlicePos), float(expected.number));
    EXPECT_EQ(import_test::UShort(written, MImageFile::kOriginalIndex), expected.number);
    MCompressedImage image;
    ASSERT_TRUE(written.ReadImage(image));
    ASSERT_TRUE(image.Expand());
    const Pixels pixels = PixelsOf(expected.number);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(image.GetPlain()->GetPixel(i), pixels.values[i]);
  }
  // The repeated number is not converted again.
  EXPECT_FALSE(std::filesystem::exists(directory + "EXAM 4711 CT series 1.002"));
}

TEST_F(MGETapeMediumTest, OneImageFormsOneGroup) {
  MGETapeVolume& volume = Mount(TapeWith({2}));
  MMediumEntry* group = Group(volume);
  ASSERT_EQ(group->GetChildCount(), 1u);
  // Numbering starts at .000 whatever the image number is, here 2.
  EXPECT_STREQ(At(*group, 0)->outputName.c_str(), "EXAM 4711 CT series 1.000");
  EXPECT_STREQ(group->label.c_str(), "EXAM 4711 CT series 1");
}

// A series conversion that loses its place on the tape converts nothing.
TEST_F(MGETapeMediumTest, TapeFaultsEndTheSeriesWithNothingWritten) {
  struct Case {
    const char* name;
    uint8_t opcode;
    ScsiSimulator::Fault fault;
    // How many commands with this opcode succeed before the fault. As a file takes two reads, a
    // skip of 2 lets the first file through and hits the first read of the second.
    uint32_t skip;
    bool readsImages;
  };
  const Case cases[] = {
      {"unit attention of a reset in the second file", 0x08,
       ScsiSimulator::Fault::kUnitAttentionReset, 2, true},
      {"medium error in the first file", 0x08, ScsiSimulator::Fault::kMediumError, 0, true},
      {"failed locate", 0x2B, ScsiSimulator::Fault::kMediumError, 0, false},
      {"failed space", 0x11, ScsiSimulator::Fault::kMediumError, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScsiSimulator simulator;
    auto* previous = vx::platform::SetScsiTransport(&simulator);
    {
      const GETape tape = TapeWith({0, 1, 2});
      ASSERT_TRUE(tape.AddTo(simulator, kDrive));
      MAspiLayer layer;
      MScsiTapeDevice device{MScsiDevice(kDrive.adapter, kDrive.target, 0)};
      MGETapeVolume volume(&device);
      MMediumEntry* group = Group(volume);
      At(*group, 1)->SetChecked(true);
      // Image 0 stays unchecked, so the conversion has to space over its file. Without that, the
      // failed SPACE would have no command to strike.
      At(*group, 2)->SetChecked(true);
      simulator.ClearLog();
      // Set only after Group has read the index, so the fault strikes a command of the conversion
      // and not one of Identify or Expand.
      simulator.InjectFault(kDrive, c.opcode, c.fault, c.skip);
      import_test::ScratchDirectory scratch;
      EXPECT_FALSE(group->Convert(scratch.File("target").c_str()));
      // The target folder must not even exist. This holds too for the first case, where one whole
      // file was read before the fault came.
      EXPECT_FALSE(std::filesystem::exists(scratch.File("target")));
      bool read = false;
      for (const auto& command : simulator.GetLog()) read = read || command.cdb[0] == 0x08;
      EXPECT_EQ(read, c.readsImages);
      EXPECT_TRUE(group->IsAnyChecked());
    }
    vx::platform::SetScsiTransport(previous);
  }
}

// A tape gives its files in order, so an unchecked image must still read its file for the next
// image to find its own. The test relies on the tape standing at the first image file after
// Expand.
TEST_F(MGETapeMediumTest, UncheckedImageReadsItsFileAndIdentifyReadsTheHeader) {
  MGETapeVolume& volume = Mount(TapeWith({0, 1}));
  ASSERT_TRUE(volume.Identify());
  ASSERT_TRUE(volume.Expand());
  MTreeNode& series = *volume.GetChild(0);
  ASSERT_TRUE(series.Expand());
  auto* first = static_cast<MGETapeFile*>(series.GetChild(0));
  auto* second = static_cast<MGETapeFile*>(series.GetChild(1));
  // No grouping has run to give the file a name, so the test sets one; it lets the test look for a
  // file that must not be written.
  first->outputName = "x.000";
  import_test::ScratchDirectory scratch;
  simulator_.ClearLog();
  EXPECT_FALSE(first->Convert(scratch.File("").c_str()));
  EXPECT_EQ(Opcodes(), (std::vector<uint8_t>{0x08, 0x08}));
  EXPECT_FALSE(std::filesystem::exists(scratch.File("x.000")));
  // The tape stands at the second file, whose header gives the label.
  second->label = "File";
  ASSERT_TRUE(second->Identify());
  EXPECT_EQ(import_test::Float(second->header, MImageFile::kSlicePos), 1.0f);
  EXPECT_STREQ(second->label.c_str(), "CT (+1.00)");
  // The next read meets the end of the data: an empty file the reader refuses.
  first->label = "File";
  EXPECT_FALSE(first->Identify());
  EXPECT_STREQ(first->label.c_str(), "File");
}

#ifdef VX_HAVE_LIBISCSI
// A labelled GE tape written to tgtd's tape through the tape device, then identified, listed
// and converted over iSCSI; the image files match pixel for pixel. tgt gives no data for a
// read longer than the record, so the tape's files are cut into whole records. Skipped where
// tgtd cannot start.
TEST(GETapeOnTgtTest, LabelledTapeConvertsEndToEnd) {
  namespace tgt = vx::platform::tgt;
  // A writable array, as mkdtemp puts the directory's final name in place of the X characters.
  char pattern[] = "/tmp/vx_getape_XXXXXX";
  const std::string directory = ::mkdtemp(pattern);
  const std::string image = directory + "/tape.img";
  if (tgt::RunProgram({"/usr/sbin/tgtimg", "--op", "new", "--device-type", "tape", "--barcode",
                       "VX0002", "--size", "8", "--type", "data", "--file", image}) != 0) {
    std::filesystem::remove_all(directory);
    GTEST_SKIP() << "tgtimg cannot make a tape image";
  }
  {
    tgt::TargetDaemon daemon;
    if (!daemon.Start(image, {"--device-type", "tape", "--bstype", "ssc"})) {
      std::filesystem::remove_all(directory);
      GTEST_SKIP() << "tgtd could not start here";
    }
    iscsi_context* iscsi = tgt::LogIn(daemon);
    ASSERT_NE(iscsi, nullptr);
    import_test::IscsiTransport transport(iscsi, 1, 1);
    auto* previous = vx::platform::SetScsiTransport(&transport);
    // No pause between polls of the drive, as the test's tape has nothing to wait for.
    MScsiTapeDevice::SetPollDelay(0);
    {
      MAspiLayer layer;
      MScsiTapeDevice device{MScsiDevice(0, 0, 0)};
      // The first command after the login meets a unit attention.
      ASSERT_TRUE(device.TestUnitReady());
      GETape tape = TapeWith({4, 1, 2}, true);
      tape.mediumText = "GENESIS";
      tape.wholeRecords = true;
      // A labelled tape keeps its text, index and images in partition 0, so writing this one
      // partition gives the whole tape.
      const std::vector<GETape::Partition> partitions = tape.Partitions();
      for (const auto& object : partitions[0]) {
        if (object.filemark) {
          ASSERT_TRUE(device.WriteFilemarks(1, false));
        } else {
          ASSERT_EQ(device.Write(object.data.data(), uint32_t(object.data.size()), false),
                    int32_t(object.data.size()));
        }
      }
      // Writing leaves the tape behind the last object, while Identify has to find the start of
      // the medium.
      ASSERT_TRUE(device.Rewind());

      MGETapeVolume volume(&device);
      ASSERT_TRUE(volume.Identify());
      EXPECT_EQ(volume.labelled, 1);
      EXPECT_STREQ(volume.outputName.c_str(), "GE_GENE");
      ASSERT_TRUE(volume.Expand());
      ASSERT_EQ(volume.GetChildCount(), 1u);
      auto* series = static_cast<MGETapeSeriesDirectory*>(volume.GetChild(0));
      ASSERT_TRUE(series->GroupIntoImageSets());
      auto* group = static_cast<MMediumEntry*>(series->GetChild(0));
      ASSERT_EQ(group->GetChildCount(), 3u);
      group->SetChecked(true);
      group->SetConversionMode(MMediumEntry::kModeMinimal);
      import_test::ScratchDirectory scratch;
      ASSERT_TRUE(group->Convert(scratch.File("").c_str()));
      const std::string name = "EXAM 4711 CT series 1";
      // The index lists 4, 1, 2; after sorting they become .000, .001 and .002.
      const int16_t numbers[] = {1, 2, 4};
      for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(numbers[k]);
        MImageFile written;
        const std::string path = scratch.File(name + ".pat/" + name + ".00" + std::to_string(k));
        ASSERT_TRUE(written.OpenRead(MFileName(path.c_str())));
        ASSERT_GT(written.ReadImageHeader(), 0);
        EXPECT_EQ(import_test::Float(written, MImageFile::kSlicePos), float(numbers[k]));
        MCompressedImage converted;
        ASSERT_TRUE(written.ReadImage(converted));
        ASSERT_TRUE(converted.Expand());
        const Pixels pixels = PixelsOf(numbers[k]);
        for (uint32_t i = 0; i < 256; ++i) {
          ASSERT_EQ(converted.GetPlain()->GetPixel(i), pixels.values[i]);
        }
      }
      MProjectData project;
      ASSERT_TRUE(project.Read(MFileName(scratch.File(name + ".pat/" + name + ".vpj").c_str())));
      ASSERT_TRUE(project.ReadImages());
      EXPECT_EQ(project.SlicePositions(), (std::vector<float>{1.0f, 2.0f, 4.0f}));
    }
    vx::platform::SetScsiTransport(previous);
    // The device entries are static and outlive the layer. They are cleared so that a later test
    // doesn't find the iSCSI drive among them. Only then is the session closed, while the daemon
    // is still running.
    MAspiLayer::GetDeviceEntries().clear();
    iscsi_logout_sync(iscsi);
    iscsi_destroy_context(iscsi);
  }
  // Runs after the block above has ended the daemon, which held the tape image in this directory.
  std::filesystem::remove_all(directory);
}
#endif  // VX_HAVE_LIBISCSI

}  // namespace
