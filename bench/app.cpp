// What the progress display costs a long operation (run it under xvfb-run): a mask of a
// project of 2400 images of 512 x 512 thresholded through the document, as the thresholding bar
// applies it, once with the main frame's status bar as the progress reporter's display (as the
// frame installs itself: the message pane and the gauge repaint on every update) and once with
// no display, alternately (bench/PairedRuns.h), on one thread and on all (as many as
// VEXORA_THREADS gives when it is set). Prints the median times of both, the redraws' share of
// the operation in percent (median, lowest..highest pair) beside the goal of under 2 %, and
// the updates the display received in one run with the time spent showing them, the steadier
// figure on a busy machine. Without a display it says so and ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/MProgress.h"
#include "app/ProgressDisplay.h"
#include "app/ui/CVexoraNTApp.h"
#include "bench/BenchmarkMain.h"
#include "bench/BenchmarkWindows.h"
#include "bench/PairedRuns.h"
#include "bench/ProjectSeries.h"
#include "foundation/MFileName.h"
#include "imaging/MSegmentation.h"
#include "platform/ui/UiSystem.h"
#include "project/MDocument.h"
#include "project/ui/CMainFrame.h"

namespace {

// Images of the project: the threshold takes about a second on one thread.
constexpr int kImages = 2400;
constexpr int kPairs = 9;
constexpr double kGoalPercent = 2.0;
// The threshold: half of the body's grey values, so that its rows break into many runs.
constexpr int32_t kLow = 1300;

// The main frame as the reporter's display, counting the updates it is shown and the time
// they take to be shown.
class MeteredDisplay : public ProgressDisplay {
 public:
  explicit MeteredDisplay(ProgressDisplay& frame) : frame_(frame) {}
  bool IsShowing() const override { return frame_.IsShowing(); }
  void Show(const ProgressReport& report) override {
    ++shown_;
    ms_ += vx::bench::TimeMs([&] { frame_.Show(report); });
  }
  int Shown() const { return shown_; }
  double Ms() const { return ms_; }
  void Reset() {
    shown_ = 0;
    ms_ = 0.0;
  }

 private:
  ProgressDisplay& frame_;
  int shown_ = 0;
  double ms_ = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
  vx::bench::KeepFreedMemory();
  std::string asked;
  if (const char* value = std::getenv("VEXORA_THREADS")) asked = value;
  vx::bench::BenchmarkWindows windows(argc, argv);
  if (!windows.Started()) return 0;
  const std::string directory = vx::bench::Directory("progress");
  vx::bench::WriteSeries(directory, kImages);
  const std::string project = directory + "open.vpj";

  int status = 0;
  MDocument document;
  CVexoraNTApp app;
  auto* frame = new CMainFrame;
  MSegmentation* masks = nullptr;
  if (!document.Open(MFileName(project.c_str()), false) ||
      (masks = document.GetProject().FindSegmentation()) == nullptr) {
    std::printf("the project did not open with its masks\n");
    status = 1;
  } else if (!frame->LoadFrame(CVexoraNTApp::kMainFrameResource)) {
    std::printf("the main frame could not be made\n");
    status = 1;
  } else {
    app.m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 1280, 1000);
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    vx::ui::FlushEvents();
    masks->SetCurrent(0);
    MeteredDisplay display(*frame);
    // Every run thresholds every slice again, the same threshold or not.
    const auto run = [&](ProgressDisplay* shown) {
      MProgress::Instance().SetDisplay(shown);
      const double ms = vx::bench::TimeMs([&] { vx::bench::ApplyThreshold(document, kLow, 4095); });
      MProgress::Instance().SetDisplay(frame);
      return ms;
    };
    for (int threaded = 0; threaded < 2; ++threaded) {
      const int threads = vx::bench::UseOurThreads(threaded != 0, asked);
      display.Reset();
      const vx::bench::PairedTimes times = vx::bench::RunPairedTimed(
          kPairs, [&] { return run(nullptr); }, [&] { return run(&display); });
      // Per run of the display's side (the warm-up one included).
      const double runs = kPairs + 1;
      const double updates = display.Shown() / runs, inDisplay = display.Ms() / runs;
      std::printf(
          "progress redraws while thresholding %d images of %u x %u, %d %s [end to end]: with "
          "the status bar %.1f ms, without a display %.1f ms, the redraws %.2f %% (%.2f..%.2f "
          "%%, %zu pairs; goal under %.0f %%); %.0f updates a run, %.2f ms in the display (%.0f us "
          "an update, %.2f %% of the run without it)\n",
          kImages, vx::bench::kSize, vx::bench::kSize, threads, threads == 1 ? "thread" : "threads",
          times.PeerMs(), times.OursMs(), (times.Ratio() - 1.0) * 100.0,
          (times.LowestRatio() - 1.0) * 100.0, (times.HighestRatio() - 1.0) * 100.0,
          times.ratios.size(), kGoalPercent, updates, inDisplay,
          updates > 0 ? inDisplay * 1e3 / updates : 0.0, inDisplay * 100.0 / times.OursMs());
    }
  }
  if (frame->IsWindow())
    frame->DestroyWindow();
  else
    delete frame;
  vx::ui::FlushEvents();
  std::error_code error;
  std::filesystem::remove_all(directory, error);
  return status;
}
