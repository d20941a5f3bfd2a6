#include "cad/MMeshQuery.h"

#include <cfloat>
#include <cmath>

#include "cad/FitSession.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "surface/mesh/HashSet.h"
#include "surface/mesh/PointMeshDistance.h"
#include "surface/objects/IVSTLBased.h"
#include "surface/objects/IVSTLData.h"

namespace {

constexpr double kUnits = 10000.0;

void ToMillimetres(const float units[3], float mm[3]) {
  for (int i = 0; i < 3; ++i) mm[i] = static_cast<float>(units[i] / kUnits);
}

// Point 1 and point 2 of a cylinder on the axis through `axisPoint` (mm) along the unit
// `direction`: the extreme projections of the region's vertices.
void RegionExtent(const FitSession& session, CylinderShape& shape) {
  double low = DBL_MAX;
  double high = -DBL_MAX;
  for (auto* node = session.RegionVertices().Head(); node != nullptr; node = node->next) {
    const MVertex* v = node->value;
    double t = 0.0;
    const double p[3] = {v->x / kUnits, v->y / kUnits, v->z / kUnits};
    for (int k = 0; k < 3; ++k) t += (p[k] - shape.axisPoint[k]) * shape.direction[k];
    low = std::fmin(low, t);
    high = std::fmax(high, t);
  }
  if (low > high) low = high = 0.0;
  for (int k = 0; k < 3; ++k) {
    shape.point1[k] = static_cast<float>(shape.axisPoint[k] + low * shape.direction[k]);
    shape.point2[k] = static_cast<float>(shape.axisPoint[k] + high * shape.direction[k]);
  }
}

// Copies the session's result of `type` into the target.
void TakeResult(const FitSession& session, int type, MDynBase* target) {
  if (type == FitSession::kPlane) {
    PlaneShape& shape = IVPlane::From(target)->GetShape();
    float point[3];
    session.GetPlaneResult(point, shape.normal);
    ToMillimetres(point, shape.point);
  } else if (type == FitSession::kCylinder) {
    CylinderShape& shape = IVCylinder::From(target)->GetShape();
    float point[3];
    float radius = 0.0f;
    session.GetCylinderResult(point, shape.direction, radius);
    ToMillimetres(point, shape.axisPoint);
    shape.radius = static_cast<float>(radius / kUnits);
    RegionExtent(session, shape);
  } else if (type == FitSession::kSphere) {
    SphereShape& shape = IVSphere::From(target)->GetShape();
    float centre[3];
    float radius = 0.0f;
    session.GetSphereResult(centre, radius);
    ToMillimetres(centre, shape.centre);
    shape.radius = static_cast<float>(radius / kUnits);
  }
}

// The FitSession type of a primitive target, −1 for another kind.
int PrimitiveType(MDynBase* target) {
  if (IVPlane::From(target) != nullptr) return FitSession::kPlane;
  if (IVCylinder::From(target) != nullptr) return FitSession::kCylinder;
  if (IVSphere::From(target) != nullptr) return FitSession::kSphere;
  if (IVCone::From(target) != nullptr) return FitSession::kCone;
  return -1;
}

}  // namespace

MTriangleMesh* MMeshQuery::MeshOf(MDynBase* object) const {
  if (meshBased_) {
    IVSTLBased* based = IVSTLBased::From(object);
    return based != nullptr ? &based->GetMesh() : nullptr;
  }
  IVSTLData* data = IVSTLData::From(object);
  return data != nullptr ? &data->GetMesh() : nullptr;
}

bool MMeshQuery::Apply(MObjectRef& target, float& distance, const float point[3], float limit) {
  if (GetCount() == 0 || target.GetObject() == nullptr) return false;
  const int type = PrimitiveType(target.GetObject());
  const bool otherSurface = type < 0 && meshBased_ && IVSTLBased::From(target) != nullptr;
  if (type < 0 && !otherSurface) return false;

  const double q[3] = {point[0] * kUnits, point[1] * kUnits, point[2] * kUnits};
  double best = DBL_MAX;
  const MObjectRef* nearestObject = nullptr;
  const MTriangle* nearestTriangle = nullptr;
  MTriangleMesh* nearestMesh = nullptr;
  for (uint32_t i = 0; i < GetCount(); ++i) {
    MTriangleMesh* mesh = MeshOf(GetAt(i)->GetObject());
    if (mesh == nullptr || mesh->TriangleCount() == 0) continue;
    const MTriangle* triangle = nullptr;
    const double d = PointTriangleDistanceAt(*mesh, q[0], q[1], q[2], triangle);
    if (triangle != nullptr && d < best) {
      best = d;
      nearestObject = GetAt(i);
      nearestTriangle = triangle;
      nearestMesh = mesh;
    }
  }
  if (nearestObject == nullptr || !(best < double(limit) * kUnits)) return false;
  if (otherSurface) {
    target = *nearestObject;
  } else {
    FitSession session;
    session.SetSource(const_cast<MTriangle*>(nearestTriangle), nearestMesh);
    const bool fitted = session.CreatePrimitive(type);
    session.ClearMarks();
    if (!fitted) return false;
    TakeResult(session, type, target.GetObject());
  }
  distance = static_cast<float>(best / kUnits);
  return true;
}
