// The conversion as the workstation offers it: the example project opened in the program's main
// frame, its bone mask taken by File/Lyr through the conversion wizard to CLI and STL, the jobs
// queued in the batch list and run by the built program as the workers; the CLI's layers are
// those the example's own CLI job makes of the same mask, and admesh finds the STL closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/ui/CVexoraNTApp.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/MainFrameState.h"
#include "project/ui/CMainFrame.h"
#include "project/ui/tests/ProgramFrame.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "rapid/ui/tests/MaskConversionSteps.h"
#include "surface/tests/TestFiles.h"

namespace {

using Command = MainFrameState::Command;

class ConversionFromMainFrameTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    previous_ = vx::platform::SetProgramResources(&folder_);
    app_ = std::make_unique<CVexoraNTApp>();
    ASSERT_TRUE(project_ui_test::OpenProgramFrame(*app_, frame_));
  }
  void TearDown() override {
    project_ui_test::CloseProgramFrame(app_, frame_);
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }
  // Runs the program `arguments[0]` → false, with what it said, when it failed.
  ::testing::AssertionResult Run(const std::vector<std::string>& arguments) {
    const test_files::ToolRun run = test_files::RunTool(scratch_, arguments);
    if (run.started && run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << arguments[0] << " ended with " << run.exitCode << ": " << run.out << run.err;
  }

  test_files::ScratchDirectory scratch_;
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
  std::unique_ptr<CVexoraNTApp> app_;
  CMainFrame* frame_ = nullptr;
};

TEST_F(ConversionFromMainFrameTest, TheExampleBoneMaskBecomesTheExampleJobsCliAndAClosedStl) {
  // The example's jobs on its bone mask, and the example project with the same bone mask.
  const std::string example = scratch_.File("example");
  const std::string project = scratch_.File("project");
  ASSERT_TRUE(Run({VX_MAKE_EXAMPLE, example}));
  ASSERT_TRUE(Run({VX_MAKE_EXAMPLE, "--project", project}));
  ASSERT_NE(app_->OpenDocumentFile((project + "/head.vpj").c_str()), nullptr);
  vx::ui::FlushEvents();

  CBatchDialog& batch = frame_->GetBatchDialog();
  batch.SetSettingsFile(scratch_.File("quorvand.ini"));
  batch.GetList().Queue().SetWorkerProgram(VX_PROGRAM);
  // CLI with the example job's 0.25 mm layers (the job's slice range is the mask's, as the
  // format page starts; its other values are the pages' defaults), then STL; both go into the
  // project's directory.
  for (int kind : {0, 6}) {
    mask_conversion::ConvertMask(script_, boxes_, "Bone", kind, "bone", "0.25");
    frame_->SendMessage(WM_COMMAND, MAKEWPARAM(Command::kConversionWizard, 0), 0);
    vx::ui::FlushEvents();
  }
  ASSERT_EQ(script_.PendingSteps(), 0u);
  ASSERT_TRUE(mask_conversion::RunQueuedJobs(batch));
  const std::vector<MBatchList::Row> rows = batch.GetList().Rows();
  ASSERT_EQ(rows.size(), 2u);
  for (const MBatchList::Row& row : rows) EXPECT_EQ(row.status, "Done") << row.job;

  ASSERT_TRUE(Run({VX_PROGRAM, "-lyr", example + "/jobs/head-cli.job"}));
  const std::string layers =
      mask_conversion::FromDimension(test_files::ReadAll(project + "/bone.cli"));
  ASSERT_FALSE(layers.empty());
  const std::string expected =
      mask_conversion::FromDimension(test_files::ReadAll(example + "/head.cli"));
  EXPECT_TRUE(layers == expected) << layers.size() << " bytes of layers, the example's "
                                  << expected.size();

  if (!test_files::IsInstalled(surface_volumes::kAdmesh)) return;
  const surface_volumes::AdmeshReport report =
      surface_volumes::RunAdmesh(scratch_, project + "/bone.stl");
  ASSERT_TRUE(report.ran) << report.output;
  EXPECT_GT(report.facets, 0) << report.output;
  EXPECT_EQ(report.disconnected, 0) << report.output;
  EXPECT_EQ(report.backwardsEdges, 0) << report.output;
  EXPECT_EQ(report.degenerate, 0) << report.output;
}

}  // namespace
