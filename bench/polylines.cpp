// Contour extraction of a mask over a 512 x 512 x 300 image volume made in code: a head-like
// ellipsoid whose outline wobbles from slice to slice, with two holes through its middle
// slices, the grey values falling across its rim as a scan's do and the mask its thresholded
// pixels. Ours: the whole extraction into a polyline set (slice reading, rasterising the mask,
// tracing, the point blocks), for a lower-threshold mask and for a band mask. VTK, when it is
// there: vtkFlyingEdges2D on one thread per slice over the same prepared 8-bit slices at the
// same level, giving line segments (it neither reads the volume nor rasterises the mask nor
// chains the segments). Prints slices per processor second for each and our ratio to VTK.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskSliceEdit.h"
#include "scene/MGreyWindow12.h"
#include "surface/contours/MaskContours.h"
#include "surface/polylines/MPolylineSet.h"
#include "surface/polylines/MaskPolylines.h"

#ifdef VX_HAVE_VTK
#include <vtkFlyingEdges2D.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>
#endif

namespace {

constexpr uint16_t kColumns = 512;
constexpr uint16_t kRows = 512;
constexpr uint16_t kSlices = 300;
constexpr uint16_t kMask = 0;
constexpr uint16_t kLower = 1200;
constexpr uint16_t kBandUpper = 3000;

// Pixels inside the outline (positive) or outside it (negative), roughly.
double Depth(int c, int r, int k) {
  const double x = (c - 255.5) / 220.0, y = (r - 262.0) / 240.0, z = (k - 150.0) / 170.0;
  const double angle = std::atan2(y, x);
  const double wobble = 3.0 * std::sin(7.0 * angle + 0.05 * k) + 2.0 * std::sin(0.09 * k);
  double depth = (1.0 - std::sqrt(x * x + y * y + z * z)) * 220.0 + wobble;
  // Two holes through the middle slices.
  if (k > 110 && k < 190) {
    const double hole = 30.0 - std::hypot(std::fabs(c - 255.5) - 70.0, r - 262.0);
    if (hole > -depth) depth = -hole;
  }
  return depth;
}

struct Series {
  MImageVolume volume;
  MSegmentation segmentation;
  MGreyWindow12 window;
  bool made = false;
};

Series& TheSeries() {
  static Series series;
  if (series.made) return series;
  series.made = true;
  if (!series.volume.Create(kColumns, kRows, kSlices) ||
      !series.segmentation.Create(kColumns, kRows, kSlices, 0, 0, 0)) {
    std::fprintf(stderr, "out of memory\n");
    std::exit(1);
  }
  series.volume.GetGeometry().Get()->pixelSize = 0.5f;
  series.segmentation.UseMask(kMask)->SetThreshold(kLower, 4095, 0, 1);
  std::vector<uint16_t> row(kColumns);
  for (uint16_t k = 0; k < kSlices; ++k) {
    series.volume.SetSlicePosition(k, 0.5f * k);
    for (uint16_t r = 0; r < kRows; ++r) {
      int32_t first = -1;
      for (int c = 0; c <= kColumns; ++c) {
        const double depth = c < kColumns ? Depth(c, r, k) : -1.0;
        if (c < kColumns) {
          const double grey = kLower + 150.0 * depth;
          row[c] = uint16_t(grey <= 0.0 ? 0 : grey >= 4095.0 ? 4095 : std::lround(grey));
        }
        if (depth >= 0.0 && first < 0) first = c;
        if (depth < 0.0 && first >= 0) {
          series.segmentation.GetRow(r, k)->InsertRun(first, c - 1, 1u << kMask, 0);
          first = -1;
        }
      }
      uint16_t low = 0, high = 0;
      series.volume.SetRun(r, k, row.data(), 0, kColumns - 1, series.window, low, high);
    }
  }
  return series;
}

double ProcessSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double g_lower = 0.0, g_band = 0.0, g_vtk = 0.0;

void SetRate(benchmark::State& state, double start, double& rate) {
  const double seconds = ProcessSeconds() - start;
  rate = seconds > 0.0 ? double(kSlices) * double(state.iterations()) / seconds : 0.0;
  state.counters["slices/s"] = rate;
}

void BM_ExtractContours(benchmark::State& state) {
  const bool band = state.range(0) != 0;
  state.SetLabel(band ? "band" : "lower threshold");
  Series& series = TheSeries();
  series.segmentation.GetMask(kMask)->SetThreshold(kLower, band ? kBandUpper : 4095, 0, 1);
  uint32_t polylines = 0;
  const double start = ProcessSeconds();
  for (auto _ : state) {
    MPolylineSet set;
    if (!ExtractContours(set, series.volume, series.segmentation, kMask, series.window)) {
      state.SkipWithError("extraction failed");
      return;
    }
    polylines = 0;
    for (uint32_t k = 0; k < set.GetSliceCount(); ++k) polylines += set.GetSlice(k).GetCount();
  }
  SetRate(state, start, band ? g_band : g_lower);
  state.counters["polylines"] = polylines;
}
BENCHMARK(BM_ExtractContours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

#ifdef VX_HAVE_VTK
void BM_VtkFlyingEdges2D(benchmark::State& state) {
  Series& series = TheSeries();
  series.segmentation.GetMask(kMask)->SetThreshold(kLower, 4095, 0, 1);
  // The slices as our tracer sees them: read, the mask rasterised and the frame cleared.
  MMaskContourTracer tracer;
  if (!tracer.Begin(series.volume, series.segmentation, kMask, series.window)) {
    state.SkipWithError("tracer refused the series");
    return;
  }
  const double level = tracer.GetLow() + 0.1;
  std::vector<vtkNew<vtkImageData>> images(kSlices);
  std::vector<uint8_t> bytes(size_t(kColumns) * kRows);
  for (uint16_t k = 0; k < kSlices; ++k) {
    static const uint8_t* identity = [] {
      static uint8_t table[256];
      for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
      return table;
    }();
    series.volume.GetSlice(k, bytes.data(), uint32_t(bytes.size()), identity);
    MNdArray<uint8_t> view;
    view.Attach(bytes.data(), kColumns, kRows, 0);
    RasterizeSlice(view, series.segmentation, k, tracer.GetLow(), tracer.GetHigh(), 1u << kMask);
    view.FillBorder(0);
    images[k]->SetDimensions(kColumns, kRows, 1);
    images[k]->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(images[k]->GetScalarPointer()));
  }
  vtkNew<vtkFlyingEdges2D> filter;
  filter->SetValue(0, level);
  filter->ComputeScalarsOff();
  int64_t segments = 0;
  const double start = ProcessSeconds();
  for (auto _ : state) {
    segments = 0;
    for (uint16_t k = 0; k < kSlices; ++k) {
      filter->SetInputData(images[k]);
      filter->Update();
      segments += filter->GetOutput()->GetNumberOfLines();
    }
  }
  SetRate(state, start, g_vtk);
  state.counters["segments"] = double(segments);
}
BENCHMARK(BM_VtkFlyingEdges2D)->Unit(benchmark::kMillisecond)->MinTime(3.0);
#endif

}  // namespace

int main(int argc, char** argv) {
  vx::bench::UseOneVtkThread();
  if (!vx::bench::RunBenchmarks(argc, argv)) return 1;
  for (const auto& [name, rate] : {std::pair{"lower threshold", g_lower}, {"band", g_band}}) {
    if (rate <= 0.0) continue;
    std::printf("%s: ours %.1f slices/s\n", name, rate);
    if (g_vtk > 0.0)
      std::printf("%s: vtkFlyingEdges2D (1 thread) %.1f slices/s, ours / it = %.2f\n", name, g_vtk,
                  rate / g_vtk);
  }
  return 0;
}
