// A lattice layer of a porous part: a grid of square frames (an outer square with a square hole
// each), the shape that gives a layer thousands of contours. Measures the outer/inner
// classification and the hatch crossing table at the default spacing; prints contours per
// second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "slices/hatching/HatchCrossings.h"
#include "slices/MPolylineList.h"

namespace {

constexpr int32_t kCell = 20000;  // 2 mm cells
constexpr int32_t kWall = 4000;

void AddSquare(MPolylineList& list, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  MPolyline* polyline = new MPolyline;
  polyline->SetPoints(xy, 4);
  polyline->kind = kPolylineClosed;
  list.AddHead(polyline);
}

// `jitter` moves every cell by a few units, as the cells of a traced lattice lie, so that no two
// contours share a scan line.
void BuildLattice(MPolylineList& list, int side, bool jitter) {
  uint32_t seed = 12345;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      seed = seed * 1664525u + 1013904223u;
      const int32_t dx = jitter ? int32_t(seed >> 24) : 0;
      const int32_t dy = jitter ? int32_t((seed >> 16) & 0xFF) : 0;
      const int32_t x = i * kCell + dx;
      const int32_t y = j * kCell + dy;
      AddSquare(list, x, y, x + kCell - 1000, y + kCell - 1000);
      AddSquare(list, x + kWall, y + kWall, x + kCell - 1000 - kWall, y + kCell - 1000 - kWall);
    }
  }
}

void BM_ClassifyLattice(benchmark::State& state) {
  MPolylineList list;
  BuildLattice(list, int(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.ClassifyContours());
  }
  state.SetItemsProcessed(state.iterations() * list.count);
}

void BM_HatchLattice(benchmark::State& state) {
  MPolylineList list;
  BuildLattice(list, int(state.range(0)), state.range(1) != 0);
  MSortedIntList table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CollectHatchCrossingsX(list, &table, MHatchGrid{3000, 1500, false}, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * list.count);
}

}  // namespace

// Arguments: cells per side, jittered cells.
BENCHMARK(BM_ClassifyLattice)->ArgsProduct({{10, 50, 100}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchLattice)->ArgsProduct({{10, 50, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
