// Thresholding one mask over every slice of a 512 × 512 × 500 volume: the document's pass after
// a threshold change. The series is three nested noisy spheres, so rows hold several runs and
// the other mask's runs are split by the merge. Ours runs on one thread (VEXORA_THREADS=1,
// processor time) and on all threads (time on the clock, as many threads as VEXORA_THREADS
// gives when it is set); when ITK is installed (tools/bench installs it), its
// BinaryThresholdImageFilter thresholds the same grey values into a byte image on one work unit
// and on as many as ours uses. Prints megavoxels per second and our ratio to ITK.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WorkerThreads.h"

#include "bench/BenchmarkMain.h"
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

double ClockSeconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Megavoxels per second: processor time on one thread, time on the clock on several.
struct Rate {
  double ours[2] = {};
  double itk[2] = {};
};
Rate g_rate;
int g_threads = 1;
std::string g_threadsAsked;  // VEXORA_THREADS as the benchmark was started

// Runs the loop and returns the megavoxels per second it reached.
template <class Body>
double Measure(benchmark::State& state, bool threaded, Body body) {
  const clockid_t clock = threaded ? CLOCK_MONOTONIC : CLOCK_PROCESS_CPUTIME_ID;
  const double start = ClockSeconds(clock);
  for (auto _ : state) body();
  const double seconds = ClockSeconds(clock) - start;
  const double rate = seconds > 0.0 ? kVoxels * double(state.iterations()) / seconds / 1e6 : 0.0;
  state.counters["Mvoxel/s"] = rate;
  return rate;
}

// range(0): 0 one thread, 1 all threads.
void BM_ThresholdAllSlices(benchmark::State& state) {
  const bool threaded = state.range(0) != 0;
  if (!threaded)
    setenv("VEXORA_THREADS", "1", 1);
  else if (!g_threadsAsked.empty())
    setenv("VEXORA_THREADS", g_threadsAsked.c_str(), 1);
  else
    unsetenv("VEXORA_THREADS");
  if (threaded) g_threads = WorkerThreadCount();
  state.SetLabel(threaded ? std::to_string(g_threads) + " threads" : "1 thread");
  Scene* scene = GetScene();
  if (scene == nullptr) {
    state.SkipWithError("the volume could not be built");
    return;
  }
  g_rate.ours[threaded] = Measure(state, threaded, [&] {
    const bool ok =
        ThresholdMask(scene->segmentation, 0, scene->volume, scene->window, kThresholdAllTitle);
    benchmark::DoNotOptimize(ok);
  });
}
BENCHMARK(BM_ThresholdAllSlices)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

void BM_ItkBinaryThreshold(benchmark::State& state) {
  const bool threaded = state.range(0) != 0;
  const int units = threaded ? g_threads : 1;
  state.SetLabel(std::to_string(units) + (units == 1 ? " work unit" : " work units"));
  itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(units);
  using Filter = itk::BinaryThresholdImageFilter<GreyImage, MaskImage>;
  Filter::Pointer filter = Filter::New();
  filter->SetInput(GetItkVolume());
  filter->SetLowerThreshold(kLow);
  filter->SetUpperThreshold(kHigh);
  filter->SetInsideValue(1);
  filter->SetOutsideValue(0);
  filter->SetNumberOfWorkUnits(units);
  g_rate.itk[threaded] = Measure(state, threaded, [&] {
    filter->Modified();
    filter->Update();
  });
}
// After ours, so that the threaded run uses as many work units as ours used threads.
BENCHMARK(BM_ItkBinaryThreshold)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
  if (const char* asked = std::getenv("VEXORA_THREADS")) g_threadsAsked = asked;
  if (!vx::bench::RunBenchmarks(argc, argv)) return 1;
  for (int threaded = 0; threaded < 2; ++threaded) {
    const int threads = threaded ? g_threads : 1;
    if (g_rate.ours[threaded] <= 0.0) continue;
    std::printf("thresholding, %d thread(s): ours %.0f megavoxels/s", threads,
                g_rate.ours[threaded]);
    if (g_rate.itk[threaded] > 0.0)
      std::printf(", ITK BinaryThresholdImageFilter %.0f megavoxels/s, ours / it = %.2f",
                  g_rate.itk[threaded], g_rate.ours[threaded] / g_rate.itk[threaded]);
    std::printf("\n");
  }
  return 0;
}
