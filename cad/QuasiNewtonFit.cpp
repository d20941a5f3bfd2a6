// The matrix level's fit: quasi-Newton (BFGS) with a backtracking line search.
#include <cmath>

#include "cad/FitGeometry.h"
#include "cad/FitPrimitive.h"
#include "cad/FitProgress.h"

namespace {

constexpr int kLineSearchSteps = 100;

// Whether every element of the matrix is a finite number.
bool IsFiniteMatrix(const FitMatrix& m) {
  for (int i = 0; i < m.Size(); ++i)
    for (int j = 0; j < m.Size(); ++j)
      if (!std::isfinite(m.At(i, j))) return false;
  return true;
}

}  // namespace

std::unique_ptr<FitMatrix> CMatrixFitPrimitive::NewMatrix() const {
  return std::make_unique<FitMatrix>(ComponentCount());
}

double CMatrixFitPrimitive::MatrixNorm(const FitMatrix& m) const {
  double sum = 0.0;
  for (int i = 0; i < m.Size(); ++i)
    for (int j = 0; j < m.Size(); ++j) sum += m.At(i, j) * m.At(i, j);
  return std::sqrt(sum);
}

void CMatrixFitPrimitive::SetIdentity(FitMatrix& m) const {
  for (int i = 0; i < m.Size(); ++i)
    for (int j = 0; j < m.Size(); ++j) m.At(i, j) = i == j ? 1.0 : 0.0;
}

// The product is complete in y before dst is written, so dst may be v itself. The matrix size must
// not exceed kMaxComponents.
void CMatrixFitPrimitive::MultiplyMatrix(CFitPrimitive& dst, const FitMatrix& m,
                                         const CFitPrimitive& v) const {
  double x[kMaxComponents];
  double y[kMaxComponents];
  v.GetComponents(x);
  for (int i = 0; i < m.Size(); ++i) {
    double sum = 0.0;
    for (int j = 0; j < m.Size(); ++j) sum += m.At(i, j) * x[j];
    y[i] = sum;
  }
  dst.SetComponents(y);
}

void CMatrixFitPrimitive::AddOuterProduct(FitMatrix& m, const double& s,
                                          const CFitPrimitive& v) const {
  double x[kMaxComponents];
  v.GetComponents(x);
  for (int i = 0; i < m.Size(); ++i)
    for (int j = 0; j < m.Size(); ++j) m.At(i, j) += s * x[i] * x[j];
}

// BFGS update: adds step·stepᵀ/fac − hdg·hdgᵀ/fae + fae·u·uᵀ with u = step/fac − hdg/fae. dg comes
// in as the gradient change and is overwritten with u; hdg, u1 and u2 are scratch. In one
// dimension H = 1, step = 2 and dg = 4 give fac = 8, fae = 16, u = 0 and H = 1 + 0.5 − 1 = 0.5,
// which is step/dg, the inverse curvature.
void CMatrixFitPrimitive::UpdateInverseHessian(FitMatrix& h, const CFitPrimitive& step,
                                               CFitPrimitive& dg, CFitPrimitive& hdg,
                                               CFitPrimitive& u1, CFitPrimitive& u2) const {
  MultiplyMatrix(hdg, h, dg);
  const double fac = dg.Dot(step);
  const double fae = dg.Dot(hdg);
  const double sumdg = dg.Dot(dg);
  const double sumxi = step.Dot(step);
  // Keeps the matrix as it is when step and gradient change are nearly perpendicular or tiny,
  // since 1 / fac would blow up; a NaN leaves here too.
  if (!(fac * fac > 1e-15 * std::fmax(sumdg * sumxi, 1.0))) return;
  u1.Assign(step);
  u1.Scale(1.0 / fac);
  u2.Assign(hdg);
  u2.Scale(1.0 / fae);
  Difference(dg, u1, u2);
  AddOuterProduct(h, 1.0 / fac, step);
  AddOuterProduct(h, -1.0 / fae, hdg);
  AddOuterProduct(h, fae, dg);
  // A vanishing dg·H·dg divides by zero: start the matrix afresh rather than carry the result.
  if (!IsFiniteMatrix(h)) SetIdentity(h);
}

void CMatrixFitPrimitive::QuasiNewtonDirection(const FitMatrix& h, const CFitPrimitive& g,
                                               CFitPrimitive& xi) const {
  MultiplyMatrix(xi, h, g);
  xi.Scale(-1.0);
  ProjectConstraints(xi);
}

// Backtracks from the full step along p until the residual has dropped enough, and moves this
// object only then. check is true when the step became too short or the passes ran out, this
// object unmoved, and also once a cubic had no real minimum, even if a shorter step was accepted
// later. fnew is the residual of the last trial, accepted or not; p is shortened in place when
// longer than stepMax.
void CMatrixFitPrimitive::LineSearch(const CPointList& points, double fold, const CFitPrimitive& g,
                                     CFitPrimitive& p, double& fnew, double stepMax, bool& check,
                                     CFitPrimitive& trial) {
  check = false;
  const double length = p.Norm();
  if (length > stepMax) p.Scale(stepMax / length);
  const double slope = p.Dot(g);
  const double alamin = 1e-7 / MaxRelativeStep(p);
  double alam = 1.0;
  double alam2 = 0.0;
  double f2 = 0.0;
  double tmplam = 0.0;
  for (int pass = 0;; ++pass) {
    trial.AddScaledNormalized(*this, p, alam);
    const double f = trial.Residual(points);
    fnew = f;
    if (!(alam >= alamin) || pass >= kLineSearchSteps) {
      check = true;
      return;
    }
    if (f <= fold + 1e-4 * alam * slope) {
      Assign(trial);
      return;
    }
    if (alam == 1.0) {
      // Minimum of the parabola through fold, slope and f: fold = 10, slope = −4 and f = 12 give 4
      // / 12 ≈ 0.33.
      tmplam = -slope / (2.0 * (f - fold - slope));
    } else {
      const double rhs1 = f - fold - alam * slope;
      const double rhs2 = f2 - fold - alam2 * slope;
      const double a = (rhs1 / (alam * alam) - rhs2 / (alam2 * alam2)) / (alam - alam2);
      const double b =
          (-alam2 * rhs1 / (alam * alam) + alam * rhs2 / (alam2 * alam2)) / (alam - alam2);
      if (a == 0.0) {
        tmplam = -slope / (2.0 * b);
      } else {
        const double disc = b * b - 3.0 * a * slope;
        if (disc < 0.0) {
          check = true;
        } else {
          tmplam = (-b + std::sqrt(disc)) / (3.0 * a);
        }
        if (!(tmplam <= 0.5 * alam)) tmplam = 0.5 * alam;
      }
    }
    alam2 = alam;
    f2 = f;
    // Never cuts to less than a tenth at once; a NaN residual on the first pass lands on that
    // tenth.
    alam = tmplam > 0.1 * alam ? tmplam : 0.1 * alam;
  }
}

CMatrixFitPrimitive::QuasiNewtonRun CMatrixFitPrimitive::StartQuasiNewton(
    const CPointList& points) {
  QuasiNewtonRun run;
  QuasiNewtonRun::Vectors& v = run.v;
  v.h = NewMatrix();
  for (std::unique_ptr<CFitPrimitive>* p :
       {&v.xold, &v.step, &v.g, &v.gOld, &v.dg, &v.work, &v.u1, &v.u2, &v.xi})
    *p = NewInstance();
  run.fold = Residual(points);
  Gradient(points, *v.g);
  SetIdentity(*v.h);
  v.xi->Assign(*v.g);
  v.xi->Scale(-1.0);
  const double norm = Norm();
  run.stepMax = 100.0 * (norm > GetParameterCount() ? norm : GetParameterCount());
  return run;
}

// Drops the gathered curvature: minimises along the old xi, then starts again from the identity
// and the plain downhill direction. xi must be used before it is reset, and step spans everything
// since xold, the line search included.
void CMatrixFitPrimitive::RestartQuasiNewton(const CPointList& points, const double& tolerance,
                                             QuasiNewtonRun& run) {
  QuasiNewtonRun::Vectors& v = run.v;
  LineMinimize(points, *v.xi, tolerance, *v.work);
  run.fold = Residual(points);
  SetIdentity(*v.h);
  v.gOld->Assign(*v.g);
  Gradient(points, *v.g);
  v.xi->Assign(*v.g);
  v.xi->Scale(-1.0);
  Difference(*v.step, *this, *v.xold);
}

// Needs step already set and the previous gradient still in g. Once the norm is within tolerance,
// or NaN, matrix and direction are left alone because Fit's loop ends.
double CMatrixFitPrimitive::AdvanceQuasiNewton(const CPointList& points, const double& tolerance,
                                               QuasiNewtonRun& run) {
  QuasiNewtonRun::Vectors& v = run.v;
  v.gOld->Assign(*v.g);
  Gradient(points, *v.g);
  const double b = v.g->Norm();
  if (b > tolerance) {
    Difference(*v.dg, *v.g, *v.gOld);
    UpdateInverseHessian(*v.h, *v.step, *v.dg, *v.work, *v.u1, *v.u2);
    QuasiNewtonDirection(*v.h, *v.g, *v.xi);
  }
  return b;
}

double CMatrixFitPrimitive::Fit(const CPointList& points, const double& tolerance,
                                const int& startFlag) {
  if (!BeginFit(points, tolerance, startFlag)) return kFitFailed;
  QuasiNewtonRun run = StartQuasiNewton(points);
  auto& [h, xold, step, g, gOld, dg, work, u1, u2, xi] = run.v;
  double& fold = run.fold;
  const double stepMax = run.stepMax;
  double b = g->Norm();
  double a = b;
  {
    FitProgress progress(GetParameterCount(), FitProgress::kQuasiNewtonFloor);
    for (int iteration = 1; b > tolerance; ++iteration) {
      // A restart that barely moved while the gradient is at least ten times larger ends the loop:
      // a = 1e-8 and b = 1e-5 with tolerance 1e-6, for example.
      if (a <= tolerance && a / b <= 0.1) break;
      if (iteration > kIterationLimit) break;
      // An overflowing residual or gradient leaves nothing to search along; the
      // conjugate-gradient fit then reports the overflow.
      if (!std::isfinite(fold) || !std::isfinite(b)) break;
      progress.Update(iteration, b, tolerance);
      xold->Assign(*this);
      bool check;
      double fnew;
      LineSearch(points, fold, *g, *xi, fnew, stepMax, check, *work);
      fold = fnew;
      Difference(*step, *this, *xold);
      // With check true the step norm is not taken here and fold may belong to a rejected trial;
      // the restart renews fold and step.
      if (check || (a = step->Norm()) <= tolerance) {
        RestartQuasiNewton(points, tolerance, run);
        a = step->Norm();
        b = g->Norm();
      } else {
        b = AdvanceQuasiNewton(points, tolerance, run);
      }
    }
  }
  if (b <= tolerance) return FinishFit(points);
  // Reached by every early exit, and by a NaN gradient norm, which ends the loop without being
  // within tolerance.
  return FitConjugateGradient(points, tolerance, 1);
}
