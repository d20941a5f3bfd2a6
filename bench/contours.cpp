// Contour offsetting and splitting on the layers of a realistic part: 2000 layers, each an outer
// contour of 200 vertices with two holes of 200 vertices, whose shape changes with the height;
// and self-crossing contours of 1000 to 4000 edges for the split (circles whose radius jumps so
// that they loop over themselves, and points thrown at random into a square). Prints vertices
// per second and, when Clipper 1 (libpolyclipping) is installed, the same work through Clipper
// in the same run with our rate over Clipper's (rates in processor time):
//   offset      OffsetLayerWithSettings without the clean-up steps, against ClipperOffset with
//               miter joins (the same corners; Clipper unites its result, we split ours);
//   offset+clean OffsetLayer with the default fixer parameters (clean-up, then offset);
//   clean       OffsetLayerForConversion, against ClipperLib::CleanPolygons (a lighter clean-up:
//               close and collinear points only);
//   split       ContourList::SplitAtCrossings, against SimplifyPolygon with the fill rule of
//               the contour's orientation.
#include <benchmark/benchmark.h>

#ifdef VX_HAVE_CLIPPER
#include <clipper.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "slices/contours/ContourList.h"
#include "slices/contours/ContourOffsetting.h"
#include "slices/MPolylineList.h"
#include "slices/NodeChain.h"

namespace {

constexpr int kLayers = 2000;
constexpr int kVertices = 200;
constexpr int32_t kDistance = 5000;  // 0.5 mm

using Points = std::vector<int32_t>;

// A smooth closed outline of n points, clockwise (y up) when `clockwise`.
Points Outline(double cx, double cy, double radius, double z, double phase, bool clockwise) {
  Points xy;
  for (int i = 0; i < kVertices; ++i) {
    const double a = (clockwise ? -1.0 : 1.0) * 6.283185307179586 * i / kVertices;
    const double r = radius * (1.0 + 0.10 * std::sin(3 * a + z + phase) +
                               0.04 * std::sin(7 * a - 2 * z) + 0.02 * std::cos(11 * a + phase));
    xy.push_back(int32_t(std::lround(cx + r * std::cos(a))));
    xy.push_back(int32_t(std::lround(cy + r * std::sin(a))));
  }
  return xy;
}

MPolyline* Contour(const Points& xy, uint8_t outer, uint8_t orientation) {
  MPolyline* p = new MPolyline;
  p->SetPoints(xy.data(), int32_t(xy.size() / 2));
  p->kind = kPolylineClosed;
  p->outer = outer;
  p->orientation = orientation;
  return p;
}

struct PrintedPart {
  std::vector<MPolylineList> layers;
  int64_t vertices = 0;
};

const PrintedPart& ThePart() {
  static const PrintedPart part = [] {
    PrintedPart p;
    p.layers.resize(kLayers);
    for (int k = 0; k < kLayers; ++k) {
      const double z = 0.004 * k;
      MPolylineList& layer = p.layers[size_t(k)];
      layer.AddHead(Contour(Outline(150000 + 20000 * std::sin(z), 0, 30000, z, 1.0, false),
                            kPolylineInner, kPolylineCounterClockwise));
      layer.AddHead(Contour(Outline(-150000, 30000 * std::cos(z), 40000, z, 2.0, false),
                            kPolylineInner, kPolylineCounterClockwise));
      layer.AddHead(Contour(Outline(0, 0, 300000 + 50000 * std::sin(2 * z), z, 0.0, true),
                            kPolylineOuter, kPolylineClockwise));
      p.vertices += 3 * kVertices;
    }
    return p;
  }();
  return part;
}

// Self-crossing contours for the split: `loops` ones are circles whose radius jumps, which fold
// over themselves every few edges; the others random points in a square, which cross almost
// everywhere.
std::vector<Points> SelfCrossing(int edges, bool loops, int count) {
  std::mt19937 random(uint32_t(edges) * 31 + (loops ? 1 : 0));
  std::vector<Points> contours;
  for (int c = 0; c < count; ++c) {
    Points xy;
    if (loops) {
      std::uniform_real_distribution<double> radius(200000, 400000);
      for (int i = 0; i < edges; ++i) {
        const double a = -6.283185307179586 * i / edges;
        const double r = radius(random);
        xy.push_back(int32_t(std::lround(r * std::cos(a))));
        xy.push_back(int32_t(std::lround(r * std::sin(a))));
      }
    } else {
      std::uniform_int_distribution<int32_t> coordinate(-400000, 400000);
      for (int i = 0; i < 2 * edges; ++i) xy.push_back(coordinate(random));
    }
    contours.push_back(std::move(xy));
  }
  return contours;
}

// The rates are measured in the thread's processor time: the machine may be shared, and both
// sides run on one thread.
struct CpuClock {
  using time_point = double;
  static double now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  }
};
using Clock = CpuClock;

// Measured rates by name, for the ratios printed at the end.
std::map<std::string, double>& Rates() {
  static std::map<std::string, double> rates;
  return rates;
}

void SetRate(benchmark::State& state, Clock::time_point start, double vertices,
             const std::string& name) {
  const double seconds = Clock::now() - start;
  const double rate = seconds > 0.0 ? vertices * double(state.iterations()) / seconds : 0.0;
  Rates()[name] = rate;
  state.counters["vertices/s"] = rate;
}

void BM_Offset(benchmark::State& state) {
  const PrintedPart& part = ThePart();
  MFixReduction none;
  none.equalPointReduction = none.nearPointReduction = none.dataReduction = 0;
  MPolylineList result;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const MPolylineList& layer : part.layers) {
      OffsetLayerWithSettings(result, layer, kDistance, none);
      benchmark::DoNotOptimize(result.head);
    }
  }
  SetRate(state, start, double(part.vertices), "offset");
}
BENCHMARK(BM_Offset)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_OffsetAndClean(benchmark::State& state) {
  const PrintedPart& part = ThePart();
  MPolylineList result;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const MPolylineList& layer : part.layers) {
      OffsetLayer(result, layer, kDistance);
      benchmark::DoNotOptimize(result.head);
    }
  }
  SetRate(state, start, double(part.vertices), "offset+clean");
}
BENCHMARK(BM_OffsetAndClean)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Clean(benchmark::State& state) {
  const PrintedPart& part = ThePart();
  FixParams().filterStatus = kFilterFurther;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const MPolylineList& layer : part.layers) {
      MPolylineList copy;
      copy.Copy(layer);
      OffsetLayerForConversion(copy, 0);
      benchmark::DoNotOptimize(copy.head);
    }
  }
  SetRate(state, start, double(part.vertices), "clean");
}
BENCHMARK(BM_Clean)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Split(benchmark::State& state) {
  const int edges = int(state.range(0));
  const bool loops = state.range(1) != 0;
  const std::vector<Points> contours = SelfCrossing(edges, loops, 4);
  int64_t pieces = 0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const Points& xy : contours) {
      MPolyline* slot = Contour(xy, kPolylineOuter, kPolylineClockwise);
      ContourList::SplitAtCrossings(1, slot);
      for (const MPolyline* p = slot; p != nullptr; p = p->next) ++pieces;
      DeleteChain(slot);
    }
  }
  SetRate(state, start, double(edges) * double(contours.size()),
          "split " + std::string(loops ? "loops " : "random ") + std::to_string(edges));
  state.counters["pieces"] = double(pieces) / double(state.iterations() * contours.size());
}
BENCHMARK(BM_Split)
    ->ArgsProduct({{1000, 4000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

#ifdef VX_HAVE_CLIPPER

ClipperLib::Path PathOf(const MPolyline& p) {
  ClipperLib::Path path;
  for (int32_t i = 0; i < p.count; ++i) path.emplace_back(p.X(i), p.Y(i));
  return path;
}

std::vector<ClipperLib::Paths> ClipperLayers() {
  std::vector<ClipperLib::Paths> layers;
  for (const MPolylineList& layer : ThePart().layers) {
    ClipperLib::Paths paths;
    for (const MPolyline* p = layer.head; p != nullptr; p = p->next) paths.push_back(PathOf(*p));
    layers.push_back(std::move(paths));
  }
  return layers;
}

void BM_ClipperOffset(benchmark::State& state) {
  const std::vector<ClipperLib::Paths> layers = ClipperLayers();
  ClipperLib::Paths result;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const ClipperLib::Paths& layer : layers) {
      ClipperLib::ClipperOffset offset(1e9, 0.25);
      offset.AddPaths(layer, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
      offset.Execute(result, kDistance);
      benchmark::DoNotOptimize(result.data());
    }
  }
  SetRate(state, start, double(ThePart().vertices), "clipper offset");
}
BENCHMARK(BM_ClipperOffset)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ClipperClean(benchmark::State& state) {
  const std::vector<ClipperLib::Paths> layers = ClipperLayers();
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const ClipperLib::Paths& layer : layers) {
      ClipperLib::Paths copy = layer;
      ClipperLib::CleanPolygons(copy, 200.0);
      benchmark::DoNotOptimize(copy.data());
    }
  }
  SetRate(state, start, double(ThePart().vertices), "clipper clean");
}
BENCHMARK(BM_ClipperClean)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ClipperSimplify(benchmark::State& state) {
  const int edges = int(state.range(0));
  const bool loops = state.range(1) != 0;
  std::vector<ClipperLib::Path> paths;
  for (const Points& xy : SelfCrossing(edges, loops, 4)) {
    MPolyline* p = Contour(xy, kPolylineOuter, kPolylineClockwise);
    paths.push_back(PathOf(*p));
    delete p;
  }
  ClipperLib::Paths out;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const ClipperLib::Path& path : paths) {
      // Clockwise contours keep what they wind around clockwise: Clipper's negative fill.
      ClipperLib::SimplifyPolygon(path, out, ClipperLib::pftNegative);
      benchmark::DoNotOptimize(out.data());
    }
  }
  SetRate(state, start, double(edges) * double(paths.size()),
          "clipper split " + std::string(loops ? "loops " : "random ") + std::to_string(edges));
}
BENCHMARK(BM_ClipperSimplify)
    ->ArgsProduct({{1000, 4000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

#endif

}  // namespace

int main(int argc, char** argv) {
  if (!vx::bench::RunBenchmarks(argc, argv)) return 1;
  const auto& rates = Rates();
  for (const auto& [name, rate] : rates) {
    if (name.rfind("clipper ", 0) == 0) continue;
    std::printf("%-20s %9.4g vertices/s", name.c_str(), rate);
    const auto peer = rates.find("clipper " + (name == "offset+clean" ? "offset" : name));
    if (peer != rates.end() && peer->second > 0.0)
      std::printf("   Clipper %9.4g vertices/s   ours / Clipper = %.2f", peer->second,
                  rate / peer->second);
    std::printf("\n");
  }
  return 0;
}
