// Triangle reduction of a model of some five million triangles: a gyroid sheet filling a
// 400 x 400 pixel box over 75 slices, streamed from its distance slices into a binary STL
// file and read back (not timed), then reduced once with the settings of the medium quality
// (tolerance 2/3 pixel, 15 passes, feature angle 45 degrees). The same over 3 slices gives a
// piece of some 240 000 triangles, the size the surface calculation reduces chunk by chunk.
// The mesh is read afresh before each run (not timed).
//
// When meshoptimizer is installed, meshopt_simplify reduces the same triangles (vertices merged
// exactly as the STL reader merges them) to the count ours leaves, and when VTK is installed
// vtkQuadricDecimation does the same. Each peer runs alternately with ours (bench/PairedRuns.h),
// all on one thread; printed are the triangles left, the mean and largest distance of the
// unreduced surface's vertices from each result (mm), the median times and our ratio with its
// spread.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/PairedRuns.h"
#include "foundation/MString.h"
#include "imaging/MImage.h"
#include "surface/calculation/SurfaceBetweenSlices.h"
#include "surface/calculation/TriangleReduction.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/files/StlFile.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"

#ifdef VX_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif
#ifdef VX_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkQuadricDecimation.h>
#endif

namespace {

constexpr uint16_t kSize = 400;
// Slices of the whole model and of the chunk-sized piece.
constexpr int kModelSlices = 75;
constexpr int kChunkSlices = 3;
constexpr int kMargin = 8;
constexpr float kPixel = 0.5f;      // mm
constexpr int32_t kSpacing = 5000;  // slice spacing, 1/10000 mm
constexpr double kPeriod = 40.0;    // pixels

// Distance-like values (1/100 pixel) of a gyroid sheet cut off by the box.
void FillSlice(MImage32& slice, int k, int slices) {
  slice.Allocate(kSize, kSize);
  int32_t* pixels = slice.GetPixels();
  const double w = 2.0 * 3.14159265359 / kPeriod;
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) {
      int32_t value = -100;
      if (r >= kMargin && c >= kMargin && r < kSize - kMargin && c < kSize - kMargin && k > 0 &&
          k < slices - 1) {
        const double x = c * w, y = r * w, z = k * w;
        const double g =
            std::sin(x) * std::cos(y) + std::sin(y) * std::cos(z) + std::sin(z) * std::cos(x);
        value = static_cast<int32_t>(std::lround((0.6 - std::fabs(g)) * 600.0));
      }
      pixels[r * kSize + c] = value;
    }
  }
  slice.SetPixelsValid(true);
  slice.SetPositionTag(static_cast<uint32_t>(k * kSpacing));
}

std::string TemporaryPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("vx-bench-reduction-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// Streams the surface of all slice pairs into the file → triangles written.
uint32_t WriteSurface(const std::string& path, int slices) {
  StlBinaryWriter writer(path.c_str(), false);
  auto previous = std::make_unique<MImage32>();
  auto next = std::make_unique<MImage32>();
  FillSlice(*previous, 0, slices);
  for (int k = 1; k < slices; ++k) {
    FillSlice(*next, k, slices);
    SurfaceBetweenSlices(*previous, *next, 0, kPixel, writer, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    std::swap(previous, next);
  }
  const uint32_t count = writer.GetTriangleCount();
  writer.Close();
  return count;
}

// An indexed triangle mesh read from a binary STL file, vertices of equal coordinates merged.
struct IndexedMesh {
  std::vector<float> positions;   // x, y, z per vertex (mm)
  std::vector<uint32_t> indices;  // three per triangle
};

IndexedMesh ReadIndexed(const std::string& path) {
  IndexedMesh mesh;
  FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) return mesh;
  std::vector<uint8_t> bytes;
  uint8_t block[1 << 16];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, stream)) > 0)
    bytes.insert(bytes.end(), block, block + n);
  std::fclose(stream);
  if (bytes.size() < 84) return mesh;
  const size_t facets = (bytes.size() - 84) / 50;
  struct Key {
    uint32_t bits[3];
    bool operator==(const Key& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return (size_t(k.bits[0]) * 73856093u) ^ (size_t(k.bits[1]) * 19349663u) ^
             (size_t(k.bits[2]) * 83492791u);
    }
  };
  std::unordered_map<Key, uint32_t, KeyHash> ids;
  ids.reserve(facets);
  mesh.indices.reserve(facets * 3);
  for (size_t f = 0; f < facets; ++f) {
    const uint8_t* facet = bytes.data() + 84 + f * 50 + 12;
    for (int v = 0; v < 3; ++v) {
      Key key;
      std::memcpy(key.bits, facet + 12 * v, 12);
      const auto [at, added] = ids.try_emplace(key, uint32_t(mesh.positions.size() / 3));
      if (added) {
        float p[3];
        std::memcpy(p, key.bits, sizeof p);
        mesh.positions.insert(mesh.positions.end(), p, p + 3);
      }
      mesh.indices.push_back(at->second);
    }
  }
  return mesh;
}

// Distances (mm) from points to the triangles of a mesh, found through a grid of buckets.
class SurfaceDistance {
 public:
  explicit SurfaceDistance(const IndexedMesh& mesh, float cell = 2.0f) : mesh_(mesh), cell_(cell) {
    for (int k = 0; k < 3; ++k) {
      low_[k] = 1e30f;
      float high = -1e30f;
      for (size_t i = k; i < mesh.positions.size(); i += 3) {
        low_[k] = std::min(low_[k], mesh.positions[i]);
        high = std::max(high, mesh.positions[i]);
      }
      size_[k] = std::max(1, int((high - low_[k]) / cell_) + 1);
    }
    buckets_.resize(size_t(size_[0]) * size_[1] * size_[2]);
    for (uint32_t t = 0; t < mesh.indices.size() / 3; ++t) {
      int lo[3], hi[3];
      for (int k = 0; k < 3; ++k) {
        float a = 1e30f, b = -1e30f;
        for (int v = 0; v < 3; ++v) {
          const float x = mesh.positions[3 * mesh.indices[3 * t + v] + k];
          a = std::min(a, x);
          b = std::max(b, x);
        }
        lo[k] = Cell(a, k);
        hi[k] = Cell(b, k);
      }
      for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
          for (int x = lo[0]; x <= hi[0]; ++x) buckets_[Index(x, y, z)].push_back(t);
    }
  }

  // The distance from p to the nearest triangle.
  double To(const float p[3]) const {
    const int c[3] = {Cell(p[0], 0), Cell(p[1], 1), Cell(p[2], 2)};
    double best = 1e30;
    for (int ring = 0; ring < 64; ++ring) {
      for (int z = c[2] - ring; z <= c[2] + ring; ++z)
        for (int y = c[1] - ring; y <= c[1] + ring; ++y)
          for (int x = c[0] - ring; x <= c[0] + ring; ++x) {
            if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != ring)
              continue;
            if (x < 0 || y < 0 || z < 0 || x >= size_[0] || y >= size_[1] || z >= size_[2])
              continue;
            for (const uint32_t t : buckets_[Index(x, y, z)])
              best = std::min(best, ToTriangle(p, t));
          }
      // Every triangle within `ring` cells of p has been seen.
      if (best <= ring * double(cell_)) break;
    }
    return best;
  }

 private:
  int Cell(float x, int k) const { return std::clamp(int((x - low_[k]) / cell_), 0, size_[k] - 1); }
  size_t Index(int x, int y, int z) const { return (size_t(z) * size_[1] + y) * size_[0] + x; }

  // The distance from p to triangle t (the nearest point by its region of the plane).
  double ToTriangle(const float p[3], uint32_t t) const {
    double a[3], b[3], c[3], q[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = mesh_.positions[3 * mesh_.indices[3 * t] + k];
      b[k] = mesh_.positions[3 * mesh_.indices[3 * t + 1] + k];
      c[k] = mesh_.positions[3 * mesh_.indices[3 * t + 2] + k];
      q[k] = p[k];
    }
    const auto dot = [](const double* u, const double* v) {
      return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    const auto sub = [](const double* u, const double* v, double* out) {
      for (int k = 0; k < 3; ++k) out[k] = u[k] - v[k];
    };
    double ab[3], ac[3], ap[3], bp[3], cp[3], x[3];
    sub(b, a, ab);
    sub(c, a, ac);
    sub(q, a, ap);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    const auto at = [&](const double* o, const double* u, double s, const double* v, double w) {
      for (int k = 0; k < 3; ++k) x[k] = o[k] + s * u[k] + w * v[k];
      double d[3];
      sub(q, x, d);
      return std::sqrt(dot(d, d));
    };
    if (d1 <= 0 && d2 <= 0) return at(a, ab, 0, ac, 0);
    sub(q, b, bp);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return at(b, ab, 0, ac, 0);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return at(a, ab, d1 / (d1 - d3), ac, 0);
    sub(q, c, cp);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return at(c, ab, 0, ac, 0);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return at(a, ab, 0, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
      double bc[3];
      sub(c, b, bc);
      return at(b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)), ac, 0);
    }
    const double denom = 1.0 / (va + vb + vc);
    return at(a, ab, vb * denom, ac, vc * denom);
  }

  const IndexedMesh& mesh_;
  float cell_;
  float low_[3];
  int size_[3];
  std::vector<std::vector<uint32_t>> buckets_;
};

// The mean and largest distance of (at most 20000 of) the unreduced surface's vertices from a
// reduced surface: how far the reduction moved the surface.
struct Deviation {
  double mean = 0.0;
  double largest = 0.0;
};
Deviation DeviationOf(const IndexedMesh& reduced, const std::vector<float>& unreduced) {
  Deviation d;
  if (reduced.indices.empty()) return d;
  const SurfaceDistance distance(reduced);
  const size_t vertices = unreduced.size() / 3;
  const size_t step = std::max<size_t>(1, vertices / 20000);
  size_t n = 0;
  for (size_t v = 0; v < vertices; v += step, ++n) {
    const double e = distance.To(&unreduced[3 * v]);
    d.mean += e;
    d.largest = std::max(d.largest, e);
  }
  if (n > 0) d.mean /= double(n);
  return d;
}

// A model of some number of slices: its unreduced surface, written once, and read back both
// as the reduction reads it and as an indexed mesh for the peers.
struct Model {
  std::string path;
  IndexedMesh unreduced;
  int32_t before = 0;
};

Model MakeModel(int slices) {
  Model model;
  model.path = TemporaryPath(("surface-" + std::to_string(slices) + ".stl").c_str());
  WriteSurface(model.path, slices);
  model.unreduced = ReadIndexed(model.path);
  model.before = int32_t(model.unreduced.indices.size() / 3);
  return model;
}

constexpr int kPairs = 5;

// Our reduction with the medium quality's settings, on a mesh read afresh (not timed) → its
// time in milliseconds; `left` takes the triangles it leaves, `deviation` how far it moved the
// surface (when asked for).
double ReduceOurs(const Model& model, size_t& left, Deviation* deviation) {
  MTriangleMesh mesh;
  StlReadReport report;
  if (!LoadBinaryStl(mesh, std::fopen(model.path.c_str(), "rb"), model.path.c_str(), report)) {
    std::printf("the surface could not be read back\n");
    return 0.0;
  }
  const int32_t tolerance = static_cast<int32_t>(0.6666667 * kPixel * kMeshUnitsPerMm);
  TriangleReduction reduction;
  const double ms = vx::bench::TimeMs([&] { reduction.Run(mesh, tolerance, 15, 45.0); });
  left = size_t(mesh.TriangleCount());
  if (deviation != nullptr) {
    const std::string reduced = TemporaryPath("reduced.stl");
    MString error;
    if (SaveStlFile(mesh, reduced.c_str(), error))
      *deviation = DeviationOf(ReadIndexed(reduced), model.unreduced.positions);
    std::filesystem::remove(reduced);
  }
  mesh.ReleaseToPool();
  return ms;
}

void PrintResult(const char* name, const Model& model, size_t left, const Deviation& d) {
  std::printf(
      "  %s: %d -> %zu triangles; unreduced vertices from the result: mean %.4f mm, "
      "largest %.4f mm\n",
      name, int(model.before), left, d.mean, d.largest);
}

void CompareReductions(int slices) {
  const Model model = MakeModel(slices);
  const std::string what = std::string("triangle reduction, ") +
                           (slices == kModelSlices ? "the whole model" : "a chunk-sized piece");
  size_t ours = 0;
  Deviation oursDeviation;
  ReduceOurs(model, ours, &oursDeviation);
  std::printf("%s:\n", what.c_str());
  PrintResult("TriangleReduction", model, ours, oursDeviation);
  const auto oursRun = [&] {
    size_t left = 0;
    return ReduceOurs(model, left, nullptr);
  };
  [[maybe_unused]] const IndexedMesh& mesh = model.unreduced;
#ifdef VX_HAVE_MESHOPTIMIZER
  {
    std::vector<uint32_t> out(mesh.indices.size());
    size_t kept = 0;
    const vx::bench::PairedTimes times = vx::bench::RunPaired(
        kPairs, [&] { oursRun(); },
        [&] {
          kept = meshopt_simplify(out.data(), mesh.indices.data(), mesh.indices.size(),
                                  mesh.positions.data(), mesh.positions.size() / 3, 12, ours * 3,
                                  1.0f, 0, nullptr);
        });
    IndexedMesh result;
    result.positions = mesh.positions;
    result.indices.assign(out.begin(), out.begin() + std::ptrdiff_t(kept));
    PrintResult("meshopt_simplify", model, kept / 3, DeviationOf(result, mesh.positions));
    vx::bench::PrintPaired(what.c_str(), "meshopt_simplify", "the reduction alone", times);
  }
#endif
#ifdef VX_HAVE_VTK
  {
    vtkNew<vtkPoints> points;
    points->SetNumberOfPoints(vtkIdType(mesh.positions.size() / 3));
    for (size_t v = 0; v < mesh.positions.size() / 3; ++v)
      points->SetPoint(vtkIdType(v), &mesh.positions[3 * v]);
    vtkNew<vtkCellArray> polys;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
      const vtkIdType ids[3] = {mesh.indices[3 * t], mesh.indices[3 * t + 1],
                                mesh.indices[3 * t + 2]};
      polys->InsertNextCell(3, ids);
    }
    vtkNew<vtkPolyData> input;
    input->SetPoints(points);
    input->SetPolys(polys);
    vtkNew<vtkQuadricDecimation> filter;
    filter->SetInputData(input);
    filter->SetTargetReduction(1.0 - double(ours) / double(mesh.indices.size() / 3));
    const vx::bench::PairedTimes times = vx::bench::RunPaired(
        kPairs, [&] { oursRun(); },
        [&] {
          filter->Modified();
          filter->Update();
        });
    vtkPolyData* output = filter->GetOutput();
    IndexedMesh result;
    for (vtkIdType v = 0; v < output->GetNumberOfPoints(); ++v) {
      double p[3];
      output->GetPoint(v, p);
      result.positions.insert(result.positions.end(), {float(p[0]), float(p[1]), float(p[2])});
    }
    vtkCellArray* cells = output->GetPolys();
    vtkIdType count = 0;
    const vtkIdType* ids = nullptr;
    for (cells->InitTraversal(); cells->GetNextCell(count, ids);)
      if (count == 3)
        result.indices.insert(result.indices.end(),
                              {uint32_t(ids[0]), uint32_t(ids[1]), uint32_t(ids[2])});
    PrintResult("vtkQuadricDecimation", model, size_t(output->GetNumberOfCells()),
                DeviationOf(result, mesh.positions));
    vx::bench::PrintPaired(what.c_str(), "vtkQuadricDecimation", "the reduction alone", times);
  }
#endif
  std::filesystem::remove(model.path);
}

}  // namespace

int main() {
  vx::bench::KeepFreedMemory();
  vx::bench::UseOneVtkThread();
  for (const int slices : {kModelSlices, kChunkSlices}) CompareReductions(slices);
  return 0;
}
