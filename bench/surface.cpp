// The surface of two 512 x 512 x 300 signed distance volumes, the size of a CT or MRI series:
// a noisy sphere, and a head made in code (scalp, skull shell, folded brain, ventricles and the
// noise of a thresholded scan). Our marching cells between consecutive slices with the two
// caps, streamed into a binary STL writer (on /dev/null, so the disk does not take part), and,
// when VTK is there, vtkMarchingCubes and vtkFlyingEdges3D on one thread over the same values
// at the same level. Prints megavoxels per processor second for each and our ratio to each, per
// volume; ours runs on one thread (VEXORA_THREADS=1) for these, and once more on all processors,
// measured on the clock (megavoxels per second of wall time), with as many threads as
// VEXORA_THREADS gives when it is set, beside vtkFlyingEdges3D on as many threads.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/SyntheticVolumes.h"
#include "foundation/WorkerThreads.h"
#include "imaging/MImage.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/calculation/SurfaceBetweenSlices.h"
#include "surface/calculation/SurfaceCalculation.h"

#ifdef VX_HAVE_VTK
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "bench/vtk/VtkThreads.h"
#endif

namespace {

using synthetic_volumes::kColumns;
using synthetic_volumes::kRows;
using synthetic_volumes::kSlices;
using synthetic_volumes::kVoxels;
constexpr float kPixelSize = 0.5f;
constexpr int32_t kSliceStep = 5000;  // units: slices 0.5 mm apart

struct Volume {
  const char* name;
  std::vector<int32_t> (*make)();
};
const Volume kVolumes[] = {{"sphere", synthetic_volumes::NoisySphere},
                           {"head", synthetic_volumes::Head}};
constexpr int kVolumeCount = 2;

const std::vector<int32_t>& Values(int volume) {
  static std::unique_ptr<std::vector<int32_t>> made[kVolumeCount];
  if (!made[volume]) made[volume] = std::make_unique<std::vector<int32_t>>(kVolumes[volume].make());
  return *made[volume];
}

// The measured rates by volume, for the ratios printed at the end.
double g_ours[kVolumeCount] = {};
double g_marchingCubes[kVolumeCount] = {};
double g_flyingEdges[kVolumeCount] = {};
double g_oursThreaded[kVolumeCount] = {};
double g_flyingEdgesThreaded[kVolumeCount] = {};
int g_threads = 0;
std::string g_threadsAsked;  // VEXORA_THREADS as the benchmark was started, for the threaded run

// The processor time of the process: the comparisons run on one thread, and on a machine
// shared with other work the time on the clock would measure the others too.
double ProcessSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Megavoxels per processor second over the iterations run since `start`, kept in `rate` and
// shown.
void SetRate(benchmark::State& state, double start, double& rate) {
  const double seconds = ProcessSeconds() - start;
  rate = seconds > 0.0 ? kVoxels * double(state.iterations()) / seconds / 1e6 : 0.0;
  state.counters["Mvoxel/s"] = rate;
}

double WallSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// SetRate for megavoxels per second of wall time.
void SetWallRate(benchmark::State& state, double wallStart, double& rate) {
  const double seconds = WallSeconds() - wallStart;
  rate = seconds > 0.0 ? kVoxels * double(state.iterations()) / seconds / 1e6 : 0.0;
  state.counters["Mvoxel/s"] = rate;
}

// range(0): the volume; range(1): 0 one thread, 1 all processors.
void BM_SurfaceBetweenSlices(benchmark::State& state) {
  const int volume = int(state.range(0));
  const bool threaded = state.range(1) != 0;
  state.SetLabel(std::string(kVolumes[volume].name) + (threaded ? ", all threads" : ", 1 thread"));
  const int threads = vx::bench::UseOurThreads(threaded, g_threadsAsked);
  if (threaded) g_threads = threads;
  const std::vector<int32_t>& values = Values(volume);
  std::vector<std::unique_ptr<MImage32>> slices;
  for (int k = 0; k < kSlices; ++k) {
    auto slice = std::make_unique<MImage32>();
    if (!slice->Allocate(kRows, kColumns)) {
      state.SkipWithError("out of memory");
      return;
    }
    const int32_t* first = values.data() + size_t(k) * kColumns * kRows;
    std::copy(first, first + kRows * kColumns, slice->GetPixels());
    slice->SetPixelsValid(true);
    slice->SetPositionTag(uint32_t(k * kSliceStep));
    slices.push_back(std::move(slice));
  }
  MImage32 cap;
  if (!MakeCapImage(cap, kRows, kColumns)) {
    state.SkipWithError("out of memory");
    return;
  }

  uint32_t triangles = 0;
  const double start = ProcessSeconds();
  const double wallStart = WallSeconds();
  for (auto _ : state) {
    StlBinaryWriter writer("/dev/null", false);
    cap.SetPositionTag(slices.front()->GetPositionTag());
    SurfaceBetweenSlices(cap, *slices.front(), 0, kPixelSize, writer, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k + 1 < kSlices; ++k)
      SurfaceBetweenSlices(*slices[k], *slices[k + 1], 0, kPixelSize, writer, 0, 1.0f, 0.0f, 0.0f,
                           0.0f);
    cap.SetPositionTag(slices.back()->GetPositionTag());
    triangles =
        SurfaceBetweenSlices(*slices.back(), cap, 0, kPixelSize, writer, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    writer.Close();
  }
  if (threaded) {
    SetWallRate(state, wallStart, g_oursThreaded[volume]);
  } else {
    SetRate(state, start, g_ours[volume]);
  }
  state.counters["triangles"] = triangles;
}
BENCHMARK(BM_SurfaceBetweenSlices)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kVolumeCount - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()

    ->MinTime(5.0);

#ifdef VX_HAVE_VTK
// The volume's values as VTK image data, sharing their memory.
vtkSmartPointer<vtkImageData> VtkVolume(int volume) {
  static vtkSmartPointer<vtkImageData> images[kVolumeCount];
  if (!images[volume]) {
    const std::vector<int32_t>& values = Values(volume);
    vtkNew<vtkIntArray> scalars;
    scalars->SetArray(const_cast<int32_t*>(values.data()), vtkIdType(values.size()), 1);
    images[volume] = vtkSmartPointer<vtkImageData>::New();
    images[volume]->SetDimensions(kColumns, kRows, kSlices);
    images[volume]->SetSpacing(kPixelSize, kPixelSize, kSliceStep * 0.0001);
    images[volume]->GetPointData()->SetScalars(scalars);
  }
  return images[volume];
}

// Our level 0 places the vertices where the interpolated value reaches 0.5.
constexpr double kLevel = 0.5;

void BM_VtkMarchingCubes(benchmark::State& state) {
  const int volume = int(state.range(0));
  state.SetLabel(kVolumes[volume].name);
  vtkNew<vtkMarchingCubes> filter;
  filter->SetInputData(VtkVolume(volume));
  filter->SetValue(0, kLevel);
  filter->ComputeNormalsOff();
  filter->ComputeGradientsOff();
  filter->ComputeScalarsOff();
  const double start = ProcessSeconds();
  for (auto _ : state) {
    filter->Modified();
    filter->Update();
  }
  SetRate(state, start, g_marchingCubes[volume]);
  state.counters["triangles"] = double(filter->GetOutput()->GetNumberOfCells());
}
BENCHMARK(BM_VtkMarchingCubes)
    ->DenseRange(0, kVolumeCount - 1)
    ->Unit(benchmark::kMillisecond)

    ->MinTime(5.0);

// range(0): the volume; range(1): 0 one thread, 1 as many threads as ours uses (VTK's oneTBB
// back end), measured on the clock as ours is.
void BM_VtkFlyingEdges3D(benchmark::State& state) {
  const int volume = int(state.range(0));
  const bool threaded = state.range(1) != 0;
  const int threads = threaded ? vx::bench::UseOurThreads(true, g_threadsAsked) : 1;
  state.SetLabel(std::string(kVolumes[volume].name) +
                 (threaded ? ", " + std::to_string(threads) + " threads" : ", 1 thread"));
  vx::bench::UseVtkThreads(threads);
  vtkNew<vtkFlyingEdges3D> filter;
  filter->SetInputData(VtkVolume(volume));
  filter->SetValue(0, kLevel);
  filter->ComputeNormalsOff();
  filter->ComputeGradientsOff();
  filter->ComputeScalarsOff();
  filter->InterpolateAttributesOff();
  const double start = ProcessSeconds();
  const double wallStart = WallSeconds();
  for (auto _ : state) {
    filter->Modified();
    filter->Update();
  }
  if (threaded) {
    SetWallRate(state, wallStart, g_flyingEdgesThreaded[volume]);
  } else {
    SetRate(state, start, g_flyingEdges[volume]);
  }
  state.counters["triangles"] = double(filter->GetOutput()->GetNumberOfCells());
  vx::bench::UseVtkThreads(1);
}
BENCHMARK(BM_VtkFlyingEdges3D)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kVolumeCount - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
#endif

}  // namespace

int main(int argc, char** argv) {
  vx::bench::UseOneVtkThread();
  if (const char* asked = std::getenv("VEXORA_THREADS")) g_threadsAsked = asked;
  if (!vx::bench::RunBenchmarks(argc, argv)) return 1;
  for (int v = 0; v < kVolumeCount; ++v) {
    if (g_ours[v] <= 0.0) continue;
    std::printf("%s: ours (1 thread) %.1f megavoxels/s\n", kVolumes[v].name, g_ours[v]);
    if (g_oursThreaded[v] > 0.0)
      std::printf("%s: ours (%d threads) %.1f megavoxels per second of wall time\n",
                  kVolumes[v].name, g_threads, g_oursThreaded[v]);
    if (g_marchingCubes[v] > 0.0)
      std::printf("%s: vtkMarchingCubes (1 thread) %.1f megavoxels/s, ours / it = %.2f\n",
                  kVolumes[v].name, g_marchingCubes[v], g_ours[v] / g_marchingCubes[v]);
    if (g_flyingEdges[v] > 0.0)
      std::printf("%s: vtkFlyingEdges3D (1 thread) %.1f megavoxels/s, ours / it = %.2f\n",
                  kVolumes[v].name, g_flyingEdges[v], g_ours[v] / g_flyingEdges[v]);
    if (g_flyingEdgesThreaded[v] > 0.0 && g_oursThreaded[v] > 0.0)
      std::printf(
          "%s: vtkFlyingEdges3D (%d threads) %.1f megavoxels per second of wall time, "
          "ours / it = %.2f\n",
          kVolumes[v].name, g_threads, g_flyingEdgesThreaded[v],
          g_oursThreaded[v] / g_flyingEdgesThreaded[v]);
  }
  return 0;
}
