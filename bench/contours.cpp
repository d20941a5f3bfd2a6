// Contour offsetting and splitting on the layers of a realistic part: 2000 layers, each an outer
// contour of 200 vertices with two holes of 200 vertices, whose shape changes with the height;
// and self-crossing contours of 1000 to 4000 edges for the split (circles whose radius jumps so
// that they loop over themselves, and points thrown at random into a square). Prints vertices
// per second and, when Clipper 1 (libpolyclipping) is installed, the same work through Clipper
// run alternately with ours (bench/PairedRuns.h), with the median times and the ratio of
// Clipper's time to ours with its spread:
//   offset      OffsetLayerWithSettings without the clean-up steps, against ClipperOffset with
//               miter joins (the same corners; Clipper unites its result, we split ours);
//   offset+clean OffsetLayer with the default fixer parameters (clean-up, then offset);
//   clean       OffsetLayerForConversion, against ClipperLib::CleanPolygons (a lighter clean-up:
//               close and collinear points only);
//   split       ContourList::SplitAtCrossings, against SimplifyPolygon with the fill rule of
//               the contour's orientation.
#ifdef VX_HAVE_CLIPPER
#include <clipper.hpp>
#endif

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/PairedRuns.h"
#include "slices/MPolylineList.h"
#include "slices/NodeChain.h"
#include "slices/contours/ContourList.h"
#include "slices/contours/ContourOffsetting.h"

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

constexpr int kPairs = 7;

// The offset of every layer without the clean-up steps.
void OffsetPart(const PrintedPart& part, MPolylineList& result) {
  MFixReduction none;
  none.equalPointReduction = none.nearPointReduction = none.dataReduction = 0;
  for (const MPolylineList& layer : part.layers)
    OffsetLayerWithSettings(result, layer, kDistance, none);
}

// The offset of every layer with the default fixer parameters (clean-up, then offset).
void OffsetAndCleanPart(const PrintedPart& part, MPolylineList& result) {
  for (const MPolylineList& layer : part.layers) OffsetLayer(result, layer, kDistance);
}

// The conversion's clean-up of a copy of every layer.
void CleanPart(const PrintedPart& part) {
  FixParams().filterStatus = kFilterFurther;
  for (const MPolylineList& layer : part.layers) {
    MPolylineList copy;
    copy.Copy(layer);
    OffsetLayerForConversion(copy, 0);
  }
}

// Every contour split at its crossings → the pieces made.
int64_t SplitContours(const std::vector<Points>& contours) {
  int64_t pieces = 0;
  for (const Points& xy : contours) {
    MPolyline* slot = Contour(xy, kPolylineOuter, kPolylineClockwise);
    ContourList::SplitAtCrossings(1, slot);
    for (const MPolyline* p = slot; p != nullptr; p = p->next) ++pieces;
    DeleteChain(slot);
  }
  return pieces;
}

// Our vertices per second from a median time.
void PrintRate(const char* what, double vertices, double ms) {
  std::printf("  %s: ours %.4g vertices/s\n", what, ms > 0.0 ? vertices / ms * 1e3 : 0.0);
}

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

void ClipperOffsetPart(const std::vector<ClipperLib::Paths>& layers, ClipperLib::Paths& result) {
  for (const ClipperLib::Paths& layer : layers) {
    ClipperLib::ClipperOffset offset(1e9, 0.25);
    offset.AddPaths(layer, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    offset.Execute(result, kDistance);
  }
}

void ClipperCleanPart(const std::vector<ClipperLib::Paths>& layers) {
  for (const ClipperLib::Paths& layer : layers) {
    ClipperLib::Paths copy = layer;
    ClipperLib::CleanPolygons(copy, 200.0);
  }
}

std::vector<ClipperLib::Path> ClipperPaths(const std::vector<Points>& contours) {
  std::vector<ClipperLib::Path> paths;
  for (const Points& xy : contours) {
    MPolyline* p = Contour(xy, kPolylineOuter, kPolylineClockwise);
    paths.push_back(PathOf(*p));
    delete p;
  }
  return paths;
}

void ClipperSimplify(const std::vector<ClipperLib::Path>& paths, ClipperLib::Paths& out) {
  // Clockwise contours keep what they wind around clockwise: Clipper's negative fill.
  for (const ClipperLib::Path& path : paths)
    ClipperLib::SimplifyPolygon(path, out, ClipperLib::pftNegative);
}

#endif

void Compare() {
  const PrintedPart& part = ThePart();
  const double vertices = double(part.vertices);
  MPolylineList result;
#ifdef VX_HAVE_CLIPPER
  const std::vector<ClipperLib::Paths> layers = ClipperLayers();
  ClipperLib::Paths clipperResult;
  const auto clipperOffset = [&] { ClipperOffsetPart(layers, clipperResult); };
  vx::bench::PrintPaired("offset", "ClipperOffset", "the offset alone",
                         vx::bench::RunPaired(
                             kPairs, [&] { OffsetPart(part, result); }, clipperOffset));
  vx::bench::PrintPaired("offset+clean", "ClipperOffset", "ours cleans too",
                         vx::bench::RunPaired(
                             kPairs, [&] { OffsetAndCleanPart(part, result); }, clipperOffset));
  const vx::bench::PairedTimes clean = vx::bench::RunPaired(
      kPairs, [&] { CleanPart(part); }, [&] { ClipperCleanPart(layers); });
  vx::bench::PrintPaired("clean", "CleanPolygons", "the clean-up alone", clean);
  PrintRate("clean", vertices, clean.OursMs());
#else
  PrintRate("offset", vertices, vx::bench::BestMs(kPairs, [&] { OffsetPart(part, result); }));
  PrintRate("clean", vertices, vx::bench::BestMs(kPairs, [&] { CleanPart(part); }));
#endif
  for (const int edges : {1000, 4000}) {
    for (const bool loops : {true, false}) {
      const std::vector<Points> contours = SelfCrossing(edges, loops, 4);
      const std::string what =
          "split " + std::string(loops ? "loops " : "random ") + std::to_string(edges);
      int64_t pieces = 0;
      const auto ours = [&] { pieces = SplitContours(contours); };
#ifdef VX_HAVE_CLIPPER
      const std::vector<ClipperLib::Path> paths = ClipperPaths(contours);
      ClipperLib::Paths out;
      vx::bench::PrintPaired(
          what.c_str(), "SimplifyPolygon", "the split alone",
          vx::bench::RunPaired(kPairs, ours, [&] { ClipperSimplify(paths, out); }));
#else
      PrintRate(what.c_str(), double(edges) * double(contours.size()),
                vx::bench::BestMs(kPairs, ours));
#endif
      std::printf("  %s: %.1f pieces a contour\n", what.c_str(),
                  double(pieces) / double(contours.size()));
    }
  }
}

}  // namespace

int main() {
  vx::bench::KeepFreedMemory();
  Compare();
  return 0;
}
