// Contour finding and signed distances on a 512 x 512 slice of 12-bit grey values holding a
// noisy ring with a hole, the kind of slice the 3DD export and contour
// extraction trace for every image of a series. Prints megapixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "imaging/MImage.h"
#include "slices/MSliceLayer.h"
#include "surface/calculation/BoundaryDistances.h"
#include "surface/calculation/ChamferDistance.h"
#include "surface/contours/LayerContours.h"
#include "surface/calculation/SignedDistance.h"
#include "surface/contours/SliceImageHelpers.h"

namespace {

constexpr uint16_t kSize = 512;
constexpr uint16_t kLevel = 1000;

// A ring of grey values about 1500 between radii 90 and 200 whose edge wobbles, on a
// background about 200, with noise everywhere and a frame of 0.
void FillSlice(MImage16& image) {
  image.Allocate(kSize, kSize);
  std::mt19937 rng(3);
  std::normal_distribution<double> noise(0.0, 120.0);
  uint16_t* p = image.GetPixels();
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c) {
      const double dx = c - kSize / 2.0, dy = r - kSize / 2.0;
      const double radius = std::sqrt(dx * dx + dy * dy) + 6.0 * std::sin(std::atan2(dy, dx) * 9);
      const double base = radius > 90 && radius < 200 ? 1500.0 : 200.0;
      p[r * kSize + c] = static_cast<uint16_t>(std::clamp(base + noise(rng), 0.0, 4095.0));
    }
  SetImageBorder16(&image, 0);
}

void SetRate(benchmark::State& state) {
  state.counters["Mpixel"] = benchmark::Counter(
      double(kSize) * kSize * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_BoundaryDistances(benchmark::State& state) {
  MImage16 image;
  FillSlice(image);
  MImage32 dist;
  for (auto _ : state) benchmark::DoNotOptimize(TraceImageContour(&dist, image, kLevel));
  SetRate(state);
}
BENCHMARK(BM_BoundaryDistances)->Unit(benchmark::kMillisecond);

void BM_LayerContours(benchmark::State& state) {
  MImage16 image;
  FillSlice(image);
  MSliceLayer layer;
  for (auto _ : state) benchmark::DoNotOptimize(TraceLayerContours(layer, image, kLevel, 0.5f));
  SetRate(state);
}
BENCHMARK(BM_LayerContours)->Unit(benchmark::kMillisecond);

void BM_SignedLevelDistanceImage(benchmark::State& state) {
  MImage16 image;
  FillSlice(image);
  MImage32 dist;
  for (auto _ : state) benchmark::DoNotOptimize(SignedLevelDistanceImage(&dist, image, kLevel));
  SetRate(state);
}
BENCHMARK(BM_SignedLevelDistanceImage)->Unit(benchmark::kMillisecond);

void BM_ChamferDistance(benchmark::State& state) {
  MImage16 image;
  FillSlice(image);
  MImage32 seeds, dist;
  TraceImageContour(&seeds, image, kLevel);
  dist.Allocate(kSize, kSize);
  for (auto _ : state) {
    std::copy(seeds.GetPixels(), seeds.GetPixels() + seeds.GetPixelCount(), dist.GetPixels());
    ChamferDistance(&dist, 100, 141);
    benchmark::DoNotOptimize(dist.GetPixels()[kSize * kSize / 2]);
  }
  SetRate(state);
}
BENCHMARK(BM_ChamferDistance)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
