/*
 * Builds knot vectors and evaluates B-spline curves and surfaces. A point is found in three steps:
 * choose the knot span of the parameter, compute the basis values there, then sum the weighted
 * homogeneous control points and divide by w. Surfaces do the first two steps once for each
 * direction and combine the results, so a caller can reuse a basis along a line of points.
 * MakeKnotVector and FindSpan report through a status argument, the point functions through their
 * return value.
 */
#include "cad/NurbsDefinition.h"

#include <cmath>

namespace {

constexpr double kSmallest = 1e-11;

// The evaluators' span: the first s from order up to count − 1 with t < knots[s], else count
// (no skipping of empty spans).
int32_t EvaluationSpan(double t, int32_t count, int32_t order, const double* knots) {
  // With order 3, count 5 and knots 0 0 0 1/3 2/3 1 1 1, t = 0.5 gives span 4 and t = 1 gives 5. A
  // t below the range gives the first span.
  for (int32_t s = order; s < count; ++s)
    if (t < knots[s]) return s;
  return count;
}

// count >= order keeps the first control point index, span − order, from going negative.
bool CanEvaluate(int32_t order, int32_t count, const double* knots, const void* points) {
  return knots != nullptr && points != nullptr && order >= 1 && order <= kMaxNurbsOrder &&
         count >= order;
}

}  // namespace

MNurbsSurface::~MNurbsSurface() {
  uKnots = nullptr;
  vKnots = nullptr;
  points = nullptr;
}

void MakeKnotVector(double* knots, int32_t order, int32_t count, double& rangeStart,
                    double& rangeEnd, int32_t closure, int32_t& status) {
  if (status != 0) return;
  const int32_t k = order;
  const int32_t n = count;
  // Held as a double so that the divisions below are not integer ones. Order 3 and count 5 give 3
  // intervals: clamped knots 0 0 0 1/3 2/3 1 1 1, unclamped ones from −2/3 to 5/3 in steps of 1/3.
  const double intervals = n - k + 1;
  if (closure == 0) {
    for (int32_t j = 0; j < k; ++j) knots[j] = 0.0;
    for (int32_t j = 1; j <= n - k; ++j) knots[k + j - 1] = j / intervals;
    for (int32_t j = n; j < n + k; ++j) knots[j] = 1.0;
  } else if (closure == 1 || closure == 2) {
    for (int32_t j = 0; j < n + k; ++j) knots[j] = (j - k + 1) / intervals;
  }
  rangeStart = knots[k - 1];
  rangeEnd = knots[n];
}

int32_t FindSpan(double t, int32_t count, int32_t order, const double* knots, int32_t& status) {
  const int32_t k = order;
  const int32_t n = count;
  for (int32_t s = k; s < n; ++s) {
    if (!(t < knots[s])) continue;
    // For s > k the previous pass found t not below knots[s − 1], so the span cannot be empty;
    // only the first span needs the explicit test.
    if (s > k || knots[k - 1] < knots[k]) return s;
    // The first span is empty: the next non-empty one.
    while (s <= n && !(knots[s] > knots[s - 1])) ++s;
    if (s > n) {
      status = kNurbsFitError;
      return n;
    }
    return s;
  }
  // Here t is not below knots[n − 1]. With order 2, count 4 and knots 0 0 0.5 1 1 1, t = 1 finds
  // span 4 empty and steps back to 3.
  if (knots[n - 1] < knots[n]) return n;
  for (int32_t s = n - 1; s >= k; --s)
    if (knots[s - 1] < knots[s]) return s;
  status = kNurbsFitError;
  return k;
}

int32_t BasisFunctions(double t, int32_t order, const double* knots, int32_t span, double* values) {
  if (order < 1 || order > kMaxNurbsOrder) return kNurbsFitError;
  int32_t status = 0;
  double left[kMaxNurbsOrder];
  double right[kMaxNurbsOrder];
  values[0] = 1.0;
  // Each pass raises the order by one in place, with saved carrying the share that passes to the
  // next value. For order 2, knots 0 0 1 1, span 2 and t = 0.25, left[1] is 0.25 and right[1] is
  // 0.75, giving the values 0.75 and 0.25.
  for (int32_t j = 1; j < order; ++j) {
    left[j] = t - knots[span - j];
    right[j] = knots[span + j - 1] - t;
    double saved = 0.0;
    for (int32_t r = 0; r < j; ++r) {
      // t cancels out: this is knots[span + r] − knots[span − j + r], so it vanishes on repeated
      // knots whatever t is.
      const double denominator = right[r + 1] + left[j - r];
      double temp;
      if (std::fabs(denominator) <= kSmallest) {
        // The values are unusable from here on; the scheme still runs to its end.
        status = kNurbsFitError;
        temp = denominator;
      } else {
        temp = values[r] / denominator;
      }
      values[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    values[j] = saved;
  }
  return status;
}

int32_t NurbsCurvePoint(int32_t order, int32_t count, const double* knots, const HPoint* points,
                        double t, double point[3]) {
  if (!CanEvaluate(order, count, knots, points)) return kNurbsFitError;
  const int32_t s = EvaluationSpan(t, count, order, knots);
  double basis[kMaxNurbsOrder];
  const int32_t status = BasisFunctions(t, order, knots, s, basis);
  HPoint sum;
  for (int32_t r = 0; r < order; ++r) {
    const HPoint& p = points[s - order + r];
    sum.x += basis[r] * p.x;
    sum.y += basis[r] * p.y;
    sum.z += basis[r] * p.z;
    sum.w += basis[r] * p.w;
  }
  // The negated comparison also catches a NaN weight sum; point is left unwritten.
  if (!(std::fabs(sum.w) > kSmallest)) return kNurbsFitError;
  point[0] = sum.x / sum.w;
  point[1] = sum.y / sum.w;
  point[2] = sum.z / sum.w;
  // A failed basis does not stop the sum, so point may have been written although the status is
  // not 0.
  return status;
}

int32_t NurbsSurfacePoint(const NurbsSurfaceNet& net, double u, double v, double point[3]) {
  NurbsSurfaceBasis bu, bv;
  if (!NurbsSurfaceUBasis(net, u, bu) || !NurbsSurfaceVBasis(net, v, bv)) return kNurbsFitError;
  return NurbsSurfacePointFromBases(net, bu, bv, point);
}

bool NurbsSurfaceUBasis(const NurbsSurfaceNet& net, double u, NurbsSurfaceBasis& basis) {
  if (!CanEvaluate(net.uOrder, net.uCount, net.uKnots, net.points)) return false;
  basis.span = EvaluationSpan(u, net.uCount, net.uOrder, net.uKnots);
  BasisFunctions(u, net.uOrder, net.uKnots, basis.span, basis.values);
  return true;
}

bool NurbsSurfaceVBasis(const NurbsSurfaceNet& net, double v, NurbsSurfaceBasis& basis) {
  if (!CanEvaluate(net.vOrder, net.vCount, net.vKnots, net.points)) return false;
  basis.span = EvaluationSpan(v, net.vCount, net.vOrder, net.vKnots);
  BasisFunctions(v, net.vOrder, net.vKnots, basis.span, basis.values);
  return true;
}

// The spans index the control net unchecked, so both bases must come from this same net.
int32_t NurbsSurfacePointFromBases(const NurbsSurfaceNet& net, const NurbsSurfaceBasis& u,
                                   const NurbsSurfaceBasis& v, double point[3]) {
  const double* nu = u.values;
  const double* nv = v.values;
  const int32_t su = u.span;
  const int32_t sv = v.span;
  HPoint sum;
  for (int32_t r = 0; r < net.uOrder; ++r) {
    // Widened before the multiplication so that a large net cannot overflow 32 bits. With uOrder
    // 3, span 4 and vCount 6, the first row is 1 and starts at element 6.
    const HPoint* row = net.points + int64_t(su - net.uOrder + r) * net.vCount;
    for (int32_t c = 0; c < net.vOrder; ++c) {
      const double weight = nu[r] * nv[c];
      const HPoint& p = row[sv - net.vOrder + c];
      sum.x += weight * p.x;
      sum.y += weight * p.y;
      sum.z += weight * p.z;
      sum.w += weight * p.w;
    }
  }
  if (!(std::fabs(sum.w) > kSmallest)) return kNurbsFitError;
  point[0] = sum.x / sum.w;
  point[1] = sum.y / sum.w;
  point[2] = sum.z / sum.w;
  return 0;
}
