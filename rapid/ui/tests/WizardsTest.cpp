// The conversion and support wizards and the parameter dialogs in real windows, run through their pages by modal
// scripts (Next, Back, Finish, Cancel) with a picture of every page: what they fill in, the
// settings they keep (read back by MConversionRequest and MPyloParams::ReadSettings), and the
// jobs the batch list queues from them, written as job files and read back by the job-file
// reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "TestPaths.h"
#include "app/AppSettings.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "rapid/ui/tests/MaskConversionSteps.h"
#include "rapid/ui/tests/ProgramWindowsTest.h"
#include "rapid/BatchJobFile.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/MPyloJob.h"
#include "rapid/tests/BallMaskSource.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "rapid/ui/CBatchDialog.h"
#include "rapid/ui/CBatchWizard.h"
#include "rapid/ui/CDlgFilterValues.h"
#include "rapid/ui/CDlgGeneralParameters.h"
#include "rapid/ui/CPageLyrContourParams1.h"
#include "rapid/ui/CPageLyrContourParams2.h"
#include "rapid/ui/CPageLyrFileSelect.h"
#include "rapid/ui/CPageLyrMaskSelect.h"
#include "rapid/ui/CPageLyrSTLParams.h"
#include "rapid/ui/CPagePyloFileSelect.h"
#include "rapid/ui/CPagePyloParams.h"
#include "rapid/ui/CPyloWizard.h"

namespace {

namespace fs = std::filesystem;
using vx::ui::ModalRun;
using vx::ui::testing::FlushUntil;
using vx::ui::testing::ItemText;
using vx::ui::testing::SavePicture;

// Mask 1 "Bone", thresholded.
class BallMasks : public BallMaskSource {
 public:
  // The name and the lower threshold are what the mask page lists: the tests find the row by
  // "Bone" and expect "226" in its column 1.
  BallMasks() {
    table.UseMask(1)->SetName("Bone");
    table.GetMask(1)->SetThreshold(226, 3071, 0, 1);
  }
};

// Gives each test a scratch folder with one volume and two CLI files in "parts", and an output
// directory "out". SetUp writes no settings file: a test that needs old settings writes Ini()
// before it makes its wizard.
class WizardsTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ProgramWindowsTest::SetUp();
    // A skip in the base SetUp only returns from that function, so this one has to stop by itself
    // before it builds on a main frame that was not opened.
    if (IsSkipped()) return;
    fs::create_directories(Out());
    fs::create_directories(scratch_.File("parts"));
    SetProjectDirectory(Out().c_str());
    ASSERT_TRUE(surface_volumes::WriteMaskVolume(scratch_.File("parts/ball.3dd"),
                                                 surface_volumes::VolumeSpec(),
                                                 surface_volumes::Sphere(16, 16, 12, 8, 1)));
    // With ball.3dd these make three files in the folder, of which a page lists 2 for CLI and 1
    // for 3DD. One header line is enough, because the support jobs made from them are only read
    // back or given to a worker that does nothing.
    for (const char* name : {"parts/part.cli", "parts/lid.cli"}) {
      ASSERT_TRUE(test_files::WriteAll(scratch_.File(name), "$$HEADERSTART\n"));
    }
  }
  void TearDown() override {
    // The project directory is set outside the fixture and would outlast it, so it is cleared
    // before the next test.
    if (!IsSkipped()) SetProjectDirectory("");
    ProgramWindowsTest::TearDown();
  }
  std::string Out() const { return scratch_.File("out"); }
  std::string Ini() const { return scratch_.File("quorvand.ini"); }
  std::string Parts(const char* name) const { return scratch_.File("parts") + "/" + name; }
  // Empty when no box was shown, so a check for a missing box fails with a readable difference
  // instead of reading the end of an empty list.
  std::string LastBox() const { return boxes_.Boxes().empty() ? "" : boxes_.Boxes().back().text; }
  // SendMessage returns after the button's handler has run, so the effect of a click can be
  // checked on the next line.
  static void Click(CWnd* page, int id) { page->GetDlgItem(id)->SendMessage(BM_CLICK); }
  static bool Enabled(CWnd* page, int id) { return page->GetDlgItem(id)->IsWindowEnabled(); }
  // Chooses input format `index` on the support wizard's file page as the user does.
  static void ChooseInputFormat(CPagePyloFileSelect* files, int index) {
    // Selecting by code sends no notification, unlike a choice by the user. The page would not
    // notice the new format without the CBN_SELCHANGE sent next.
    files->InputFormat().SetCurSel(index);
    files->SendMessage(WM_COMMAND, MAKEWPARAM(CPagePyloFileSelect::kInputFormat, CBN_SELCHANGE),
                       LPARAM(files->InputFormat().m_hWnd));
  }
  // Shows `folder` in a page's tree and selects every file its list shows.
  static void SelectAllFiles(CFolderTree& tree, CFileList& files, const std::string& folder,
                             int count) {
    // An assertion that fails here leaves only this helper, and the calling step goes on. The
    // callers therefore check the size of the conversion list, or the result of Next, after
    // adding.
    ASSERT_TRUE(tree.SelectPath(folder.c_str()));
    // The list may fill only while messages are handled, so the items are selected once the
    // expected number is there. A count of 0 waits for an empty list and selects nothing.
    ASSERT_TRUE(FlushUntil([&] { return files.GetItemCount() == count; }));
    for (int item = 0; item < count; ++item) files.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
  }
  // The job the queue holds, through a job file and the job-file reader.
  std::unique_ptr<MBatchJob> ReadBack(const MBatchQueue& queue, size_t i) {
    // The index is part of the file name, so several jobs of one queue do not overwrite each
    // other's files.
    const std::string file = scratch_.File("job" + std::to_string(i) + ".job");
    MString error;
    EXPECT_TRUE(SaveJobFile(file.c_str(), queue.QueuedKind(i), queue.QueuedJob(i), error))
        << error.c_str();
    // Stays null when the file cannot be read. The callers' dynamic_cast of a null pointer gives
    // null again, which their ASSERT_NE catches. The checks here are EXPECTs because an ASSERT
    // cannot stand in a function that returns a value.
    std::unique_ptr<MBatchJob> job;
    EXPECT_EQ(ReadJobFile(file.c_str(), job), JobLoadResult::kDone);
    return job;
  }

  test_files::ScratchDirectory scratch_;
};

TEST_F(WizardsTest, TheSupportWizardFillsItsSetAndKeepsTheFormatsSettings) {
  // The output directory follows the folder tree (the user chose none): the outputs go beside
  // their inputs.
  // "OutputType=9" names no format: the wizard starts with CLI.
  ASSERT_TRUE(test_files::WriteAll(Ini(), "[Pylo]\nInputType=0\nOutputType=9\n"
                                          "[Pylo-CLI]\nXHatch=25000\nSupportAngle=40\n"));
  MPyloParams params;
  CPyloWizard wizard(CPyloWizard::kCaption, main_, Ini());
  // The step is only queued here and runs inside the modal loop of Run, so it must be in place
  // before Run is called. An ASSERT that fails in it ends the step, not the test.
  script_.Then([&](ModalRun& run) {
    auto* sheet = dynamic_cast<CPyloWizard*>(run.window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(run.text, CPyloWizard::kCaption);
    auto* files = dynamic_cast<CPagePyloFileSelect*>(sheet->GetActivePage());
    ASSERT_NE(files, nullptr);
    sheet->PressButton(PSBTN_NEXT);  // nothing selected
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(LastBox(), "Please select some files and add them to the conversion list.");
    // Two files: the list shows those of the chosen input format, CLI, and leaves ball.3dd out.
    SelectAllFiles(files->Tree(), files->Files(), scratch_.File("parts"), 2);
    Click(files, CPagePyloFileSelect::kAdd);
    ASSERT_EQ(files->Selected().GetItemCount(), 2);
    // The suggested output name is "s_" and the input's name without its extension: lid.cli gives
    // "s_lid". Column 0 holds the output, column 1 the input's path.
    EXPECT_STREQ(files->Selected().GetCell(0, 0)->text_.c_str(), "s_lid");
    EXPECT_STREQ(files->Selected().GetCell(1, 1)->text_.c_str(),
                 scratch_.File("parts/part.cli").c_str());
    // The text goes straight into the cell, so Next has to read the names back from the list.
    // "support" turns up again in outputNames[1] after the run.
    files->Selected().GetCell(1, 0)->text_ = "support";  // renamed in the list
    SavePicture(sheet, "pylo-file-selection");
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    ASSERT_EQ(sheet->GetActiveIndex(), 1);
    // The page object lives as long as Run does, so this pointer stays usable across the Back and
    // Next below.
    CPropertyPage* values = sheet->GetActivePage();
    EXPECT_EQ(ItemText(values, CPagePyloParams::kFormat), "Common Layer Interface Files (CLI)");
    // Lengths are stored in ten-thousandths of the unit shown: 25000 / 10000 gives "2.5000".
    EXPECT_EQ(ItemText(values, CPagePyloParams::kXHatch), "2.5000");  // the CLI section's
    EXPECT_TRUE(Enabled(values, CPagePyloParams::kPerforationLength));
    EXPECT_FALSE(Enabled(values, CPagePyloParams::kConnectionLength));
    EXPECT_FALSE(Enabled(values, CPagePyloParams::kEndHeight));  // full height
    SavePicture(sheet, "pylo-parameters");
    // Going back and leaving the file page a second time must not enter the files twice:
    // outputNames still has two entries after the run.
    ASSERT_TRUE(sheet->PressButton(PSBTN_BACK));
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    // Choosing the end layer height instead of the full height enables the field at once, without
    // leaving the page.
    Click(values, CPagePyloParams::kEndLayerHeight);
    EXPECT_TRUE(Enabled(values, CPagePyloParams::kEndHeight));
    values->SetDlgItemText(CPagePyloParams::kEndHeight, "3");
    // 3 is below the limit of 6, so Finish is refused and the sheet stays modal on page 1. The
    // same step can then correct the value and press Finish again.
    sheet->PressButton(PSBTN_FINISH);
    EXPECT_EQ(LastBox(), "Please enter an ending height greater than 6.0000");
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    values->SetDlgItemText(CPagePyloParams::kEndHeight, "12.5");
    sheet->PressButton(PSBTN_FINISH);
  });
  ASSERT_EQ(wizard.Run(&params), intptr_t(ID_WIZFINISH));
  ASSERT_EQ(params.outputNames.size(), 2u);
  EXPECT_STREQ(params.outputNames[0].GetPath(), Parts("s_lid").c_str());
  EXPECT_STREQ(params.outputNames[1].GetPath(), Parts("support").c_str());
  // The typed 12.5 times 10000.
  EXPECT_EQ(params.endHeight, 125000);
  EXPECT_EQ(params.hatchSpacingX, 25000);

  // The settings: the CLI values and both formats.
  MPyloParams read;
  // A new set sees the run's values through the settings file alone. SupportAngle was not touched
  // on the page and must survive the rewriting of its section; unlike the lengths it is stored
  // unscaled, 40 as 40.
  read.ReadSettings(Ini().c_str(), "Pylo-CLI");
  EXPECT_FLOAT_EQ(read.supportAngle, 40.0f);
  EXPECT_EQ(read.hatchSpacingX, 25000);
  // Any value but CLI's 0 would do: the check below then shows that LoadTypes sets the type and
  // does not merely leave it alone.
  read.outputType = 3;
  MPyloWizard types(read, Ini());
  types.LoadTypes();
  EXPECT_EQ(read.outputType, 0);

  // The job the list makes of it, through its job file.
  MBatchQueue queue;
  // This queue belongs to no dialog whose timer could start a worker, so the job is still queued
  // at index 0 when ReadBack asks for it.
  ASSERT_TRUE(queue.CreateJob(params));
  EXPECT_EQ(queue.QueuedKind(0), 255);
  std::unique_ptr<MBatchJob> job = ReadBack(queue, 0);
  auto* support = dynamic_cast<MPyloJob*>(job.get());
  ASSERT_NE(support, nullptr);
  ASSERT_EQ(support->inputs.size(), 2u);
  // Inputs and outputs belong together by index: lid.cli at 0 keeps its suggested name, part.cli
  // at 1 goes to the renamed "support".
  EXPECT_STREQ(support->inputs[0].GetPath(), scratch_.File("parts/lid.cli").c_str());
  EXPECT_STREQ(support->outputs[1].GetPath(), Parts("support").c_str());
  EXPECT_EQ(support->params.endHeight, 125000);
  EXPECT_EQ(support->params.hatchSpacingX, 25000);
  EXPECT_FLOAT_EQ(support->params.supportAngle, 40.0f);
  EXPECT_EQ(support->params.outputType, 0);  // CLI's type code
}

// Run stores the values only after Finish but the formats after any ending. Both halves are
// checked: the output type comes back from the file, and the section of CLI values is absent from
// it.
TEST_F(WizardsTest, ACancelledSupportWizardKeepsOnlyTheFormats) {
  MPyloParams params;
  CPyloWizard wizard(CPyloWizard::kCaption, main_, Ini());
  script_.Then([&](ModalRun& run) {
    auto* sheet = dynamic_cast<CPyloWizard*>(run.window);
    auto* files = dynamic_cast<CPagePyloFileSelect*>(sheet->GetActivePage());
    ASSERT_NE(files, nullptr);
    ChooseInputFormat(files, 2);
    // The output format follows the input format, and the list shows its files.
    EXPECT_EQ(files->OutputFormat().GetCurSel(), 2);
    // The folder holds no file of format 2, so the list is expected to be empty. The change back
    // to format 0 then brings the two CLI files again.
    SelectAllFiles(files->Tree(), files->Files(), scratch_.File("parts"), 0);
    ChooseInputFormat(files, 0);
    SelectAllFiles(files->Tree(), files->Files(), scratch_.File("parts"), 2);
    Click(files, CPagePyloFileSelect::kAdd);
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    sheet->PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(wizard.Run(&params), intptr_t(IDCANCEL));
  MPyloParams read;
  // Starts away from 0 for the same reason as in the test before: only LoadTypes can bring it to
  // CLI.
  read.outputType = 4;
  MPyloWizard types(read, Ini());
  types.LoadTypes();
  EXPECT_EQ(read.outputType, 0);
  const std::string text = test_files::ReadAll(Ini());
  EXPECT_EQ(text.find("[Pylo-CLI]"), std::string::npos) << text;
}

TEST_F(WizardsTest, TheConversionWizardTakesFilesToTheLayerPagesAndMasksToTheSurfacePage) {
  const std::string ball = scratch_.File("parts/ball.3dd");
  MBatchRequest request;
  MConversionRequest conversion(Ini());
  CBatchWizard wizard(CBatchWizard::kCaption, main_, 0);
  script_.Then([&](ModalRun& run) {
    auto* sheet = dynamic_cast<CBatchWizard*>(run.window);
    ASSERT_NE(sheet, nullptr);
    auto* files = dynamic_cast<CPageLyrFileSelect*>(sheet->GetActivePage());
    ASSERT_NE(files, nullptr);  // no project: the file page first
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; the rest of the title is left open. The title is already set while the first page is
    // up.
    EXPECT_EQ(std::string(request.title.c_str()).rfind("File Batch ", 0), 0u);
    sheet->PressButton(PSBTN_NEXT);
    EXPECT_EQ(LastBox(), "Please select a 3DD file first and add it to the conversion list.");
    // Only ball.3dd counts on this page, so one of the three files in the folder is listed.
    SelectAllFiles(files->Tree(), files->Files(), scratch_.File("parts"), 1);
    Click(files, CPageLyrFileSelect::kAdd);
    ASSERT_EQ(files->Rows().GetItemCount(), 1);
    files->Rows().GetCell(0, 1)->text_ = "head";
    SavePicture(sheet, "lyr-file-selection");
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    auto* format = dynamic_cast<CPageLyrContourParams1*>(sheet->GetActivePage());
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(ItemText(format, CPageLyrContourParams1::kHeading), "Conversion to CLI-format");
    // The format page shows the name with the extension of the chosen format. The request keeps
    // "head" as typed, as the check on the job's outputs further down shows.
    EXPECT_STREQ(format->Outputs().GetCell(0, 1)->text_.c_str(), Parts("head.cli").c_str());
    // The ball has no labels: "No Labels Present" in place of the label buttons.
    EXPECT_TRUE(format->GetDlgItem(CPageLyrContourParams1::kNoLabelsPresent)->IsWindowVisible());
    EXPECT_FALSE(format->GetDlgItem(CPageLyrContourParams1::kColourLabels)->IsWindowVisible());
    SavePicture(sheet, "lyr-rp-format-parameters");
    // Equal positions are refused; Reset brings the bounds back.
    const std::string first = ItemText(format, CPageLyrContourParams1::kFirst);
    // The text of the first position is copied as it is shown, so the two are equal whatever
    // bounds the volume has.
    format->SetDlgItemText(CPageLyrContourParams1::kLast, first.c_str());
    sheet->PressButton(PSBTN_NEXT);
    EXPECT_EQ(LastBox(), "The first and last slice positions must be different.");
    // Without the reset the positions would still be equal and the next Next would be refused
    // again.
    Click(format, CPageLyrContourParams1::kReset);
    // The tick in column 0 marks the output for colour: it comes back as the single 1 in the job's
    // colourFlags.
    format->Outputs().GetCell(0, 0)->checked_ = true;
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    CPropertyPage* calculation = sheet->GetActivePage();
    ASSERT_NE(dynamic_cast<CPageLyrContourParams2*>(calculation), nullptr);
    // The fields follow the format here too: CLI uses a resolution but no hatching.
    EXPECT_TRUE(Enabled(calculation, CPageLyrContourParams2::kResolution));  // CLI
    EXPECT_FALSE(Enabled(calculation, CPageLyrContourParams2::kHatchX));
    SavePicture(sheet, "lyr-calculation-parameters");
    ASSERT_TRUE(sheet->PressButton(PSBTN_BACK));
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    calculation->SetDlgItemText(CPageLyrContourParams2::kThickness, "0.5");
    sheet->PressButton(PSBTN_FINISH);
  });
  // Without a mask source the wizard opens on the file page, and the request marks its one input
  // as a file on disk instead of giving a mask number.
  ASSERT_EQ(wizard.Run(nullptr, &request, &conversion), intptr_t(ID_WIZFINISH)) << LastBox();
  EXPECT_EQ(request.sourceMasks, std::vector<int32_t>{MBatchRequest::kFileOnDisk});
  EXPECT_FLOAT_EQ(conversion.format.layerThickness, 0.5f);
  // The settings as MConversionRequest reads them.
  MConversionRequest read(Ini());
  read.ReadOutputType();
  EXPECT_EQ(read.outputKind, 0);
  read.format.ReadSettings(Ini().c_str(), MConversionRequest::LastUsedSection(0), false);
  EXPECT_FLOAT_EQ(read.format.layerThickness, 0.5f);

  MBatchQueue queue;
  ASSERT_TRUE(queue.CreateJob(request, conversion.format, conversion.mesh));
  std::unique_ptr<MBatchJob> job = ReadBack(queue, 0);
  auto* layers = dynamic_cast<MLyrJob*>(job.get());
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->inputs.size(), 1u);
  EXPECT_STREQ(layers->inputs[0].GetPath(), ball.c_str());
  // The file page's outputs have no extension: the job's run gives them theirs.
  EXPECT_STREQ(layers->outputs[0].GetPath(), Parts("head").c_str());
  EXPECT_EQ(layers->colourFlags, std::vector<uint8_t>{1});
  // The request holds the thickness as 0.5 mm in a float, the job as a whole number of
  // ten-thousandths: 0.5 * 10000 = 5000.
  EXPECT_EQ(layers->params.layerThickness, 5000);

  // With a project: the mask page, then STL straight to the surface page.
  BallMasks masks;
  MBatchRequest maskRequest;
  MConversionRequest maskConversion(Ini());
  CBatchWizard maskWizard(CBatchWizard::kCaption, main_, 0);
  std::set<std::string> temporaries;
  script_.Then([&](ModalRun& run) {
    auto* sheet = dynamic_cast<CBatchWizard*>(run.window);
    auto* page = dynamic_cast<CPageLyrMaskSelect*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(maskRequest.title.c_str()), "Mask Batch");
    ASSERT_EQ(page->Masks().GetItemCount(), 1);
    EXPECT_STREQ(page->Masks().GetCell(0, 1)->text_.c_str(), "226");
    page->Masks().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Click(page, CPageLyrMaskSelect::kAdd);
    // Selected once more before the second Add, so that the refusal is about the duplicate and
    // cannot be about an empty selection.
    page->Masks().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    Click(page, CPageLyrMaskSelect::kAdd);
    EXPECT_EQ(LastBox(), "The 'Bone' mask is already present in the conversion list.");
    // The refused Add left the list as it was.
    ASSERT_EQ(page->Rows().GetItemCount(), 1);
    // The paths are noted while the wizard still has its rows, because the checks after Run need
    // the names of files that should be gone by then.
    for (const auto& row : maskWizard.State()->MaskRows()) temporaries.insert(row.entry.file.GetPath());
    page->Rows().GetCell(0, 1)->text_ = "bone";
    // Kind 6 is STL. Next reads the selection when it is pressed and goes to the surface page,
    // passing over the two layer pages.
    page->Format().SetCurSel(6);
    SavePicture(sheet, "lyr-mask-selection");
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    ASSERT_NE(dynamic_cast<CPageLyrSTLParams*>(sheet->GetActivePage()), nullptr);
    EXPECT_FALSE(Enabled(sheet->GetActivePage(), CPageLyrSTLParams::kTolerance));
    SavePicture(sheet, "lyr-stl-vrml-parameters");
    // The second, full export fails at Finish.
    masks.failAt = int(masks.exports.size()) + 1;
    // failAt is one above the number of exports made so far: after the one that Add made, 1 + 1 =
    // 2 picks the export of Finish. That failure ends the sheet as cancelled, which is what Run
    // returns.
    sheet->PressButton(PSBTN_FINISH);
  });
  EXPECT_EQ(maskWizard.Run(&masks, &maskRequest, &maskConversion), intptr_t(IDCANCEL));
  EXPECT_NE(LastBox().find("nothing was queued"), std::string::npos) << LastBox();
  ASSERT_EQ(temporaries.size(), 1u);
  // A wizard that queues nothing has to remove the temporary volume it exported for its row.
  for (const std::string& file : temporaries) EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(WizardsTest, NewRunsTheWizardOfTheModeAndQueuesItsJob) {
  CBatchDialog dialog;
  ASSERT_TRUE(dialog.Open(main_));
  dialog.SetSettingsFile(Ini());
  // The support wizard, then "&New" again: a second support job.
  for (int run = 0; run < 2; ++run) {
    // Both steps are queued before a wizard opens, and each modal window takes the next one. The
    // first serves OpenWizard, the second the click on New; PendingSteps() being 0 afterwards
    // proves that both wizards ran.
    script_.Then([&](ModalRun& modal) {
      auto* sheet = dynamic_cast<CPyloWizard*>(modal.window);
      ASSERT_NE(sheet, nullptr);
      auto* files = dynamic_cast<CPagePyloFileSelect*>(sheet->GetActivePage());
      SelectAllFiles(files->Tree(), files->Files(), scratch_.File("parts"), 2);
      Click(files, CPagePyloFileSelect::kAdd);
      ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
      sheet->PressButton(PSBTN_FINISH);
    });
  }
  // The workers do nothing: the list shows the two jobs whether they ran or not.
  dialog.GetList().Queue().SetWorkerProgram("/bin/true");
  // Returns when the wizard has ended, so its job is already in the list on the next line.
  dialog.OpenWizard(CBatchDialog::kSupport, nullptr);
  EXPECT_EQ(dialog.GetList().Rows().size(), 1u);
  // New takes no mode of its own: it repeats the one opened last, here the support wizard.
  Click(&dialog, CBatchDialog::kNew);
  const std::vector<MBatchList::Row> rows = dialog.GetList().Rows();
  ASSERT_EQ(rows.size(), 2u);
  for (const MBatchList::Row& row : rows) EXPECT_EQ(row.job, "Supports");
  EXPECT_EQ(script_.PendingSteps(), 0u);

  // The conversion entry with the project's masks starts at the mask page; a later "&New"
  // keeps no masks of a project that may have closed meanwhile and starts at the file page.
  BallMasks masks;
  // The order of these two steps is the order of the wizards below: this one meets the mask page
  // of OpenWizard, the next one the file page of New.
  script_.Then([&](ModalRun& modal) {
    auto* sheet = dynamic_cast<CBatchWizard*>(modal.window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(dynamic_cast<CPageLyrMaskSelect*>(sheet->GetActivePage()), nullptr);
    sheet->PressButton(PSBTN_CANCEL);
  });
  script_.Then([&](ModalRun& modal) {
    auto* sheet = dynamic_cast<CBatchWizard*>(modal.window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(dynamic_cast<CPageLyrFileSelect*>(sheet->GetActivePage()), nullptr);
    sheet->PressButton(PSBTN_CANCEL);
  });
  dialog.OpenWizard(CBatchDialog::kConversion, &masks);
  Click(&dialog, CBatchDialog::kNew);
  EXPECT_EQ(script_.PendingSteps(), 0u);
  // Both conversion wizards were cancelled, so only the two support jobs are listed.
  EXPECT_EQ(dialog.GetList().Rows().size(), 2u);
  // The dialog is a child of the test, not of the fixture, and must be closed before TearDown
  // closes the main frame.
  dialog.DestroyWindow();
}

// The number of layers a CLI file's header gives; -1 without one.
int CliLayers(const std::string& path) {
  const std::string text = test_files::ReadAll(path);
  const size_t at = text.find("$$LAYERS/");
  // 9 is the length of "$$LAYERS/", and atoi stops at the first character that is not a digit:
  // "$$LAYERS/16" followed by a line end gives 16.
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 9);
}

TEST_F(WizardsTest, AMaskThroughTheWizardBecomesCliAndStlByRealWorkers) {
  BallMasks masks;
  CBatchDialog dialog;
  ASSERT_TRUE(dialog.Open(main_));
  dialog.SetSettingsFile(Ini());
  dialog.GetList().Queue().SetWorkerProgram(VX_PROGRAM);
  // The mask to CLI with 0.5 mm layers, then to STL.
  for (int kind : {0, 6}) {
    // This only queues the step; OpenWizard on the next line runs it. Both rounds may use the name
    // "bone" because the formats' extensions keep bone.cli and bone.stl apart. The thickness has
    // no effect on the STL round.
    mask_conversion::ConvertMask(script_, boxes_, "Bone", kind, "bone", "0.5");
    dialog.OpenWizard(CBatchDialog::kConversion, &masks);
  }
  ASSERT_EQ(script_.PendingSteps(), 0u);
  // Both jobs must have ended before their files are read, and the limit of two minutes turns a
  // hanging worker into a failure.
  ASSERT_TRUE(mask_conversion::RunQueuedJobs(dialog));
  // The same conversion made directly, from the settings the wizard kept, on the same volume:
  // its layers are the wizard's.
  MConversionRequest direct(Ini());
  // The wizard ran last for STL, so the kind is set to CLI by hand and not taken from the
  // settings. It is set before LoadParameters, which fills in the parameters for the comparison.
  direct.outputKind = 0;
  direct.inputs.emplace_back(scratch_.File("parts/ball.3dd").c_str());
  direct.outputs.emplace_back((Out() + "/direct.cli").c_str());
  ASSERT_TRUE(direct.LoadParameters()) << LastBox();
  MBatchRequest request;
  request.inputs = direct.inputs;
  request.outputs = direct.outputs;
  // Goes through the same queue and worker program as the wizard's jobs, so the only difference
  // left is how the request came about.
  ASSERT_TRUE(dialog.GetList().Queue().CreateJob(request, direct.format, direct.mesh));
  ASSERT_TRUE(mask_conversion::RunQueuedJobs(dialog));
  const std::vector<MBatchList::Row> rows = dialog.GetList().Rows();
  ASSERT_EQ(rows.size(), 3u);
  for (const MBatchList::Row& row : rows) EXPECT_EQ(row.status, "Done") << row.job;
  dialog.DestroyWindow();
  const std::string wizardCli =
      mask_conversion::FromDimension(test_files::ReadAll(Out() + "/bone.cli"));
  // Two missing files would both give an empty text and compare equal, so the first is checked for
  // content before the comparison.
  ASSERT_FALSE(wizardCli.empty());
  // Compared inside EXPECT_TRUE, so that a difference does not print two whole layer files.
  EXPECT_TRUE(wizardCli ==
              mask_conversion::FromDimension(test_files::ReadAll(Out() + "/direct.cli")));

  // The ball (radius 8 slices about slice 12) fills slices 4 to 20 of its volume: 8 mm at
  // 0.5 mm a slice, 16 layers of 0.5 mm.
  EXPECT_EQ(CliLayers(Out() + "/bone.cli"), 16);
  const surface_volumes::AdmeshReport report = surface_volumes::RunAdmesh(scratch_, Out() + "/bone.stl");
  // The figures below mean something only if the mesh checker could be run, so the test stops here
  // otherwise.
  ASSERT_TRUE(report.ran) << report.output;
  EXPECT_GT(report.facets, 0) << report.output;
  // No disconnected facets means that the surface is closed; no backwards edges means that
  // neighbouring facets are turned the same way. With both, the volume checked last is that of a
  // solid.
  EXPECT_EQ(report.disconnected, 0) << report.output;
  EXPECT_EQ(report.backwardsEdges, 0) << report.output;
  EXPECT_GT(report.volume, 0.0) << report.output;
}

TEST_F(WizardsTest, TheParameterDialogsEnableTheirFieldsAndCheckOk) {
  CDlgGeneralParameters general(main_);
  // Values that pass the checks of OK, so that each refusal below comes from the one field changed
  // just before it.
  general.values.layerThickness = 0.1f;
  general.values.scale = 1.0f;
  general.values.hatchX = general.values.hatchY = 0.2f;
  script_.Then([&](ModalRun& run) {
    CWnd* dialog = run.window;
    EXPECT_EQ(run.text, "General parameters");
    EXPECT_TRUE(Enabled(dialog, CDlgGeneralParameters::kHatchX));
    EXPECT_FALSE(Enabled(dialog, CDlgGeneralParameters::kHatchXColour));
    EXPECT_FALSE(Enabled(dialog, CDlgGeneralParameters::kSliceResolution));
    SavePicture(dialog, "general-parameters");
    // 25 lies above the upper limit of 20. A refused OK leaves the dialog open, so the step can go
    // on with the next field.
    dialog->SetDlgItemText(CDlgGeneralParameters::kLayerThickness, "25");
    Click(dialog, IDOK);
    EXPECT_EQ(LastBox(), "Please enter a number between 0.005 and 20.");
    // The thickness is made valid first: the message about the y direction then shows that OK got
    // past the first check and stopped at the hatch spacing of 0.
    dialog->SetDlgItemText(CDlgGeneralParameters::kLayerThickness, "0.25");
    dialog->SetDlgItemText(CDlgGeneralParameters::kHatchY, "0");
    Click(dialog, IDOK);
    EXPECT_EQ(LastBox(), "Enter a suitable hatching space for the y direction");
    dialog->SetDlgItemText(CDlgGeneralParameters::kHatchY, "0.3");
    Click(dialog, IDOK);
  });
  // Only the last click, with 0.25 and 0.3 in the fields, ends the dialog with IDOK. The values
  // are then read from its members.
  ASSERT_EQ(general.DoModal(), IDOK);
  EXPECT_FLOAT_EQ(general.values.layerThickness, 0.25f);
  EXPECT_FLOAT_EQ(general.values.hatchY, 0.3f);

  CDlgFilterValues filters(main_);
  script_.Then([&](ModalRun& run) {
    CWnd* dialog = run.window;
    EXPECT_EQ(run.text, "Filter Values");
    // The filters start switched off and their fields with them; the click on the check box
    // enables the fields at once, before OK.
    EXPECT_FALSE(Enabled(dialog, CDlgFilterValues::kSegmentLength));
    Click(dialog, CDlgFilterValues::kUseFilters);
    EXPECT_TRUE(Enabled(dialog, CDlgFilterValues::kAll));
    SavePicture(dialog, "filter-values");
    dialog->SetDlgItemText(CDlgFilterValues::kAll, "2.5");
    Click(dialog, IDOK);
  });
  ASSERT_EQ(filters.DoModal(), IDOK);
  EXPECT_EQ(filters.useFilters, 1);
  EXPECT_FLOAT_EQ(filters.allContours, 2.5f);
}

}  // namespace
