#include "cad/MMeshQuery.h"

#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "cad/FitSession.h"
#include "cad/PolylineSnapping.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "foundation/MNodeListList.h"
#include "surface/mesh/HashSet.h"
#include "surface/mesh/MTriangleMesh.h"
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

double MMeshQuery::NearestTriangle(const MTriangleMesh& mesh, const double q[3],
                                   const MTriangle*& nearest,
                                   std::vector<std::unique_ptr<TriangleDistanceIndex>>& indices) {
  for (const auto& taken : indices) {
    if (taken->Holds(mesh)) return taken->Nearest(q[0], q[1], q[2], nearest);
  }
  std::unique_ptr<TriangleDistanceIndex> index;
  for (auto& kept : indices_) {
    if (kept != nullptr && kept->Holds(mesh)) {
      index = std::move(kept);
      break;
    }
  }
  if (index == nullptr) {
    index.reset(new (std::nothrow) TriangleDistanceIndex);
    if (index == nullptr || !index->Build(mesh)) {
      return PointTriangleDistanceAt(mesh, q[0], q[1], q[2], nearest);
    }
  }
  const double d = index->Nearest(q[0], q[1], q[2], nearest);
  indices.push_back(std::move(index));
  return d;
}

bool MMeshQuery::SnapToEdges(MDynBase* target, float& distance, const float point[3],
                             float limit) {
  const float q[3] = {static_cast<float>(point[0] * kUnits), static_cast<float>(point[1] * kUnits),
                      static_cast<float>(point[2] * kUnits)};
  // The nearest vertices of the sharp-edge lines: the lines and the positions along them.
  struct Hit {
    const MNodeList* line;
    uint32_t node;
  };
  std::vector<Hit> hits;
  float best = FLT_MAX;
  for (uint32_t i = 0; i < GetCount(); ++i) {
    MTriangleMesh* mesh = MeshOf(GetAt(i)->GetObject());
    if (mesh == nullptr) continue;
    for (const MNodeList* line = mesh->SharpEdgeLines().Lines().first; line != nullptr;
         line = line->nextList) {
      const MNode* node = line->head;
      for (uint32_t k = 0; k < line->count && node != nullptr; ++k, node = node->next) {
        const MVertex* v = reinterpret_cast<const MVertex*>(node->value);
        const float dx = float(v->x) - q[0], dy = float(v->y) - q[1], dz = float(v->z) - q[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
          best = d;
          hits.clear();
        }
        if (d == best) hits.push_back({line, k});
      }
    }
  }
  if (hits.empty() || !(double(best) < double(limit) * kUnits)) return false;
  std::vector<SnapCandidate> candidates(hits.size());
  for (size_t c = 0; c < hits.size(); ++c) {
    const MNodeList* line = hits[c].line;
    candidates[c].node = hits[c].node;
    candidates[c].chain.closed = line->closed != 0;
    const MNode* node = line->head;
    for (uint32_t k = 0; k < line->count && node != nullptr; ++k, node = node->next) {
      const MVertex* v = reinterpret_cast<const MVertex*>(node->value);
      candidates[c].chain.points.push_back(Point3f(float(v->x), float(v->y), float(v->z)));
    }
  }
  return SnapTargetTo(target, candidates, q, best, true, false, distance);
}

bool MMeshQuery::Apply(MObjectRef& target, float& distance, const float point[3], float limit) {
  if (GetCount() == 0 || target.GetObject() == nullptr) return false;
  if (SnapTargetOf(target.GetObject()) != SnapTarget::kNone) {
    return SnapToEdges(target.GetObject(), distance, point, limit);
  }
  const int type = PrimitiveType(target.GetObject());
  const bool otherSurface = type < 0 && meshBased_ && IVSTLBased::From(target) != nullptr;
  if (type < 0 && !otherSurface) return false;

  const double q[3] = {point[0] * kUnits, point[1] * kUnits, point[2] * kUnits};
  double best = DBL_MAX;
  const MObjectRef* nearestObject = nullptr;
  const MTriangle* nearestTriangle = nullptr;
  MTriangleMesh* nearestMesh = nullptr;
  std::vector<std::unique_ptr<TriangleDistanceIndex>> indices;
  for (uint32_t i = 0; i < GetCount(); ++i) {
    MTriangleMesh* mesh = MeshOf(GetAt(i)->GetObject());
    if (mesh == nullptr || mesh->TriangleCount() == 0) continue;
    const MTriangle* triangle = nullptr;
    const double d = NearestTriangle(*mesh, q, triangle, indices);
    if (triangle != nullptr && d < best) {
      best = d;
      nearestObject = GetAt(i);
      nearestTriangle = triangle;
      nearestMesh = mesh;
    }
  }
  indices_.swap(indices);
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
