// The batch processing list's window in the test support's main frame, from the program's own
// layouts, running the built program as its workers: the queued jobs listed, run one after the
// other with the worker progress window, a failed job's status and messages, stop, and closing
// while a worker runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "rapid/ui/tests/ProgramWindowsTest.h"
#include "rapid/MLyrFormatParams.h"
#include "rapid/tests/SurfaceVolumes.h"
#include "rapid/ui/CBatchDialog.h"

namespace {

namespace fs = std::filesystem;
using vx::ui::testing::FlushUntil;
using vx::ui::testing::WindowText;

// Long enough for a worker to be stopped while it runs.
constexpr int kWorkerMilliseconds = 60000;

class BatchDialogTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ProgramWindowsTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(dialog_.Open(main_));
    List().Queue().SetWorkerProgram(VX_PROGRAM);
    fs::create_directories(scratch_.File("out"));
    ASSERT_TRUE(surface_volumes::WriteMaskVolume(scratch_.File("ball.3dd"),
                                                 surface_volumes::VolumeSpec(),
                                                 surface_volumes::Sphere(16, 16, 12, 8, 1)));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // No worker of a test goes on after it.
      List().Stop();
      dialog_.DestroyWindow();
    }
    ProgramWindowsTest::TearDown();
  }

  MBatchList& List() { return dialog_.GetList(); }
  // Queues a CLI job of the ball into `output` (a path in the scratch folder).
  void QueueCli(const std::string& output) {
    MBatchRequest request;
    request.inputs.emplace_back(scratch_.File("ball.3dd").c_str());
    request.outputs.emplace_back(scratch_.File(output).c_str());
    request.outputKind = MBatchJob::kCli;
    MLyrFormatParams format;
    format.firstSlice = 10.0f;
    format.lastSlice = 21.5f;
    format.layerThickness = 0.5f;
    ASSERT_TRUE(List().Queue().CreateJob(request, format, MLyrMeshParams()));
  }
  // Queues an STL job of a large ball, which runs for a while.
  void QueueLongStl() {
    surface_volumes::VolumeSpec spec;
    spec.columns = 160;
    spec.rows = 160;
    spec.slices = 120;
    const std::string volume = scratch_.File("large.3dd");
    ASSERT_TRUE(
        surface_volumes::WriteMaskVolume(volume, spec, surface_volumes::Sphere(80, 80, 60, 70, 1)));
    MBatchRequest request;
    request.inputs.emplace_back(volume.c_str());
    request.outputs.emplace_back(scratch_.File("out/large.stl").c_str());
    request.outputKind = MBatchJob::kStl;
    MLyrMeshParams mesh;
    mesh.firstSlice = 10.0f;
    mesh.lastSlice = 10.0f + 0.5f * (spec.slices - 1);
    mesh.xyResolution = 0.5f;
    mesh.zResolution = 0.5f;
    ASSERT_TRUE(List().Queue().CreateJob(request, MLyrFormatParams(), mesh));
  }
  // The texts of the list control, row by row, columns joined by " | ".
  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    CEditList& list = dialog_.GetListControl();
    for (int k = 0; k < list.GetItemCount(); ++k) {
      std::string row;
      for (int column = 0; column < 3; ++column) {
        if (column > 0) row += " | ";
        row += list.GetCell(k, column)->text_.c_str();
      }
      rows.push_back(row);
    }
    return rows;
  }
  void Click(int id) { dialog_.GetDlgItem(id)->SendMessage(BM_CLICK); }
  bool Enabled(int id) { return dialog_.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  // The worker started and has set its signal answers: it wrote its first progress line.
  bool WorkerIsConverting() {
    return List().HasWorker() && !List().Queue().WorkerProgress().empty();
  }
  // A pixel of the bar of ended jobs, near its right end.
  COLORREF BarEnd() {
    CRect bar;
    dialog_.GetDlgItem(CBatchDialog::kProgress)->GetWindowRect(&bar);
    dialog_.ScreenToClient(&bar);
    return vx::ui::testing::ScreenPixel(&dialog_, bar.right - 4, (bar.top + bar.bottom) / 2);
  }

  test_files::ScratchDirectory scratch_;
  CBatchDialog dialog_;
};

TEST_F(BatchDialogTest, RunsTheQueuedJobsOneAfterTheOtherAndShowsAFailedJobsMessages) {
  EXPECT_FALSE(dialog_.IsWindowVisible());  // made hidden
  EXPECT_EQ(WindowText(&dialog_), "Batch Processing");
  QueueCli("out/first.cli");
  // The directory of this output does not exist: the worker fails, and says why.
  QueueCli("missing/bad.cli");
  QueueCli("out/last.cli");
  // Held before the timer could start one: the queued jobs are listed.
  Click(CBatchDialog::kStop);
  dialog_.ShowWindow(SW_SHOW);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"CLI | first.cli | Held", "CLI | bad.cli | Held",
                                               "CLI | last.cli | Held"}));
  EXPECT_TRUE(Enabled(CBatchDialog::kGo));
  EXPECT_FALSE(Enabled(CBatchDialog::kStop));
  EXPECT_EQ(dialog_.GetProgressWindow(), nullptr);
  const COLORREF emptyBar = BarEnd();
  vx::ui::testing::SavePicture(&dialog_, "dialog_batch_processing_held");

  // Go starts the first worker at once, followed by the progress window.
  Click(CBatchDialog::kGo);
  ASSERT_TRUE(List().HasWorker());
  ASSERT_NE(dialog_.GetProgressWindow(), nullptr);
  EXPECT_TRUE(dialog_.GetProgressWindow()->IsWindowVisible());
  EXPECT_EQ(WindowText(dialog_.GetProgressWindow()), "CLI: first.cli");
  EXPECT_EQ(Shown()[0].rfind("CLI | first.cli | Running", 0), 0u) << Shown()[0];
  EXPECT_EQ(List().Queue().QueuedJobs(), 2u);
  EXPECT_FALSE(Enabled(CBatchDialog::kGo));
  EXPECT_TRUE(Enabled(CBatchDialog::kStop));

  // The timer runs the rest, one after the other.
  ASSERT_TRUE(
      FlushUntil([&] { return !List().HasWorker() && List().Queue().QueuedJobs() == 0; }, 60000));
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "CLI | first.cli | Done");
  EXPECT_EQ(shown[1], "CLI | bad.cli | Failed");
  // The worker's message, without the job file it begins with on standard error.
  EXPECT_EQ(shown[2].rfind(" |  | Warning: Unable to ", 0), 0u) << shown[2];
  EXPECT_NE(shown[2].find(scratch_.File("missing/bad.cli") + ": No such file or directory"),
            std::string::npos)
      << shown[2];
  EXPECT_EQ(shown[3], "CLI | last.cli | Done");
  // The message's column is wide enough for all of it, the list scrolling sideways.
  EXPECT_GT(dialog_.GetListControl().GetColumnWidth(2), 300);
  EXPECT_TRUE(fs::exists(scratch_.File("out/first.cli")));
  EXPECT_TRUE(fs::exists(scratch_.File("out/last.cli")));
  EXPECT_EQ(dialog_.GetProgressWindow(), nullptr);
  EXPECT_FALSE(Enabled(CBatchDialog::kStop));
  EXPECT_FALSE(Enabled(CBatchDialog::kDelete));
  // The bar of ended jobs is full now.
  EXPECT_NE(BarEnd(), emptyBar);
  vx::ui::testing::SavePicture(&dialog_, "dialog_batch_processing_ended");
  // The failure reached the list, not a box.
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(BatchDialogTest, StopEndsTheRunningWorkerAndHoldsTheRest) {
  QueueLongStl();
  QueueCli("out/after.cli");
  dialog_.ShowWindow(SW_SHOW);
  ASSERT_TRUE(FlushUntil([&] { return WorkerIsConverting(); }, kWorkerMilliseconds));
  const pid_t worker = List().Queue().WorkerId();
  ASSERT_NE(dialog_.GetProgressWindow(), nullptr);
  // The worker's progress lines reach its window.
  ASSERT_TRUE(FlushUntil([&] {
    return dialog_.GetProgressWindow() != nullptr &&
           !vx::ui::testing::ItemText(dialog_.GetProgressWindow(), CDlgWorkerProgress::kText)
                .empty();
  }));

  Click(CBatchDialog::kStop);
  EXPECT_FALSE(List().HasWorker());
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(worker)));
  EXPECT_EQ(dialog_.GetProgressWindow(), nullptr);
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"STL | large.stl | Stopped", "CLI | after.cli | Held"}));
  // A stopped job writes nothing, and the held one does not start.
  EXPECT_FALSE(fs::exists(scratch_.File("out/large.stl")));
  FlushUntil([] { return false; }, 3 * int(CBatchDialog::kPollMilliseconds));
  EXPECT_FALSE(List().HasWorker());
  EXPECT_FALSE(fs::exists(scratch_.File("out/after.cli")));

  // Delete takes the selected queued job out; without a queued job selected it says so.
  dialog_.GetListControl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED,
                                        LVIS_SELECTED | LVIS_FOCUSED);
  Click(CBatchDialog::kDelete);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Select a queued job to delete it.");
  dialog_.GetListControl().SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
  dialog_.GetListControl().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED,
                                        LVIS_SELECTED | LVIS_FOCUSED);
  Click(CBatchDialog::kDelete);
  EXPECT_EQ(Shown(), std::vector<std::string>{"STL | large.stl | Stopped"});
  EXPECT_EQ(List().Queue().QueuedJobs(), 0u);
}

TEST_F(BatchDialogTest, ClosingWhileAWorkerRunsAsksFirstAndStopsIt) {
  QueueLongStl();
  dialog_.ShowWindow(SW_SHOW);
  ASSERT_TRUE(FlushUntil([&] { return WorkerIsConverting(); }, kWorkerMilliseconds));
  const pid_t worker = List().Queue().WorkerId();

  // No: the list stays open and the worker runs on.
  boxes_.Answer(IDNO);
  Click(IDCANCEL);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, MBatchList::kCloseQuestion);
  EXPECT_EQ(boxes_.Boxes()[0].icon, uint32_t(MB_ICONQUESTION));
  EXPECT_TRUE(dialog_.IsWindowVisible());
  EXPECT_EQ(List().Queue().WorkerId(), worker);

  // Yes: the worker is ended by its process id and the list hides.
  boxes_.Answer(IDYES);
  dialog_.SendMessage(WM_CLOSE);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_FALSE(dialog_.IsWindowVisible());
  EXPECT_FALSE(List().HasWorker());
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(worker)));
  EXPECT_EQ(Shown(), std::vector<std::string>{"STL | large.stl | Stopped"});
  EXPECT_EQ(dialog_.GetProgressWindow(), nullptr);

  // Without a worker the list closes without a question.
  dialog_.ShowWindow(SW_SHOW);
  Click(IDCANCEL);
  EXPECT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_FALSE(dialog_.IsWindowVisible());
}

}  // namespace
