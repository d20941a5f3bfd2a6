// The layer conversion of a 512 x 512 x 300 head (bench/SyntheticVolumes.h) as a batch worker
// runs it: the mask (values above 0) written as a 3DD volume (not timed), then
// MLyrJob::ConvertLayers into a CLI and an SLI file in 0.25 mm layers, with linear and with
// cubic interpolation. Prints layers per second, and the share of each step of a layer
// (slice reading, interpolation, tracing, length filters, the offsetting clean-up, writing)
// measured step by step over the same layers with the functions the engine calls.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "bench/HeadMaskFile.h"
#include "bench/SyntheticVolumes.h"
#include "foundation/MFileName.h"
#include "imaging/MImage.h"
#include "rapid/LayerConversion.h"
#include "rapid/MLyrJob.h"
#include "slices/formats/CliStream.h"
#include "slices/contours/ContourOffsetting.h"
#include "slices/contours/LayerFilters.h"
#include "slices/contours/MFixParams.h"
#include "slices/MSliceLayer.h"
#include "surface/contours/LayerContours.h"
#include "surface/files/M3ddFile.h"
#include "surface/calculation/SliceInterpolation.h"

namespace {

using synthetic_volumes::kColumns;
using synthetic_volumes::kRows;
using synthetic_volumes::kSlices;
constexpr float kPixelSize = synthetic_volumes::kHeadPixelSize;
constexpr float kSliceDistance = synthetic_volumes::kHeadSliceDistance;
// In units of 1/10000 mm, like the position tags below: 2500 is 0.25 mm.
constexpr int32_t kLayerThickness = 2500;

// The process id in the name keeps the files of two benchmark runs at the same time apart.
std::string ScratchPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("vx-bench-conversion-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// The head's mask as a 3DD file, written once → its path, or empty when it could not be.
const std::string& HeadVolumeFile() {
  static std::string path;
  if (!path.empty()) return path;
  const std::vector<int32_t> values = synthetic_volumes::Head();
  const std::string target = ScratchPath("head.3dd");
  // The path is set only after a successful write, so an empty result means failure and the next
  // call tries again.
  if (synthetic_volumes::WriteHeadMaskFile(values, target)) path = target;
  return path;
}

// CPU time used by the whole process, summed over its threads. Time spent waiting, for example for
// the disk, does not count, and parallel work adds up instead of getting shorter.
double ProcessSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The layers a conversion of the whole head writes at most.
constexpr double kLayers = double((kSlices - 1) * kSliceDistance * 10000.0f / kLayerThickness);

// Needs a head volume that could be written; BM_Convert checks this before its loop.
MLyrLayerConvParams HeadParams(const std::string& output, uint16_t interpolation) {
  MLyrLayerConvParams params;
  params.inputFile = HeadVolumeFile().c_str();
  params.slice.sliceFileName = output.c_str();
  params.slice.layerThickness = kLayerThickness;
  params.layerThickness = kLayerThickness;
  params.interpolation = interpolation;
  params.xyStep = 1;
  params.scale = 10000;
  params.offsetX = 50000;
  params.offsetY = 50000;
  params.zBase = 100000;
  params.firstSliceIndex = 0;
  // Slice indices are zero-based and the last one is included, hence kSlices - 1.
  params.lastSliceIndex = kSlices - 1;
  params.filterOn = 1;
  // The limits are in mm here. BM_ConversionSteps passes the same limits to RemoveShorterThan in
  // 1/10000 mm: 10.0 becomes 100000 and 3.0 becomes 30000.
  params.filterMinInner = 10.0f;
  params.filterMinAll = 3.0f;
  return params;
}

// The first argument is the file format, the second the interpolation: 0 for linear, 1 for cubic.
void BM_Convert(benchmark::State& state) {
  const int32_t format = int32_t(state.range(0));
  const uint16_t interpolation = uint16_t(state.range(1));
  // The first call writes the volume, so this check also keeps that work ahead of the clock
  // started below.
  if (HeadVolumeFile().empty()) {
    state.SkipWithError("the head volume could not be written");
    return;
  }
  const std::string output = ScratchPath(format == MLyrJob::kCliFormat ? "head.cli" : "head.sli");
  // Not handed to the conversion; the path is the output's with the extension .stl, and is needed
  // only for the removal at the end.
  const std::string box = ScratchPath("head.stl");
  const double start = ProcessSeconds();
  for (auto _ : state) {
    MLyrLayerConvParams params = HeadParams(output, interpolation);
    ProgressBegin("Converting", false);
    const bool converted = MLyrJob::ConvertLayers(format, params);
    // Closed before the result is looked at, so that every ProgressBegin has its end after a
    // failed conversion too.
    ProgressEnd();
    if (!converted) state.SkipWithError("the conversion failed");
  }
  const double seconds = ProcessSeconds() - start;
  // Layers per second of CPU time, not of elapsed time, over all iterations together.
  state.counters["layers/s"] = seconds > 0 ? kLayers * double(state.iterations()) / seconds : 0;
  state.SetLabel(std::string(format == MLyrJob::kCliFormat ? "CLI" : "SLI") +
                 (interpolation == 1 ? ", cubic" : ", linear"));
  std::filesystem::remove(output);
  std::filesystem::remove(box);
}
BENCHMARK(BM_Convert)
    ->Args({MLyrJob::kCliFormat, 0})
    ->Args({MLyrJob::kCliFormat, 1})
    ->Args({MLyrJob::kSliFormat, 0})
    ->Args({MLyrJob::kSliFormat, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);

// The steps of each layer timed apart over the head, linearly interpolated, written as CLI.
void BM_ConversionSteps(benchmark::State& state) {
  M3ddFile volume;
  // The order matters: the volume is opened only when its path is not empty.
  if (HeadVolumeFile().empty() || !volume.OpenRead(MFileName(HeadVolumeFile().c_str()))) {
    state.SkipWithError("the head volume could not be read");
    return;
  }
  // An unnamed temporary file, which disappears when it is closed.
  std::FILE* sink = std::tmpfile();
  MSliceParams slice;
  slice.layerThickness = kLayerThickness;
  double reading = 0, interpolating = 0, tracing = 0, filtering = 0, offsetting = 0, writing = 0;
  int64_t layers = 0;
  for (auto _ : state) {
    MImage32 lower;
    MImage32 upper;
    // Each pass handles the gap between slices k and k + 1, so 300 slices give 299 gaps.
    for (int k = 0; k + 1 < kSlices; ++k) {
      double t0 = ProcessSeconds();
      // Only the first pass reads two slices. Slice 0 goes into upper because the swap below then
      // moves it to lower, as it does with the previous upper slice in later passes.
      if (k == 0) volume.ReadSlice(0, upper);
      lower.Free();
      SwapImageData(lower, upper);
      volume.ReadSlice(uint32_t(k + 1), upper);
      // The tags are the only heights InterpolateSliceImages is given. Slices lie 5000 (0.5 mm)
      // apart from 100000, the zBase of HeadParams: for k = 1 lower gets 105000 and upper 110000.
      lower.SetPositionTag(uint32_t(100000 + k * 5000));
      upper.SetPositionTag(uint32_t(100000 + (k + 1) * 5000));
      double t1 = ProcessSeconds();
      reading += t1 - t0;
      // The upper slice's height is left out, since the next gap starts with it. For k = 0 the
      // layers are at 100000 and 102500; two per gap make 598 layers for the head.
      for (int32_t z = 100000 + k * 5000; z < 100000 + (k + 1) * 5000; z += kLayerThickness) {
        t0 = ProcessSeconds();
        MImage16 image;
        image.SetPositionTag(uint32_t(z));
        InterpolateSliceImages(lower, upper, &image);
        t1 = ProcessSeconds();
        MSliceLayer layer;
        const int32_t found = TraceLayerContours(layer, image, 32767, kPixelSize);
        const double t2 = ProcessSeconds();
        // Layers without contours skip the work but still pass the clock readings, so they count
        // as layers with next to no time in these steps.
        if (found > 0) {
          RemoveDuplicatePoints(layer.polylines, 3);
          layer.polylines.ClassifyContours();
          layer.polylines.ComputeOrientations();
          RemoveShorterThan(layer.polylines, 100000, true);
          RemoveShorterThan(layer.polylines, 30000, false);
        }
        const double t25 = ProcessSeconds();
        if (found > 0) {
          FixParams().filterStatus = kFilterFurther;
          OffsetLayerForConversion(layer.polylines, 0);
          // The offsetting works on the polylines in place, so the classification and orientations
          // from before it are computed again.
          layer.polylines.ClassifyContours();
          layer.polylines.ComputeOrientations();
        }
        const double t3 = ProcessSeconds();
        if (found > 0) WriteCliLayer(layer, sink, slice);
        const double t4 = ProcessSeconds();
        interpolating += t1 - t0;
        tracing += t2 - t1;
        filtering += t25 - t2;
        offsetting += t3 - t25;
        writing += t4 - t3;
        ++layers;
      }
    }
    // The next iteration overwrites the file instead of making it longer.
    std::rewind(sink);
  }
  std::fclose(sink);
  // The sum of the steps, not the time of the loop, so the shares add up to 100 %.
  const double total = reading + interpolating + tracing + filtering + offsetting + writing;
  if (total > 0) {
    state.counters["read %"] = 100.0 * reading / total;
    state.counters["interpolate %"] = 100.0 * interpolating / total;
    state.counters["trace %"] = 100.0 * tracing / total;
    state.counters["filter %"] = 100.0 * filtering / total;
    state.counters["offset %"] = 100.0 * offsetting / total;
    state.counters["write %"] = 100.0 * writing / total;
    state.counters["layers/s"] = double(layers) / total;
  }
}
// One iteration passes over all layers of the head, which is enough for shares summed over
// hundreds of layers.
BENCHMARK(BM_ConversionSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
