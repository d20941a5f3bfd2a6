// Old projects: the parameter text, "lyrdat.inf", an old segmentation file and numbered images,
// all built here, imported and then saved and read back as a project file.
#include "project/OldProjectImport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "imaging/MImageVolume.h"
#include "imaging/MMask.h"
#include "imaging/MSegmentation.h"
#include "imaging/MSegmentationFile.h"
#include "project/MProjectData.h"
#include "project/tests/ProjectFixtures.h"

namespace {

using namespace project_test;

// Each test gets a scratch directory of its own and an empty project record. Members are destroyed
// in reverse order, so the project goes before the directory that holds its files.
class OldProjectImportTest : public testing::Test {
 protected:
  // A test may call this again to replace the set in the same directory, as the mask limit test
  // does for each count.
  void Make(int images, const std::string& parameters, bool segmentation = true) {
    MakeSet(dir, images, parameters, segmentation);
  }
  // Imports into the one project member, so a second call within a test works on the record that
  // the first call left behind.
  bool Import() { return ImportOldProject(project, dir.Name("old.vxr")); }

  ScratchDirectory dir;
  RecordedBoxes boxes;
  MProjectData project;
};

// 0x18 has bits 3 and 4 set and yields 3. Bit 16 lies outside the sixteen masks, so 0x10000 yields
// the same 0xFFFE as a value without bits.
TEST(LowestMaskBit, Bits) {
  EXPECT_EQ(LowestMaskBit(0x1), 0);
  EXPECT_EQ(LowestMaskBit(0x5), 0);
  EXPECT_EQ(LowestMaskBit(0x8000), 15);
  EXPECT_EQ(LowestMaskBit(0x18), 3);
  EXPECT_EQ(LowestMaskBit(0x10000), 0xFFFE);
  EXPECT_EQ(LowestMaskBit(0), 0xFFFE);
}

TEST_F(OldProjectImportTest, TenImagesAndTheirHeader) {
  // The first and last image numbers are both included: 0 to 9 makes ten images, old.000 to
  // old.009.
  Make(10, Parameters(0, 9, "XXX", "0\n"));
  ASSERT_TRUE(Import()) << boxes.Texts();
  ASSERT_EQ(project.ImageFiles().size(), 10u);
  EXPECT_STREQ(project.ImageFiles()[0].c_str(), "old.000");
  EXPECT_STREQ(project.ImageFiles()[9].c_str(), "old.009");
  EXPECT_STREQ(project.PatientName().c_str(), "Doe^John");
  EXPECT_STREQ(project.Institute().c_str(), "Old Clinic");
  // "XXX" in the parameters takes the first image's orientation.
  EXPECT_STREQ(project.Geometry().orientation, "RBP");
  EXPECT_FLOAT_EQ(project.Geometry().pixelSize, 0.5f);
  EXPECT_STREQ(project.GetPath().GetPath(), dir.Path("old.vpj").c_str());
  ASSERT_EQ(project.SegmentFiles().size(), 1u);
  EXPECT_STREQ(project.SegmentFiles()[0].c_str(), "old.sgd");
  EXPECT_FALSE(dir.Read("old.sgd").empty());
  EXPECT_EQ(project.FindVolume()->GetSize(2), 10);

  // Saved and read back as a project.
  ASSERT_TRUE(project.SaveAs(project.GetPath()));
  // A fresh record knows only what the save wrote, so these checks cannot pass on values left in
  // memory by the import.
  MProjectData again;
  ASSERT_TRUE(again.Read(dir.Name("old.vpj"))) << boxes.Texts();
  ASSERT_TRUE(again.ReadImages());
  ASSERT_TRUE(again.SelectSegmentFile(MProjectData::kStoredCurrent)) << boxes.Texts();
  EXPECT_EQ(again.ImageFiles().size(), 10u);
}

TEST_F(OldProjectImportTest, AGivenOrientationStaysAndNumbersReadInTheCLocale) {
  // The returned pointer refers to storage that the next setlocale call may overwrite, so the name
  // is copied into a string.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // A reader that followed a locale with a decimal comma would stop at the dot of 0.25 and take 0.
  Make(2, Parameters(0, 1, "rbp", "0\n", "0.25"));
  const bool imported = Import();
  // The locale belongs to the whole process. It is put back before the first ASSERT, which would
  // leave the test on failure.
  std::setlocale(LC_NUMERIC, previous.c_str());
  ASSERT_TRUE(imported) << boxes.Texts();
  EXPECT_STREQ(project.Geometry().orientation, "RBP");
  EXPECT_FLOAT_EQ(project.Geometry().pixelSize, 0.25f);
}

TEST_F(OldProjectImportTest, TheMostFrequentPairOfEachMask) {
  std::string entries;
  // 60 entries say 1250 and 40 say 1300, so the most frequent value is 1250. An average would give
  // 1270 and the last entry 1300.
  for (int j = 0; j < 100; ++j) entries += j < 60 ? "0 1250\n" : "0 1300\n";
  // Mask 0 of mode 1 (high 4095); mask bits 0x5 with display bits 0x1 also use mask 2; a mask
  // without any of the 16 bits is skipped; thresholds above 4095 are clamped.
  const std::string masks = "3\n5 1 1 100\n" + entries + "65536 0 2 2\n0 10 20\n0 10 20\n" +
                            "16 0 2 3\n0 5000 9000\n0 5000 9000\n1 100 200\n";
  Make(100, Parameters(0, 99, "RBP", masks));
  ASSERT_TRUE(Import()) << boxes.Texts();
  MSegmentation* segmentation = project.FindSegmentation();
  ASSERT_NE(segmentation, nullptr);
  const MMask* first = segmentation->GetMask(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetLow(0), 1250);
  EXPECT_EQ(first->GetHigh(0), 4095);
  // Taking display bit 0x1 out of 0x5 leaves 0x4, whose lowest bit is 2, and that mask gets the
  // same threshold.
  const MMask* shown = segmentation->GetMask(2);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetLow(0), 1250);
  // 16 is bit 4. The pair 5000 and 9000 occurs twice against once for 100 and 200, and both its
  // ends are cut to 4095.
  const MMask* clamped = segmentation->GetMask(4);
  ASSERT_NE(clamped, nullptr);
  EXPECT_EQ(clamped->GetLow(0), 4095);
  EXPECT_EQ(clamped->GetHigh(0), 4095);
}

// Only 16 masks exist, and each record thresholds the whole volume: a section listing more is
// refused before any is read (65,535 records would take half an hour).
TEST_F(OldProjectImportTest, MoreMaskRecordsThanMasksAreRefused) {
  // 17 is the first count above the limit and 65535 the largest that 16 bits can hold.
  for (const uint32_t count : {17u, 65535u}) {
    SCOPED_TRACE(count);
    std::string masks = std::to_string(count) + "\n";
    // The records themselves are complete, so the count is the only reason for the refusal.
    for (uint32_t m = 0; m < count; ++m) masks += "1 0 1 1\n0 100\n";
    Make(4, Parameters(0, 3, "RBP", masks));
    EXPECT_FALSE(Import());
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, "The parameter file of " + dir.Path("old.vpj") +
                                             " lists " + std::to_string(count) +
                                             " masks. At most 16 masks exist.");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("old.sgd")));
  }
  // Sixteen are converted.
  std::string masks = "16\n";
  // Record m sets just bit m, so the last one, 32768, belongs to mask 15. Finding its threshold
  // there shows that the whole list was converted.
  for (uint32_t m = 0; m < 16; ++m) masks += std::to_string(1u << m) + " 0 1 1\n0 100\n";
  Make(4, Parameters(0, 3, "RBP", masks));
  ASSERT_TRUE(Import()) << boxes.Texts();
  ASSERT_NE(project.FindSegmentation()->GetMask(15), nullptr);
  EXPECT_EQ(project.FindSegmentation()->GetMask(15)->GetLow(0), 100);
}

TEST(OldProjectImport, RefusedSets) {
  using Dir = const ScratchDirectory&;
  // One way to spoil a complete set, with a fragment of the message that the import must then
  // show.
  struct Case {
    const char* what;
    std::function<void(Dir)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no lyrdat.inf", [](Dir d) { std::remove(d.Path("lyrdat.inf").c_str()); }, "lyrdat.inf"},
      {"last below first", [](Dir d) { d.Write("old.vxr", Parameters(5, 4, "RBP", "0\n")); },
       "damaged"},
      {"a count beyond 16 bits",
       [](Dir d) { d.Write("old.vxr", Parameters(0, 65535, "RBP", "0\n")); }, "damaged"},
      {"a word that is no number",
       [](Dir d) { d.Write("old.vxr", "512 512 zero 1 0.5 2 RBP 0 0 1 1 1 1"); }, "damaged"},
      {"too few values", [](Dir d) { d.Write("old.vxr", "512 512 0"); }, "damaged"},
      {"segmentation of another size",
       [](Dir d) { WriteOldSegmentation(d.Path("old.seg"), 12, 7, 2); }, "does not fit"},
      {"no image",
       [](Dir d) {
         std::remove(d.Path("old.000").c_str());
         std::remove(d.Path("old.001").c_str());
       },
       "no readable image"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The running number gives each case its own directory, so damage done by one case cannot
    // reach the next.
    const ScratchDirectory dir(("_" + std::to_string(n++)).c_str());
    MakeSet(dir, 2, Parameters(0, 1, "RBP", "0\n"));
    c.spoil(dir);
    // A recorder for this case alone: a message from an earlier case cannot satisfy the search
    // below.
    RecordedBoxes local;
    MProjectData record;
    EXPECT_FALSE(ImportOldProject(record, dir.Name("old.vxr")));
    EXPECT_NE(local.Texts().find(c.message), std::string::npos) << local.Texts();
  }
}

TEST_F(OldProjectImportTest, AMissingSegmentationAsksAndAnExistingProjectIsKept) {
  Make(2, Parameters(0, 1, "RBP", "0\n"), false);
  vx::platform::ScriptMessageBoxSink answers;
  // From here to the end of the test the scripted sink receives the boxes in place of the
  // fixture's recorder.
  vx::platform::ScopedMessageBoxSink scope(answers);
  answers.Answer(IDNO);
  EXPECT_FALSE(Import());
  ASSERT_EQ(answers.Boxes().size(), 1u);
  EXPECT_NE(answers.Boxes()[0].text.find("does no longer exist"), std::string::npos);
  // The same record is used again, so the declined import must have left it fit for another try.
  // Yes imports the images without a segment file.
  answers.Answer(IDYES);
  ASSERT_TRUE(Import());
  EXPECT_TRUE(project.SegmentFiles().empty());
  // The save puts old.vpj on disk, which is what makes the next import ask its question.
  ASSERT_TRUE(project.SaveAs(project.GetPath()));
  const std::string saved = dir.Read("old.vpj");
  // Importing again asks before it replaces the project; No keeps it.
  answers.Answer(IDNO);
  MProjectData second;
  EXPECT_FALSE(ImportOldProject(second, dir.Name("old.vxr")));
  EXPECT_EQ(dir.Read("old.vpj"), saved);
  EXPECT_NE(answers.Boxes().back().text.find("exists already"), std::string::npos);
}

}  // namespace
