// Thresholding one mask over every slice of a 512 × 512 × 500 volume: the document's pass after
// a threshold change. The series is three nested noisy spheres, so rows hold several runs and
// the other mask's runs are split by the merge. When ITK is installed (tools/bench installs it),
// its BinaryThresholdImageFilter thresholds the same grey values into a byte image, its output
// reused from run to run. Both run alternately (bench/PairedRuns.h) on one thread and on all
// (as many as VEXORA_THREADS gives when it is set; ITK on as many work units); prints the
// median times, our ratio to ITK with its spread, and our megavoxels per second.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WorkerThreads.h"

#include "bench/BenchmarkMain.h"
#include "bench/PairedRuns.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskThreshold.h"
#include "scene/MGreyWindow12.h"

#ifdef VX_HAVE_ITK
#include <itkBinaryThresholdImageFilter.h>
#include <itkImage.h>
#include <itkMultiThreaderBase.h>
#endif

namespace {

constexpr uint16_t kColumns = 512, kRows = 512, kSlices = 500;
// The thresholds of the measured mask, in grey values.
constexpr uint16_t kLow = 900, kHigh = 4095;

struct Scene {
  MGreyWindow12 window;
  MImageVolume volume;
  MSegmentation segmentation;
};

// Grey value of a voxel: soft tissue, bone shell and dense core spheres around the centre,
// each with noise of about ±150.
uint16_t GreyAt(float x, float y, float z, uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  const int noise = int((state >> 16) % 301) - 150;
  const float r = std::sqrt(x * x + y * y + z * z);
  const int base = r < 70.0f ? 2600 : r < 150.0f ? 1600 : r < 230.0f ? 1050 : 150;
  const int g = base + noise;
  return uint16_t(g < 0 ? 0 : g);
}

Scene* BuildScene() {
  auto scene = std::make_unique<Scene>();
  if (!scene->volume.Create(kColumns, kRows, kSlices)) return nullptr;
  std::vector<uint16_t> row(kColumns);
  uint16_t min = 4096, max = 0;
  uint32_t state = 12345;
  for (uint16_t z = 0; z < kSlices; ++z) {
    if (!scene->volume.SetSlicePosition(z, float(z))) return nullptr;
    for (uint16_t y = 0; y < kRows; ++y) {
      for (uint16_t x = 0; x < kColumns; ++x)
        row[x] = GreyAt(x - 255.5f, y - 255.5f, z - 249.5f, state);
      if (scene->volume.SetRun(y, z, row.data(), 0, kColumns - 1, scene->window, min, max) < 0)
        return nullptr;
    }
  }
  if (!scene->volume.BuildSliceGrid()) return nullptr;
  MSegmentation& s = scene->segmentation;
  if (!s.Create(kColumns, kRows, kSlices, 0, 0, 0) ||
      !s.SetSliceOrder(scene->volume.GetSliceOrder()))
    return nullptr;
  // Mask 1 holds the bone shell and core, so thresholding mask 0 merges into its runs.
  s.UseMask(1)->SetThreshold(1400, 4095, 0, 1);
  if (!ThresholdMask(s, 1, scene->volume, scene->window, kThresholdAllTitle)) return nullptr;
  s.UseMask(0)->SetThreshold(kLow, kHigh, 0, 1);
  return scene.release();
}

Scene* GetScene() {
  static std::unique_ptr<Scene> scene(BuildScene());
  return scene.get();
}

constexpr double kVoxels = double(kColumns) * kRows * kSlices;
constexpr int kPairs = 5;

void ThresholdOurs(Scene& scene) {
  const bool ok =
      ThresholdMask(scene.segmentation, 0, scene.volume, scene.window, kThresholdAllTitle);
  if (!ok) std::printf("thresholding failed\n");
}

#ifdef VX_HAVE_ITK
using GreyImage = itk::Image<uint16_t, 3>;
using MaskImage = itk::Image<uint8_t, 3>;

// The same grey values as the scene's volume.
GreyImage* GetItkVolume() {
  static GreyImage::Pointer image = [] {
    GreyImage::Pointer made = GreyImage::New();
    GreyImage::SizeType size;
    size[0] = kColumns;
    size[1] = kRows;
    size[2] = kSlices;
    made->SetRegions(GreyImage::RegionType(size));
    made->Allocate();
    uint16_t* pixel = made->GetBufferPointer();
    uint32_t seed = 12345;
    for (uint16_t z = 0; z < kSlices; ++z)
      for (uint16_t y = 0; y < kRows; ++y)
        for (uint16_t x = 0; x < kColumns; ++x)
          *pixel++ = GreyAt(x - 255.5f, y - 255.5f, z - 249.5f, seed);
    return made;
  }();
  return image.GetPointer();
}

// The filter thresholding the same grey values into a byte image on `units` work units; its
// output is allocated once and reused by every update.
itk::BinaryThresholdImageFilter<GreyImage, MaskImage>::Pointer ItkFilter(int units) {
  itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(units);
  using Filter = itk::BinaryThresholdImageFilter<GreyImage, MaskImage>;
  Filter::Pointer filter = Filter::New();
  filter->SetInput(GetItkVolume());
  filter->SetLowerThreshold(kLow);
  filter->SetUpperThreshold(kHigh);
  filter->SetInsideValue(1);
  filter->SetOutsideValue(0);
  filter->SetNumberOfWorkUnits(units);
  return filter;
}
#endif

}  // namespace

int main() {
  vx::bench::KeepFreedMemory();
  std::string asked;
  if (const char* value = std::getenv("VEXORA_THREADS")) asked = value;
  Scene* scene = GetScene();
  if (scene == nullptr) {
    std::printf("thresholding: the volume could not be built\n");
    return 1;
  }
  for (int threaded = 0; threaded < 2; ++threaded) {
    const int threads = vx::bench::UseOurThreads(threaded != 0, asked);
    const std::string what = "thresholding 512x512x500, " + std::to_string(threads) +
                             (threads == 1 ? " thread" : " threads");
#ifdef VX_HAVE_ITK
    auto filter = ItkFilter(threads);
    const vx::bench::PairedTimes times = vx::bench::RunPaired(
        kPairs, [&] { ThresholdOurs(*scene); },
        [&] {
          filter->Modified();
          filter->Update();
        });
    vx::bench::PrintPaired(what.c_str(), "ITK BinaryThresholdImageFilter", "end to end", times);
    std::printf("  ours %.0f megavoxels/s\n", kVoxels / times.OursMs() / 1e3);
#else
    const double ms = vx::bench::BestMs(kPairs, [&] { ThresholdOurs(*scene); });
    std::printf("%s: ours %.2f ms, %.0f megavoxels/s (ITK not installed)\n", what.c_str(), ms,
                kVoxels / ms / 1e3);
#endif
  }
  return 0;
}
