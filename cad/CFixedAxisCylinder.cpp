#include "cad/CFixedAxisCylinder.h"

#include <cmath>

#include "cad/FitGeometry.h"

namespace {

CObject* CreateFixedAxisCylinder() { return new CFixedAxisCylinder; }

}  // namespace

const ArchiveClass CFixedAxisCylinder::classCFixedAxisCylinder("CFixedAxisCylinder", 1,
                                                               CreateFixedAxisCylinder,
                                                               &CObject::classCObject);

const ArchiveClass& CFixedAxisCylinder::GetArchiveClass() const { return classCFixedAxisCylinder; }

CFixedAxisCylinder::CFixedAxisCylinder() : point(0.0, 0.0, 0.0), axis(0.0, 0.0, 1.0) {}

std::unique_ptr<CFitPrimitive> CFixedAxisCylinder::NewInstance() const {
  return std::make_unique<CFixedAxisCylinder>();
}

double CFixedAxisCylinder::Residual(const CPointList& points) const {
  if (!IsUsableDirection(axis)) return DBL_MAX;
  const Vector3d c = ToVector(point);
  const Vector3d a = ToVector(axis);
  double sum = 0.0;
  ForEachPoint(points, [&](const Vector3d& p) {
    const double d = LengthOf(p.Subtract(c).Cross(a)) - radius;
    sum += d * d;
  });
  return sum / points.GetCount();
}

void CFixedAxisCylinder::Gradient(const CPointList& points, CFitPrimitive& g) const {
  const Vector3d c = ToVector(point);
  const Vector3d a = ToVector(axis);
  double radiusPart = 0.0;
  Vector3d pointPart;
  ForEachPoint(points, [&](const Vector3d& p) {
    const Vector3d w = p.Subtract(c).Cross(a);
    const double rho = LengthOf(w);
    radiusPart += radius - rho;
    // (ρ − r)/ρ · (w × a), with the division taken on w: bounded, and nothing for ρ = 0.
    if (rho > 0.0) pointPart = pointPart.Add(w.Scale(1.0 / rho).Cross(a).Scale(rho - radius));
  });
  const double scale = -2.0 / points.GetCount();
  CFixedAxisCylinder& out = static_cast<CFixedAxisCylinder&>(g);
  out.radius = scale * radiusPart;
  SetFromVector(out.point, pointPart.Scale(scale));
  out.axis.Set(0.0, 0.0, 0.0);
  ProjectConstraints(out);
}

bool CFixedAxisCylinder::StartEstimate(const CPointList& points) {
  if (!IsUsableDirection(axis)) return false;
  const Vector3d c = Centroid(points);
  const Vector3d a = ToVector(axis);
  double sum = 0.0;
  ForEachPoint(points, [&](const Vector3d& p) { sum += LengthOf(p.Subtract(c).Cross(a)); });
  SetFromVector(point, c);
  radius = sum / points.GetCount();
  return NormalizeDirection(axis);
}

bool CFixedAxisCylinder::IsValid() const {
  return IsFinite(point) && IsUsableDirection(axis) && std::isfinite(radius);
}

double CFixedAxisCylinder::Norm() const {
  return point.Length() + axis.Length() + std::fabs(radius);
}

void CFixedAxisCylinder::AddScaledNormalized(const CFitPrimitive& a, const CFitPrimitive& b,
                                             double s) {
  AddScaled(a, b, s);
  NormalizeDirection(axis);
}

double CFixedAxisCylinder::PolakRibiere(const CFitPrimitive& gOld) const {
  const CFixedAxisCylinder& old = static_cast<const CFixedAxisCylinder&>(gOld);
  const CPoint3 dp = point - old.point;
  const double numerator = dp.Dot(point) + (radius - old.radius) * radius;
  const double denominator = old.point.Dot(old.point) + old.radius * old.radius;
  return numerator / denominator;
}

void CFixedAxisCylinder::ProjectConstraints(CFitPrimitive& v) const {
  CFixedAxisCylinder& out = static_cast<CFixedAxisCylinder&>(v);
  out.point -= axis.Dot(out.point) * axis;
}

void CFixedAxisCylinder::GetComponents(double* out) const {
  GetPointDirectionRadius(point, axis, radius, out);
}

void CFixedAxisCylinder::SetComponents(const double* in) {
  SetPointDirectionRadius(point, axis, radius, in);
}

void CFixedAxisCylinder::Serialize(CArchive& archive) {
  CObject::Serialize(archive);
  SerializePointRadius(archive, point, radius);
}

double FixedAxisCylinderDistance(const CPoint3& p, const CFixedAxisCylinder& cylinder) {
  return Cross(p - cylinder.point, cylinder.axis).Length() - cylinder.radius;
}
