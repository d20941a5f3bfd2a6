#include "cad/CCylinder.h"

#include <cmath>

#include "cad/CFixedAxisCylinder.h"
#include "cad/FitGeometry.h"

namespace {

CObject* CreateCylinder() { return new CCylinder; }

constexpr double kStartTolerance = 0.001;
// sqrt(DBL_MAX): a distance above it would overflow its square.
constexpr double kLargestDistance = 1.3407807929942596e154;
constexpr double kLargestPart = FLT_MAX / 3.0;

}  // namespace

const ArchiveClass CCylinder::classCCylinder("CCylinder", 1, CreateCylinder,
                                             &CObject::classCObject);

const ArchiveClass& CCylinder::GetArchiveClass() const { return classCCylinder; }

CCylinder::CCylinder() : point(0.0, 0.0, 0.0), axis(0.0, 0.0, 1.0) {}

std::unique_ptr<CFitPrimitive> CCylinder::NewInstance() const {
  return std::make_unique<CCylinder>();
}

double CCylinder::Residual(const CPointList& points) const {
  if (!IsUsableDirection(axis)) return DBL_MAX;
  const Vector3d c = ToVector(point);
  const Vector3d a = ToVector(axis);
  double sum = 0.0;
  for (CPointList::Position position = points.GetHeadPosition(); position != nullptr;) {
    const Vector3d p = ToVector(*points.GetNext(position));
    const double d = LengthOf(p.Subtract(c).Cross(a)) - radius;
    if (!(std::fabs(d) <= kLargestDistance)) return DBL_MAX;
    sum += d * d;
  }
  return sum / points.GetCount();
}

void CCylinder::Gradient(const CPointList& points, CFitPrimitive& g) const {
  const Vector3d c = ToVector(point);
  const Vector3d a = ToVector(axis);
  double radiusPart = 0.0;
  Vector3d pointPart;
  Vector3d axisPart;
  ForEachPoint(points, [&](const Vector3d& p) {
    const Vector3d e = c.Subtract(p);
    const Vector3d w = e.Cross(a);
    const double rho = LengthOf(w);
    radiusPart += radius - rho;
    if (rho > 0.0) {
      const Vector3d unit = w.Scale(1.0 / rho);
      pointPart = pointPart.Add(a.Cross(unit).Scale(rho - radius));
      axisPart = axisPart.Add(unit.Cross(e).Scale(rho - radius));
    }
  });
  const double scale = 2.0 / points.GetCount();
  CCylinder& out = static_cast<CCylinder&>(g);
  out.radius = scale * radiusPart;
  SetFromVector(out.point, pointPart.Scale(scale));
  SetFromVector(out.axis, axisPart.Scale(scale));
  ProjectConstraints(out);
}

bool CCylinder::StartEstimate(const CPointList& points) {
  if (!IsUsableDirection(axis)) return false;
  CFixedAxisCylinder fixed;
  fixed.axis = axis;
  if (fixed.FitConjugateGradient(points, kStartTolerance, 0) == kFitFailed) return false;
  point = fixed.point;
  radius = fixed.radius;
  return true;
}

bool CCylinder::IsValid() const {
  return IsFinite(point) && IsUsableDirection(axis) && std::isfinite(radius);
}

double CCylinder::Norm() const {
  const double c = point.Length();
  const double a = axis.Length();
  const double r = std::fabs(radius);
  if (!(c <= kLargestPart) || !(a <= kLargestPart) || !(r <= kLargestPart)) return DBL_MAX;
  return c + a + r;
}

void CCylinder::AddScaledNormalized(const CFitPrimitive& a, const CFitPrimitive& b, double s) {
  AddScaled(a, b, s);
  NormalizeDirection(axis);
}

void CCylinder::ProjectConstraints(CFitPrimitive& v) const {
  CCylinder& out = static_cast<CCylinder&>(v);
  out.axis -= out.axis.Dot(axis) * axis;
  out.point -= axis.Dot(out.point) * axis;
}

void CCylinder::GetComponents(double* out) const {
  GetPointDirectionRadius(point, axis, radius, out);
}

void CCylinder::SetComponents(const double* in) {
  SetPointDirectionRadius(point, axis, radius, in);
}

void CCylinder::Serialize(CArchive& archive) {
  CObject::Serialize(archive);
  SerializePointRadius(archive, point, radius);
}

double CylinderDistance(const CPoint3& p, const CCylinder& cylinder) {
  return std::fabs(Cross(p - cylinder.point, cylinder.axis).Length() - cylinder.radius);
}

double ProjectPointOntoLine(Vector3d& x, const Vector3d& p, const Vector3d& b) {
  const Vector3d line = b.Subtract(p);
  const double s = x.Subtract(p).Dot(line) / line.Dot(line);
  x = p.Add(line.Scale(s));
  return s * line.Length();
}
