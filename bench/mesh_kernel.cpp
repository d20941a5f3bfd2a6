// The mesh kernel on large surfaces, each step run once on one thread and timed in processor
// time:
//  - the topology pass (UpdateTopology(30)) on a torus of some 1.5 M triangles read from a
//    binary STL file, beside the time of that read;
//  - the normal pass with orientation (OrientOutward) on the same torus wound inward, and on
//    one whose every fifth triangle is wound the other way (mixed windings);
//  - filling a planar star-shaped ring of 10 000 nodes (the rim of a cone) by FillAllRings;
//  - FixGaps on a torus of some 1 M triangles cut by eight cracks 0.005 mm wide (stitched within
//    0.02 mm), read, topology and fixing together.
// Sizes: --triangles=N (topology and normals), --fix-triangles=N, --ring-nodes=N.
//
// When VTK is installed the same data go through vtkFeatureEdges (boundary, feature at 30
// degrees, non-manifold) followed by vtkPolyDataConnectivityFilter (all regions),
// vtkPolyDataNormals (consistency and auto-orientation, no splitting; on both tori) and
// vtkContourTriangulator; when admesh is on the path it runs on the cracked file (exact and
// nearby checks at 0.02 mm, one iteration, no output written), its processor time taken from
// the child's resource usage. Each peer's time and the ratio peer / ours (above 1: ours is
// faster) are printed at the end. The files carry the facet normals of their windings, as
// the files of a reconstruction do; VTK computes its own.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/files/StlFile.h"

#ifdef VX_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkContourTriangulator.h>
#include <vtkFeatureEdges.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkPolyDataNormals.h>
#endif

extern char** environ;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMajorRadius = 40.0;  // mm
constexpr double kMinorRadius = 15.0;  // mm
constexpr int kCracks = 8;
constexpr double kCrackWidth = 0.005;   // mm
constexpr double kFixTolerance = 0.02;  // mm
constexpr double kRingRadius = 50.0;    // mm

long g_triangles = 1500000;
long g_fixTriangles = 1000000;
long g_ringNodes = 10000;

double ProcessSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string TemporaryPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("vx-bench-mesh-kernel-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// An indexed triangle list in mm.
struct IndexedMesh {
  std::vector<float> positions;   // x, y, z per vertex
  std::vector<uint32_t> indices;  // three per triangle
};

// A torus of about `triangles` triangles on a grid of u (around the axis) by v (around the
// tube), wound outward. With cracks, the quads right of each of kCracks columns use a copy of
// that column moved by kCrackWidth along u, so each crack is a pair of facing border rings.
// Every `reverseEvery`-th triangle is wound the other way (0: none).
IndexedMesh MakeTorus(long triangles, bool cracks, int reverseEvery) {
  const int nv = std::max(8, int(std::lround(std::sqrt(double(triangles) / 2.0 / 2.5))));
  const int nu = std::max(kCracks * 2, int(triangles / 2 / nv));
  IndexedMesh mesh;
  auto point = [&](double u, double v, double shift) {
    const double c = kMajorRadius + kMinorRadius * std::cos(v);
    const double x = c * std::cos(u) - shift * std::sin(u);
    const double y = c * std::sin(u) + shift * std::cos(u);
    mesh.positions.insert(mesh.positions.end(),
                          {float(x), float(y), float(kMinorRadius * std::sin(v))});
  };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) point(2.0 * kPi * i / nu, 2.0 * kPi * j / nv, 0.0);
  std::vector<int> copyOf(size_t(nu), -1);
  if (cracks) {
    for (int k = 0; k < kCracks; ++k) {
      const int i = k * nu / kCracks;
      copyOf[size_t(i)] = int(mesh.positions.size() / 3);
      for (int j = 0; j < nv; ++j) point(2.0 * kPi * i / nu, 2.0 * kPi * j / nv, kCrackWidth);
    }
  }
  size_t n = 0;
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
    if (reverseEvery > 0 && n % size_t(reverseEvery) == 0) std::swap(a, b);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
    ++n;
  };
  for (int i = 0; i < nu; ++i) {
    const int i1 = (i + 1) % nu;
    for (int j = 0; j < nv; ++j) {
      const int j1 = (j + 1) % nv;
      const int left = copyOf[size_t(i)] >= 0 ? copyOf[size_t(i)] : i * nv;
      const uint32_t a = uint32_t(left + j), b = uint32_t(i1 * nv + j);
      const uint32_t c = uint32_t(i1 * nv + j1), d = uint32_t(left + j1);
      triangle(a, b, c);
      triangle(a, c, d);
    }
  }
  return mesh;
}

// The unit normal of triangle t by its winding, zero for a triangle without area.
void FacetNormal(const IndexedMesh& mesh, uint32_t t, float normal[3]) {
  const float* p[3];
  for (int v = 0; v < 3; ++v) p[v] = &mesh.positions[3 * size_t(mesh.indices[3 * t + v])];
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = double(p[1][k]) - p[0][k];
    b[k] = double(p[2][k]) - p[1][k];
  }
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  for (int k = 0; k < 3; ++k) normal[k] = length > 0.0 ? float(c[k] / length) : 0.0f;
}

// Writes the triangles as binary STL with the normals of their windings, as the files of a
// reconstruction carry them (the topology pass finds sharp edges by these stored normals) →
// false when the file cannot be written.
bool WriteStl(const IndexedMesh& mesh, const std::string& path) {
  FILE* stream = std::fopen(path.c_str(), "wb");
  if (stream == nullptr) return false;
  char header[80];
  std::memset(header, ' ', sizeof header);
  const uint32_t count = uint32_t(mesh.indices.size() / 3);
  bool ok = std::fwrite(header, 1, 80, stream) == 80 && std::fwrite(&count, 4, 1, stream) == 1;
  std::vector<uint8_t> facet(50, 0);
  for (uint32_t t = 0; ok && t < count; ++t) {
    float normal[3];
    FacetNormal(mesh, t, normal);
    std::memcpy(&facet[0], normal, 12);
    for (int v = 0; v < 3; ++v)
      std::memcpy(&facet[size_t(12 + 12 * v)], &mesh.positions[3 * mesh.indices[3 * t + v]], 12);
    ok = std::fwrite(facet.data(), 1, 50, stream) == 50;
  }
  return std::fclose(stream) == 0 && ok;
}

struct Timing {
  bool ran = false;
  double seconds = 0.0;
};
Timing g_read, g_topology, g_orient, g_orientMixed, g_fill, g_fix;
Timing g_vtkTopology, g_vtkNormals, g_vtkNormalsMixed, g_vtkFill, g_admesh;
std::string g_fixNote;

// The inputs, made once.
const IndexedMesh& TopologyTorus() {
  static const IndexedMesh mesh = MakeTorus(g_triangles, false, 0);
  return mesh;
}
const IndexedMesh& ReversedTorus() {
  static const IndexedMesh mesh = MakeTorus(g_triangles, false, 1);
  return mesh;
}
const IndexedMesh& MixedTorus() {
  static const IndexedMesh mesh = MakeTorus(g_triangles, false, 5);
  return mesh;
}
const IndexedMesh& CrackedTorus() {
  static const IndexedMesh mesh = MakeTorus(g_fixTriangles, true, 0);
  return mesh;
}
const std::string& FileOf(const IndexedMesh& mesh, const char* name) {
  static std::vector<std::pair<const IndexedMesh*, std::string>> files;
  for (const auto& f : files)
    if (f.first == &mesh) return f.second;
  files.emplace_back(&mesh, TemporaryPath(name));
  if (!WriteStl(mesh, files.back().second)) files.back().second.clear();
  return files.back().second;
}
void RemoveFiles() {
  for (const char* name : {"torus.stl", "reversed.stl", "mixed.stl", "cracked.stl"})
    std::filesystem::remove(TemporaryPath(name));
}

// The planar star-shaped ring (mm) in the plane z = 0.
std::vector<float> RingPoints() {
  std::vector<float> points;
  for (long k = 0; k < g_ringNodes; ++k) {
    const double a = 2.0 * kPi * double(k) / double(g_ringNodes);
    const double r = kRingRadius * (1.0 + 0.25 * std::sin(9.0 * a));
    points.insert(points.end(), {float(r * std::cos(a)), float(r * std::sin(a)), 0.0f});
  }
  return points;
}

bool Load(MTriangleMesh& mesh, const std::string& path, benchmark::State& state) {
  StlReadReport report;
  FILE* stream = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (stream == nullptr || !LoadBinaryStl(mesh, stream, path.c_str(), report)) {
    state.SkipWithError("the surface could not be written or read back");
    return false;
  }
  return true;
}

void Release(MTriangleMesh& mesh) {
  mesh.ReleaseToPool();
  MTrianglePool::Trim(0);
}

void BM_ReadAndUpdateTopology(benchmark::State& state) {
  const std::string& path = FileOf(TopologyTorus(), "torus.stl");
  MTriangleMesh mesh;
  for (auto _ : state) {
    double start = ProcessSeconds();
    if (!Load(mesh, path, state)) return;
    g_read.seconds = ProcessSeconds() - start;
    start = ProcessSeconds();
    if (!mesh.UpdateTopology(30.0f)) state.SkipWithError("out of memory");
    g_topology.seconds = ProcessSeconds() - start;
  }
  g_read.ran = g_topology.ran = true;
  state.counters["triangles"] = mesh.TriangleCount();
  state.counters["rings"] = mesh.BorderRings().Count();
  state.counters["sharp lines"] = mesh.SharpEdgeLines().Count();
  Release(mesh);
}
BENCHMARK(BM_ReadAndUpdateTopology)->Iterations(1)->Unit(benchmark::kMillisecond);

void OrientOutward(benchmark::State& state, const IndexedMesh& torus, const char* name,
                   Timing& timing) {
  MTriangleMesh mesh;
  if (!Load(mesh, FileOf(torus, name), state)) return;
  const double start = ProcessSeconds();
  for (auto _ : state)
    if (!mesh.OrientOutward()) state.SkipWithError("out of memory");
  timing.seconds = ProcessSeconds() - start;
  timing.ran = true;
  state.counters["triangles"] = mesh.TriangleCount();
  state.counters["volume mm3"] = mesh.ComputeVolume();
  Release(mesh);
}
void BM_OrientOutward(benchmark::State& state) {
  OrientOutward(state, ReversedTorus(), "reversed.stl", g_orient);
}
BENCHMARK(BM_OrientOutward)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_OrientOutwardMixed(benchmark::State& state) {
  OrientOutward(state, MixedTorus(), "mixed.stl", g_orientMixed);
}
BENCHMARK(BM_OrientOutwardMixed)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillRing(benchmark::State& state) {
  const std::vector<float> ring = RingPoints();
  MTriangleMesh mesh;
  MVertex* apex = mesh.AddVertex(0, 0, int32_t(20 * kMeshUnitsPerMm));
  std::vector<MVertex*> rim;
  for (size_t k = 0; k < ring.size(); k += 3)
    rim.push_back(mesh.AddVertex(int32_t(std::lround(ring[k] * kMeshUnitsPerMm)),
                                 int32_t(std::lround(ring[k + 1] * kMeshUnitsPerMm)), 0));
  for (size_t k = 0; k < rim.size(); ++k) mesh.AddTriangle(apex, rim[k], rim[(k + 1) % rim.size()]);
  if (!mesh.UpdateTopology(30.0f) || mesh.BorderRings().Count() != 1) {
    state.SkipWithError("the cone has no single border ring");
    return;
  }
  const int32_t before = mesh.TriangleCount();
  bool filled = false;
  const double start = ProcessSeconds();
  for (auto _ : state) filled = mesh.FillAllRings();
  g_fill.seconds = ProcessSeconds() - start;
  g_fill.ran = true;
  if (!filled) state.SkipWithError("the ring was not filled");
  state.counters["nodes"] = double(rim.size());
  state.counters["added"] = mesh.TriangleCount() - before;
  Release(mesh);
}
BENCHMARK(BM_FillRing)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadAndFixGaps(benchmark::State& state) {
  const std::string& path = FileOf(CrackedTorus(), "cracked.stl");
  MTriangleMesh mesh;
  int32_t ringsBefore = 0;
  const double start = ProcessSeconds();
  for (auto _ : state) {
    if (!Load(mesh, path, state)) return;
    if (!mesh.UpdateTopology(30.0f)) state.SkipWithError("out of memory");
    ringsBefore = mesh.BorderRings().Count();
    if (!mesh.FixGaps(int(kFixTolerance * kMeshUnitsPerMm), 0))
      state.SkipWithError("out of memory");
  }
  g_fix.seconds = ProcessSeconds() - start;
  g_fix.ran = true;
  g_fixNote = std::to_string(ringsBefore) + " border rings before, " +
              std::to_string(mesh.BorderRings().Count()) + " after";
  state.counters["triangles"] = mesh.TriangleCount();
  state.counters["rings before"] = ringsBefore;
  state.counters["rings after"] = mesh.BorderRings().Count();
  Release(mesh);
}
BENCHMARK(BM_ReadAndFixGaps)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef VX_HAVE_VTK
void ToPolyData(const IndexedMesh& mesh, vtkPolyData* out) {
  vtkNew<vtkPoints> points;
  points->SetNumberOfPoints(vtkIdType(mesh.positions.size() / 3));
  for (size_t v = 0; v < mesh.positions.size() / 3; ++v)
    points->SetPoint(vtkIdType(v), &mesh.positions[3 * v]);
  vtkNew<vtkCellArray> polys;
  polys->AllocateExact(vtkIdType(mesh.indices.size() / 3), vtkIdType(mesh.indices.size()));
  for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
    const vtkIdType ids[3] = {mesh.indices[3 * t], mesh.indices[3 * t + 1],
                              mesh.indices[3 * t + 2]};
    polys->InsertNextCell(3, ids);
  }
  out->SetPoints(points);
  out->SetPolys(polys);
}

void BM_VtkFeatureEdgesAndConnectivity(benchmark::State& state) {
  vtkNew<vtkPolyData> input;
  ToPolyData(TopologyTorus(), input);
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(input);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOn();
  edges->SetFeatureAngle(30.0);
  edges->NonManifoldEdgesOn();
  edges->ManifoldEdgesOff();
  vtkNew<vtkPolyDataConnectivityFilter> connectivity;
  connectivity->SetInputData(input);
  connectivity->SetExtractionModeToAllRegions();
  connectivity->ColorRegionsOn();
  const double start = ProcessSeconds();
  for (auto _ : state) {
    edges->Update();
    connectivity->Update();
  }
  g_vtkTopology.seconds = ProcessSeconds() - start;
  g_vtkTopology.ran = true;
  state.counters["regions"] = connectivity->GetNumberOfExtractedRegions();
  state.counters["edges"] = double(edges->GetOutput()->GetNumberOfLines());
}
BENCHMARK(BM_VtkFeatureEdgesAndConnectivity)->Iterations(1)->Unit(benchmark::kMillisecond);

void VtkPolyDataNormals(benchmark::State& state, const IndexedMesh& torus, Timing& timing) {
  vtkNew<vtkPolyData> input;
  ToPolyData(torus, input);
  vtkNew<vtkPolyDataNormals> normals;
  normals->SetInputData(input);
  normals->SplittingOff();
  normals->ConsistencyOn();
  normals->AutoOrientNormalsOn();
  normals->ComputeCellNormalsOn();
  const double start = ProcessSeconds();
  for (auto _ : state) normals->Update();
  timing.seconds = ProcessSeconds() - start;
  timing.ran = true;
}
void BM_VtkPolyDataNormals(benchmark::State& state) {
  VtkPolyDataNormals(state, ReversedTorus(), g_vtkNormals);
}
BENCHMARK(BM_VtkPolyDataNormals)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_VtkPolyDataNormalsMixed(benchmark::State& state) {
  VtkPolyDataNormals(state, MixedTorus(), g_vtkNormalsMixed);
}
BENCHMARK(BM_VtkPolyDataNormalsMixed)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VtkContourTriangulator(benchmark::State& state) {
  const std::vector<float> ring = RingPoints();
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> lines;
  const vtkIdType count = vtkIdType(ring.size() / 3);
  lines->InsertNextCell(count + 1);
  for (vtkIdType k = 0; k < count; ++k) {
    points->InsertNextPoint(&ring[size_t(3 * k)]);
    lines->InsertCellPoint(k);
  }
  lines->InsertCellPoint(0);
  vtkNew<vtkPolyData> input;
  input->SetPoints(points);
  input->SetLines(lines);
  vtkNew<vtkContourTriangulator> triangulator;
  triangulator->SetInputData(input);
  const double start = ProcessSeconds();
  for (auto _ : state) triangulator->Update();
  g_vtkFill.seconds = ProcessSeconds() - start;
  g_vtkFill.ran = true;
  state.counters["added"] = double(triangulator->GetOutput()->GetNumberOfPolys());
}
BENCHMARK(BM_VtkContourTriangulator)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

// admesh on the cracked file, its output thrown away; its processor time is the child's.
void BM_Admesh(benchmark::State& state) {
  const std::string& path = FileOf(CrackedTorus(), "cracked.stl");
  char tolerance[64];
  std::snprintf(tolerance, sizeof tolerance, "--tolerance=%g", kFixTolerance);
  std::vector<std::string> args = {"admesh",  "--exact",        "--nearby",
                                   tolerance, "--iterations=1", path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "admesh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("admesh is not on the path");
      return;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("admesh failed");
      return;
    }
    g_admesh.seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    g_admesh.ran = true;
  }
}
BENCHMARK(BM_Admesh)->Iterations(1)->Unit(benchmark::kMillisecond);

void Print(const char* ours, const Timing& mine, const char* peer, const Timing& theirs) {
  if (!mine.ran) return;
  std::printf("%s: %.3f s", ours, mine.seconds);
  if (theirs.ran) {
    std::printf("; %s: %.3f s", peer, theirs.seconds);
    if (mine.seconds > 0.0) std::printf(", %s / ours = %.2f", peer, theirs.seconds / mine.seconds);
  } else {
    std::printf("; %s not run", peer);
  }
  std::printf("\n");
}

// Takes --name=N off the arguments → N, or the fallback.
long TakeSize(int& argc, char** argv, const char* name, long fallback) {
  const size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, length) != 0 || argv[i][length] != '=') continue;
    const long value = std::strtol(argv[i] + length + 1, nullptr, 10);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value > 0 ? value : fallback;
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  vx::bench::UseOneVtkThread();
  g_triangles = TakeSize(argc, argv, "--triangles", g_triangles);
  g_fixTriangles = TakeSize(argc, argv, "--fix-triangles", g_fixTriangles);
  g_ringNodes = std::max(3L, TakeSize(argc, argv, "--ring-nodes", g_ringNodes));
  if (!vx::bench::RunBenchmarks(argc, argv)) return 1;
  RemoveFiles();
  if (g_read.ran)
    std::printf("binary STL read: %.3f s (UpdateTopology / read = %.2f)\n", g_read.seconds,
                g_read.seconds > 0.0 ? g_topology.seconds / g_read.seconds : 0.0);
  Print("UpdateTopology", g_topology, "vtkFeatureEdges + vtkPolyDataConnectivityFilter",
        g_vtkTopology);
  Print("OrientOutward (wound inward)", g_orient, "vtkPolyDataNormals", g_vtkNormals);
  Print("OrientOutward (mixed windings)", g_orientMixed, "vtkPolyDataNormals", g_vtkNormalsMixed);
  Print("FillAllRings", g_fill, "vtkContourTriangulator", g_vtkFill);
  Print("read + UpdateTopology + FixGaps", g_fix, "admesh (whole run)", g_admesh);
  if (!g_fixNote.empty()) std::printf("FixGaps: %s\n", g_fixNote.c_str());
  return 0;
}
