// The Hessian level's fit: a quasi-Newton phase, then Newton steps on the curvature matrix.
#include <cmath>

#include "cad/FitGeometry.h"
#include "cad/FitPrimitive.h"
#include "cad/FitProgress.h"

namespace {

constexpr int kPhaseIterations = 250;
// The Newton phase reports its first iterations at the position 10, as the fits do below their
// parameter count.
constexpr int kNewtonProgressThreshold = 15;

}  // namespace

double CHessianFitPrimitive::Fit(const CPointList& points, const double& tolerance,
                                 const int& startFlag) {
  return FitExtended(points, tolerance, startFlag);
}

double CHessianFitPrimitive::FitExtended(const CPointList& points, const double& tolerance,
                                         const int& startFlag) {
  if (!BeginFit(points, tolerance, startFlag)) return kFitFailed;
  QuasiNewtonRun run = StartQuasiNewton(points);
  auto& [h, xold, step, g, gOld, dg, work, u1, u2, xi] = run.v;
  double& fold = run.fold;
  const double stepMax = run.stepMax;
  double b = g->Norm();
  bool ok = true;
  double position;
  {
    // First phase: quasi-Newton without the ratio test; a restart whose step stays within the
    // tolerance hands over to the Newton phase.
    FitProgress progress(GetParameterCount(), FitProgress::kQuasiNewtonFloor);
    for (int iteration = 1; b > tolerance; ++iteration) {
      if (iteration > kPhaseIterations) break;
      if (!std::isfinite(fold) || !std::isfinite(b)) break;
      progress.Update(iteration, b, tolerance);
      xold->Assign(*this);
      bool check;
      double fnew;
      LineSearch(points, fold, *g, *xi, fnew, stepMax, check, *work);
      fold = fnew;
      Difference(*step, *this, *xold);
      if (check || step->Norm() <= tolerance) {
        RestartQuasiNewton(points, tolerance, run);
        if (!(step->Norm() > tolerance)) {
          ok = false;
          break;
        }
      } else {
        b = AdvanceQuasiNewton(points, tolerance, run);
      }
    }
    position = progress.Position();
  }

  if (!ok) {
    if (g->Norm() <= tolerance) {
      b = 0.0;
    } else {
      // Second phase: Newton steps on the curvature matrix.
      const std::unique_ptr<FitMatrix> m = NewMatrix();
      const std::unique_ptr<CFitPrimitive> t = NewInstance();
      FitProgress progress(kNewtonProgressThreshold, FitProgress::kQuasiNewtonFloor, position);
      b = g->Norm();
      for (int iteration = 1; b > tolerance; ++iteration) {
        if (iteration > kPhaseIterations) break;
        progress.Update(iteration, b, tolerance);
        if (!(b <= kBig)) return kFitFailed;
        GradientAndHessian(points, *g, *m);
        if (!(g->Norm() <= kBig) || !(MatrixNorm(*m) <= kBig)) return kFitFailed;
        bool check = true;
        if (NewtonDirection(*t, *g, *m)) {
          double fnew;
          LineSearch(points, fold, *g, *t, fnew, stepMax, check, *work);
          if (!check) fold = fnew;
        }
        if (check) {
          LineMinimize(points, *t, tolerance, *work);
          fold = Residual(points);
          SetIdentity(*h);
        }
        b = g->Norm();
      }
    }
  }
  if (b <= tolerance) return FinishFit(points);
  return FitConjugateGradient(points, tolerance, 1);
}
