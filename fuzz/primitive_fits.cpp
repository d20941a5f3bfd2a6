// Point sets as the CAD module fits them (polylines of a project, picked points, surface
// regions): every primitive fit, the NURBS least-squares core and the curve and surface fits,
// and fit sessions on a mesh made of the same points. Whatever the points (values that are not
// numbers, infinities, huge values, duplicates, collinear or coplanar sets, too few), each fit
// must end with the failed result or a finite fit: finite parameters and deviation, knots
// ascending, control points and curve points finite; a session must leave no mark in the mesh.
//
// Input: a byte of flags (bit 0 the start flag, bits 1–2 the tolerance, bit 3 the scale, bit 4
// sessions on a mesh), the NURBS order, count and closure (3 bytes; the closure byte's high bits
// give the surface's rows), the point count (1 byte), then points of three little-endian int16
// each (−32768 a value that is not a number, 32767 infinity, 32766 1e300, else v/64 or v/4096),
// then for the mesh triangles of three point indices (1 byte each). The primitives are fitted
// to the first kPrimitivePoints points only: a fit that does not converge runs its full
// iteration count over every point, and more points find nothing new, only slower.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cad/CCircle3.h"
#include "cad/CCylinder.h"
#include "cad/CFixedAxisCylinder.h"
#include "cad/CLine3.h"
#include "cad/CPlane.h"
#include "cad/CSphere.h"
#include "cad/FitSession.h"
#include "cad/MCone.h"
#include "cad/NurbsFitting.h"
#include "cad/NurbsLeastSquares.h"
#include "fuzz/FuzzSupport.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

constexpr size_t kHeader = 5;
constexpr size_t kPrimitivePoints = 64;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

double Value(int16_t v, double scale) {
  switch (v) {
    case -32768:
      return std::numeric_limits<double>::quiet_NaN();
    case 32767:
      return std::numeric_limits<double>::infinity();
    case 32766:
      return 1e300;
    default:
      return v * scale;
  }
}

struct Input {
  uint8_t flags = 0;
  int32_t order = 0;
  int32_t count = 0;
  int32_t closure = 0;
  int32_t rows = 1;
  std::vector<double> xyz;
  std::vector<int32_t> triangles;
};

Input Parse(const uint8_t* data, size_t size) {
  Input in;
  if (size < kHeader) return in;
  in.flags = data[0];
  in.order = data[1] & 31;
  in.count = data[2];
  in.closure = data[3] & 3;
  in.rows = 1 + (data[3] >> 2);
  const size_t points = data[4];
  const double scale = (in.flags & 8) ? 1.0 / 4096 : 1.0 / 64;
  size_t at = kHeader;
  for (size_t i = 0; i < points && at + 6 <= size; ++i, at += 6)
    for (int k = 0; k < 3; ++k)
      in.xyz.push_back(Value(int16_t(data[at + 2 * k] | data[at + 2 * k + 1] << 8), scale));
  const size_t n = in.xyz.size() / 3;
  for (; n > 0 && at + 3 <= size; at += 3)
    for (int k = 0; k < 3; ++k) in.triangles.push_back(int32_t(data[at + k] % n));
  return in;
}

bool AllFinite(const CFitPrimitive& p) {
  double x[CFitPrimitive::kMaxComponents];
  p.GetComponents(x);
  for (int i = 0; i < p.ComponentCount(); ++i)
    if (!std::isfinite(x[i])) return false;
  return true;
}

void FitEveryPrimitive(const Input& in, const CPointList& points) {
  // The tolerances the callers pass.
  static const double kTolerances[4] = {1e-3, 1e-4, 2.5e-4, 2.5e-6};
  const double tolerance = kTolerances[(in.flags >> 1) & 3];
  const int startFlag = in.flags & 1;
  CPlane plane;
  CLine3 line;
  CCircle3 circle;
  CCylinder cylinder;
  CFixedAxisCylinder fixed;
  MCone cone;
  CSphere sphere;
  if (startFlag != 0 && points.GetCount() > 0) {
    // A start from the data: the first point as every point or centre, the radius its length.
    const CPoint3& p = *points.GetHead();
    plane.point = line.point = circle.centre = cylinder.point = fixed.point = cone.apex =
        sphere.centre = p;
    circle.radius = cylinder.radius = fixed.radius = sphere.radius = p.Length();
  }
  for (CFitPrimitive* primitive : std::initializer_list<CFitPrimitive*>{
           &plane, &line, &circle, &cylinder, &fixed, &cone, &sphere}) {
    const double deviation = primitive->Fit(points, tolerance, startFlag);
    if (deviation != kFitFailed) {
      Check(std::isfinite(deviation) && deviation >= 0.0);
      Check(AllFinite(*primitive));
    }
  }
}

void CheckCurve(int32_t order, int32_t count, const double* knots, const HPoint* points) {
  for (int32_t i = 1; i < order + count; ++i) Check(knots[i - 1] <= knots[i]);
  for (int32_t i = 0; i < count; ++i) {
    Check(std::isfinite(points[i].x) && std::isfinite(points[i].y) && std::isfinite(points[i].z) &&
          points[i].w == 1.0);
  }
  for (int s = 0; s <= 10; ++s) {
    double p[3];
    Check(NurbsCurvePoint(order, count, knots, points, s / 10.0, p) == 0);
    Check(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
  }
}

class CurveTarget : public NurbsCurveTarget {
 public:
  explicit CurveTarget(const Input& in) {
    definition_.order = in.order;
    definition_.count = in.count;
    definition_.closure = in.closure;
  }
  ~CurveTarget() override {
    delete[] definition_.knots;
    delete[] definition_.points;
  }
  void GetDefinition(MNurbsCurve& d) const override { d = definition_; }
  void SetDefinition(const MNurbsCurve& d) override {
    delete[] definition_.knots;
    delete[] definition_.points;
    definition_ = d;
  }
  MNurbsCurve definition_;
};

class SurfaceTarget : public NurbsSurfaceTarget {
 public:
  explicit SurfaceTarget(const Input& in) {
    definition_.uOrder = 2 + (in.order & 3);
    definition_.uCount = std::max(definition_.uOrder, in.rows / 2);
    definition_.uClosure = in.closure == 1 ? 0 : in.closure;
    definition_.vOrder = in.order;
    definition_.vCount = in.count;
    definition_.vClosure = in.closure;
  }
  ~SurfaceTarget() override {
    delete[] definition_.uKnots;
    delete[] definition_.vKnots;
    delete[] definition_.points;
  }
  void GetDefinition(MNurbsSurface& d) const override { d = definition_; }
  void SetDefinition(const MNurbsSurface& d) override {
    delete[] definition_.uKnots;
    delete[] definition_.vKnots;
    delete[] definition_.points;
    definition_ = d;
  }
  MNurbsSurface definition_;
};

void FitNurbs(const Input& in) {
  const int32_t n = int32_t(in.xyz.size() / 3);
  {
    std::vector<double> knots(std::max(in.order + in.count, 1));
    std::vector<HPoint> points(std::max(in.count, 1));
    NurbsFitOptions options;
    options.word[1] = 50;
    options.word[4] = in.closure;
    NurbsFitCurve curve;
    curve.order = in.order;
    curve.count = in.count;
    curve.knots = knots.data();
    curve.points = points.data();
    NurbsFitLimits limits;
    limits.word[1] = kNurbsMatrixLimit;
    const int32_t status = NurbsLeastSquaresFit(n, in.xyz.data(), options, curve, limits);
    if ((status & kNurbsErrorMask) == 0) {
      Check(curve.order >= 1 && curve.order <= in.order && curve.count <= in.count);
      CheckCurve(curve.order, curve.count, curve.knots, curve.points);
    }
  }
  CurveTarget curve(in);
  if (NurbsCurveFit(n, in.xyz.data(), curve)) {
    const MNurbsCurve& d = curve.definition_;
    CheckCurve(d.order, d.count, d.knots, d.points);
  }
  // The points as rows of equal length (the last row takes what is left over).
  const int32_t rows = std::min(in.rows, std::max(n, 1));
  std::vector<int32_t> counts(rows, n / rows);
  counts.back() += n % rows;
  SurfaceTarget surface(in);
  if (NurbsSurfaceFit(counts.data(), rows, in.xyz.data(), surface)) {
    const MNurbsSurface& d = surface.definition_;
    NurbsSurfaceNet net;
    net.uOrder = d.uOrder;
    net.vOrder = d.vOrder;
    net.uCount = d.uCount;
    net.vCount = d.vCount;
    net.uKnots = d.uKnots;
    net.vKnots = d.vKnots;
    net.points = d.points;
    for (int a = 0; a <= 4; ++a) {
      for (int b = 0; b <= 4; ++b) {
        double p[3];
        Check(NurbsSurfacePoint(net, a / 4.0, b / 4.0, p) == 0);
        Check(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
      }
    }
  }
}

// A mesh of the points (in millimetres) and the input's triangles; sessions of every type from
// a few of its triangles.
void RunSessions(const Input& in) {
  MTriangleMesh mesh;
  std::vector<MVertex*> vertices;
  for (size_t i = 0; i + 2 < in.xyz.size(); i += 3) {
    int32_t c[3];
    bool usable = true;
    for (int k = 0; k < 3; ++k) {
      const double units = in.xyz[i + k] * kMeshUnitsPerMm;
      usable = usable && std::fabs(units) < 2e9;
      c[k] = usable ? int32_t(units) : 0;
    }
    vertices.push_back(usable ? mesh.AddVertex(c) : nullptr);
  }
  for (size_t i = 0; i + 2 < in.triangles.size(); i += 3)
    mesh.AddTriangle(vertices[in.triangles[i]], vertices[in.triangles[i + 1]],
                     vertices[in.triangles[i + 2]]);
  int starts = 0;
  for (MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr && starts < 3;
       t = t->next, ++starts) {
    for (int type = 0; type < 4; ++type) {
      FitSession session;
      session.SetSource(t, &mesh);
      if (session.CreatePrimitive(type)) {
        float p[3];
        float d[3];
        float r = 0.0f;
        session.GetPlaneResult(p, d);
        session.GetCylinderResult(p, d, r);
        session.GetSphereResult(p, r);
      }
      Check(session.RegionTriangles().Count() <= mesh.TriangleCount());
      Check(session.RegionVertices().Count() <= mesh.VertexSet().Count());
      Check(session.Points().IsEmpty());
      session.MarkRegion();
      for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next)
        Check(node->vertex.mark == 0);
      for (const MTriangle* u = mesh.LiveTriangles().Head(); u != nullptr; u = u->next)
        Check(u->work[0] == 0);
    }
  }
}

// --- Seeds: point sets on the primitives, degenerate sets and meshes ---------------------------

struct SeedPoints {
  std::vector<int16_t> values;
  std::vector<uint8_t> triangles;
  void Add(double x, double y, double z) {
    for (double v : {x, y, z}) values.push_back(int16_t(std::lround(v * 64)));
  }
  std::string Encode(uint8_t flags, uint8_t order, uint8_t count, uint8_t closureAndRows) const {
    std::string bytes = {char(flags), char(order), char(count), char(closureAndRows),
                         char(uint8_t(values.size() / 3))};
    for (int16_t v : values) {
      bytes.push_back(char(uint16_t(v) & 0xFF));
      bytes.push_back(char(uint16_t(v) >> 8));
    }
    for (uint8_t t : triangles) bytes.push_back(char(t));
    return bytes;
  }
};

SeedPoints Curve(int n, const std::function<void(SeedPoints&, double)>& add) {
  SeedPoints s;
  for (int i = 0; i < n; ++i) add(s, double(i) / n);
  return s;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  const double pi = 3.141592653589793;
  seeds.Add("circle", Curve(40, [&](SeedPoints& s, double t) {
                        s.Add(20 * std::cos(2 * pi * t), 20 * std::sin(2 * pi * t), 5);
                      }).Encode(2, 4, 12, 1));
  seeds.Add("helix", Curve(120, [&](SeedPoints& s, double t) {
                       s.Add(30 * std::cos(6 * t), 30 * std::sin(6 * t), 40 * t);
                     }).Encode(0, 4, 20, 4 << 2));
  seeds.Add("cylinder", Curve(150, [&](SeedPoints& s, double t) {
                          s.Add(15 * std::cos(37 * t), 15 * std::sin(37 * t), 60 * t - 30);
                        }).Encode(1, 3, 8, 5 << 2));
  seeds.Add("cone", Curve(150, [&](SeedPoints& s, double t) {
                      const double z = 5 + 40 * t;
                      s.Add(0.4 * z * std::cos(41 * t), 0.4 * z * std::sin(41 * t), z);
                    }).Encode(4, 3, 6, 0));
  seeds.Add("sphere", Curve(150, [&](SeedPoints& s, double t) {
                        const double polar = pi * t;
                        s.Add(25 * std::sin(polar) * std::cos(53 * t),
                              25 * std::sin(polar) * std::sin(53 * t), 25 * std::cos(polar));
                      }).Encode(6, 2, 2, 2));
  seeds.Add("collinear", Curve(30, [](SeedPoints& s, double t) {
                           s.Add(t * 50, t * 20, -t * 10);
                         }).Encode(0, 2, 2, 0));
  seeds.Add("duplicates", Curve(12, [](SeedPoints& s, double t) {
                            s.Add(t < 0.5 ? 1 : 3, 2, t < 0.25 ? 0 : 4);
                          }).Encode(1, 4, 5, 0));
  SeedPoints special = Curve(8, [](SeedPoints& s, double t) { s.Add(t * 8, t * t * 8, 1); });
  special.values[4] = -32768;
  special.values[9] = 32767;
  special.values[13] = 32766;
  seeds.Add("special_values", special.Encode(0, 3, 4, 0));
  SeedPoints two;
  two.Add(0, 0, 0);
  two.Add(10, 5, 1);
  seeds.Add("two_points", two.Encode(0, 2, 2, 1 << 2));
  // A folded grid and a tube as meshes.
  SeedPoints grid;
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i)
      grid.Add(i <= 4 ? i * 2.0 : 8.0, j * 2.0, i <= 4 ? 0 : (i - 4) * 2.0);
  for (int j = 0; j < 7; ++j) {
    for (int i = 0; i < 7; ++i) {
      const uint8_t a = uint8_t(j * 8 + i);
      grid.triangles.insert(grid.triangles.end(),
                            {a, uint8_t(a + 1), uint8_t(a + 9), a, uint8_t(a + 9), uint8_t(a + 8)});
    }
  }
  seeds.Add("folded_grid", grid.Encode(16, 4, 6, 7 << 2));
  SeedPoints tube;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 24; ++i)
      tube.Add(20 * std::cos(2 * pi * i / 24), 20 * std::sin(2 * pi * i / 24), j * 3.0);
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 24; ++i) {
      const uint8_t a = uint8_t(j * 24 + i);
      const uint8_t b = uint8_t(j * 24 + (i + 1) % 24);
      tube.triangles.insert(tube.triangles.end(),
                            {a, b, uint8_t(b + 24), a, uint8_t(b + 24), uint8_t(a + 24)});
    }
  }
  seeds.Add("tube", tube.Encode(16 | 2, 4, 10, (6 << 2) | 1));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = [] {
    vx::fuzz::SilenceMessageBoxes();
    return true;
  }();
  (void)silenced;
  const Input in = Parse(data, size);
  CPointList points;
  for (size_t i = 0; i + 2 < in.xyz.size() && i < 3 * kPrimitivePoints; i += 3)
    points.AddTail(new CPoint3(in.xyz[i], in.xyz[i + 1], in.xyz[i + 2]));
  FitEveryPrimitive(in, points);
  points.RemoveAll();
  FitNurbs(in);
  if (in.flags & 16) RunSessions(in);
  return 0;
}
