// Binary STL of 5 million triangles, the size of a fine surface of a whole skull: streamed out
// by the surface calculation's writer, written from a mesh, and read back into a mesh with the
// vertices merged. Prints the triangles moved per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/files/StlFile.h"

namespace {

// A wavy height field, kSide quads to a row, two triangles each, up to 5,000,000 triangles.
constexpr int kSide = 1582;
constexpr int64_t kTriangles = 5000000;

std::string FilePath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void Corner(int i, int j, float p[3]) {
  p[0] = 0.1f * static_cast<float>(i);
  p[1] = 0.1f * static_cast<float>(j);
  p[2] = 5.0f * std::sin(0.01f * static_cast<float>(i)) * std::cos(0.013f * static_cast<float>(j));
}

// Streams the height field's triangles into the file → the number written.
uint32_t StreamHeightField(const std::string& path) {
  StlBinaryWriter writer(path.c_str(), false);
  int64_t emitted = 0;
  for (int i = 0; i < kSide && emitted < kTriangles; ++i) {
    for (int j = 0; j < kSide && emitted < kTriangles; ++j) {
      float a[3], b[3], c[3], d[3];
      Corner(i, j, a);
      Corner(i + 1, j, b);
      Corner(i + 1, j + 1, c);
      Corner(i, j + 1, d);
      writer.WriteTriangle(a, b, c);
      writer.WriteTriangle(a, c, d);
      emitted += 2;
    }
  }
  const uint32_t written = writer.GetTriangleCount();
  return writer.Close() ? written : 0;
}

void BM_StreamWrite(benchmark::State& state) {
  const std::string path = FilePath("vx-bench-stream.stl");
  uint32_t written = 0;
  for (auto _ : state) written = StreamHeightField(path);
  std::filesystem::remove(path);
  state.counters["triangles"] = written;
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(written),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// The mesh read once from the streamed file, shared by the mesh benchmarks.
MTriangleMesh& HeightFieldMesh() {
  static MTriangleMesh mesh;
  static const bool read = [] {
    const std::string path = FilePath("vx-bench-source.stl");
    StreamHeightField(path);
    StlReadReport report;
    const bool ok = ReadStlFile(mesh, path.c_str(), report);
    if (!ok) std::fprintf(stderr, "%s\n", report.error.c_str());
    std::filesystem::remove(path);
    return ok;
  }();
  (void)read;
  return mesh;
}

void BM_WriteMesh(benchmark::State& state) {
  const MTriangleMesh& mesh = HeightFieldMesh();
  const std::string path = FilePath("vx-bench-mesh.stl");
  int32_t written = 0;
  for (auto _ : state) {
    FILE* stream = std::fopen(path.c_str(), "wb");
    written = stream ? WriteBinaryStl(mesh, stream, 1) : -1;
    if (stream) std::fclose(stream);
  }
  std::filesystem::remove(path);
  state.counters["triangles"] = written;
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(written),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Read(benchmark::State& state) {
  const std::string path = FilePath("vx-bench-read.stl");
  StreamHeightField(path);
  int32_t read = 0;
  for (auto _ : state) {
    MTriangleMesh mesh;
    StlReadReport report;
    if (!ReadStlFile(mesh, path.c_str(), report)) {
      state.SkipWithError(report.error.c_str());
      break;
    }
    read = mesh.TriangleCount();
  }
  std::filesystem::remove(path);
  state.counters["triangles"] = read;
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteMesh)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
