// The workstation's start on the display (run it under xvfb-run): the main frame made from the
// program's resources with its bars, the project of 300 images of 512 x 512 opened in it in a
// window of views, and everything painted, beside the windowless open of the same project in
// the same run (the document alone, as the start reads it). Prints the best of three of each
// and what the windows add. Without a display it says so and ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ui/CChildFrame.h"
#include "app/ui/CVexoraNTApp.h"
#include "bench/BenchmarkMain.h"
#include "bench/BenchmarkWindows.h"
#include "bench/ProjectSeries.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/UiSystem.h"
#include "project/MDocument.h"
#include "project/ui/CMainFrame.h"
#include "project/ui/CVexoraNTDoc.h"
#include "project/ui/CVxrNTView.h"

int main(int argc, char** argv) {
  vx::bench::BenchmarkWindows windows(argc, argv);
  if (!windows.Started()) return 0;
  const std::string project = vx::bench::OpenDirectory() + "open.vpj";

  const double alone = vx::bench::BestMs(3, [&] {
    MDocument document;
    if (!document.Open(MFileName(project.c_str()), false))
      std::printf("the project did not open\n");
  });

  // The start, to the painted frame, timed; the close after it is not.
  bool opened = true;
  double start = 1e300;
  for (int run = 0; run < 3; ++run) {
    CVexoraNTApp app;
    app.AddDocTemplate(new CMultiDocTemplate(CVexoraNTApp::kProjectResource,
                                             RUNTIME_CLASS(CVexoraNTDoc),
                                             RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CVxrNTView)));
    auto* frame = new CMainFrame;
    const auto begin = std::chrono::steady_clock::now();
    if (!frame->LoadFrame(CVexoraNTApp::kMainFrameResource)) {
      opened = false;
      break;
    }
    app.m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 1280, 1000);
    frame->ShowWindow(SW_SHOW);
    opened = opened && app.OpenDocumentFile(project.c_str()) != nullptr;
    frame->UpdateWindow();
    vx::ui::FlushEvents();
    start = std::min(start, std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - begin)
                                .count());
    app.CloseAllDocuments(TRUE);
    frame->DestroyWindow();
    vx::ui::FlushEvents();
  }
  if (!opened) std::printf("the workstation did not open the project\n");
  std::printf(
      "workstation start with %d images of %u x %u to the painted frame: %.1f ms | the project "
      "open alone %.1f ms, the windows add %.1f ms (%.2fx)\n",
      vx::bench::kImages, vx::bench::kSize, vx::bench::kSize, start, alone, start - alone,
      start / alone);
  std::error_code error;
  std::filesystem::remove_all(vx::bench::OpenDirectory(), error);
  return 0;
}
