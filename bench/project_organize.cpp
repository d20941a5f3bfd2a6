// The thumbnail page of the Organize Images dialog on a project of 300 images of 512 x 512, on
// the display (run it under xvfb-run): the milliseconds from opening the dialog (the project's
// images listed, its directory scanned, the list filled) to its first painted page of 8 x 4
// thumbnails, beside reading the same 32 images alone (header and rows) in the same run, and
// how much of it goes to listing the project's images.
// Prints the best of a few runs of each and the ratio. Without a display it says so and ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/BenchmarkMain.h"
#include "bench/ProjectSeries.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImageFile.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "project/MProjectData.h"
#include "project/OrganizeImagesModel.h"
#include "project/ui/CDlgOrganizeImages.h"

namespace {

constexpr int kRuns = 5;
constexpr int kPage = 32;

// Opens the dialog on the project and paints its first page → the milliseconds; -1 when the
// page did not show 32 thumbnails.
double FirstPage(MProjectData& project) {
  vx::ui::ModalScript script;
  vx::ui::ModalScript* previous = vx::ui::SetModalScript(&script);
  using Clock = std::chrono::steady_clock;
  double ms = -1;
  const auto start = Clock::now();
  CDlgOrganizeImages dialog;
  dialog.SetProject(project);
  script.Then([&](vx::ui::ModalRun&) {
    dialog.GetDlgItem(CDlgOrganizeImages::kPreview)->SendMessage(BM_CLICK);
    dialog.UpdateWindow();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    if (dialog.KeptThumbnails() == size_t(kPage)) ms = took.count();
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  vx::ui::SetModalScript(previous);
  return ms;
}

// The first page's images read alone: header and rows of each.
void ReadPage(const std::string& directory) {
  for (int i = 0; i < kPage; ++i) {
    MImageFile file;
    MCompressedImage image;
    const std::string path = directory + "s" + std::to_string(1000 + i) + ".img";
    if (!file.Open(MFileName(path.c_str()), MBinaryFile::ModeRead) ||
        file.ReadImageHeader() <= 0 || !file.ReadImage(image))
      std::printf("%s did not read\n", path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string message;
  if (!vx::ui::StartWindows(argc, argv, &message)) {
    std::printf("No display (%s): run the Organize Images benchmark under xvfb-run.\n",
                message.c_str());
    return 0;
  }
  vx::ui::ResourceFolder folder(VX_RESOURCES);
  vx::platform::SetProgramResources(&folder);
  const std::string directory = vx::bench::OpenDirectory();
  MProjectData project;
  if (!project.Read(MFileName((directory + "open.vpj").c_str()))) {
    std::printf("the project did not open\n");
    vx::ui::StopWindows();
    return 1;
  }
  double ours = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    const double ms = FirstPage(project);
    if (ms < 0) {
      std::printf("the first page did not show %d thumbnails\n", kPage);
      vx::ui::StopWindows();
      return 1;
    }
    ours = std::min(ours, ms);
  }
  const double reads = vx::bench::BestMs(kRuns, [&] { ReadPage(directory); });
  // The part of ours that lists the project's images (every header read once).
  const double listing = vx::bench::BestMs(kRuns, [&] {
    OrganizeImagesModel model;
    model.SetProject(project);
  });
  std::printf(
      "organize images, first page of %d thumbnails of %d images of %u x %u   ours %7.3f ms   "
      "reading the %d images alone %7.3f ms   ours / reads = %.2f\n"
      "  of ours: listing the project's %d image headers %7.3f ms\n",
      kPage, vx::bench::kImages, vx::bench::kSize, vx::bench::kSize, ours, kPage, reads,
      ours / reads, vx::bench::kImages, listing);
  std::error_code error;
  std::filesystem::remove_all(directory, error);
  vx::ui::StopWindows();
  return 0;
}
