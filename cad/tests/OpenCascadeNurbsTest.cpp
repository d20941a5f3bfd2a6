// The NURBS definitions and fits beside OpenCASCADE's B-spline geometry, an implementation
// independent of ours: curves and surfaces built there from our knots and control points
// evaluate to our points, and its approximation of the same points (GeomAPI_PointsToBSpline)
// leaves residuals comparable with ours. Built when the build found OpenCASCADE's modeling
// packages; otherwise the test says so and skips.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cad/IVNurbsSurface.h"
#include "cad/NurbsDefinition.h"
#include "cad/NurbsFitting.h"
#include "cad/tests/NurbsTestTargets.h"
#include "surface/mesh/MTriangleMesh.h"

#ifdef VX_HAVE_OPENCASCADE_MODELING
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#endif

namespace {

#ifdef VX_HAVE_OPENCASCADE_MODELING

// Our flat knot vector as OpenCASCADE's distinct knots and multiplicities.
void SplitKnots(const double* knots, int32_t n, TColStd_Array1OfReal*& distinct,
                TColStd_Array1OfInteger*& multiplicities) {
  std::vector<double> values;
  std::vector<int> counts;
  for (int32_t i = 0; i < n; ++i) {
    if (!values.empty() && knots[i] == values.back()) {
      ++counts.back();
    } else {
      values.push_back(knots[i]);
      counts.push_back(1);
    }
  }
  distinct = new TColStd_Array1OfReal(1, int(values.size()));
  multiplicities = new TColStd_Array1OfInteger(1, int(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    distinct->SetValue(int(i) + 1, values[i]);
    multiplicities->SetValue(int(i) + 1, counts[i]);
  }
}

Handle(Geom_BSplineCurve)
    OcctCurve(int32_t order, int32_t count, const double* knots, const HPoint* points) {
  TColgp_Array1OfPnt poles(1, count);
  TColStd_Array1OfReal weights(1, count);
  for (int32_t i = 0; i < count; ++i) {
    const HPoint& p = points[i];
    poles.SetValue(i + 1, gp_Pnt(p.x / p.w, p.y / p.w, p.z / p.w));
    weights.SetValue(i + 1, p.w);
  }
  TColStd_Array1OfReal* distinct = nullptr;
  TColStd_Array1OfInteger* multiplicities = nullptr;
  SplitKnots(knots, order + count, distinct, multiplicities);
  Handle(Geom_BSplineCurve) curve =
      new Geom_BSplineCurve(poles, weights, *distinct, *multiplicities, order - 1);
  delete distinct;
  delete multiplicities;
  return curve;
}

std::vector<double> MakeKnots(int32_t order, int32_t count, int32_t closure) {
  std::vector<double> knots(order + count);
  double start;
  double end;
  int32_t status = 0;
  MakeKnotVector(knots.data(), order, count, start, end, closure, status);
  return knots;
}

Handle(Geom_BSplineSurface)
    OcctSurface(int32_t uOrder, int32_t uCount, int32_t vOrder, int32_t vCount,
                const double* uKnots, const double* vKnots, const TColgp_Array2OfPnt& poles,
                const TColStd_Array2OfReal& weights) {
  TColStd_Array1OfReal* u = nullptr;
  TColStd_Array1OfInteger* uMultiplicities = nullptr;
  TColStd_Array1OfReal* v = nullptr;
  TColStd_Array1OfInteger* vMultiplicities = nullptr;
  SplitKnots(uKnots, uOrder + uCount, u, uMultiplicities);
  SplitKnots(vKnots, vOrder + vCount, v, vMultiplicities);
  Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(
      poles, weights, *u, *v, *uMultiplicities, *vMultiplicities, uOrder - 1, vOrder - 1);
  delete u;
  delete uMultiplicities;
  delete v;
  delete vMultiplicities;
  return surface;
}

TEST(OpenCascadeNurbs, CurvesEvaluateAsOpenCascadesDo) {
  std::mt19937 random(27);
  std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
  std::uniform_real_distribution<double> weight(0.5, 2.0);
  for (int32_t closure : {0, 1, 2}) {
    for (int32_t order = 2; order <= 8; ++order) {
      const int32_t count = 2 * order + 3;
      const std::vector<double> knots = MakeKnots(order, count, closure);
      std::vector<HPoint> points(count);
      for (HPoint& p : points) {
        p.w = weight(random);
        p.x = coordinate(random) * p.w;
        p.y = coordinate(random) * p.w;
        p.z = coordinate(random) * p.w;
      }
      if (closure == 1)
        for (int32_t j = count - order + 1; j < count; ++j)
          points[j] = points[j - (count - order + 1)];
      const Handle(Geom_BSplineCurve) curve = OcctCurve(order, count, knots.data(), points.data());
      EXPECT_NEAR(curve->FirstParameter(), 0.0, 1e-15);
      EXPECT_NEAR(curve->LastParameter(), 1.0, 1e-15);
      for (int s = 0; s <= 50; ++s) {
        const double t = s / 50.0;
        double ours[3];
        ASSERT_EQ(NurbsCurvePoint(order, count, knots.data(), points.data(), t, ours), 0);
        const gp_Pnt theirs = curve->Value(t);
        EXPECT_NEAR(ours[0], theirs.X(), 1e-9) << closure << " " << order << " " << t;
        EXPECT_NEAR(ours[1], theirs.Y(), 1e-9);
        EXPECT_NEAR(ours[2], theirs.Z(), 1e-9);
      }
    }
  }
}

TEST(OpenCascadeNurbs, SurfacesEvaluateAsOpenCascadesDo) {
  std::mt19937 random(28);
  std::uniform_real_distribution<double> coordinate(-5.0, 5.0);
  std::uniform_real_distribution<double> weight(0.5, 2.0);
  const int32_t uOrder = 3;
  const int32_t uCount = 6;
  const int32_t vOrder = 4;
  const int32_t vCount = 7;
  const std::vector<double> uKnots = MakeKnots(uOrder, uCount, 0);
  const std::vector<double> vKnots = MakeKnots(vOrder, vCount, 2);
  std::vector<HPoint> points(uCount * vCount);
  TColgp_Array2OfPnt poles(1, uCount, 1, vCount);
  TColStd_Array2OfReal weights(1, uCount, 1, vCount);
  for (int32_t i = 0; i < uCount; ++i) {
    for (int32_t j = 0; j < vCount; ++j) {
      const double w = weight(random);
      const gp_Pnt p(coordinate(random), coordinate(random), coordinate(random));
      points[i * vCount + j] = {p.X() * w, p.Y() * w, p.Z() * w, w};
      poles.SetValue(i + 1, j + 1, p);
      weights.SetValue(i + 1, j + 1, w);
    }
  }
  const Handle(Geom_BSplineSurface) surface =
      OcctSurface(uOrder, uCount, vOrder, vCount, uKnots.data(), vKnots.data(), poles, weights);
  NurbsSurfaceNet net;
  net.uOrder = uOrder;
  net.vOrder = vOrder;
  net.uCount = uCount;
  net.vCount = vCount;
  net.uKnots = uKnots.data();
  net.vKnots = vKnots.data();
  net.points = points.data();
  for (int a = 0; a <= 20; ++a) {
    for (int b = 0; b <= 20; ++b) {
      double ours[3];
      ASSERT_EQ(NurbsSurfacePoint(net, a / 20.0, b / 20.0, ours), 0);
      const gp_Pnt theirs = surface->Value(a / 20.0, b / 20.0);
      EXPECT_NEAR(ours[0], theirs.X(), 1e-9);
      EXPECT_NEAR(ours[1], theirs.Y(), 1e-9);
      EXPECT_NEAR(ours[2], theirs.Z(), 1e-9);
    }
  }
}

// The surface object's mesh: every vertex is OpenCASCADE's point of the same definition at one
// of the tessellation's sample parameters, in mesh units truncated toward zero.
TEST(OpenCascadeNurbs, SurfaceObjectVerticesLieOnOpenCascadesSurface) {
  std::mt19937 random(30);
  std::uniform_real_distribution<double> coordinate(-40.0, 40.0);
  const int32_t uOrder = 3, uCount = 5, vOrder = 4, vCount = 6;
  MNurbsSurface d;
  d.uOrder = uOrder;
  d.uCount = uCount;
  d.vOrder = vOrder;
  d.vCount = vCount;
  d.uClosure = 0;
  d.uKnots = new double[uOrder + uCount];
  d.vKnots = new double[vOrder + vCount];
  int32_t status = 0;
  MakeKnotVector(d.uKnots, uOrder, uCount, d.uStart, d.uEnd, 0, status);
  MakeKnotVector(d.vKnots, vOrder, vCount, d.vStart, d.vEnd, 0, status);
  d.points = new HPoint[uCount * vCount];
  TColgp_Array2OfPnt poles(1, uCount, 1, vCount);
  TColStd_Array2OfReal weights(1, uCount, 1, vCount);
  for (int32_t i = 0; i < uCount; ++i) {
    for (int32_t j = 0; j < vCount; ++j) {
      const gp_Pnt p(10.0 * i + coordinate(random) * 0.1, 8.0 * j, coordinate(random));
      d.points[i * vCount + j] = {p.X(), p.Y(), p.Z(), 1.0};
      poles.SetValue(i + 1, j + 1, p);
      weights.SetValue(i + 1, j + 1, 1.0);
    }
  }
  const Handle(Geom_BSplineSurface) theirs =
      OcctSurface(uOrder, uCount, vOrder, vCount, d.uKnots, d.vKnots, poles, weights);
  IVNurbsSurface surface;
  surface.SetDefinition(d);
  surface.RebuildMesh(0.1f);
  MTriangleMesh& mesh = surface.GetMesh();
  ASSERT_EQ(mesh.TriangleCount(), 2700);
  const double du = 1.0 / 26.5;
  int found = 0;
  for (int j = 0; j <= 50; ++j) {
    for (int k = 0; k < 28; ++k) {
      double u = j % 2 == 0 ? (k == 0 ? 0.0 : (k - 0.5) * du) : k * du;
      if (k == 27) u = 1.0;
      const gp_Pnt p = theirs->Value(u, j / 50.0);
      // Our evaluation and theirs may differ in the last bits: try the neighbours of the
      // truncated units too.
      bool hit = false;
      const int32_t x = int32_t(p.X() * 10000), y = int32_t(p.Y() * 10000),
                    z = int32_t(p.Z() * 10000);
      for (int dx = -1; dx <= 1 && !hit; ++dx)
        for (int dy = -1; dy <= 1 && !hit; ++dy)
          for (int dz = -1; dz <= 1 && !hit; ++dz)
            hit = mesh.FindVertex(x + dx, y + dy, z + dz) != nullptr;
      EXPECT_TRUE(hit) << u << " " << j / 50.0;
      found += hit;
    }
  }
  EXPECT_EQ(found, 51 * 28);
  EXPECT_EQ(mesh.VertexSet().Count(), 51 * 28);
}

// The root-mean-square distance of the points from a curve, by OpenCASCADE's projection.
double RmsDistance(const Handle(Geom_BSplineCurve) & curve, const std::vector<gp_Pnt>& points) {
  double sum = 0.0;
  for (const gp_Pnt& p : points) {
    // The nearest point may be an end of the curve, where no perpendicular foot lies.
    double d = std::min(p.Distance(curve->StartPoint()), p.Distance(curve->EndPoint()));
    GeomAPI_ProjectPointOnCurve projection(p, curve);
    if (projection.NbPoints() > 0) d = std::min(d, projection.LowerDistance());
    sum += d * d;
  }
  return std::sqrt(sum / points.size());
}

// Noisy points of a space curve, fitted by OpenCASCADE at a tolerance above the noise and by
// us at its degree and pole count: our residual is as good.
TEST(OpenCascadeNurbs, FitResidualsMatchOpenCascadesApproximation) {
  std::mt19937 random(29);
  std::normal_distribution<double> noise(0.0, 0.01);
  const int n = 400;
  std::vector<gp_Pnt> points;
  std::vector<double> xyz;
  TColgp_Array1OfPnt occtPoints(1, n);
  for (int i = 0; i < n; ++i) {
    const double t = 5.0 * i / (n - 1);
    const gp_Pnt p(10.0 * std::cos(t) + noise(random), 6.0 * std::sin(t) + noise(random),
                   2.0 * t + std::sin(3.0 * t) + noise(random));
    points.push_back(p);
    xyz.insert(xyz.end(), {p.X(), p.Y(), p.Z()});
    occtPoints.SetValue(i + 1, p);
  }
  for (int degree : {3, 5, 8}) {
    GeomAPI_PointsToBSpline approximation(occtPoints, 3, degree, GeomAbs_C2, 0.05);
    ASSERT_TRUE(approximation.IsDone());
    const Handle(Geom_BSplineCurve) theirs = approximation.Curve();
    TestCurveTarget target(theirs->Degree() + 1, theirs->NbPoles(), 0);
    ASSERT_TRUE(NurbsCurveFit(n, xyz.data(), target));
    const MNurbsCurve& d = target.Definition();
    const Handle(Geom_BSplineCurve) ours = OcctCurve(d.order, d.count, d.knots, d.points);
    const double ourResidual = RmsDistance(ours, points);
    const double theirResidual = RmsDistance(theirs, points);
    std::printf("note: %d poles of degree %d: residual %.5f here, %.5f by OpenCASCADE\n",
                theirs->NbPoles(), theirs->Degree(), ourResidual, theirResidual);
    EXPECT_LT(ourResidual, 1.5 * theirResidual);
  }
}

#else

TEST(OpenCascadeNurbs, NeedsOpenCascadesModelingPackages) {
  GTEST_SKIP() << "OpenCASCADE's modeling packages were not found by the build; the NURBS "
                  "definitions and fits are checked by our own tests only";
}

#endif

}  // namespace
