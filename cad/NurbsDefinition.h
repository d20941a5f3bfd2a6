#pragma once
// The definition records of the CAD module's free-form geometry, MNurbsCurve and MNurbsSurface,
// and the small kernel every user of a definition shares: the knot-vector rules, the span search
// of the fits, the B-spline basis functions and the evaluation of curve and surface points.
//
// Order is the B-spline order (degree + 1). A knot vector holds order + count ascending knots;
// the parameter range is knot[order − 1] to knot[count], 0 to 1 with the built-in rules.
// Control points are homogeneous (x·w, y·w, z·w, w); fitted points have weight 1. Closure codes:
// 0 open (clamped knots: the curve runs from its first to its last control point), 1 closed
// periodic (unclamped uniform knots, the last order − 1 control points repeating the first),
// 2 uniform (the same knots, all control points independent).
//
// Ownership: a definition never frees its arrays; its destructor only forgets them. The arrays
// are allocated with new[] by the fits and owned by whoever holds the definition for good (the
// NURBS curve and surface objects); a copy of a definition copies the pointers, not the arrays.
//
// Statuses are the fit status codes of NurbsLeastSquares.h: 0 success, 16 least-squares fit
// error. Orders are at most kMaxNurbsOrder: the basis works in fixed scratch tables, and an
// order outside 1 … 20 (or counts and arrays that cannot hold the spans) gives 16 instead of
// reading outside them.
#include <cstdint>

inline constexpr int32_t kMaxNurbsOrder = 20;
// The status of a failed evaluation or least-squares fit.
inline constexpr int32_t kNurbsFitError = 16;

// A homogeneous control point.
struct HPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 0.0;
};

struct MNurbsCurve {
  int32_t reserved0 = 0;
  int32_t reserved1 = 0;
  int32_t closure = 0;
  int32_t order = 2;
  int32_t count = 2;
  double tStart = 0.0;
  double tEnd = 1.0;
  double* knots = nullptr;   // order + count knots, borrowed
  HPoint* points = nullptr;  // count control points, borrowed

  MNurbsCurve() = default;
  MNurbsCurve(const MNurbsCurve&) = default;
  MNurbsCurve& operator=(const MNurbsCurve&) = default;
  // Forgets the arrays; frees nothing.
  ~MNurbsCurve() {
    knots = nullptr;
    points = nullptr;
  }
};

// u runs across the polylines of a surface fit, v along each polyline. The control net is stored
// row by row in u: the point of u index i and v index j is element i × vCount + j.
class MNurbsSurface {
 public:
  MNurbsSurface() = default;
  MNurbsSurface(const MNurbsSurface&) = default;
  MNurbsSurface& operator=(const MNurbsSurface&) = default;
  // Forgets the arrays; frees nothing.
  virtual ~MNurbsSurface();

  int32_t reserved0 = 0;
  int32_t uReserved = 0;
  int32_t vReserved = 0;
  int32_t uClosure = 1;
  int32_t vClosure = 0;
  int32_t uOrder = 2;
  int32_t uCount = 2;
  double uStart = 0.0;
  double uEnd = 1.0;
  int32_t vOrder = 2;
  int32_t vCount = 2;
  double vStart = 0.0;
  double vEnd = 1.0;
  double* uKnots = nullptr;  // uOrder + uCount knots, borrowed
  double* vKnots = nullptr;  // vOrder + vCount knots, borrowed
  HPoint* points = nullptr;  // uCount × vCount control points, borrowed
};

// The arguments of NurbsSurfacePoint, borrowing the arrays of a definition.
struct NurbsSurfaceNet {
  int32_t uOrder = 0;
  int32_t vOrder = 0;
  int32_t uCount = 0;
  int32_t vCount = 0;
  const double* uKnots = nullptr;
  const double* vKnots = nullptr;
  const HPoint* points = nullptr;
};

// Unless status is already non-zero: fills knots (order + count of them) by the closure rule
// (0 clamped, 1 and 2 unclamped uniform; any other closure leaves them as they are) and sets
// rangeStart = knots[order − 1], rangeEnd = knots[count]. Needs 1 ≤ order ≤ count.
//   clamped: knots 0 … k−1 are 0, knot k + j − 1 is j/(n − k + 1) for j = 1 … n − k, knots
//            n … n + k − 1 are 1;
//   unclamped: knot j is (j − k + 1)/(n − k + 1).
void MakeKnotVector(double* knots, int32_t order, int32_t count, double& rangeStart,
                    double& rangeEnd, int32_t closure, int32_t& status);

// The span s of the fits, knots[s − 1] ≤ t < knots[s], among s = order … count, skipping empty
// spans (see the .cpp); at or past the end the last non-empty span. Sets status 16 when there
// is no non-empty span. The basis values at t belong to control points s − order … s − 1.
int32_t FindSpan(double t, int32_t count, int32_t order, const double* knots, int32_t& status);

// The order basis values N(s − order) … N(s − 1) at t into values, by the triangular Cox–de Boor
// scheme → 0, or 16 when a knot difference of magnitude 1e-11 or less was met (the values are
// then unusable) or the order is outside 1 … 20. The knots s − order … s + order − 2 are read.
int32_t BasisFunctions(double t, int32_t order, const double* knots, int32_t span, double* values);

// The Euclidean curve point at t → 0, or 16 for a weight sum of magnitude 1e-11 or less, for a
// failed basis evaluation, or for arrays that cannot be evaluated (null, order outside 1 … 20,
// count below order).
int32_t NurbsCurvePoint(int32_t order, int32_t count, const double* knots, const HPoint* points,
                        double t, double point[3]);

// The Euclidean surface point at (u, v) → 0, or 16 as for the curve (the basis statuses of the
// two directions are not reported, as the surface tessellation has always had it).
int32_t NurbsSurfacePoint(const NurbsSurfaceNet& net, double u, double v, double point[3]);

// One parameter of NurbsSurfacePoint made ready once for every point that shares it (a
// tessellation's line of constant v, its columns of constant u): the span and the basis values
// there.
struct NurbsSurfaceBasis {
  int32_t span = 0;
  double values[kMaxNurbsOrder];
};
// The basis of u on the net's u knots (of v on its v knots) → false for a direction whose
// arrays cannot be evaluated (null, order outside 1 … 20, count below order).
bool NurbsSurfaceUBasis(const NurbsSurfaceNet& net, double u, NurbsSurfaceBasis& basis);
bool NurbsSurfaceVBasis(const NurbsSurfaceNet& net, double v, NurbsSurfaceBasis& basis);
// NurbsSurfacePoint(net, u, v, point) from the bases of u and v, computed alike: the same point,
// bit for bit, and the same status.
int32_t NurbsSurfacePointFromBases(const NurbsSurfaceNet& net, const NurbsSurfaceBasis& u,
                                   const NurbsSurfaceBasis& v, double point[3]);
