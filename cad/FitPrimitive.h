#pragma once
// The fit primitives' shared interface and the three minimisers written once against it.
//
// Every geometric primitive the CAD module fits to measured points (line, plane, circle,
// cylinder, fixed-axis cylinder, cone, sphere) is also a point of its own parameter space: its
// numbers in a fixed order (the first stored vector, the second stored vector, the scalar, as
// far as the class has them; at most seven). A gradient, a search direction or a step is simply
// another object of the same class holding that vector. The interface has three levels:
//   CFitPrimitive         vector operations, residual, gradient, start estimate; its fit is the
//                         Polak-Ribière conjugate-gradient fit (fixed-axis cylinder, cone)
//   CMatrixFitPrimitive   + square matrices over the parameters; its fit is the quasi-Newton
//                         (BFGS) fit with a backtracking line search (line, plane, circle,
//                         cylinder)
//   CHessianFitPrimitive  + a curvature matrix and a Newton step; its fit runs quasi-Newton and
//                         then Newton iterations (sphere)
// Every fit hands over to the conjugate-gradient fit when it ends without meeting the tolerance.
//
// Fit(points, tolerance, startFlag) returns the standard deviation of the fit, or kFitFailed
// (the largest double) when there is no fit; on return the primitive holds the parameters
// reached. With startFlag non-zero the current parameters are the start, otherwise the class's
// start estimate. The fits are unit-free: they work in the units of the points.
//
// A fit refuses (kFitFailed, at once) a point list with fewer points than GetParameterCount(),
// one holding a coordinate that is not a finite number, a tolerance that is not a number, and a
// start that IsValid rejects; it also fails when its parameters end up invalid. Every test of a
// value against a limit is written so that a value that is not a number fails it, and every loop
// is bounded, so a fit ends on every input.
//
// Above 5000 points a fit first runs on a subsample of about one point in a hundred, whose
// result is the start on the whole list. Fits report through the program's progress reporter:
// one step from 0 to 100 per minimiser run, positions clamped to that range and never falling
// within a run. Single-threaded; a fit changes only the primitive it runs on and its own work
// objects, and reads the points only.
#include <cfloat>
#include <cstdint>
#include <memory>

#include "foundation/CPointList.h"

// The result of a fit that failed.
inline constexpr double kFitFailed = DBL_MAX;

class CFitPrimitive;

// A square matrix over a parameter space of k ≤ 7 components: element (i, j) stands for
// component j of row i.
class FitMatrix {
 public:
  static constexpr int kMaxSize = 7;

  // A k × k matrix of zeros; k must be 1 to 7.
  explicit FitMatrix(int k);

  int Size() const { return size_; }
  double& At(int i, int j) { return values_[i * kMaxSize + j]; }
  double At(int i, int j) const { return values_[i * kMaxSize + j]; }

 private:
  int size_;
  double values_[kMaxSize * kMaxSize] = {};
};

class CFitPrimitive {
 public:
  // Components of the largest parameter space.
  static constexpr int kMaxComponents = FitMatrix::kMaxSize;
  // sqrt(FLT_MAX / 3): values above it count as an overflow in the conjugate-gradient fit and
  // the Newton phase.
  static constexpr double kBig = 1.0650232339226671e19;
  // Lists longer than this are first fitted on their subsample.
  static constexpr int32_t kSubsampleAbove = 5000;
  // Iteration limits of the quasi-Newton and conjugate-gradient fits.
  static constexpr int kIterationLimit = 1000;

  virtual ~CFitPrimitive() = default;

  // --- The interface, in its order ------------------------------------------------------------

  // The fit of the object's level (see above). The root level's is FitConjugateGradient.
  virtual double Fit(const CPointList& points, const double& tolerance, const int& startFlag);
  // A new default-constructed object of the same class.
  virtual std::unique_ptr<CFitPrimitive> NewInstance() const = 0;
  // The mean of the squared distances of the points from the primitive (the list is not empty).
  virtual double Residual(const CPointList& points) const = 0;
  // Writes into g the gradient of Residual over the components, projected onto the class's
  // constraints (the fixed-axis cylinder and the cone write vectors of their own, see there).
  virtual void Gradient(const CPointList& points, CFitPrimitive& g) const = 0;
  // Sets the parameters to a start computed from the points → false when the points give no
  // usable start (the parameters are then as far as the estimate got).
  virtual bool StartEstimate(const CPointList& points) = 0;
  // Whether the parameters can be fitted from: every component a finite number and, for classes
  // with a unit vector, that vector longer than FLT_MIN.
  virtual bool IsValid() const;
  // The size used by every test of the fits: the sum of the lengths of the vector parts plus
  // the magnitude of the scalar (classes may say otherwise).
  virtual double Norm() const = 0;
  // this = a + s·b component-wise, then the class's unit vector divided by its length (left as
  // it is when that length is 0 or not finite).
  virtual void AddScaledNormalized(const CFitPrimitive& a, const CFitPrimitive& b, double s) = 0;
  // this = a + s·b component-wise.
  virtual void AddScaled(const CFitPrimitive& a, const CFitPrimitive& b, double s);
  // The count the progress threshold, the step bound, the stall limit and the degrees of
  // freedom of the standard deviation use (not the number of geometric degrees of freedom).
  virtual int GetParameterCount() const = 0;
  virtual void Assign(const CFitPrimitive& other);
  virtual void Scale(const double& s);
  // dst = a − b component-wise.
  virtual void Difference(CFitPrimitive& dst, const CFitPrimitive& a, const CFitPrimitive& b) const;
  virtual double Dot(const CFitPrimitive& other) const;
  // max over i of |step_i| / max(|this_i|, 1).
  virtual double MaxRelativeStep(const CFitPrimitive& step) const;
  // ((this − gOld)·this) / (gOld·gOld), this being the new gradient.
  virtual double PolakRibiere(const CFitPrimitive& gOld) const;
  // Removes from a direction what would leave the constraints or not change the geometry.
  virtual void ProjectConstraints(CFitPrimitive& direction) const = 0;

  // --- Components ----------------------------------------------------------------------------

  // k, the number of components (4 to 7).
  virtual int ComponentCount() const = 0;
  // Copies the k components out, in their order.
  virtual void GetComponents(double* out) const = 0;
  // Sets the k components from in.
  virtual void SetComponents(const double* in) = 0;

  // --- The root level's fit and its line minimisation -----------------------------------------

  // Polak-Ribière conjugate gradients with an exact line minimisation along each direction;
  // ends at a gradient norm ≤ tolerance, after 1000 iterations or when as many line
  // minimisations in a row as the parameter count moved by less than 3e-8 → the standard
  // deviation. kFitFailed on an overflow (the residual's gradient norm, the parameters' norm or
  // the Polak-Ribière factor above kBig), the parameters those of the last step.
  double FitConjugateGradient(const CPointList& points, const double& tolerance,
                              const int& startFlag);
  // Moves the primitive to the minimum of its residual along the line this + u·direction (each
  // point of it made by AddScaledNormalized into trial): brackets a minimum, refines it with
  // Brent's method (at most 200 iterations) and counts a stall when the best u is below 3e-8.
  void LineMinimize(const CPointList& points, const CFitPrimitive& direction, double tolerance,
                    CFitPrimitive& trial);
  // u-values low < middle < high with f(middle) ≤ f(low) and f(middle) ≤ f(high), the search
  // starting at 0, −0.1, −0.2 and doubling its step after every fourth shift → true. The search
  // gives up once an end passes kBig or after 1000 evaluations, returning the triple it holds
  // → false.
  bool BracketMinimum(const CPointList& points, const CFitPrimitive& direction, double& low,
                      double& middle, double& high, double& middleValue,
                      CFitPrimitive& trial) const;
  // With N points and k = GetParameterCount(): sqrt(Residual) when N = k, else
  // sqrt(Residual·N/(N − k)); N ≥ k.
  double StandardDeviation(const CPointList& points) const;

  // Line minimisations in a row that moved by less than 3e-8.
  int32_t GetStallCount() const { return stallCount_; }

 protected:
  CFitPrimitive() = default;
  CFitPrimitive(const CFitPrimitive&) = default;
  CFitPrimitive& operator=(const CFitPrimitive&) = default;

  // The start every fit shares: refuses unusable points and tolerances, fits the subsample of a
  // long list (whose parameters become the start) or runs the start estimate when startFlag is
  // 0, and checks IsValid → false when the fit must return kFitFailed.
  bool BeginFit(const CPointList& points, const double& tolerance, const int& startFlag);
  // The result of a fit that ran: StandardDeviation, or kFitFailed when the parameters are not
  // valid or the deviation is not finite.
  double FinishFit(const CPointList& points) const;
  // Residual of the point this + u·direction, built in trial.
  double ResidualAlong(const CPointList& points, const CFitPrimitive& direction, double u,
                       CFitPrimitive& trial) const;

 private:
  int32_t stallCount_ = 0;
};

class CMatrixFitPrimitive : public CFitPrimitive {
 public:
  // The quasi-Newton fit: BFGS on the inverse Hessian with a backtracking line search, a
  // line minimisation along the direction and a fresh matrix when the search fails or the step
  // is below the tolerance, at most 1000 iterations; when it ends above the tolerance the
  // conjugate-gradient fit goes on from where it stopped.
  double Fit(const CPointList& points, const double& tolerance, const int& startFlag) override;

  // A k × k matrix of zeros.
  virtual std::unique_ptr<FitMatrix> NewMatrix() const;
  // The Frobenius norm.
  virtual double MatrixNorm(const FitMatrix& m) const;
  virtual void SetIdentity(FitMatrix& m) const;
  // The BFGS update of the inverse Hessian h for the step and the change of gradient dg; hdg,
  // u1 and u2 are work vectors, dg is overwritten. Skipped when (dg·step)² is not above
  // 1e-15·max((dg·dg)(step·step), 1).
  virtual void UpdateInverseHessian(FitMatrix& h, const CFitPrimitive& step, CFitPrimitive& dg,
                                    CFitPrimitive& hdg, CFitPrimitive& u1, CFitPrimitive& u2) const;
  // dst_i = (row i of m)·v.
  virtual void MultiplyMatrix(CFitPrimitive& dst, const FitMatrix& m, const CFitPrimitive& v) const;
  // m_ij += s·v_i·v_j.
  virtual void AddOuterProduct(FitMatrix& m, const double& s, const CFitPrimitive& v) const;

  // Backtracking along p from this (the current point, residual fold, gradient g): p is first
  // scaled down to stepMax, then steps of 1, and of quadratic and cubic models of the residual,
  // are tried until one decreases the residual enough (this moves there, fnew its residual) or
  // the step falls below 1e-7 relative to the parameters, or 100 steps were tried (this stays;
  // check is set). check is also set when the cubic model had no real root.
  void LineSearch(const CPointList& points, double fold, const CFitPrimitive& g, CFitPrimitive& p,
                  double& fnew, double stepMax, bool& check, CFitPrimitive& trial);
  // xi = −(h·g), projected onto the constraints.
  void QuasiNewtonDirection(const FitMatrix& h, const CFitPrimitive& g, CFitPrimitive& xi) const;

 protected:
  // The state of a quasi-Newton run (Fit, and the first phase of the Hessian level's fit).
  struct QuasiNewtonRun {
    // The inverse-Hessian estimate and the vectors, each an object of the primitive's class.
    struct Vectors {
      std::unique_ptr<FitMatrix> h;
      std::unique_ptr<CFitPrimitive> xold, step, g, gOld, dg, work, u1, u2, xi;
    } v;
    double fold = 0.0;     // the residual at the current point
    double stepMax = 0.0;  // the longest step of a line search
  };
  // A run from the current point: fold its residual, g its gradient, h the identity, xi = −g,
  // stepMax 100 × max(Norm(), GetParameterCount()).
  QuasiNewtonRun StartQuasiNewton(const CPointList& points);
  // The restart after a failed search or a step within the tolerance: a line minimisation
  // along xi, then fold, g and the identity anew, gOld the previous gradient, xi = −g, and step
  // the move since xold.
  void RestartQuasiNewton(const CPointList& points, const double& tolerance, QuasiNewtonRun& run);
  // After a successful search: gOld the previous gradient, g the new one → its norm; when that
  // is above the tolerance the BFGS update of h and the new direction xi.
  double AdvanceQuasiNewton(const CPointList& points, const double& tolerance,
                            QuasiNewtonRun& run);
};

class CHessianFitPrimitive : public CMatrixFitPrimitive {
 public:
  // FitExtended.
  double Fit(const CPointList& points, const double& tolerance, const int& startFlag) override;
  // At most 250 quasi-Newton iterations; when they end by a failed restart and the gradient
  // norm still exceeds the tolerance, at most 250 Newton iterations on the curvature matrix;
  // then the conjugate-gradient fit when the tolerance is not met. kFitFailed on an overflow in
  // the Newton phase.
  double FitExtended(const CPointList& points, const double& tolerance, const int& startFlag);

  // Solves m·t = −g → false, t = −g, when m is singular (a pivot of magnitude 1e-12 or less).
  virtual bool NewtonDirection(CFitPrimitive& t, const CFitPrimitive& g,
                               const FitMatrix& m) const = 0;
  // The gradient and the curvature matrix the Newton phase uses.
  virtual void GradientAndHessian(const CPointList& points, CFitPrimitive& g,
                                  FitMatrix& m) const = 0;
};

// Appends to out the first point of in and every point whose position (from 1) is a multiple
// of 100. The points stay in's: out must be emptied with ReleaseSharedPoints, never RemoveAll.
void SubsamplePoints(CPointList& out, const CPointList& in);
// Empties a list whose points belong to another list, without deleting them.
void ReleaseSharedPoints(CPointList& list);
