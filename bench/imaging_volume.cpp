// Loading a 512 x 512 x 200 CT-sized series into the image volume through SetRun (one run per
// image row, as the project's loader decodes them) and reslicing it on the axial, coronal and
// sagittal planes. Prints megavoxels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/MImageVolume.h"
#include "imaging/MRasterIterator.h"
#include "scene/MGreyWindow12.h"

namespace {

constexpr uint16_t kX = 512, kY = 512, kZ = 200;
// Distinct slice patterns the series cycles through; enough that the rows differ from slice to
// slice without holding 100 MB of 16-bit pixels.
constexpr int kPatterns = 8;

// One image row as the decoder hands it over: the columns first .. last of the body and their
// 12-bit values (a few above 4095, as scanners deliver), or no run at all outside the body.
struct Row {
  uint16_t first = 0, last = 0;
  std::vector<uint16_t> grey;
};

// An elliptic body whose size changes with the pattern, with soft-tissue noise and a bright
// core.
std::vector<Row> MakePattern(int pattern) {
  std::mt19937 rng(pattern + 1);
  std::normal_distribution<double> noise(0.0, 40.0);
  std::vector<Row> rows(kY);
  const double cx = kX / 2.0, cy = kY / 2.0;
  const double rx = 220.0 - 6.0 * pattern, ry = 180.0 - 4.0 * pattern;
  for (int y = 0; y < kY; ++y) {
    const double dy = (y - cy) / ry;
    if (std::fabs(dy) >= 1.0) continue;
    const double half = rx * std::sqrt(1.0 - dy * dy);
    Row& row = rows[y];
    row.first = static_cast<uint16_t>(cx - half);
    row.last = static_cast<uint16_t>(cx + half);
    for (int x = row.first; x <= row.last; ++x) {
      const double d = std::hypot((x - cx) / rx, dy);
      const double base = d < 0.3 ? 4000.0 : 1040.0;
      row.grey.push_back(static_cast<uint16_t>(std::fmax(0.0, base + noise(rng))));
    }
  }
  return rows;
}

const std::vector<std::vector<Row>>& Patterns() {
  static const std::vector<std::vector<Row>> patterns = [] {
    std::vector<std::vector<Row>> p;
    for (int k = 0; k < kPatterns; ++k) p.push_back(MakePattern(k));
    return p;
  }();
  return patterns;
}

MGreyWindow12 Window() {
  MGreyWindow12 window;
  window.SetRange(900, 1300);
  return window;
}

// Fills the volume as the loader does: image row r becomes volume row kY - 1 - r.
bool Load(MImageVolume& volume, const MGreyWindow12& window) {
  if (!volume.Create(kX, kY, kZ)) return false;
  uint16_t min = 4096, max = 0;
  for (uint16_t z = 0; z < kZ; ++z) {
    volume.SetSlicePosition(z, 1.25f * z);
    const std::vector<Row>& rows = Patterns()[z % kPatterns];
    for (uint16_t r = 0; r < kY; ++r) {
      const Row& row = rows[r];
      const uint16_t* pixels = row.grey.empty() ? nullptr : row.grey.data();
      if (volume.SetRun(kY - 1 - r, z, pixels, row.first, row.last, window, min, max) < 0)
        return false;
    }
  }
  return volume.BuildSliceGrid();
}

MImageVolume& LoadedVolume() {
  static MImageVolume volume;
  static const bool loaded = Load(volume, Window());
  (void)loaded;
  return volume;
}

void SetRate(benchmark::State& state, double voxelsPerIteration) {
  state.counters["Mvoxel"] =
      benchmark::Counter(voxelsPerIteration * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

void BM_LoadThroughSetRun(benchmark::State& state) {
  Patterns();
  const MGreyWindow12 window = Window();
  for (auto _ : state) {
    MImageVolume volume;
    const bool ok = Load(volume, window);
    benchmark::DoNotOptimize(ok);
  }
  SetRate(state, double(kX) * kY * kZ);
}
BENCHMARK(BM_LoadThroughSetRun)->Unit(benchmark::kMillisecond);

// One plane per iteration, moving through the volume so that every pass reads other runs.
// axis 2: axial planes (kX x kY), 1: coronal (kX x grid slices), 0: sagittal (kY x grid
// slices).
void BM_Reslice(benchmark::State& state) {
  const MImageVolume& volume = LoadedVolume();
  const int axis = static_cast<int>(state.range(0));
  const uint16_t gridSlices = volume.GetGridSize(2);
  const uint32_t sizes[2] = {axis == 0 ? uint32_t(kY) : uint32_t(kX),
                             axis == 2 ? uint32_t(kY) : uint32_t(gridSlices)};
  std::vector<uint8_t> bytes(sizes[0] * sizes[1]);
  MRasterIterator raster;
  raster.Init(bytes.data(), 2, nullptr, sizes);
  std::vector<uint8_t> lut(256);
  for (int b = 0; b < 256; ++b) lut[b] = static_cast<uint8_t>(b);

  const float normals[3][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  const float u[3] = {axis == 0 ? 0.0f : float(kX), axis == 0 ? float(kY) : 0.0f, 0};
  const float v[3] = {0, axis == 2 ? float(kY) : 0.0f, axis == 2 ? 0.0f : float(gridSlices)};
  const uint32_t planes = axis == 0 ? kX : axis == 1 ? kY : gridSlices;
  uint32_t plane = 0;
  for (auto _ : state) {
    float p[3] = {0, 0, 0};
    p[axis] = static_cast<float>(plane);
    const bool ok = volume.Reslice(raster, lut.data(), p, normals[axis], u, v, 1.0f);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(bytes.data());
    plane = (plane + 7) % planes;
  }
  SetRate(state, double(sizes[0]) * sizes[1]);
}
BENCHMARK(BM_Reslice)->Arg(2)->Name("BM_Reslice/axial");
BENCHMARK(BM_Reslice)->Arg(1)->Name("BM_Reslice/coronal");
BENCHMARK(BM_Reslice)->Arg(0)->Name("BM_Reslice/sagittal");

}  // namespace

BENCHMARK_MAIN();
