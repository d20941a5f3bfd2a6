// The conversion wizard's rules without its windows, on a project stand-in whose masks export
// to real 3DD files: the mask and file pages' rows and Next, the temporaries of the mask rows,
// and Finish, whose failed export queues nothing and leaves no temporary.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/MessageBoxService.h"
#include "rapid/MBatchWizard.h"
#include "rapid/tests/BallMaskSource.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "surface/tests/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

// Masks 0 ("Bone", thresholded 226..3071, checked), 2 ("a/../../x", thresholded from 1250 on)
// and 3 (not thresholded).
class MaskSource : public BallMaskSource {
 public:
  // Slot 1 stays unused, so a position in the list of used masks and a slot number differ: the
  // second choice is mask 2. UseMask comes before GetMask for each slot, since the threshold is
  // set on the slot that was just taken into use.
  MaskSource() {
    table.UseMask(0)->SetName("Bone");
    table.GetMask(0)->SetThreshold(226, 3071, 0, 1);
    table.GetMask(0)->SetCheckFlag(1);
    // The name holds separators and parent steps, so a file name built from it unchanged would
    // point outside its directory.
    table.UseMask(2)->SetName("a/../../x");
    table.GetMask(2)->SetThreshold(1250, 4095, 0, 1);
    table.UseMask(3)->SetName("Unthresholded");
  }
};

// Each test gets its own scratch directory, message sink, mask table and wizard. The wizard works
// on request_ and conversion_ by reference, so tests check its effect by reading those two members
// after a call.
class BatchWizardTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    fs::create_directories(Out());
    wizard_.OutputDirectory().Choose(Out().c_str());
  }
  std::string Out() const { return scratch_.File("out"); }
  // Boxes pile up over a test and only the newest is returned, so a check has to follow directly
  // on the call that raised the message. Without any box the result is empty.
  std::string LastBox() const { return sink_.Boxes().empty() ? "" : sink_.Boxes().back().text; }
  // The temporaries of the rows that exist.
  std::set<std::string> Temporaries() {
    // Being a set, it counts two rows that share one path only once; a size of 2 therefore also
    // shows that the paths differ.
    std::set<std::string> files;
    for (const auto& row : wizard_.MaskRows()) {
      if (row.entry.file.Exists()) files.insert(row.entry.file.GetPath());
    }
    return files;
  }

  // The order of these members matters. The scratch directory comes first because conversion_
  // takes a path in it, sink_ precedes the scope that refers to it, and the wizard comes last so
  // that it is destroyed before everything it was given.
  test_files::ScratchDirectory scratch_;
  ScriptMessageBoxSink sink_;
  ScopedMessageBoxSink scoped_{sink_};
  MaskSource source_;
  MBatchRequest request_;
  MConversionRequest conversion_{scratch_.File("quorvand.ini")};
  MBatchWizard wizard_{request_, conversion_, &source_};
};

TEST_F(BatchWizardTest, MaskChoicesShowTheUsedMasksAndTheirLevels) {
  const auto choices = wizard_.MaskChoices();
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].name, "Bone");
  EXPECT_EQ(choices[0].low, "226");
  EXPECT_EQ(choices[0].high, "3071");
  EXPECT_TRUE(choices[0].preselected);
  EXPECT_EQ(choices[1].mask, 2);
  EXPECT_EQ(choices[1].high, "");  // 4095: no upper level
  EXPECT_EQ(choices[2].low, "");   // not thresholded
  EXPECT_FALSE(choices[2].preselected);
  // Without a mask source there is no mask page to show, and the wizard starts at the files.
  MBatchWizard without(request_, conversion_, nullptr);
  EXPECT_FALSE(without.HasMaskPage());
  EXPECT_EQ(without.FirstPage(), MBatchWizard::Page::kFiles);
}

TEST_F(BatchWizardTest, MasksBecomeRowsWithTemporariesInsideTheTemporaryDirectory) {
  EXPECT_FALSE(wizard_.AddMasks({}));
  EXPECT_EQ(LastBox(), "Please select a mask from the mask list first.");
  ASSERT_TRUE(wizard_.AddMasks({0, 2}));
  // Added twice: the information and still one row (masks compared by slot).
  source_.table.GetMask(2)->SetName("Bone");
  // Mask 2 now carries the same name as mask 0, yet only slot 0 counts as present. The call still
  // returns true although it adds nothing, and the export count below stays at 2, so the repeated
  // mask is not exported again.
  ASSERT_TRUE(wizard_.AddMasks({0}));
  EXPECT_EQ(LastBox(), "The 'Bone' mask is already present in the conversion list.");
  ASSERT_EQ(wizard_.MaskRows().size(), 2u);
  EXPECT_EQ(source_.exports.size(), 2u);
  EXPECT_TRUE(source_.exports[0].second);  // without images

  const auto& bone = wizard_.MaskRows()[0];
  const auto& odd = wizard_.MaskRows()[1];
  EXPECT_EQ(bone.entry.mask, 0);
  EXPECT_EQ(bone.output.rfind("Bone", 0), 0u) << bone.output;
  // The odd name is one plain component: its temporary stays in the temporary directory.
  const fs::path oddFile = odd.entry.file.GetPath();
  EXPECT_EQ(oddFile.parent_path(), fs::path(bone.entry.file.GetPath()).parent_path());
  EXPECT_EQ(odd.output.find('/'), std::string::npos) << odd.output;
  EXPECT_EQ(Temporaries().size(), 2u);

  // The path is copied before the removal because `bone` refers to the very row that goes away.
  const std::string removed = bone.entry.file.GetPath();
  EXPECT_FALSE(wizard_.RemoveMaskRows({}));
  EXPECT_EQ(LastBox(), "Please select a mask from the conversion list to delete.");
  // Removing a row also deletes its temporary from disk; the row of mask 2 stays.
  ASSERT_TRUE(wizard_.RemoveMaskRows({0}));
  EXPECT_FALSE(fs::exists(removed));
  ASSERT_EQ(wizard_.MaskRows().size(), 1u);

  // Cancelling leaves no temporary behind.
  const std::set<std::string> left = Temporaries();
  wizard_.Discard();
  for (const std::string& file : left) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(BatchWizardTest, AFailedExportStopsTheAdding) {
  // The source records an export before it compares the count with failAt. With 2, mask 0 succeeds
  // as the first export and mask 2 fails as the second, which gives two recorded exports but only
  // one row.
  source_.failAt = 2;
  EXPECT_FALSE(wizard_.AddMasks({0, 2, 3}));
  EXPECT_EQ(sink_.Boxes().back().icon, MB_ICONSTOP);
  // Only the start of the message is compared, since the path of the temporary follows it.
  EXPECT_EQ(LastBox().rfind("Could not export mask 'a/../../x' to temporary 3DD file '", 0), 0u)
      << LastBox();
  EXPECT_EQ(source_.exports.size(), 2u);  // mask 3 not tried
  EXPECT_EQ(wizard_.MaskRows().size(), 1u);
}

TEST_F(BatchWizardTest, MaskNextAndFinishFillTheRequest) {
  ASSERT_TRUE(wizard_.AddMasks({0}));
  // The row holds a bare name. Next joins it to the output directory and, for output kind 0, adds
  // the extension: "head" becomes "head.cli" in both the request and the conversion settings.
  wizard_.MaskRows()[0].output = "head";
  ASSERT_TRUE(wizard_.MaskNext(0)) << LastBox();
  ASSERT_EQ(request_.inputs.size(), 1u);
  EXPECT_EQ(request_.sourceMasks, std::vector<int32_t>{0});
  EXPECT_STREQ(request_.outputs[0].GetPath(), (Out() + "/head.cli").c_str());
  EXPECT_STREQ(conversion_.format.outputs[0].GetPath(), (Out() + "/head.cli").c_str());
  EXPECT_EQ(MBatchWizard::PageAfterInput(0), MBatchWizard::Page::kFormat);
  EXPECT_EQ(MBatchWizard::PageAfterInput(6), MBatchWizard::Page::kMesh);

  // This is the temporary that AddMasks wrote without images; Finish exports the mask again in
  // full, and the file must still exist afterwards.
  const std::string input = request_.inputs[0].GetPath();
  ASSERT_TRUE(wizard_.Finish()) << LastBox();
  EXPECT_FALSE(source_.exports.back().second);  // now with the images
  EXPECT_TRUE(fs::exists(input));               // the job's input stays
  // A second request object on the same settings file reads the output kind from there, not from
  // the wizard's conversion_ in memory.
  MConversionRequest read(conversion_.SettingsFile());
  read.ReadOutputType();
  EXPECT_EQ(read.outputKind, 0);
  // The batch list's queue removes it with its job; no job is queued here.
  fs::remove(input);
}

TEST_F(BatchWizardTest, AFailedExportAtFinishQueuesNothingAndLeavesNoTemporary) {
  ASSERT_TRUE(wizard_.AddMasks({0, 2}));
  ASSERT_TRUE(wizard_.MaskNext(6)) << LastBox();
  const std::set<std::string> temporaries = Temporaries();
  ASSERT_EQ(temporaries.size(), 2u);
  // Two exports were recorded while adding, so failAt becomes 4: the third export, the first full
  // one, succeeds and the fourth fails. The temporary already exported in full must then disappear
  // as well.
  source_.failAt = int(source_.exports.size()) + 2;  // the second full export fails
  EXPECT_FALSE(wizard_.Finish());
  EXPECT_NE(LastBox().find("nothing was queued"), std::string::npos) << LastBox();
  for (const std::string& file : temporaries) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(BatchWizardTest, NextRefusesUnusableOutputs) {
  // In `directory`, "-" stands for no output directory and an empty text for the usual one.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string directory;
    std::string message;
  };
  const Case cases[] = {
      {"empty name", {""}, "", "'' is no usable output file name."},
      {"path", {"../up"}, "", "'../up' is no usable output file name."},
      {"equal names", {"a", "a"}, "", "The output file name 'a' is given twice."},
      {"no directory", {"a"}, "-", "Please choose an output directory."},
  };
  for (const Case& c : cases) {
    // A fresh request and wizard per case keep rows from one case out of the next, and let the
    // check for empty inputs show that a refused Next fills nothing in.
    MBatchRequest request;
    MBatchWizard wizard(request, conversion_, nullptr);
    wizard.OutputDirectory().Choose(c.directory == "-" ? "" : Out().c_str());
    // One row per output name. The input file is never created here, and AddFiles accepts its path
    // all the same.
    std::vector<std::string> files(c.names.size(), scratch_.File("in.3dd"));
    ASSERT_TRUE(wizard.AddFiles(files));
    for (size_t i = 0; i < c.names.size(); ++i) wizard.FileRows()[i].output = c.names[i];
    EXPECT_FALSE(wizard.FileNext(0)) << c.what;
    EXPECT_EQ(LastBox(), c.message) << c.what;
    EXPECT_TRUE(request.inputs.empty()) << c.what;
  }
  // The fixture's wizard has no mask rows yet, so Next is refused before any output name matters.
  EXPECT_FALSE(wizard_.MaskNext(0));
  EXPECT_EQ(LastBox(), "Please select a mask first and add it to the conversion list.");
}

TEST_F(BatchWizardTest, FilePageRowsBecomeInputsWithoutExtension) {
  const std::string ball = scratch_.File("ball.3dd");
  ASSERT_TRUE(surface_volumes::WriteMaskVolume(ball, surface_volumes::VolumeSpec(),
                                               surface_volumes::Sphere(16, 16, 12, 8, 1)));
  MBatchWizard files(request_, conversion_, nullptr);
  files.OutputDirectory().Choose(Out().c_str());
  files.OpenFilePage();
  EXPECT_EQ(std::string(request_.title.c_str()).rfind("File Batch ", 0), 0u);
  EXPECT_FALSE(files.AddFiles({}));
  EXPECT_EQ(LastBox(), "Please select a 3DD file first.");
  EXPECT_FALSE(files.FileNext(0));
  EXPECT_EQ(LastBox(), "Please select a 3DD file first and add it to the conversion list.");
  ASSERT_TRUE(files.AddFiles({ball, ball}));  // the same file may come twice
  EXPECT_EQ(files.FileRows()[0].output, "ball");
  // Both rows start from the same input name, and equal output names are refused by Next, so the
  // second one is renamed first.
  files.FileRows()[1].output = "copy";
  ASSERT_TRUE(files.FileNext(6)) << LastBox();
  EXPECT_EQ(request_.sourceMasks, (std::vector<int32_t>{MBatchRequest::kFileOnDisk,
                                                        MBatchRequest::kFileOnDisk}));
  // Output kind 6 leaves the name without an extension, unlike kind 0 with its ".cli".
  EXPECT_STREQ(request_.outputs[1].GetPath(), (Out() + "/copy").c_str());
  EXPECT_EQ(request_.outputKind, 6u);
  EXPECT_TRUE(files.Finish());
  // Files on disk are used as they are, so Finish has nothing to export.
  EXPECT_TRUE(source_.exports.empty());
}

}  // namespace
