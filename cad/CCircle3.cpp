#include "cad/CCircle3.h"

#include <cmath>

#include "cad/CFixedAxisCylinder.h"
#include "cad/CPlane.h"
#include "cad/FitGeometry.h"

namespace {

CObject* CreateCircle() { return new CCircle3; }

constexpr double kStartTolerance = 1e-4;

}  // namespace

const ArchiveClass CCircle3::classCCircle3("CCircle3", 1, CreateCircle, &CObject::classCObject);

const ArchiveClass& CCircle3::GetArchiveClass() const { return classCCircle3; }

CCircle3::CCircle3() : centre(0.0, 0.0, 0.0), normal(0.0, 0.0, 1.0) {}

std::unique_ptr<CFitPrimitive> CCircle3::NewInstance() const {
  return std::make_unique<CCircle3>();
}

double CCircle3::Residual(const CPointList& points) const {
  if (!IsUsableDirection(normal)) return DBL_MAX;
  const Vector3d c = ToVector(centre);
  const Vector3d n = ToVector(normal);
  double sum = 0.0;
  ForEachPoint(points, [&](const Vector3d& p) {
    const Vector3d e = p.Subtract(c);
    const double radial = LengthOf(e.Cross(n)) - radius;
    const double axial = e.Dot(n);
    sum += radial * radial + axial * axial;
  });
  return sum / points.GetCount();
}

void CCircle3::Gradient(const CPointList& points, CFitPrimitive& g) const {
  const Vector3d c = ToVector(centre);
  const Vector3d n = ToVector(normal);
  double radiusPart = 0.0;
  Vector3d centrePart;
  Vector3d normalPart;
  ForEachPoint(points, [&](const Vector3d& p) {
    const Vector3d e = c.Subtract(p);
    const Vector3d w = e.Cross(n);
    const double rho = LengthOf(w);
    const double h = e.Dot(n);
    radiusPart += radius - rho;
    centrePart = centrePart.Add(n.Scale(h));
    normalPart = normalPart.Add(e.Scale(h));
    if (rho > 0.0) {
      const Vector3d unit = w.Scale(1.0 / rho);
      centrePart = centrePart.Add(n.Cross(unit).Scale(rho - radius));
      normalPart = normalPart.Add(unit.Cross(e).Scale(rho - radius));
    }
  });
  const double scale = 2.0 / points.GetCount();
  CCircle3& out = static_cast<CCircle3&>(g);
  out.radius = scale * radiusPart;
  SetFromVector(out.centre, centrePart.Scale(scale));
  SetFromVector(out.normal, normalPart.Scale(scale));
  out.normal -= out.normal.Dot(normal) * normal;
}

bool CCircle3::StartEstimate(const CPointList& points) {
  CPlane plane;
  if (plane.Fit(points, kStartTolerance, 0) == kFitFailed) return false;
  normal = plane.normal;
  CFixedAxisCylinder cylinder;
  cylinder.axis = normal;
  if (cylinder.FitConjugateGradient(points, kStartTolerance, 0) == kFitFailed) return false;
  centre = cylinder.point;
  radius = cylinder.radius;
  return true;
}

bool CCircle3::IsValid() const {
  return IsFinite(centre) && IsUsableDirection(normal) && std::isfinite(radius);
}

double CCircle3::Norm() const { return centre.Length() + normal.Length() + std::fabs(radius); }

void CCircle3::AddScaledNormalized(const CFitPrimitive& a, const CFitPrimitive& b, double s) {
  AddScaled(a, b, s);
  NormalizeDirection(normal);
}

void CCircle3::ProjectConstraints(CFitPrimitive& v) const {
  CCircle3& out = static_cast<CCircle3&>(v);
  out.normal -= out.normal.Dot(normal) * normal;
}

void CCircle3::GetComponents(double* out) const {
  GetPointDirectionRadius(centre, normal, radius, out);
}

void CCircle3::SetComponents(const double* in) {
  SetPointDirectionRadius(centre, normal, radius, in);
}

void CCircle3::Serialize(CArchive& archive) {
  CObject::Serialize(archive);
  SerializePointRadius(archive, centre, radius);
}

double CircleDistance(const CPoint3& p, const CCircle3& circle) {
  const CPoint3 e = p - circle.centre;
  const double radial = Cross(e, circle.normal).Length() - circle.radius;
  const double axial = e.Dot(circle.normal);
  return std::sqrt(radial * radial + axial * axial);
}
