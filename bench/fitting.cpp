// The CAD module's fits on noisy measured points: every primitive fit on 100 000 points (noise
// 0.05 mm), and the NURBS curve and surface fits of 2000 points (noise 0.01 mm). When Eigen is
// there, it fits the same primitives: the plane and the line exactly from the scatter matrix,
// the others by Levenberg-Marquardt on the same residuals from our start estimate. When
// OpenCASCADE's modeling packages are there, GeomAPI_PointsToBSpline and
// GeomAPI_PointsToBSplineSurface approximate the same points at a tolerance above the noise, and
// our fits run at the degree and pole counts they chose; both residuals (root-mean-square
// distance of the points from the result, by OpenCASCADE's projection) are printed. The primitive
// fits run alternately with Eigen's (bench/PairedRuns.h) and print the median times and the
// ratio of Eigen's time to ours with its spread; the NURBS times are the best of several runs
// beside OpenCASCADE's single run (its approximations take minutes).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/PairedRuns.h"
#include "cad/CCircle3.h"
#include "cad/CCylinder.h"
#include "cad/CLine3.h"
#include "cad/CPlane.h"
#include "cad/CSphere.h"
#include "cad/MCone.h"
#include "cad/NurbsFitting.h"

#ifdef VX_HAVE_EIGEN
#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>
#endif

#ifdef VX_HAVE_OPENCASCADE_MODELING
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#endif

namespace {

using vx::bench::BestMs;

constexpr double kPi = 3.14159265358979323846;
constexpr int kPrimitivePoints = 100000;
// Number of alternating runs with Eigen, and also the number of runs from which the best is taken
// when Eigen is not there.
constexpr int kPairs = 5;
constexpr double kPrimitiveNoise = 0.05;
// The surface uses the points as 40 rows of 50; the curve uses the product, 2000, as its number of
// points.
constexpr int kRows = 40;
constexpr int kRowPoints = 50;
constexpr double kNurbsNoise = 0.01;
// Three times kNurbsNoise, so the approximation need not follow the noise of single points.
constexpr double kOcctTolerance = 0.03;

// Source of the random numbers for the test points. The seed is fixed, so each new object starts
// the same sequence and a run can be repeated.
class Noise {
 public:
  explicit Noise(double sigma) : gauss_(0.0, sigma) {}
  double operator()() { return gauss_(random_); }
  // Draws from the same generator as the Gaussian noise, so adding or moving a call changes every
  // number drawn after it.
  double Uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(random_);
  }

 private:
  std::mt19937 random_{27};
  std::normal_distribution<double> gauss_;
};

void Add(CPointList& list, double x, double y, double z) { list.AddTail(new CPoint3(x, y, z)); }

// A frame around the unit vector n.
void Frame(const CPoint3& n, CPoint3& u, CPoint3& v) {
  // u has to be set first, as v is built from it. The cross product makes v perpendicular to both,
  // and a unit vector when u is one.
  u.MakePerpendicular(n);
  v = Cross(n, u);
}

#ifdef VX_HAVE_EIGEN

Eigen::Vector3d ToEigen(const CPoint3& p) { return {p.x, p.y, p.z}; }

// A unit direction from two angles, and back.
Eigen::Vector3d Direction(double theta, double phi) {
  // theta is measured from the z axis, phi around it. Any pair of values gives a unit vector, so
  // the solver can change both freely without a constraint on the length.
  return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

// Divides by the length, so d need not be normalized, but it must not be zero. For the direction
// (0.2, -0.1, 1) theta is about 0.22 and phi about -0.46. On the z axis itself phi has no
// influence on the direction.
void Angles(const double* d, double& theta, double& phi) {
  theta = std::acos(d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  phi = std::atan2(d[1], d[0]);
}

// The plane (smallest eigenvector) or the line (largest) of the points' scatter matrix about
// their centroid, written into the primitive's components (point, unit vector).
void PrincipalAxisFit(const std::vector<Eigen::Vector3d>& points, bool line,
                      CFitPrimitive& primitive) {
  // The best plane and the best line both pass through the centroid, so only a direction remains
  // to be found. The list must not be empty because of the division by its size.
  Eigen::Vector3d centroid = Eigen::Vector3d::Zero();
  for (const Eigen::Vector3d& p : points) centroid += p;
  centroid /= double(points.size());
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const Eigen::Vector3d& p : points)
    scatter.noalias() += (p - centroid) * (p - centroid).transpose();
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
  // The solver sorts the eigenvalues in ascending order. Column 0 is the direction of least
  // spread, which is the plane's normal; column 2 is that of the greatest spread, which is the
  // line's direction.
  const Eigen::Vector3d d = solver.eigenvectors().col(line ? 2 : 0);
  const double x[6] = {centroid.x(), centroid.y(), centroid.z(), d.x(), d.y(), d.z()};
  primitive.SetComponents(x);
}

// The residual vectors of circle, sphere, cylinder and cone over parameters without
// constraints: centre (or axis point, apex), the unit vector as two angles, the scalar.
struct Residuals {
  enum Kind { kCircle, kSphere, kCylinder, kCone };
  using Scalar = double;
  using InputType = Eigen::VectorXd;
  using ValueType = Eigen::VectorXd;
  using JacobianType = Eigen::MatrixXd;
  // Both sizes are known only at run time, since they depend on the kind and on the number of
  // points.
  enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

  Kind kind;
  // Not owned; the points must outlive the solver's run.
  const std::vector<Eigen::Vector3d>* points;

  // The sphere has a centre and a radius. The others have a point, two angles and one scalar: the
  // radius, or for the cone half the opening angle.
  int inputs() const { return kind == kSphere ? 4 : 6; }
  // A circle gives two residuals per point, so 100000 points make 200000 values; the other kinds
  // give one.
  int values() const { return int(points->size()) * (kind == kCircle ? 2 : 1); }

  // Writes into f without resizing it, so f must already have values() elements.
  int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
    const Eigen::Vector3d c(x[0], x[1], x[2]);
    const Eigen::Vector3d a = kind == kSphere ? Eigen::Vector3d::Zero() : Direction(x[3], x[4]);
    // Only the cone uses the sine and cosine. The index switches to 3 for the sphere because its
    // parameter vector has just four elements and x[5] would lie outside it.
    const double cosine = std::cos(x[kind == kSphere ? 3 : 5]);
    const double sine = std::sin(x[kind == kSphere ? 3 : 5]);
    const std::vector<Eigen::Vector3d>& p = *points;
    for (size_t i = 0; i < p.size(); ++i) {
      const Eigen::Vector3d e = p[i] - c;
      switch (kind) {
        case kSphere:
          f[i] = e.norm() - x[3];
          break;
        case kCircle:
          // As a is a unit vector, the length of e × a is the distance from the axis and e · a the
          // height above the circle's plane. The squares of the two residuals add up to the
          // squared distance from the circle: 0.1 mm too far out and 0.2 mm above the plane give
          // 0.01 + 0.04 = 0.05.
          f[2 * i] = e.cross(a).norm() - x[5];
          f[2 * i + 1] = e.dot(a);
          break;
        case kCylinder:
          f[i] = e.cross(a).norm() - x[5];
          break;
        case kCone:
          // Distance from the cone's side line in the plane through the axis and the point. A
          // point at height h with radius h · tan(angle) gives cos · h · tan - sin · h = 0. The
          // absolute value lets both halves of the cone count, so the axis may point either way.
          f[i] = cosine * e.cross(a).norm() - sine * std::fabs(e.dot(a));
          break;
      }
    }
    // Eigen takes a negative value as a request to stop, so 0 lets the solver go on.
    return 0;
  }
};

// Levenberg–Marquardt (numerical Jacobian) on the residuals from the primitive's parameters,
// the result written back into them.
void LevenbergMarquardtFit(Residuals::Kind kind, const std::vector<Eigen::Vector3d>& points,
                           CFitPrimitive& primitive) {
  // The components are the point in 0 to 2, then the radius in 3 for the sphere; for the others
  // the unit vector in 3 to 5 and the scalar in 6.
  double c[CFitPrimitive::kMaxComponents];
  primitive.GetComponents(c);
  Eigen::VectorXd x(kind == Residuals::kSphere ? 4 : 6);
  if (kind == Residuals::kSphere) {
    x << c[0], c[1], c[2], c[3];
  } else {
    double theta = 0.0;
    double phi = 0.0;
    // The three components of the unit vector become two angles here, and are turned back into a
    // vector after the solution.
    Angles(c + 3, theta, phi);
    x << c[0], c[1], c[2], theta, phi, c[6];
  }
  Residuals residuals{kind, &points};
  // Central differences evaluate the residuals twice per parameter, so a Jacobian for six
  // parameters costs twelve passes over all points.
  Eigen::NumericalDiff<Residuals, Eigen::Central> diff(residuals);
  Eigen::LevenbergMarquardt<Eigen::NumericalDiff<Residuals, Eigen::Central>> solver(diff);
  // The evaluations made for the numerical Jacobian count towards this limit as well, so it has to
  // be far larger than the number of steps expected.
  solver.parameters.maxfev = 20000;
  solver.minimize(x);
  if (kind == Residuals::kSphere) {
    c[0] = x[0], c[1] = x[1], c[2] = x[2], c[3] = x[3];
  } else {
    const Eigen::Vector3d a = Direction(x[3], x[4]);
    // Direction returns a unit vector for any angles, so the primitive gets a normalized axis
    // without a further step.
    c[0] = x[0], c[1] = x[1], c[2] = x[2], c[3] = a.x(), c[4] = a.y(), c[5] = a.z(), c[6] = x[5];
  }
  primitive.SetComponents(c);
}

#endif

// Runs each primitive through the same course: make the points, time our fit and Eigen's, print
// both deviations. A new primitive needs an entry in the table and, for Eigen, a case in the
// switch below.
void Primitives() {
  struct Case {
    const char* name;
    // These functions capture the axis and its frame by reference, so the table must not outlive
    // this function's variables.
    std::function<void(CPointList&, Noise&)> points;
    // A primitive as the fit starts from it (the cone with its axis given).
    std::function<std::unique_ptr<CFitPrimitive>()> make;
    // How the peer fits: principal axes (plane, line) or Levenberg–Marquardt.
    int peer;
  };
  enum { kPlanePeer, kLinePeer, kCirclePeer, kSpherePeer, kCylinderPeer, kConePeer };
  // The axis is tilted, so no primitive is aligned with the coordinate axes and the start angles
  // for Eigen stay away from the pole, where phi has no effect.
  const CPoint3 axis = [] {
    CPoint3 a(0.2, -0.1, 1.0);
    a.Normalize();
    return a;
  }();
  CPoint3 u;
  CPoint3 v;
  Frame(axis, u, v);
  const Case cases[] = {
      {"plane",
       [&](CPointList& l, Noise& n) {
         for (int i = 0; i < kPrimitivePoints; ++i) {
           // A square of 100 mm by 100 mm through the origin. Noise is added along the normal
           // only, since a shift within the plane would not change a point's distance from it.
           const CPoint3 p = n.Uniform(-50, 50) * u + n.Uniform(-50, 50) * v + n() * axis;
           Add(l, p.x, p.y, p.z);
         }
       },
       [] { return std::unique_ptr<CFitPrimitive>(new CPlane); }, kPlanePeer},
      {"line",
       [&](CPointList& l, Noise& n) {
         for (int i = 0; i < kPrimitivePoints; ++i) {
           // Noise in both directions across the line; along it, it would have no effect on the
           // distance.
           const CPoint3 p = n.Uniform(-50, 50) * axis + n() * u + n() * v;
           Add(l, p.x, p.y, p.z);
         }
       },
       [] { return std::unique_ptr<CFitPrimitive>(new CLine3); }, kLinePeer},
      {"circle",
       [&](CPointList& l, Noise& n) {
         for (int i = 0; i < kPrimitivePoints; ++i) {
           const double a = n.Uniform(0, 2 * kPi);
           // Radius 20 mm, with one noise value for the radius and another out of the plane,
           // matching the two residuals of a circle.
           const CPoint3 p = (20 + n()) * (std::cos(a) * u + std::sin(a) * v) + n() * axis;
           Add(l, p.x, p.y, p.z);
         }
       },
       [] { return std::unique_ptr<CFitPrimitive>(new CCircle3); }, kCirclePeer},
      {"cylinder",
       [&](CPointList& l, Noise& n) {
         for (int i = 0; i < kPrimitivePoints; ++i) {
           const double a = n.Uniform(0, 2 * kPi);
           const CPoint3 p =
               (20 + n()) * (std::cos(a) * u + std::sin(a) * v) + n.Uniform(-40, 40) * axis;
           Add(l, p.x, p.y, p.z);
         }
       },
       [] { return std::unique_ptr<CFitPrimitive>(new CCylinder); }, kCylinderPeer},
      {"cone",
       [&](CPointList& l, Noise& n) {
         for (int i = 0; i < kPrimitivePoints; ++i) {
           const double a = n.Uniform(0, 2 * kPi);
           // Starts at 10 mm from the apex, so all points lie on one half of the cone and the apex
           // has to be found by extrapolation.
           const double t = n.Uniform(10, 40);
           const CPoint3 radial = std::cos(a) * u + std::sin(a) * v;
           // The radius at height t is t · tan(0.4), about 4.2 mm at t = 10. The noise goes along
           // cos(0.4) · radial - sin(0.4) · axis, which is perpendicular to the side line, so it
           // is a true distance from the surface.
           const CPoint3 p = t * axis + (t * std::tan(0.4)) * radial +
                             n() * (std::cos(0.4) * radial - std::sin(0.4) * axis);
           Add(l, p.x, p.y, p.z);
         }
       },
       [&] {
         // The points are made around this same axis, so the fit begins with the exact direction
         // and has to find the apex and the angle.
         auto cone = std::make_unique<MCone>();
         cone->axis = axis;
         return std::unique_ptr<CFitPrimitive>(std::move(cone));
       },
       kConePeer},
      {"sphere",
       [&](CPointList& l, Noise& n) {
         for (int i = 0; i < kPrimitivePoints; ++i) {
           // Equal steps in z cover equal areas on a sphere, so the points are spread evenly. The
           // range from -0.5 to 1 leaves out the lowest quarter of the surface.
           const double z = n.Uniform(-0.5, 1.0);
           const double phi = n.Uniform(0, 2 * kPi);
           const double s = std::sqrt(1 - z * z);
           const double r = 25 + n();
           Add(l, r * s * std::cos(phi), r * s * std::sin(phi), r * z);
         }
       },
       [] { return std::unique_ptr<CFitPrimitive>(new CSphere); }, kSpherePeer},
  };
  std::printf("Primitive fits, %d points with noise %.2f mm (tolerance 2.5e-6)", kPrimitivePoints,
              kPrimitiveNoise);
#ifdef VX_HAVE_EIGEN
  std::printf(
      "; Eigen: plane and line from the scatter matrix's eigenvectors, the others by\n"
      "Levenberg-Marquardt from our start estimate (not timed); both deviations by our\n"
      "residual:\n");
#else
  std::printf(" (Eigen not found: no peer):\n");
#endif
  for (const Case& c : cases) {
    CPointList points;
    // A new generator for each case, so its points do not depend on which cases ran before it.
    Noise noise(kPrimitiveNoise);
    c.points(points, noise);
    double deviation = 0.0;
    // Each run starts from a newly made primitive, so no run profits from the result of the one
    // before. The deviation printed is that of the last run.
    const auto ours = [&] {
      const std::unique_ptr<CFitPrimitive> primitive = c.make();
      deviation = primitive->Fit(points, 2.5e-6, 0);
    };
#ifdef VX_HAVE_EIGEN
    // Copied before the timing, so that walking the list is not charged to Eigen.
    std::vector<Eigen::Vector3d> eigenPoints;
    for (CPointList::Position p = points.GetHeadPosition(); p != nullptr;)
      eigenPoints.push_back(ToEigen(*points.GetNext(p)));
    const bool exact = c.peer == kPlanePeer || c.peer == kLinePeer;
    const std::unique_ptr<CFitPrimitive> start = c.make();
    // Done once and outside the timed function. The plane and the line need no start, as their
    // solution is direct.
    if (!exact) start->StartEstimate(points);
    const std::unique_ptr<CFitPrimitive> theirs = c.make();
    const vx::bench::PairedTimes times = vx::bench::RunPaired(kPairs, ours, [&] {
      // Puts the start values back before each run; without this the second run would begin at the
      // solution of the first and finish too quickly.
      theirs->Assign(*start);
      switch (c.peer) {
        case kPlanePeer:
        case kLinePeer:
          PrincipalAxisFit(eigenPoints, c.peer == kLinePeer, *theirs);
          break;
        case kCirclePeer:
          LevenbergMarquardtFit(Residuals::kCircle, eigenPoints, *theirs);
          break;
        case kSpherePeer:
          LevenbergMarquardtFit(Residuals::kSphere, eigenPoints, *theirs);
          break;
        case kCylinderPeer:
          LevenbergMarquardtFit(Residuals::kCylinder, eigenPoints, *theirs);
          break;
        case kConePeer:
          LevenbergMarquardtFit(Residuals::kCone, eigenPoints, *theirs);
          break;
      }
    });
    // Our deviation is what Fit returned, Eigen's is computed here from its last result on the
    // same points, outside its timing. A ratio above 1 means that our fit was faster.
    std::printf(
        "  %-9s ours %9.2f ms, deviation %.5f mm | Eigen %9.2f ms, deviation %.5f mm | "
        "ratio %.3g (%.3g..%.3g)\n",
        c.name, times.OursMs(), deviation, times.PeerMs(), theirs->StandardDeviation(points),
        times.Ratio(), times.LowestRatio(), times.HighestRatio());
#else
    const double ms = BestMs(kPairs, ours);
    std::printf("  %-9s ours %9.2f ms, deviation %.5f mm\n", c.name, ms, deviation);
#endif
    points.RemoveAll();
  }
}

// 2000 points: 40 rows (slices z = const, 1 mm apart) of 50 points along a wavy wall.
std::vector<double> SurfacePoints() {
  Noise noise(kNurbsNoise);
  std::vector<double> xyz;
  for (int r = 0; r < kRows; ++r) {
    const double z = r * 1.0;
    for (int k = 0; k < kRowPoints; ++k) {
      // Goes from 0 to 270 degrees: dividing by kRowPoints - 1 makes k = 49 land exactly on the
      // end. The wall therefore stays open.
      const double a = 1.5 * kPi * k / (kRowPoints - 1);
      // Two waves of 3 mm per full turn, shifted a little from row to row, on a radius that grows
      // by 0.05 mm per mm of height. The shape so varies in both directions of the surface.
      const double radius = 30.0 + 3.0 * std::sin(2.0 * a + 0.1 * z) + 0.05 * z;
      // The points are stored row after row, x, y, z each. Point k of row r begins at 3 · (r · 50
      // + k), so row 2, point 5 begins at 315; the surface fits rely on this order.
      xyz.insert(xyz.end(),
                 {radius * std::cos(a) + noise(), radius * std::sin(a) + noise(), z + noise()});
    }
  }
  return xyz;
}

// 2000 points along a space curve.
std::vector<double> CurvePoints() {
  Noise noise(kNurbsNoise);
  std::vector<double> xyz;
  const int n = kRows * kRowPoints;
  for (int i = 0; i < n; ++i) {
    // Runs from 0 to 6 inclusive, a little less than a full turn of 2π, while z climbs by about 30
    // mm; the curve does not close.
    const double t = 6.0 * i / (n - 1);
    xyz.insert(xyz.end(), {30.0 * std::cos(t) + noise(), 20.0 * std::sin(t) + noise(),
                           5.0 * t + 2.0 * std::sin(3.0 * t) + noise()});
  }
  return xyz;
}

// Carries the wanted order and number of control points into NurbsCurveFit and the fitted curve
// out of it. The destructor and SetDefinition delete the arrays in d, so these must come from
// new[]. Before the first fit they have to be null, which also is how Nurbs recognizes that no fit
// succeeded.
class CurveTarget : public NurbsCurveTarget {
 public:
  CurveTarget(int32_t order, int32_t count) {
    d.order = order;
    d.count = count;
  }
  ~CurveTarget() override {
    delete[] d.knots;
    delete[] d.points;
  }
  void GetDefinition(MNurbsCurve& out) const override { out = d; }
  void SetDefinition(const MNurbsCurve& in) override {
    delete[] d.knots;
    delete[] d.points;
    // Must come after the deletes, because it overwrites the pointers to the previous arrays.
    d = in;
  }
  MNurbsCurve d;
};

// The counterpart of CurveTarget for surfaces, with the same rules for its arrays, here two knot
// vectors and the control points.
class SurfaceTarget : public NurbsSurfaceTarget {
 public:
  SurfaceTarget(int32_t uOrder, int32_t uCount, int32_t vOrder, int32_t vCount) {
    d.uOrder = uOrder;
    d.uCount = uCount;
    d.uClosure = 0;
    d.vOrder = vOrder;
    d.vCount = vCount;
    d.vClosure = 0;
  }
  ~SurfaceTarget() override {
    delete[] d.uKnots;
    delete[] d.vKnots;
    delete[] d.points;
  }
  void GetDefinition(MNurbsSurface& out) const override { out = d; }
  void SetDefinition(const MNurbsSurface& in) override {
    delete[] d.uKnots;
    delete[] d.vKnots;
    delete[] d.points;
    d = in;
  }
  MNurbsSurface d;
};

// A time of 0 for the peer means that there was none, and only our half of the line is printed.
// The last figure is their time divided by ours: 3000 ms against 1.5 ms prints 2e+03.
void PrintPair(const char* what, double ourMs, double ourResidual, double theirMs,
               double theirResidual) {
  std::printf("  %-8s ours %8.3f ms, residual %.5f mm", what, ourMs, ourResidual);
  if (theirMs > 0.0) {
    std::printf(" | OpenCASCADE %8.3f ms, residual %.5f mm | its time / ours = %.3g", theirMs,
                theirResidual, theirMs / ourMs);
  }
  std::printf("\n");
}

#ifdef VX_HAVE_OPENCASCADE_MODELING

// Turns a knot vector with repeated values into distinct values and their multiplicities, as
// OpenCASCADE wants them: 0 0 0 0 0.5 1 1 1 1 becomes 0, 0.5, 1 with 4, 1, 4. The knots must be in
// ascending order and both output vectors empty at the start. The comparison is exact, so knots
// that differ only by rounding stay separate.
void SplitKnots(const double* knots, int32_t n, std::vector<double>& values,
                std::vector<int>& counts) {
  for (int32_t i = 0; i < n; ++i) {
    if (!values.empty() && knots[i] == values.back()) {
      ++counts.back();
    } else {
      values.push_back(knots[i]);
      counts.push_back(1);
    }
  }
}

void ToArrays(const std::vector<double>& values, const std::vector<int>& counts,
              TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& multiplicities) {
  for (size_t i = 0; i < values.size(); ++i) {
    // OpenCASCADE's arrays are created from index 1 by the callers, hence the shift by one. They
    // must already have the size of values.
    knots.SetValue(int(i) + 1, values[i]);
    multiplicities.SetValue(int(i) + 1, counts[i]);
  }
}

// Only x, y and z of the control points are passed on, so the result is a curve without weights.
// The multiplicities add up to order + count, which is the number OpenCASCADE requires for this
// degree and number of poles.
Handle(Geom_BSplineCurve) ToOcct(const MNurbsCurve& d) {
  TColgp_Array1OfPnt poles(1, d.count);
  for (int32_t i = 0; i < d.count; ++i)
    poles.SetValue(i + 1, gp_Pnt(d.points[i].x, d.points[i].y, d.points[i].z));
  std::vector<double> values;
  std::vector<int> counts;
  SplitKnots(d.knots, d.order + d.count, values, counts);
  TColStd_Array1OfReal knots(1, int(values.size()));
  TColStd_Array1OfInteger multiplicities(1, int(values.size()));
  ToArrays(values, counts, knots, multiplicities);
  // OpenCASCADE counts in degrees, which are one less than the order: order 4 is a cubic curve.
  return new Geom_BSplineCurve(poles, knots, multiplicities, d.order - 1);
}

Handle(Geom_BSplineSurface) ToOcct(const MNurbsSurface& d) {
  TColgp_Array2OfPnt poles(1, d.uCount, 1, d.vCount);
  for (int32_t i = 0; i < d.uCount; ++i)
    for (int32_t j = 0; j < d.vCount; ++j) {
      // The control points lie with v running fastest: with 12 points in v, the point i = 2, j = 3
      // is at index 27.
      const HPoint& p = d.points[i * d.vCount + j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
    }
  std::vector<double> uValues;
  std::vector<int> uCounts;
  std::vector<double> vValues;
  std::vector<int> vCounts;
  SplitKnots(d.uKnots, d.uOrder + d.uCount, uValues, uCounts);
  SplitKnots(d.vKnots, d.vOrder + d.vCount, vValues, vCounts);
  TColStd_Array1OfReal uKnots(1, int(uValues.size()));
  TColStd_Array1OfInteger uMultiplicities(1, int(uValues.size()));
  TColStd_Array1OfReal vKnots(1, int(vValues.size()));
  TColStd_Array1OfInteger vMultiplicities(1, int(vValues.size()));
  ToArrays(uValues, uCounts, uKnots, uMultiplicities);
  ToArrays(vValues, vCounts, vKnots, vMultiplicities);
  return new Geom_BSplineSurface(poles, uKnots, vKnots, uMultiplicities, vMultiplicities,
                                 d.uOrder - 1, d.vOrder - 1);
}

double Residual(const Handle(Geom_BSplineCurve) & curve, const std::vector<double>& xyz) {
  double sum = 0.0;
  for (size_t i = 0; i < xyz.size(); i += 3) {
    const gp_Pnt p(xyz[i], xyz[i + 1], xyz[i + 2]);
    // The projection finds only points where the connecting line is perpendicular to the curve.
    // For a measured point beyond an end there may be none, so the distances to both ends are
    // compared as well.
    double d = std::min(p.Distance(curve->StartPoint()), p.Distance(curve->EndPoint()));
    GeomAPI_ProjectPointOnCurve projection(p, curve);
    // LowerDistance may be asked for only when a projection was found.
    if (projection.NbPoints() > 0) d = std::min(d, projection.LowerDistance());
    sum += d * d;
  }
  return std::sqrt(sum / (xyz.size() / 3));
}

double Residual(const Handle(Geom_BSplineSurface) & surface, const std::vector<double>& xyz) {
  double sum = 0.0;
  for (size_t i = 0; i < xyz.size(); i += 3) {
    const gp_Pnt p(xyz[i], xyz[i + 1], xyz[i + 2]);
    GeomAPI_ProjectPointOnSurf projection(p, surface);
    // A point without a projection is not dropped but counted with a huge distance. A single one
    // among 2000 raises the result to more than 2e7, so it cannot be overlooked in the output.
    const double d = projection.NbPoints() > 0 ? projection.LowerDistance() : 1e9;
    sum += d * d;
  }
  return std::sqrt(sum / (xyz.size() / 3));
}

#endif

#ifndef VX_HAVE_OPENCASCADE_MODELING

// Without OpenCASCADE: the residual at the centripetal parameters the fit used (an upper bound
// of the distance to the curve).
double ResidualAtParameters(const MNurbsCurve& d, const std::vector<double>& xyz) {
  // Sums the square roots of the distances between neighbours and divides by the total, which
  // gives parameters from 0 to 1: distances of 1 and 4 give 0, 1/3 and 1. Needs at least two
  // different points, as the total is the divisor, and knots that span 0 to 1.
  const size_t n = xyz.size() / 3;
  std::vector<double> t(n, 0.0);
  for (size_t i = 1; i < n; ++i)
    t[i] = t[i - 1] +
           std::sqrt(std::hypot(xyz[3 * i] - xyz[3 * i - 3], xyz[3 * i + 1] - xyz[3 * i - 2],
                                xyz[3 * i + 2] - xyz[3 * i - 1]));
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double p[3];
    NurbsCurvePoint(d.order, d.count, d.knots, d.points, t[i] / t[n - 1], p);
    sum +=
        std::pow(std::hypot(p[0] - xyz[3 * i], p[1] - xyz[3 * i + 1], p[2] - xyz[3 * i + 2]), 2.0);
  }
  return std::sqrt(sum / n);
}

#endif

// Compares the curve first, then the surface. With OpenCASCADE, its approximations run first
// because our fits take their orders and pole counts from them. A failure returns at once, so a
// failed curve also leaves out the surface.
void Nurbs() {
  std::printf("NURBS fits, %d points with noise %.2f mm (OpenCASCADE at tolerance %.2f mm):\n",
              kRows * kRowPoints, kNurbsNoise, kOcctTolerance);
  const std::vector<double> curvePoints = CurvePoints();
  const std::vector<double> surfacePoints = SurfacePoints();
  const int32_t n = int32_t(curvePoints.size() / 3);
  // Sizes for a run without OpenCASCADE; otherwise all six are replaced by those of its results.
  int32_t order = 4;
  int32_t count = 60;
  int32_t uOrder = 4;
  int32_t uCount = 10;
  int32_t vOrder = 4;
  int32_t vCount = 12;
  // Stays 0 without OpenCASCADE, which makes PrintPair leave out the comparison.
  double theirCurveMs = 0.0;
  double theirCurveResidual = 0.0;
#ifdef VX_HAVE_OPENCASCADE_MODELING
  double theirSurfaceMs = 0.0;
  double theirSurfaceResidual = 0.0;
  TColgp_Array1OfPnt curveArray(1, n);
  for (int32_t i = 0; i < n; ++i)
    curveArray.SetValue(i + 1,
                        gp_Pnt(curvePoints[3 * i], curvePoints[3 * i + 1], curvePoints[3 * i + 2]));
  // Stays null when the approximation is not done, which the check after the run relies on.
  Handle(Geom_BSplineCurve) theirCurve;
  // One run each: OpenCASCADE's approximation takes long enough for its time to be stable.
  theirCurveMs = BestMs(1, [&] {
    // Allows degrees 3 to 8 and asks for continuous second derivatives; within these limits
    // OpenCASCADE chooses the degree and the poles itself.
    GeomAPI_PointsToBSpline approximation(curveArray, 3, 8, GeomAbs_C2, kOcctTolerance);
    if (approximation.IsDone()) theirCurve = approximation.Curve();
  });
  if (theirCurve.IsNull()) {
    std::printf("  OpenCASCADE's curve approximation failed\n");
    return;
  }
  order = theirCurve->Degree() + 1;
  count = theirCurve->NbPoles();
  theirCurveResidual = Residual(theirCurve, curvePoints);

  // Rows run along u and the points of a row along v, the same assignment as in our surface, so
  // that orders and counts can be taken over directly.
  TColgp_Array2OfPnt surfaceArray(1, kRows, 1, kRowPoints);
  for (int r = 0; r < kRows; ++r)
    for (int k = 0; k < kRowPoints; ++k) {
      const double* p = &surfacePoints[3 * (r * kRowPoints + k)];
      surfaceArray.SetValue(r + 1, k + 1, gp_Pnt(p[0], p[1], p[2]));
    }
  Handle(Geom_BSplineSurface) theirSurface;
  theirSurfaceMs = BestMs(1, [&] {
    GeomAPI_PointsToBSplineSurface approximation(surfaceArray, 3, 8, GeomAbs_C2, kOcctTolerance);
    if (approximation.IsDone()) theirSurface = approximation.Surface();
  });
  if (theirSurface.IsNull()) {
    std::printf("  OpenCASCADE's surface approximation failed\n");
    return;
  }
  uOrder = theirSurface->UDegree() + 1;
  vOrder = theirSurface->VDegree() + 1;
  // Our surface has at most as many control points across the polylines as there are
  // polylines, and along them as each has points; OpenCASCADE may choose more.
  uCount = std::min(theirSurface->NbUPoles(), kRows);
  // With more than 50 poles from OpenCASCADE along a row ours is held at 50, so the two surfaces
  // may differ in size; both sizes are printed.
  vCount = std::min(theirSurface->NbVPoles(), kRowPoints);
  std::printf("  OpenCASCADE's surface: orders %d × %d, %d × %d control points\n", uOrder, vOrder,
              theirSurface->NbUPoles(), theirSurface->NbVPoles());
  theirSurfaceResidual = Residual(theirSurface, surfacePoints);
#endif

  std::printf("  curve: order %d, %d control points\n", order, count);
  CurveTarget curve(order, count);
  // All ten runs write into the same target, and each successful one replaces the previous curve.
  // The residual below therefore belongs to the last curve set, the time to the fastest run.
  const double ourCurveMs = BestMs(10, [&] {
    if (!NurbsCurveFit(n, curvePoints.data(), curve)) std::printf("curve fit failed\n");
  });
  // No knots means that no run delivered a curve, so there is nothing to measure the residual on.
  if (curve.d.knots == nullptr) return;
#ifdef VX_HAVE_OPENCASCADE_MODELING
  const double ourCurveResidual = Residual(ToOcct(curve.d), curvePoints);
#else
  const double ourCurveResidual = ResidualAtParameters(curve.d, curvePoints);
#endif
  PrintPair("curve", ourCurveMs, ourCurveResidual, theirCurveMs, theirCurveResidual);

  // One entry for each polyline with its number of points: 40 times 50.
  std::vector<int32_t> rows(kRows, kRowPoints);
  std::printf("  surface: orders %d × %d, %d × %d control points\n", uOrder, vOrder, uCount,
              vCount);
  SurfaceTarget surface(uOrder, uCount, vOrder, vCount);
  const double ourSurfaceMs = BestMs(10, [&] {
    if (!NurbsSurfaceFit(rows.data(), kRows, surfacePoints.data(), surface))
      std::printf("surface fit failed\n");
  });
  // As for the curve: without knots there is no surface to convert or to compare.
  if (surface.d.uKnots == nullptr) return;
#ifdef VX_HAVE_OPENCASCADE_MODELING
  PrintPair("surface", ourSurfaceMs, Residual(ToOcct(surface.d), surfacePoints), theirSurfaceMs,
            theirSurfaceResidual);
#else
  // Without OpenCASCADE only the time is given, as the residual of the surface is computed by its
  // projection.
  std::printf("  surface  ours %8.3f ms\n", ourSurfaceMs);
#endif
}

}  // namespace

int main() {
  vx::bench::KeepFreedMemory();
  // Each figure as soon as it is measured: the OpenCASCADE runs take minutes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Primitives();
  Nurbs();
  return 0;
}
