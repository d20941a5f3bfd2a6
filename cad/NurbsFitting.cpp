#include "cad/NurbsFitting.h"

#include <cstdint>
#include <memory>
#include <new>

#include "app/MProgress.h"
#include "cad/NurbsLeastSquares.h"

namespace {

constexpr int32_t kExponent = 50;

template <class T>
std::unique_ptr<T[]> Allocate(int64_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(n)]());
}

// Whether order, count and closure of one direction are within the fits' bounds (the count
// against the points it is fitted to is checked by the caller).
bool IsFittable(int32_t order, int32_t count, int32_t closure) {
  if (closure < 0 || closure > 2) return false;
  if (order < 2 || order > kMaxNurbsOrder || count < order) return false;
  return closure != 1 || int64_t(count) >= 2 * int64_t(order) - 1;
}

NurbsFitLimits Limits() {
  NurbsFitLimits limits;
  limits.word[1] = kNurbsMatrixLimit;
  return limits;
}

// One run of the core on pointCount points into knots and controlPoints (sized for order and
// count) → true; false after showing a core error.
bool FitCurve(int32_t pointCount, const double* points, int32_t order, int32_t count,
              int32_t closure, int32_t word0, int32_t word2, double* knots, HPoint* controlPoints) {
  NurbsFitOptions options;
  options.word[0] = word0;
  options.word[1] = kExponent;
  options.word[2] = word2;
  options.word[4] = closure;
  NurbsFitCurve curve;
  curve.order = order;
  curve.count = count;
  curve.knots = knots;
  curve.points = controlPoints;
  const int32_t status = NurbsLeastSquaresFit(pointCount, points, options, curve, Limits());
  return !ReportNurbsFitStatus(status);
}

// Begins a progress step over 0 … maximum and ends it when destroyed.
class ProgressStep {
 public:
  ProgressStep(double maximum, const char* text) { ProgressBeginStep(0.0, maximum, "%s", text); }
  ~ProgressStep() { ProgressEndStep(); }
  ProgressStep(const ProgressStep&) = delete;
  ProgressStep& operator=(const ProgressStep&) = delete;
};

}  // namespace

bool NurbsCurveFit(int32_t pointCount, const double* points, NurbsCurveTarget& target) {
  MNurbsCurve definition;
  target.GetDefinition(definition);
  const int32_t k = definition.order;
  const int32_t n = definition.count;
  if (!IsFittable(k, n, definition.closure) || n > pointCount ||
      int64_t(n) * pointCount >= kNurbsMatrixLimit)
    return false;
  std::unique_ptr<double[]> knots = Allocate<double>(int64_t(k) + n);
  std::unique_ptr<HPoint[]> controlPoints = Allocate<HPoint>(n);
  if (!knots || !controlPoints) return false;
  if (!FitCurve(pointCount, points, k, n, definition.closure, definition.reserved0,
                definition.reserved1, knots.get(), controlPoints.get()))
    return false;
  definition.knots = knots.release();
  definition.points = controlPoints.release();
  target.SetDefinition(definition);
  return true;
}

bool NurbsSurfaceFit(const int32_t* rowCounts, int32_t rowCount, const double* points,
                     NurbsSurfaceTarget& target) {
  MNurbsSurface definition;
  target.GetDefinition(definition);
  const int32_t ku = definition.uOrder;
  const int32_t nu = definition.uCount;
  const int32_t kv = definition.vOrder;
  const int32_t nv = definition.vCount;
  if (!IsFittable(ku, nu, definition.uClosure) || !IsFittable(kv, nv, definition.vClosure))
    return false;
  if (rowCounts == nullptr || points == nullptr || rowCount < nu ||
      int64_t(rowCount) * nu >= kNurbsMatrixLimit)
    return false;
  for (int32_t r = 0; r < rowCount; ++r)
    if (rowCounts[r] < nv || int64_t(rowCounts[r]) * nv >= kNurbsMatrixLimit) return false;

  // Pass 1: a curve along every polyline; its control points are one row of the intermediate
  // net, and its v knots the same every time.
  std::unique_ptr<HPoint[]> intermediate = Allocate<HPoint>(int64_t(rowCount) * nv);
  std::unique_ptr<double[]> vKnots = Allocate<double>(int64_t(kv) + nv);
  if (!intermediate || !vKnots) return false;
  {
    ProgressStep step(rowCount, "Surface fit pass 1");
    const double* polyline = points;
    for (int32_t r = 0; r < rowCount; ++r) {
      ProgressSetPosition(r);
      if (!FitCurve(rowCounts[r], polyline, kv, nv, definition.vClosure, 0, definition.vReserved,
                    vKnots.get(), intermediate.get() + int64_t(r) * nv))
        return false;
      polyline += int64_t(rowCounts[r]) * 3;
    }
  }

  // Pass 2: a curve across the polylines through every column of the intermediate net.
  std::unique_ptr<HPoint[]> net = Allocate<HPoint>(int64_t(nu) * nv);
  std::unique_ptr<double[]> uKnots = Allocate<double>(int64_t(ku) + nu);
  std::unique_ptr<HPoint[]> scratch = Allocate<HPoint>(nu);
  std::unique_ptr<double[]> column = Allocate<double>(int64_t(rowCount) * 3);
  if (!net || !uKnots || !scratch || !column) return false;
  {
    ProgressStep step(nv, "Surface fit pass 2");
    for (int32_t j = 0; j < nv; ++j) {
      ProgressSetPosition(j);
      for (int32_t r = 0; r < rowCount; ++r) {
        const HPoint& p = intermediate[int64_t(r) * nv + j];
        column[int64_t(r) * 3] = p.x;
        column[int64_t(r) * 3 + 1] = p.y;
        column[int64_t(r) * 3 + 2] = p.z;
      }
      if (!FitCurve(rowCount, column.get(), ku, nu, definition.uClosure, 0, definition.uReserved,
                    uKnots.get(), scratch.get()))
        return false;
      for (int32_t i = 0; i < nu; ++i) net[int64_t(i) * nv + j] = scratch[i];
    }
  }
  definition.uKnots = uKnots.release();
  definition.vKnots = vKnots.release();
  definition.points = net.release();
  target.SetDefinition(definition);
  return true;
}
