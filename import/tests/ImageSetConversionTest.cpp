/*
 * Tests the way from detected image files to converted projects on real files in a scratch
 * directory. Add hangs checked GE images below root_, GroupIntoImageSets rebuilds the children of
 * root_ as one group per image set, and Convert writes a directory per group below Target. Message
 * boxes go to a scripted sink, so a test queues its answer before the call that asks and counts
 * the boxes afterwards. A successful conversion unchecks what it converted, so a test that
 * converts again has to check the entries first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "import/MConvertResult.h"
#include "import/MDiskDirectoryEntry.h"
#include "import/MDiskFileEntry.h"
#include "import/MImageSetList.h"
#include "import/testing/ReaderFileWriters.h"
#include "import/tests/ReaderTestSupport.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"
#include "project/MProjectData.h"
#include "TestPaths.h"

namespace {

using namespace vx::import::testing;
using import_test::ScratchDirectory;
namespace fs = std::filesystem;

struct Slice {
  std::string patient;
  float position;
  float tilt;
};

// Each test gets its own scratch directory, tree and message box sink. Group and ImageOf cast
// without a check, so they may be used only once GroupIntoImageSets has turned the children of
// root_ into groups.
class ImageSetConversionTest : public ::testing::Test {
 protected:
  // Adds checked disk files of GE images, detected, to the root.
  void Add(const std::vector<Slice>& images) {
    for (const Slice& image : images) {
      GeImageFile file;
      file.pixels = Pixels::Pattern(8, 8);
      file.patient = image.patient;
      file.tablePosition = image.position;
      file.gantryTilt = image.tilt;
      // The counter runs on over all calls of a test, so a second batch does not overwrite the
      // first. The first file is in0.ge.
      const std::string path =
          scratch_.Write("in" + std::to_string(counter_++) + ".ge", file.Write());
      auto entry = std::make_unique<MDiskFileEntry>(path.c_str());
      // A failed assertion here leaves Add only; the test itself goes on with fewer entries.
      ASSERT_EQ(entry->DetectImageFileType(), MDiskFileEntry::kGEAdvantage);
      entry->SetChecked(true);
      root_.AddChild(std::move(entry));
    }
  }
  MMediumEntry* Group(size_t i) { return static_cast<MMediumEntry*>(root_.GetChild(i)); }
  MMediumEntry* ImageOf(size_t group, size_t i) {
    return static_cast<MMediumEntry*>(Group(group)->GetChild(i));
  }
  std::string Target() const { return scratch_.File("out"); }
  // Every file below the target with its size, sorted.
  std::string Listing() const {
    std::vector<std::string> lines;
    // The iterator throws when the target does not exist, so this may be called only after
    // something was converted.
    for (const auto& item : fs::recursive_directory_iterator(Target())) {
      std::string line = fs::relative(item.path(), Target()).string();
      if (item.is_regular_file()) line += " " + std::to_string(item.file_size());
      lines.push_back(line);
    }
    // Directory iteration has no fixed order, and the text is compared as a whole.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  ScratchDirectory scratch_;
  MDiskDirectoryEntry root_{""};
  int counter_ = 0;
  // Declared before scoped_, which refers to it: the sink is built first and destroyed last.
  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink scoped_{boxes_};
};

// Four images make three sets: the two of Smith^John with tilt 0, the one with tilt 7.5, and the
// one without a patient name. Directory names carry the set's index from the second set on, image
// names never do.
TEST_F(ImageSetConversionTest, GroupsBySetAndNamesAfterThePatient) {
  Add({{"Smith^John", 10.0f, 0.0f},
       {"Smith^John", 12.5f, 0.0f},
       {"Smith^John", 15.0f, 7.5f},
       {"", 1.0f, 0.0f}});
  auto* unchecked = new MDiskFileEntry("nothing");
  root_.AddChild(std::unique_ptr<MTreeNode>(unchecked));
  ASSERT_TRUE(root_.GroupIntoImageSets());
  ASSERT_EQ(root_.GetChildCount(), 3u);  // the unchecked entry is gone
  EXPECT_STREQ(Group(0)->label, "Smith^John");
  EXPECT_STREQ(Group(0)->outputName, "Smith John.pat");
  EXPECT_TRUE(Group(0)->HasKind(MTreeNode::kProjectGroup));
  ASSERT_EQ(Group(0)->GetChildCount(), 2u);
  EXPECT_STREQ(ImageOf(0, 1)->outputName, "Smith John.001");
  // Another tilt: a second set, whose file name carries 01.
  EXPECT_STREQ(Group(1)->outputName, "Smith John01.pat");
  // Image numbers start again at 000 in each set.
  EXPECT_STREQ(ImageOf(1, 0)->outputName, "Smith John.000");
  // An empty patient name falls back to "Patient"; the 02 is the index of the third set.
  EXPECT_STREQ(Group(2)->label, "Patient");
  EXPECT_STREQ(Group(2)->outputName, "Patient02.pat");
  EXPECT_STREQ(ImageOf(2, 0)->outputName, "Patient.000");

  // A second batch continues the sets; a renamed group names its new images after its name.
  ASSERT_TRUE(Group(0)->Rename("Jones"));
  // Same patient and tilt as set 0, so it becomes the third image there and gets number 002. The
  // group takes it in although it was renamed.
  Add({{"Smith^John", 17.5f, 0.0f}});
  ASSERT_TRUE(root_.GroupIntoImageSets());
  ASSERT_EQ(root_.GetChildCount(), 3u);
  ASSERT_EQ(Group(0)->GetChildCount(), 3u);
  EXPECT_STREQ(ImageOf(0, 2)->outputName, "Jones.002");
  EXPECT_TRUE(Group(0)->GroupIntoImageSets());  // a group groups nothing
  MDiskDirectoryEntry empty("");
  EXPECT_FALSE(empty.GroupIntoImageSets());
  // Three digits are the least width, not a limit: 1000 is written in full.
  EXPECT_STREQ(MImageSetList::ImageFileNameOf("Smith", 1000), "Smith.1000");
}

TEST_F(ImageSetConversionTest, ConvertsAGroupIntoImagesProjectAndInformationFile) {
  Add({{"Smith^John", 10.0f, 0.0f}, {"Smith^John", 12.5f, 0.0f}, {"Brown, 50%", 3.0f, 0.0f}});
  ASSERT_TRUE(root_.GroupIntoImageSets());
  ASSERT_TRUE(root_.Convert(Target().c_str()));
  EXPECT_TRUE(boxes_.Boxes().empty());
  const std::string listing = Listing();
  // The golden text holds names and sizes, so a change in the size of a converted file shows here
  // too. If the golden file cannot be opened the expected text is empty and the comparison fails.
  std::ifstream golden(std::string(VX_TEST_DATA) + "/conversion_listing.golden");
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(listing, expected.str());

  MProjectData project;
  ASSERT_TRUE(project.Read(MFileName((Target() + "/Smith John.pat/Smith John.vpj").c_str())));
  ASSERT_EQ(project.ImageFiles().size(), 2u);
  EXPECT_STREQ(project.ImageFiles()[0], "Smith John.000");
  EXPECT_STREQ(project.ImageFiles()[1], "Smith John.001");
  std::ifstream information(Target() + "/Smith John.pat/lyrdat.inf");
  std::string first, second, third, fourth;
  std::getline(information, first);
  std::getline(information, second);
  std::getline(information, third);
  std::getline(information, fourth);
  EXPECT_EQ(first, "Smith^John");
  EXPECT_EQ(second, "");
  EXPECT_EQ(fourth.rfind("File created on ", 0), 0u);
  // 16 characters of "File created on " and 24 of date and time, the length of a ctime text
  // without its line end. The time itself changes with each run and is not compared.
  EXPECT_EQ(fourth.size(), 16u + 24u);
  // Converting unchecks: a second run writes nothing.
  EXPECT_FALSE(root_.Convert(Target().c_str()));
}

TEST_F(ImageSetConversionTest, AnEarlierProjectIsReplacedOnlyWhenTheUserSaysSo) {
  Add({{"Smith", 10.0f, 0.0f}});
  ASSERT_TRUE(root_.GroupIntoImageSets());
  ASSERT_TRUE(root_.Convert(Target().c_str()));
  const std::string project = Target() + "/Smith.pat/Smith.vpj";
  const Bytes before = import_test::ReadFileBytes(project);
  const std::string listing = Listing();

  // No: nothing is written.
  root_.SetChecked(true);
  boxes_.Answer(IDNO);
  EXPECT_FALSE(root_.Convert(Target().c_str()));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "A project " + project + " exists already. Replace it?");
  EXPECT_EQ(Listing(), listing);

  // Yes, but every image fails: the earlier project stays byte for byte.
  for (const auto& item : fs::directory_iterator(scratch_.File(""))) {
    if (item.path().extension() == ".ge") fs::remove(item.path());
  }
  root_.SetChecked(true);
  boxes_.Answer(IDYES);
  EXPECT_FALSE(root_.Convert(Target().c_str()));
  EXPECT_EQ(import_test::ReadFileBytes(project), before);
  // The same listing also shows that the failed attempt left no partial files beside the old
  // project.
  EXPECT_EQ(Listing(), listing);
}

// The cases share one group and one target and build on each other, so their order matters. The
// first leaves the project that the second is asked about, the third hides the source file, and
// the fourth brings it back and puts a plain file where the group's directory belongs.
TEST_F(ImageSetConversionTest, ConvertSaysWhetherItConvertedWasDeclinedOrFailedAndWhy) {
  Add({{"Smith", 10.0f, 0.0f}});
  ASSERT_TRUE(root_.GroupIntoImageSets());
  MMediumEntry& group = *Group(0);
  const std::string source = scratch_.File("in0.ge");
  const std::string directory = Target() + "/Smith.pat";
  using Outcome = MConvertResult::Outcome;
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int answer;  // to the replace question; 0 when none is asked
    Outcome outcome;
    std::string reason;
  };
  const Case cases[] = {
      {"converted", [] {}, 0, Outcome::kConverted, ""},
      {"declined by the replace question", [] {}, IDNO, Outcome::kDeclined, ""},
      {"the first failure of the images", [&] { fs::rename(source, source + ".gone"); }, IDYES,
       Outcome::kFailed, "The file " + source + " is missing or not a regular file."},
      {"a directory that cannot be made, with the system's reason",
       [&] {
         fs::rename(source + ".gone", source);
         // With the earlier project gone no replace question comes up, hence the answer 0 for this
         // case.
         fs::remove_all(directory);
         scratch_.Write("out/Smith.pat", Bytes{'x'});
       },
       0, Outcome::kFailed,
       "The directory " + directory + " could not be created: " + std::strerror(EEXIST)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    group.SetChecked(true);
    const size_t boxes = boxes_.Boxes().size();
    if (c.answer != 0) boxes_.Answer(c.answer);
    const MConvertResult result = group.Convert(Target().c_str());
    EXPECT_EQ(result.GetOutcome(), c.outcome);
    EXPECT_EQ(bool(result), c.outcome == Outcome::kConverted);
    EXPECT_STREQ(result.GetReason(), c.reason.c_str());
    // A failure is told through the result's reason and opens no box of its own.
    EXPECT_EQ(boxes_.Boxes().size(), boxes + (c.answer != 0 ? 1 : 0)) << "no box but the question";
    // A declined or failed group stays checked, so it can be converted again.
    EXPECT_EQ(group.IsAnyChecked(), c.outcome != Outcome::kConverted);
  }
}

TEST_F(ImageSetConversionTest, NothingConvertedLeavesNoDirectoryBehind) {
  Add({{"Smith", 10.0f, 0.0f}});
  ASSERT_TRUE(root_.GroupIntoImageSets());
  // The sources vanish after grouping, so the entries are still checked but no image can be read.
  for (const auto& item : fs::directory_iterator(scratch_.File(""))) {
    if (item.path().extension() == ".ge") fs::remove(item.path());
  }
  EXPECT_FALSE(root_.Convert(Target().c_str()));
  // The target did not exist before, so neither it nor a group directory may remain. Whether
  // Convert creates them late or removes them again is left open.
  EXPECT_FALSE(fs::exists(Target()));
}

}  // namespace
