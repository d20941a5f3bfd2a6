/*
 * Exercises a project record against real image files in a scratch directory: adding, ordering,
 * copying and removing images, loading them into a volume, thresholds, gantry tilt and the object
 * entries. The fixture points the record at p.vpj in that directory, so images written there are
 * used in place, while one from a second directory is copied in. The usual path is to write files,
 * add them by name and then call ReadImages; the threshold and tilt tests need that volume before
 * they create a segmentation. Message boxes are recorded, so a test can check their number and
 * text.
 */
#include "project/MProjectData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "imaging/MImageRun.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "objects/MDependency.h"
#include "project/tests/ProjectFixtures.h"
#include "scene/MGreyWindow12.h"
#include "surface/files/MaskExport.h"

namespace {

using project_test::ImageSpec;
using project_test::RecordedBoxes;
using project_test::RecordedQuestions;
using project_test::ScratchDirectory;
using project_test::WriteImageFile;

class MProjectDataTest : public testing::Test {
 protected:
  MProjectDataTest() { project.GetPath() = dir.Path("p.vpj").c_str(); }

  void Image(const std::string& name, ImageSpec spec) { WriteImageFile(dir.Path(name), spec); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const MString& n : project.ImageFiles()) names.push_back(n.c_str());
    return names;
  }

  // Declaration order matters: members are destroyed in reverse, so the project goes first, while
  // the recorder and the scratch directory still exist.
  ScratchDirectory dir;
  RecordedBoxes boxes;
  MProjectData project;
};

TEST_F(MProjectDataTest, ANewRecord) {
  MProjectData fresh;
  EXPECT_TRUE(fresh.GetPath().IsEmpty());
  EXPECT_EQ(fresh.CurrentSegment(), -1);
  EXPECT_EQ(fresh.CurrentPolyline(), -1);
  EXPECT_EQ(fresh.CurrentExternal(), -1);
  EXPECT_EQ(fresh.spare, 10);
  EXPECT_EQ(fresh.storedLow, 0);
  EXPECT_EQ(fresh.storedHigh, 4095);
  // An ASSERT, because the next check dereferences the window and would crash on null.
  ASSERT_NE(fresh.GreyWindow().Get(), nullptr);
  EXPECT_EQ(fresh.GreyWindow().Get()->GetHigh(), 4095);
  EXPECT_EQ(fresh.FindVolume(), nullptr);
  EXPECT_STREQ(fresh.Geometry().orientation, "XXX");
}

TEST_F(MProjectDataTest, ImagesAreKeptInTheOrderOfTheirPositions) {
  Image("a.img", {.position = 5});
  Image("b.img", {.position = 3});
  Image("c.img", {.position = 4});
  // The index reports where each image went in. Position 5 enters the empty list at 0, position 3
  // sorts before it and also gets 0, and position 4 falls between the two and gets 1.
  int32_t index = -1;
  ASSERT_TRUE(project.AddImageFile(dir.Name("a.img"), &index, false));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(project.AddImageFile(dir.Name("b.img"), &index, false));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(project.AddImageFile(dir.Name("c.img"), &index, false));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.img", "c.img", "a.img"}));
  EXPECT_EQ(project.SlicePositions(), (std::vector<float>{3, 4, 5}));
  // The first image gave the series values.
  EXPECT_FLOAT_EQ(project.Geometry().pixelSize, 0.5f);
  EXPECT_FLOAT_EQ(project.Geometry().sliceSpacing, 2.0f);
  EXPECT_STREQ(project.Geometry().orientation, "RBP");
  EXPECT_STREQ(project.PatientName().c_str(), "Doe^Jane");

  // The file was added as c.img, so this removal has to match the name without regard to letter
  // case.
  EXPECT_TRUE(project.RemoveImageFile(dir.Name("C.IMG")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"b.img", "a.img"}));
  EXPECT_FALSE(project.RemoveImageFile(dir.Name("none.img")));
  // Two images are left, so index 2 is one past the end and must be refused.
  EXPECT_FALSE(project.RemoveImageAt(2));
}

// Two images may share position 2 for a while: the newer goes in front of the older, and
// VerifyImageFiles later settles the pair by keeping the first. Passing true as the third argument
// of AddImageFile settles it at once, so again2.img takes the place of new2.img.
TEST_F(MProjectDataTest, EqualPositionsGoFirstOrReplace) {
  Image("old1.img", {.position = 1});
  Image("old2.img", {.position = 2});
  Image("new2.img", {.position = 2});
  ASSERT_TRUE(project.AddImageFile(dir.Name("old1.img")));
  ASSERT_TRUE(project.AddImageFile(dir.Name("old2.img")));
  ASSERT_TRUE(project.AddImageFile(dir.Name("new2.img")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"old1.img", "new2.img", "old2.img"}));
  // Must exist before VerifyImageFiles runs, so that the question about the duplicate is recorded.
  RecordedQuestions questions;
  ASSERT_TRUE(project.VerifyImageFiles());
  EXPECT_EQ(Names(), (std::vector<std::string>{"old1.img", "new2.img"}));
  EXPECT_EQ(questions.duplicates_, (std::vector<std::string>{"old2.img"}));

  Image("again2.img", {.position = 2});
  ASSERT_TRUE(project.AddImageFile(dir.Name("again2.img"), nullptr, true));
  EXPECT_EQ(Names(), (std::vector<std::string>{"old1.img", "again2.img"}));
}

TEST_F(MProjectDataTest, AnOutsideImageIsCopiedAndAFailedCopyLeavesNothing) {
  ScratchDirectory outside("_outside");
  project_test::WriteImageFile(outside.Path("scan#1.img"), {.position = 1});
  ASSERT_TRUE(project.AddImageFile(outside.Name("scan#1.img")));
  ASSERT_EQ(project.ImageFiles().size(), 1u);
  const std::string copy = project.ImageFiles()[0].c_str();
  // A search with rfind that starts at 0 can match only at the front, so this checks the prefix of
  // the new name and leaves the rest open.
  EXPECT_EQ(copy.rfind("Image", 0), 0u) << copy;
  EXPECT_EQ(dir.Read(copy), outside.Read("scan#1.img"));

  // A copy that cannot be completed (the disk is full): no entry, no file.
  const auto before = dir.Listing();
  // The source is written before the limit below applies, so it is complete. Its 64 x 64 = 4096
  // pixels cannot fit in 512 bytes, which makes the copy fail partway.
  project_test::WriteImageFile(outside.Path("two.img"), {.position = 2, .rows = 64, .columns = 64});
  {
    project_test::ScopedFileSizeLimit full(512);
    EXPECT_FALSE(project.AddImageFile(outside.Name("two.img")));
  }
  // The image copied earlier must survive the failed add, and the directory listing must be the
  // same as before, with no partial file left behind.
  EXPECT_EQ(project.ImageFiles().size(), 1u);
  EXPECT_EQ(dir.Listing(), before);
}

TEST_F(MProjectDataTest, AFileThatIsNoImageIsNotAdded) {
  dir.Write("text.img", "not an image");
  // Opening a FIFO for reading normally blocks until a writer comes, so code that opened it
  // without checking the file type would hang this test.
  mkfifo(dir.Path("pipe.img").c_str(), 0600);
  EXPECT_FALSE(project.AddImageFile(dir.Name("text.img")));
  EXPECT_FALSE(project.AddImageFile(dir.Name("pipe.img")));
  EXPECT_FALSE(project.AddImageFile(dir.Name("missing.img")));
  EXPECT_TRUE(project.ImageFiles().empty());
}

TEST_F(MProjectDataTest, ReadImagesFillsTheVolumeBottomUpThroughTheGreyWindow) {
  Image("s0.img", {.position = 0, .rows = 6, .columns = 10, .packed = true});
  Image("s1.img", {.position = 2, .rows = 6, .columns = 10, .packed = false});
  // Added in the wrong order, position 2 before position 0, so slice 0 holds s0.img only if the
  // record sorts them. One file is packed and the other is not, which takes the loop below through
  // both storage forms.
  ASSERT_TRUE(project.AddImageFile(dir.Name("s1.img")));
  ASSERT_TRUE(project.AddImageFile(dir.Name("s0.img")));
  ASSERT_TRUE(project.ReadImages());
  MImageVolume* volume = project.FindVolume();
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->GetSize(0), 12);  // 10 rounded up to a multiple of 4
  EXPECT_EQ(volume->GetSize(1), 6);
  EXPECT_EQ(volume->GetSize(2), 2);
  const MGreyWindow12& window = *project.GreyWindow().Get();
  for (uint16_t s = 0; s < 2; ++s) {
    for (uint16_t r = 0; r < 6; ++r) {
      // File rows run from the top and volume rows from the bottom: of 6 rows, file row 0 is found
      // in run 5 and file row 5 in run 0.
      const MImageRun* run = volume->GetRun(static_cast<uint16_t>(5 - r), s);
      ASSERT_TRUE(run != nullptr && run->HasValues());
      // A run's values start at column GetFirst, not at column 0, so the index into them is x
      // minus that first column.
      for (int x = run->GetFirst(); x <= run->GetLast(); ++x)
        EXPECT_EQ(run->GetValues()[x - run->GetFirst()],
                  window.DisplayOf(project_test::Grey(x, r, s == 0 ? 0.0f : 2.0f)))
            << s << " " << r << " " << x;
    }
  }
  EXPECT_LE(project.loadedLow, project.loadedHigh);
  EXPECT_EQ(project.SlicePositions(), (std::vector<float>{0, 2}));

  project.UnloadImages();
  EXPECT_TRUE(project.ImagesUnloaded());
  // The volume object outlives the unload and only its runs go, so the pointer taken earlier is
  // still used after the reload.
  EXPECT_FALSE(volume->HasRuns());
  // Unloading twice must not spoil the reload that follows, just as a second reload of loaded
  // images must still report success.
  project.UnloadImages();
  ASSERT_TRUE(project.ReloadImages());
  EXPECT_FALSE(project.ImagesUnloaded());
  EXPECT_TRUE(volume->HasRuns());
  EXPECT_TRUE(project.ReloadImages());
}

TEST_F(MProjectDataTest, ImagesOfAnotherSizeOrUnreadableCountAsMissing) {
  Image("s0.img", {.position = 0});
  Image("s1.img", {.position = 1, .rows = 7});
  Image("s2.img", {.position = 2});
  dir.Write("s3.img", "garbage");
  for (const char* name : {"s0.img", "s1.img", "s2.img"})
    ASSERT_TRUE(project.AddImageFile(dir.Name(name)));
  // AddImageFile refuses a file that is no image, so the entry is put into the list directly. Its
  // slice position is pushed as well, to keep names and positions the same length.
  project.ImageFiles().push_back(MString());
  project.ImageFiles().back() = "s3.img";
  project.SlicePositions().push_back(3);
  ASSERT_TRUE(project.ReadImages());
  EXPECT_EQ(Names(), (std::vector<std::string>{"s0.img", "s2.img"}));
  std::vector<std::string> missing;
  for (const MString& m : project.MissingFiles()) missing.push_back(m.c_str());
  EXPECT_EQ(missing, (std::vector<std::string>{"s1.img", "s3.img"}));
  // s1.img has another row count and s3.img cannot be read, so two of the four slices remain.
  EXPECT_EQ(project.FindVolume()->GetSize(2), 2);
}

TEST_F(MProjectDataTest, ColumnCountsThatDoNotFitTheVolumeAreRefused) {
  struct Case {
    uint16_t columns;
    bool read;
    uint16_t rowLength;
  };
  // Row lengths are rounded up to a multiple of 4: 510 becomes 512 and 512 stays. 65533 would
  // become 65536, one more than a uint16_t can hold, so that read has to fail.
  for (const Case c : {Case{510, true, 512}, Case{512, true, 512}, Case{65533, false, 0}}) {
    SCOPED_TRACE(c.columns);
    // A new record for each width, because images of an earlier case would otherwise set the size
    // that later ones are compared with.
    MProjectData record;
    record.GetPath() = dir.Path("p.vpj").c_str();
    const std::string name = "w" + std::to_string(c.columns) + ".img";
    // A header that claims the width; the image data need not follow for the refused case.
    if (c.read) {
      Image(name, {.position = 0, .rows = 2, .columns = c.columns});
    } else {
      MImageFile file;
      file.SetFloat(MImageFile::kSlicePos, 0);
      file.SetUShort(MImageFile::kXSize, c.columns);
      file.SetUShort(MImageFile::kYSize, 2);
      file.SetString(MImageFile::kPixelType, "US");
      file.SetUShort(MImageFile::kCompressionType, 0);
      ASSERT_TRUE(file.Open(dir.Name(name), MBinaryFile::ModeWrite));
      ASSERT_GT(file.WriteHeader(), 0);
      ASSERT_TRUE(file.Close());
    }
    // Adding succeeds even for the width that is refused; the failure is expected from ReadImages.
    ASSERT_TRUE(record.AddImageFile(dir.Name(name)));
    EXPECT_EQ(record.ReadImages(), c.read);
    if (c.read) {
      EXPECT_EQ(record.FindVolume()->GetSize(0), c.rowLength);
    }
  }
}

TEST_F(MProjectDataTest, HeaderValuesOfTheFirstImageAreChecked) {
  Image("s0.img", {.position = 0,
                   .pixelSize = -1.0f,
                   .sliceDistance = 0.0f,
                   .tilt = 95.0f,
                   .orientation = "rbx"});
  ASSERT_TRUE(project.AddImageFile(dir.Name("s0.img")));
  EXPECT_FLOAT_EQ(project.Geometry().pixelSize, 1.0f);
  EXPECT_FLOAT_EQ(project.Geometry().sliceSpacing, 1.0f);
  EXPECT_FLOAT_EQ(project.Geometry().gantryTilt, 0.0f);
  EXPECT_STREQ(project.Geometry().orientation, "XXX");
  // Four header values are replaced by defaults but three boxes are expected, so boxes and
  // replaced values do not match one to one.
  EXPECT_EQ(boxes.Boxes().size(), 3u) << boxes.Texts();
  EXPECT_NE(boxes.Texts().find(dir.Path("s0.img")), std::string::npos);
}

TEST_F(MProjectDataTest, ThresholdsKeepSkippedSlices) {
  for (int s = 0; s < 3; ++s) Image("s" + std::to_string(s) + ".img", {.position = float(s)});
  for (int s = 0; s < 3; ++s)
    ASSERT_TRUE(project.AddImageFile(dir.Name("s" + std::to_string(s) + ".img")));
  ASSERT_TRUE(project.ReadImages());
  ASSERT_TRUE(project.NewSegmentFile());
  MSegmentation* segmentation = project.FindSegmentation();
  ASSERT_NE(segmentation, nullptr);
  MMask* mask = segmentation->GetMask(0);
  ASSERT_NE(mask, nullptr);
  mask->SetThreshold(0, 4095, 0, 1);
  // A non-zero entry skips its slice, so slices 0 and 2 are calculated and slice 1 is left as it
  // was.
  const uint8_t skip[3] = {0, 1, 0};
  ASSERT_TRUE(project.CalculateThresholds(0, skip, 3));
  // The mask is one bit in a row's used bits. Row 0 of each slice is tested for it, and the new
  // mask must not have reached the skipped slice.
  const uint32_t bit = segmentation->GetMaskBit(0);
  EXPECT_TRUE(segmentation->GetRow(0, 0)->GetUsedBits() & bit);
  EXPECT_FALSE(segmentation->GetRow(0, 1)->GetUsedBits() & bit);
  EXPECT_TRUE(segmentation->GetRow(0, 2)->GetUsedBits() & bit);
}

TEST_F(MProjectDataTest, SeriesInfoSharesTheRecord) {
  Image("s0.img", {.position = 0});
  ASSERT_TRUE(project.AddImageFile(dir.Name("s0.img")));
  ASSERT_TRUE(project.ReadImages());
  MMaskExportSeries series;
  ASSERT_TRUE(project.GetSeriesInfo(series));
  // IsSame checks that the series holds the project's own geometry and volume, not equal copies.
  EXPECT_TRUE(series.geometry.IsSame(project.GeometryHandle()));
  EXPECT_TRUE(series.volume.IsSame(project.Volume()));
  EXPECT_EQ(series.directory, dir.Directory().c_str());
  ASSERT_EQ(series.imageNames.size(), 1u);
  EXPECT_STREQ(series.imageNames[0].c_str(), "s0.img");
}

TEST_F(MProjectDataTest, GantryTiltMovesVolumeAndSegmentation) {
  for (int s = 0; s < 3; ++s) Image("s" + std::to_string(s) + ".img", {.position = float(s)});
  for (int s = 0; s < 3; ++s)
    ASSERT_TRUE(project.AddImageFile(dir.Name("s" + std::to_string(s) + ".img")));
  ASSERT_TRUE(project.ReadImages());
  ASSERT_TRUE(project.NewSegmentFile());
  // The tilt is set after the volume and the segmentation exist, since both have to take on the
  // same tilt state. The tilted volume needs more than its 6 original rows.
  ASSERT_TRUE(project.SetGantryTilt(-20.0f));
  EXPECT_EQ(project.tiltApplied, 1);
  EXPECT_EQ(project.FindVolume()->GetTiltState(), -1);
  EXPECT_EQ(project.FindSegmentation()->GetTiltState(), -1);
  EXPECT_GT(project.FindVolume()->GetSize(1), 6);
  EXPECT_FALSE(project.SetGantryTilt(90.0f));
  // A refused angle must leave the tilt already in force unchanged.
  EXPECT_FLOAT_EQ(project.Geometry().gantryTilt, -20.0f);
  ASSERT_TRUE(project.SetGantryTilt(0.0f));
  // Back at zero the height is 6 rows again, so repeated tilting must not keep adding rows.
  EXPECT_EQ(project.FindVolume()->GetSize(1), 6);
}

TEST_F(MProjectDataTest, Entries) {
  MDependency* a = new MDependency;
  MDependency* b = new MDependency;
  ObjectFileEntry& first = project.AppendEntry();
  first.name = "a.miv";
  first.object.AssignObject(a);
  ObjectFileEntry copy;
  copy.name = "b.miv";
  copy.object.AssignObject(b);
  project.AppendEntryCopy(copy);
  EXPECT_EQ(project.FindEntryByName("b.miv"), 1);
  // Entry names are compared with their letter case, unlike the image names in RemoveImageFile.
  EXPECT_EQ(project.FindEntryByName("B.miv"), -1);
  EXPECT_EQ(project.FindEntryByObject(a), 0);
  // With true, the removed entry's file name goes on the list of obsolete files. The two failed
  // removals that follow must add nothing to it.
  EXPECT_TRUE(project.RemoveObject(a, true));
  EXPECT_FALSE(project.RemoveObject(a, true));
  EXPECT_FALSE(project.RemoveObject(nullptr, true));
  ASSERT_EQ(project.ObsoleteFiles().size(), 1u);
  EXPECT_STREQ(project.ObsoleteFiles()[0].c_str(), "a.miv");
  // The object left is an MDependency, so the class match has to accept more than the exact class
  // name.
  EXPECT_TRUE(project.RemoveObjectsOfClass("MUID", false));
  EXPECT_TRUE(project.Objects().empty());
  EXPECT_FALSE(project.RemoveEntryAt(0, false));
}

}  // namespace
