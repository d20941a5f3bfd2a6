/*
 * Fits a primitive to points by treating its components as one vector and minimising the residual
 * with conjugate gradients. BeginFit checks the input and finds starting values, for a long list
 * by fitting a subsample first; then each round runs LineMinimize along the search direction,
 * takes the new gradient and mixes it with the old direction. FinishFit turns the result into a
 * standard deviation or kFitFailed. The primitive itself is the current position and changes
 * during the fit, while stallCount_ carries the number of successive tiny steps from LineMinimize
 * to the loop.
 */
#include "cad/FitPrimitive.h"

#include <cassert>
#include <cmath>

#include "cad/FitGeometry.h"
#include "cad/FitProgress.h"

FitMatrix::FitMatrix(int k) : size_(k) { assert(k >= 1 && k <= kMaxSize); }

double CFitPrimitive::Fit(const CPointList& points, const double& tolerance, const int& startFlag) {
  return FitConjugateGradient(points, tolerance, startFlag);
}

bool CFitPrimitive::IsValid() const { return HasFiniteComponents(*this); }

// Both operands are copied out before anything is written, so the target may be one of them; the
// fit relies on this when it computes h = g + gamma * h in place.
void CFitPrimitive::AddScaled(const CFitPrimitive& a, const CFitPrimitive& b, double s) {
  assert(a.ComponentCount() == ComponentCount() && b.ComponentCount() == ComponentCount());
  double x[kMaxComponents];
  double y[kMaxComponents];
  a.GetComponents(x);
  b.GetComponents(y);
  for (int i = 0; i < ComponentCount(); ++i) x[i] += s * y[i];
  SetComponents(x);
}

void CFitPrimitive::Assign(const CFitPrimitive& other) {
  assert(other.ComponentCount() == ComponentCount());
  double x[kMaxComponents];
  other.GetComponents(x);
  SetComponents(x);
}

void CFitPrimitive::Scale(const double& s) {
  double x[kMaxComponents];
  GetComponents(x);
  for (int i = 0; i < ComponentCount(); ++i) x[i] *= s;
  SetComponents(x);
}

void CFitPrimitive::Difference(CFitPrimitive& dst, const CFitPrimitive& a,
                               const CFitPrimitive& b) const {
  assert(a.ComponentCount() == dst.ComponentCount() && b.ComponentCount() == dst.ComponentCount());
  double x[kMaxComponents];
  double y[kMaxComponents];
  a.GetComponents(x);
  b.GetComponents(y);
  for (int i = 0; i < dst.ComponentCount(); ++i) x[i] -= y[i];
  dst.SetComponents(x);
}

double CFitPrimitive::Dot(const CFitPrimitive& other) const {
  assert(other.ComponentCount() == ComponentCount());
  double x[kMaxComponents];
  double y[kMaxComponents];
  GetComponents(x);
  other.GetComponents(y);
  double sum = 0.0;
  for (int i = 0; i < ComponentCount(); ++i) sum += x[i] * y[i];
  return sum;
}

double CFitPrimitive::MaxRelativeStep(const CFitPrimitive& step) const {
  assert(step.ComponentCount() == ComponentCount());
  double x[kMaxComponents];
  double s[kMaxComponents];
  GetComponents(x);
  step.GetComponents(s);
  double largest = 0.0;
  for (int i = 0; i < ComponentCount(); ++i) {
    // The divisor is at least 1, so small components are judged by absolute step: a step of 0.001
    // on 0.01 gives 0.001, as does a step of 1 on 1000.
    const double relative = std::fabs(s[i]) / std::fmax(std::fabs(x[i]), 1.0);
    // A component that is not a number makes the whole step so.
    if (relative > largest || std::isnan(relative)) largest = relative;
  }
  return largest;
}

double CFitPrimitive::PolakRibiere(const CFitPrimitive& gOld) const {
  assert(gOld.ComponentCount() == ComponentCount());
  double g[kMaxComponents];
  double old[kMaxComponents];
  GetComponents(g);
  gOld.GetComponents(old);
  double numerator = 0.0;
  double denominator = 0.0;
  for (int i = 0; i < ComponentCount(); ++i) {
    numerator += (g[i] - old[i]) * g[i];
    denominator += old[i] * old[i];
  }
  // With g = (3, 0) and old = (1, 2) this is 6 / 5 = 1.2. An old gradient of zero gives a quotient
  // that is not finite, which the caller's comparison with kBig turns into a failed fit.
  return numerator / denominator;
}

bool CFitPrimitive::BeginFit(const CPointList& points, const double& tolerance,
                             const int& startFlag) {
  // Every comparison with NaN is false, so the loop condition r > tolerance would end the fit at
  // once and pass the start off as a result.
  if (std::isnan(tolerance)) return false;
  if (points.GetCount() < 1 || points.GetCount() < GetParameterCount()) return false;
  if (!HasFinitePoints(points)) return false;
  if (points.GetCount() > kSubsampleAbove) {
    CPointList subsample;
    SubsamplePoints(subsample, points);
    // The return value is not used; IsValid below decides whether the components can serve as a
    // start. startFlag is passed on, so the start estimate, if wanted, is made from the subsample.
    Fit(subsample, tolerance, startFlag);
    ReleaseSharedPoints(subsample);
  } else if (startFlag == 0 && !StartEstimate(points)) {
    return false;
  }
  return IsValid();
}

double CFitPrimitive::FinishFit(const CPointList& points) const {
  if (!IsValid()) return kFitFailed;
  const double deviation = StandardDeviation(points);
  return std::isfinite(deviation) ? deviation : kFitFailed;
}

double CFitPrimitive::StandardDeviation(const CPointList& points) const {
  const double n = points.GetCount();
  const double k = GetParameterCount();
  const double residual = Residual(points);
  // Scales the residual by n / (n - k), for 10 points and 4 parameters by 10 / 6. With n equal to
  // k the divisor would be zero, so the plain root is taken.
  return n > k ? std::sqrt(residual * n / (n - k)) : std::sqrt(residual);
}

double CFitPrimitive::ResidualAlong(const CPointList& points, const CFitPrimitive& direction,
                                    double u, CFitPrimitive& trial) const {
  trial.AddScaledNormalized(*this, direction, u);
  return trial.Residual(points);
}

void SubsamplePoints(CPointList& out, const CPointList& in) {
  int32_t position = 1;
  for (CPointList::Position p = in.GetHeadPosition(); p != nullptr; ++position) {
    CPoint3* point = in.GetNext(p);
    // Takes points 1, 100, 200 and so on: 250 points give 3. The list receives the same pointers
    // that `in` holds.
    if (position == 1 || position % 100 == 0) out.AddTail(point);
  }
}

void ReleaseSharedPoints(CPointList& list) {
  while (!list.IsEmpty()) list.RemoveHead();
}

// --- The conjugate-gradient fit ------------------------------------------------------------------

// The root level's fit: Polak-Ribière conjugate gradients with Brent's line minimisation.

namespace {

constexpr int kBrentIterations = 200;
constexpr int kBracketEvaluations = 1000;
constexpr double kGolden = 0.38196601;
constexpr double kStallStep = 3e-8;

}  // namespace

double CFitPrimitive::FitConjugateGradient(const CPointList& points, const double& tolerance,
                                           const int& startFlag) {
  if (!BeginFit(points, tolerance, startFlag)) return kFitFailed;
  const std::unique_ptr<CFitPrimitive> g = NewInstance();
  const std::unique_ptr<CFitPrimitive> gOld = NewInstance();
  const std::unique_ptr<CFitPrimitive> trial = NewInstance();
  const std::unique_ptr<CFitPrimitive> h = NewInstance();
  Gradient(points, *g);
  gOld->Assign(*g);
  h->Assign(*g);
  // Reset only after BeginFit, because a subsample fit inside it can run this same method and
  // leave a count behind.
  stallCount_ = 0;
  bool failed = false;
  {
    FitProgress progress(GetParameterCount(), FitProgress::kConjugateGradientFloor);
    double r = g->Norm();
    for (int iteration = 1; r > tolerance; ++iteration) {
      // Neither limit counts as a failure: the values reached so far go on to FinishFit.
      if (iteration > kIterationLimit || stallCount_ >= GetParameterCount()) break;
      progress.Update(iteration, r, tolerance);
      if (!(r <= kBig)) {
        failed = true;
        break;
      }
      LineMinimize(points, *h, tolerance, *trial);
      Gradient(points, *g);
      const double gamma = g->PolakRibiere(*gOld);
      // The comparisons are negated so that NaN fails them too.
      if (!(Norm() <= kBig) || !(g->Norm() <= kBig) || !(gamma <= kBig)) {
        failed = true;
        break;
      }
      h->AddScaled(*g, *h, gamma);
      ProjectConstraints(*h);
      // A direction that is too short or NaN after the projection is replaced by the plain
      // gradient, which restarts the conjugate sequence.
      if (!(h->Norm() > tolerance)) h->Assign(*g);
      gOld->Assign(*g);
      r = g->Norm();
    }
  }
  return failed ? kFitFailed : FinishFit(points);
}

bool CFitPrimitive::BracketMinimum(const CPointList& points, const CFitPrimitive& direction,
                                   double& low, double& middle, double& high, double& middleValue,
                                   CFitPrimitive& trial) const {
  // The direction is the gradient, not its negative, so descent lies at negative offsets. c < b <
  // a holds throughout, with b midway. For a minimum at -0.32 two shifts lead from (-0.2, -0.1, 0)
  // to (-0.4, -0.3, -0.2), where b is lowest.
  double a = 0.0;
  double b = -0.1;
  double c = -0.2;
  double h = 0.1;
  double fa = Residual(points);
  double fb = ResidualAlong(points, direction, b, trial);
  double fc = ResidualAlong(points, direction, c, trial);
  int evaluations = 3;
  int shifts = 0;
  int doublings = 0;
  bool found = false;
  for (;;) {
    if (fb <= fc && fb <= fa) {
      found = true;
      break;
    }
    // A residual that keeps falling along the line (or is not a number) would let the search run
    // on for ever: it stops once an end passes the overflow bound.
    if (!(std::fabs(a) <= kBig && std::fabs(c) <= kBig) || evaluations >= kBracketEvaluations)
      break;
    if (fb <= fa) {
      a = b;
      fa = fb;
      b = c;
      fb = fc;
      c -= h;
      fc = ResidualAlong(points, direction, c, trial);
    } else {
      c = b;
      fc = fb;
      b = a;
      fb = fa;
      a += h;
      fa = ResidualAlong(points, direction, a, trial);
    }
    ++evaluations;
    if (++shifts % 4 == 0) {
      h *= 2.0;
      ++doublings;
      c = b - h;
      a = b + h;
      fc = ResidualAlong(points, direction, c, trial);
      fa = ResidualAlong(points, direction, a, trial);
      evaluations += 2;
      // From the eighth doubling on (h = 25.6) the low end counts as no better than b, so the
      // bracket is accepted as soon as fb <= fa.
      if (doublings >= 8) fc = fb;
    }
  }
  // The last triple is returned even when no minimum was bracketed, and LineMinimize searches it
  // all the same.
  low = c;
  middle = b;
  high = a;
  middleValue = fb;
  return found;
}

void CFitPrimitive::LineMinimize(const CPointList& points, const CFitPrimitive& direction,
                                 double tolerance, CFitPrimitive& trial) {
  if (!HasFiniteComponents(direction)) {
    ++stallCount_;
    return;
  }
  double low;
  double middle;
  double high;
  double middleValue;
  BracketMinimum(points, direction, low, middle, high, middleValue, trial);

  // Brent's method on [low, high] from the middle of the triple.
  double a = low;
  // Here a is the lower end and b the upper, the reverse of BracketMinimum. x is the best offset
  // so far, w the second best and v the earlier w.
  double b = high;
  double x = middle;
  double w = middle;
  double v = middle;
  double fx = middleValue;
  double fw = middleValue;
  double fv = middleValue;
  double d = 0.0;
  double e = 0.0;
  for (int iteration = 0; iteration < kBrentIterations; ++iteration) {
    const double xm = 0.5 * (a + b);
    const double tol1 = tolerance * std::fabs(x) + 1e-20;
    const double tol2 = 2.0 * tol1;
    // True once both ends lie within tol2 of x. The 1e-20 keeps tol1 above zero when x is 0.
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
    bool golden = true;
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      const double previousE = e;
      e = d;
      // Written as the conditions for taking the parabola, so that a value that is not a number
      // takes the golden section.
      if (std::fabs(p) < std::fabs(0.5 * q * previousE) && p > q * (a - x) && p < q * (b - x)) {
        // The parabola's step is taken only inside the interval and when shorter than half the
        // step before last, which forces the steps to shrink.
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
        golden = false;
      }
    }
    if (golden) {
      // Steps into the longer part: for a = -0.4, b = -0.2, x = -0.25, e is -0.15 and d about
      // -0.057.
      e = x >= xm ? a - x : b - x;
      d = kGolden * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + std::copysign(tol1, d);
    const double fu = ResidualAlong(points, direction, u, trial);
    if (fu <= fx) {
      if (u >= x) {
        a = x;
      } else {
        b = x;
      }
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      if (u < x) {
        a = u;
      } else {
        b = u;
      }
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  AddScaledNormalized(*this, direction, x);
  // Only successive short steps add up; one longer step starts the count again.
  stallCount_ = std::fabs(x) < kStallStep ? stallCount_ + 1 : 0;
}
