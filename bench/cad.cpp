// The CAD objects' hot paths. The NURBS surface object's mesh of a 40 × 40 control net (order 4
// both ways) beside OpenCASCADE's D0 evaluation of the same surface at the same 51 × 28
// samples, when its modeling packages are there (our evaluation alone is printed too, as the
// like-for-like figure; the mesh adds vertex merging, normals and the topology pass), and
// beside its triangulation of the surface as a face (BRepMesh) with as many triangles. The
// nearest-object query on a sphere mesh of over a million triangles, per click: the nearest
// surface object (the search alone, through the mesh's distance index, whose build the first
// click pays and which is timed apart), a sphere target fitted on the mesh and a point target
// snapped to its edge lines (a sphere has none). The finite-element IGES
// export of the same mesh, in MB/s of the file written. Each time is the best of several runs.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "cad/CadIgesEntities.h"
#include "cad/IVNurbsSurface.h"
#include "cad/IVSphere.h"
#include "cad/IgesWriter.h"
#include "cad/MMeshQuery.h"
#include "cad/NurbsDefinition.h"
#include "foundation/MObjectRef.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/PointMeshDistance.h"
#include "surface/mesh/TriangleDistanceIndex.h"

#ifdef VX_HAVE_OPENCASCADE_MODELING
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#endif
#ifdef VX_HAVE_OPENCASCADE_MESH
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Face.hxx>
#endif

namespace {

using vx::bench::BestMs;

constexpr int32_t kNet = 40;
constexpr int32_t kOrder = 4;

// The tessellation's sample parameters, line by line.
std::vector<std::pair<double, double>> Samples() {
  std::vector<std::pair<double, double>> uv;
  const double du = 1.0 / 26.5;
  for (int j = 0; j <= 50; ++j) {
    for (int k = 0; k < 28; ++k) {
      double u = j % 2 == 0 ? (k == 0 ? 0.0 : (k - 0.5) * du) : k * du;
      if (k == 27) u = 1.0;
      uv.push_back({u, j / 50.0});
    }
  }
  return uv;
}

#ifdef VX_HAVE_OPENCASCADE_MODELING
void Split(const double* knots, int32_t n, std::vector<double>& values, std::vector<int>& counts) {
  for (int32_t i = 0; i < n; ++i) {
    if (!values.empty() && knots[i] == values.back()) {
      ++counts.back();
    } else {
      values.push_back(knots[i]);
      counts.push_back(1);
    }
  }
}
#endif

void NurbsMesh() {
  MNurbsSurface d;
  d.uOrder = d.vOrder = kOrder;
  d.uCount = d.vCount = kNet;
  d.uClosure = 0;
  d.uKnots = new double[kOrder + kNet];
  d.vKnots = new double[kOrder + kNet];
  int32_t status = 0;
  MakeKnotVector(d.uKnots, kOrder, kNet, d.uStart, d.uEnd, 0, status);
  MakeKnotVector(d.vKnots, kOrder, kNet, d.vStart, d.vEnd, 0, status);
  d.points = new HPoint[kNet * kNet];
  std::mt19937 random(31);
  std::uniform_real_distribution<double> bump(-2.0, 2.0);
  for (int32_t i = 0; i < kNet; ++i) {
    for (int32_t j = 0; j < kNet; ++j) d.points[i * kNet + j] = {2.5 * i, 2.5 * j, bump(random), 1};
  }
  IVNurbsSurface surface;
  surface.SetDefinition(d);
  const double meshMs = BestMs(20, [&] { surface.RebuildMesh(0.1f); });
  const std::vector<std::pair<double, double>> uv = Samples();
  const NurbsSurfaceNet net = surface.GetNurbs().GetNet();
  double sink = 0.0;
  const double evalMs = BestMs(20, [&] {
    for (const auto& [u, v] : uv) {
      double p[3];
      NurbsSurfacePoint(net, u, v, p);
      sink += p[2];
    }
  });
  std::printf("NURBS surface %d x %d, order %d: RebuildMesh %.3f ms (%d triangles), "
              "evaluation alone %.3f ms for %zu samples",
              kNet, kNet, kOrder, meshMs, surface.GetMesh().TriangleCount(), evalMs, uv.size());
#ifdef VX_HAVE_OPENCASCADE_MODELING
  TColgp_Array2OfPnt poles(1, kNet, 1, kNet);
  for (int32_t i = 0; i < kNet; ++i) {
    for (int32_t j = 0; j < kNet; ++j) {
      const HPoint& p = d.points[i * kNet + j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
    }
  }
  std::vector<double> uValues, vValues;
  std::vector<int> uCounts, vCounts;
  Split(d.uKnots, kOrder + kNet, uValues, uCounts);
  Split(d.vKnots, kOrder + kNet, vValues, vCounts);
  TColStd_Array1OfReal uk(1, int(uValues.size())), vk(1, int(vValues.size()));
  TColStd_Array1OfInteger um(1, int(uCounts.size())), vm(1, int(vCounts.size()));
  for (size_t i = 0; i < uValues.size(); ++i) uk.SetValue(int(i) + 1, uValues[i]);
  for (size_t i = 0; i < uCounts.size(); ++i) um.SetValue(int(i) + 1, uCounts[i]);
  for (size_t i = 0; i < vValues.size(); ++i) vk.SetValue(int(i) + 1, vValues[i]);
  for (size_t i = 0; i < vCounts.size(); ++i) vm.SetValue(int(i) + 1, vCounts[i]);
  Handle(Geom_BSplineSurface) theirs =
      new Geom_BSplineSurface(poles, uk, vk, um, vm, kOrder - 1, kOrder - 1);
  const double occtMs = BestMs(20, [&] {
    for (const auto& [u, v] : uv) {
      gp_Pnt p;
      theirs->D0(u, v, p);
      sink += p.Z();
    }
  });
  std::printf(" | OpenCASCADE D0 %.3f ms | its time / our mesh = %.3g, / our evaluation = %.3g",
              occtMs, occtMs / meshMs, occtMs / evalMs);
#ifdef VX_HAVE_OPENCASCADE_MESH
  // D0 only evaluates points, while RebuildMesh also merges vertices, computes normals and the
  // topology: beside it, OpenCASCADE evaluating and triangulating the same surface as a face,
  // at the first deflection that gives at least as many triangles as ours.
  TopoDS_Face face = BRepBuilderAPI_MakeFace(theirs, 1e-7);
  auto triangulate = [&](double deflection) {
    BRepTools::Clean(face);
    BRepMesh_IncrementalMesh(face, deflection, false, 0.5, false);
    TopLoc_Location where;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, where);
    return mesh.IsNull() ? 0 : mesh->NbTriangles();
  };
  double deflection = 1.0;
  while (deflection > 1e-4 && triangulate(deflection) < surface.GetMesh().TriangleCount()) {
    deflection *= 0.8;
  }
  int triangles = 0;
  const double meshedMs = BestMs(20, [&] { triangles = triangulate(deflection); });
  std::printf(" | OpenCASCADE face mesh %.3f ms (%d triangles, deflection %.3g mm) / our mesh = "
              "%.3g",
              meshedMs, triangles, deflection, meshedMs / meshMs);
#endif
#endif
  std::printf("%s\n", sink == 12345.678 ? " " : "");
}

// A sphere object of about a million triangles.
void QueryAndExport() {
  MObjectRef sphere("IVSphere");
  IVSphere* s = IVSphere::From(sphere);
  s->GetShape().radius = 100;
  float tolerance = 0.01f;
  s->RebuildMesh(tolerance);
  while (s->GetMesh().TriangleCount() > 0 && s->GetMesh().TriangleCount() < 1000000 &&
         tolerance > 1e-5f) {
    tolerance *= 0.5f;
    s->RebuildMesh(tolerance);
  }
  MTriangleMesh& mesh = s->GetMesh();
  std::printf("Sphere mesh: %d triangles (tolerance %g mm)\n", mesh.TriangleCount(), tolerance);
  MSTLBasedQuery query;
  query.Append(sphere);
  std::mt19937 random(32);
  std::uniform_real_distribution<double> angle(0.0, 6.28318530718);
  std::vector<std::array<float, 3>> clicks;
  for (int i = 0; i < 10; ++i) {
    const double a = angle(random), b = angle(random) / 2.0 - 1.5;
    clicks.push_back({float(100.3 * std::cos(a) * std::cos(b)),
                      float(100.3 * std::sin(a) * std::cos(b)), float(100.3 * std::sin(b))});
  }
  // The first click on a mesh builds its distance index (kept by the handler until the mesh
  // changes): the build alone, and the search over every triangle that it replaces.
  const double buildMs = BestMs(3, [&] {
    TriangleDistanceIndex index;
    if (!index.Build(mesh)) std::printf("the distance index could not be built\n");
  });
  TriangleDistanceIndex index;
  index.Build(mesh);
  double sink = 0.0;
  const double bruteMs = BestMs(1, [&] {
    for (const auto& c : clicks) {
      const MTriangle* t = nullptr;
      sink += PointTriangleDistanceAt(mesh, c[0] * 1e4, c[1] * 1e4, c[2] * 1e4, t);
    }
  }) / double(clicks.size());
  std::printf("Distance index: built in %.1f ms (%.1f MB); the search over every triangle "
              "%.2f ms per click%s\n",
              buildMs, index.MemoryBytes() / 1e6, bruteMs, sink == 12345.678 ? " " : "");
  int hits = 0;
  const double firstMs = BestMs(1, [&] {
    MObjectRef target("IVNurbsSurface");
    float distance = 0;
    hits += query.Apply(target, distance, clicks[0].data(), 1.0f);
  });
  const double sphereMs = BestMs(1, [&] {
    for (const auto& c : clicks) {
      MObjectRef target("IVSphere");
      float distance = 0;
      hits += query.Apply(target, distance, c.data(), 1.0f);
    }
  }) / double(clicks.size());
  // A target of another mesh-based kind takes the nearest surface object: the search alone.
  const double searchMs = BestMs(1, [&] {
    for (const auto& c : clicks) {
      MObjectRef target("IVNurbsSurface");
      float distance = 0;
      hits += query.Apply(target, distance, c.data(), 1.0f);
    }
  }) / double(clicks.size());
  const double pointMs = BestMs(1, [&] {
    for (const auto& c : clicks) {
      MObjectRef target("IVPoint");
      float distance = 0;
      hits += query.Apply(target, distance, c.data(), 1.0f);
    }
  }) / double(clicks.size());
  std::printf("Nearest-object query per click: nearest surface %.3f ms (goal under 5 ms; the "
              "first click, which builds the index, %.1f ms), sphere target fitted %.2f ms, "
              "point target %.2f ms (%d answers)\n",
              searchMs, firstMs, sphereMs, pointMs, hits);

  char path[] = "/tmp/vx_bench_cad_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  close(fd);
  off_t bytes = 0;
  const double exportMs = BestMs(2, [&] {
    IgesWriter writer;
    MString why;
    if (!writer.Open(path) || !IgesFiniteElementExport(mesh, writer, &why) ||
        !writer.Assemble()) {
      std::printf("the finite-element export failed: %s\n", why.c_str());
    }
    struct stat st;
    if (stat(path, &st) == 0) bytes = st.st_size;
  });
  unlink(path);
  std::printf("Finite-element IGES export: %.1f MB in %.1f ms, %.1f MB/s\n", bytes / 1e6,
              exportMs, bytes / 1e6 / (exportMs / 1000.0));
}

}  // namespace

int main() {
  NurbsMesh();
  QueryAndExport();
  return 0;
}
