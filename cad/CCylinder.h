#pragma once
// CCylinder: an unbounded circular cylinder as a fit primitive of the matrix level (class
// record "CCylinder", schema 1): point of the axis c, unit axis direction a, radius r; (0, 0, 0),
// (0, 0, 1), 0 by default. Components: c x, y, z, a x, y, z, r; GetParameterCount 5.
//
// Residual: the mean of d² with d = |(p − c) × a| − r, and the largest double as soon as one
// |d| exceeds sqrt(DBL_MAX) (or while the axis is no direction). The start estimate keeps the
// axis the cylinder holds: a caller that wants another axis than (0, 0, 1) sets it before the
// fit. Stored as the axis point (a CPoint3) and the radius; the axis is not stored, a loaded
// object keeps its own.
#include "cad/FitPrimitive.h"
#include "foundation/CPoint3.h"
#include "platform/Archive.h"
#include "surface/mesh/Vector3d.h"

class CCylinder : public CObject, public CMatrixFitPrimitive {
 public:
  CCylinder();
  CCylinder(const CCylinder&) = default;
  CCylinder& operator=(const CCylinder&) = default;
  ~CCylinder() override = default;

  CPoint3 point;
  CPoint3 axis;
  double radius = 0.0;

  std::unique_ptr<CFitPrimitive> NewInstance() const override;
  double Residual(const CPointList& points) const override;
  // With e = c − p, w = e × a, ρ = |w|: radius part Σ(r − ρ), point part Σ(ρ − r)·a × (w/ρ),
  // axis part Σ(ρ − r)·(w/ρ) × e, times 2/N, projected. A point on the axis (ρ = 0) adds only
  // its radius term.
  void Gradient(const CPointList& points, CFitPrimitive& g) const override;
  // A default CFixedAxisCylinder about the cylinder's axis, fitted by conjugate gradients
  // (tolerance 0.001, its own start), gives the axis point and the radius. False when the axis
  // is no direction or that fit fails.
  bool StartEstimate(const CPointList& points) override;
  bool IsValid() const override;
  // |c| + |a| + |r| when each of the three is at most FLT_MAX/3, else the largest double.
  double Norm() const override;
  void AddScaledNormalized(const CFitPrimitive& a, const CFitPrimitive& b, double s) override;
  int GetParameterCount() const override { return 5; }
  // Both parts lose their components along a.
  void ProjectConstraints(CFitPrimitive& v) const override;
  int ComponentCount() const override { return 7; }
  void GetComponents(double* out) const override;
  void SetComponents(const double* in) override;

  void Serialize(CArchive& archive) override;
  const ArchiveClass& GetArchiveClass() const override;
  static const ArchiveClass classCCylinder;
};

// The magnitude of |(p − c) × a| − r.
double CylinderDistance(const CPoint3& p, const CCylinder& cylinder);

// Projects x onto the line through p and b (which must differ): s = ((x − p)·(b − p)) /
// ((b − p)·(b − p)), x = p + s·(b − p) → s·|b − p|, the signed distance of the foot from p,
// positive toward b.
double ProjectPointOntoLine(Vector3d& x, const Vector3d& p, const Vector3d& b);
