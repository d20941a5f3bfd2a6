// Slicing a closed sphere of about 5 million triangles (radius 50 mm, 1250 latitude bands of
// 2000 meridians) into 1000 layers of 0.1 mm, each cut turned into the layer's closed
// polylines. Prints layers per second; one iteration, as a build slices its part once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "slices/LayerSegments.h"
#include "surface/section/MMeshSweep.h"
#include "surface/section/MeshSlicing.h"
#include "surface/tests/SliceMeshFixtures.h"

namespace {

constexpr int32_t kRadius = 500000;  // units of 1/10000 mm
constexpr int kRings = 1250;
constexpr int kSegments = 2000;
constexpr int kLayers = 1000;

MTriangleMesh& Sphere() {
  static MTriangleMesh* mesh = [] {
    auto* m = new MTriangleMesh;
    slice_fixtures::BuildSphere(*m, kRadius, kRings, kSegments);
    return m;
  }();
  return *mesh;
}

// The middle of layer i.
int32_t LayerHeight(const MTriangleMesh& mesh, int i, int layers) {
  const double low = mesh.Box().minZ;
  const double step = (double(mesh.Box().maxZ) - low) / layers;
  return static_cast<int32_t>(low + (i + 0.5) * step);
}

void BM_SweepSphereIntoLayers(benchmark::State& state) {
  MTriangleMesh& mesh = Sphere();
  int64_t segments = 0;
  int64_t polylines = 0;
  for (auto _ : state) {
    MMeshSweep sweep;
    if (!sweep.Prepare(mesh)) {
      state.SkipWithError("out of memory");
      return;
    }
    MHatch cut;
    MSliceLayer layer;
    for (int i = 0; i < kLayers; ++i) {
      if (!sweep.Cut(LayerHeight(mesh, i, kLayers), cut)) {
        state.SkipWithError("out of memory");
        return;
      }
      layer.Clear();
      AddSegments(layer, cut.values, cut.count, kHatchKindPolylinePieces);
      segments += cut.count / 4;
      polylines += layer.polylines.count;
    }
  }
  const double iterations = double(state.iterations());
  state.counters["triangles"] = double(mesh.TriangleCount());
  state.counters["segments/layer"] = double(segments) / (iterations * kLayers);
  state.counters["polylines/layer"] = double(polylines) / (iterations * kLayers);
  state.counters["layers/s"] =
      benchmark::Counter(double(kLayers), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SweepSphereIntoLayers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The single-height cut classifies the whole mesh each time: a few layers show its rate.
void BM_WholeMeshCutPerLayer(benchmark::State& state) {
  constexpr int kSample = 20;
  MTriangleMesh& mesh = Sphere();
  std::vector<int32_t> values;
  for (auto _ : state) {
    for (int i = 0; i < kSample; ++i) {
      const int32_t h = LayerHeight(mesh, i * (kLayers / kSample), kLayers);
      const int32_t n = CountCrossingTrianglesZ(mesh, h);
      values.resize(size_t(4 * n));
      int32_t index = 0;
      SliceMeshAtHeight(mesh, values.data(), 4 * n, index, h);
      benchmark::DoNotOptimize(index);
    }
  }
  state.counters["layers/s"] =
      benchmark::Counter(double(kSample), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WholeMeshCutPerLayer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
