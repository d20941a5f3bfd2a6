#include "cad/PolylineSetFits.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "cad/CCylinder.h"
#include "cad/CPlane.h"
#include "cad/CSphere.h"
#include "cad/FitPrimitive.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/MCone.h"
#include "foundation/CPoint3.h"
#include "foundation/CPointList.h"
#include "foundation/MBuffer.h"
#include "objects/IVAxis.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

constexpr double kTolerance = 2.5e-05;

bool Fail(MObjectRef& object, MObjectRef& record, MString* error, const char* why) {
  object = MObjectRef();
  record = MObjectRef();
  if (error != nullptr) *error = why;
  return false;
}

// The set's points as a point list → false when the set has none.
bool GatherPoints(MLayerdBaseGlobal& database, uint32_t set, CPointList& points) {
  database.SetCurrentSet(set);
  MBuffer<double> xyz;
  MBuffer<int32_t> counts;
  if (!database.CollectSetPoints(xyz, counts)) return false;
  const double* p = xyz.GetData();
  for (uint32_t i = 0; i + 2 < xyz.GetCount(); i += 3) {
    CPoint3* point = new (std::nothrow) CPoint3(p[i], p[i + 1], p[i + 2]);
    if (point == nullptr) return false;
    points.AddTail(point);
  }
  return points.GetCount() > 0;
}

bool Finite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  }
  return true;
}

// Creates object and record by name, gives the object the database's axis with scale 1.
template <class Object>
Object* Create(const MLayerdBaseGlobal& database, const char* name, const char* recordName,
               MObjectRef& object, MObjectRef& record) {
  object = MObjectRef(name);
  record = MObjectRef(recordName);
  Object* made = Object::From(object);
  if (made == nullptr || record.GetObject() == nullptr) return nullptr;
  if (database.GetAxis() != nullptr && made->CloneAxisFrom(database)) {
    if (IVAxisOrient* axis = made->GetAxisOrient()) axis->SetScale(1.0f, 1.0f, 1.0f);
  }
  return made;
}

void ToFloats(const CPoint3& p, float out[3]) {
  out[0] = static_cast<float>(p.x);
  out[1] = static_cast<float>(p.y);
  out[2] = static_cast<float>(p.z);
}

// The axis segment over the set's box: point 1 and point 2.
bool AxisExtent(const MLayerdBaseGlobal& database, uint32_t set, const CPoint3& a, const CPoint3& b,
                float p1[3], float p2[3]) {
  float origin[3];
  float direction[3];
  ToFloats(a, origin);
  ToFloats(b, direction);
  return database.ProjectSetBoxOnLine(p1, p2, origin, direction, set);
}

}  // namespace

bool FitPlaneOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                   MObjectRef& record, MString* error) {
  CPointList points;
  const bool gathered = GatherPoints(database, set, points);
  CPlane plane;
  const double fit = gathered ? plane.Fit(points, kTolerance, 0) : kFitFailed;
  points.RemoveAll();
  if (!gathered) return Fail(object, record, error, "The polyline set has no points.");
  if (fit == kFitFailed) return Fail(object, record, error, "The plane fit failed.");
  const CPoint3& p = plane.point;
  const CPoint3& n = plane.normal;
  if (!Finite({p.x, p.y, p.z, n.x, n.y, n.z})) {
    return Fail(object, record, error, "The plane fit gave no finite plane.");
  }
  IVPlane* made = Create<IVPlane>(database, "IVPlane", "IVParPlane", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the plane.");
  ToFloats(p, made->GetShape().point);
  ToFloats(n, made->GetShape().normal);
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  return true;
}

bool FitSphereOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                    MObjectRef& record, MString* error) {
  CPointList points;
  const bool gathered = GatherPoints(database, set, points);
  CSphere sphere;
  const double fit = gathered ? sphere.FitExtended(points, kTolerance, 0) : kFitFailed;
  points.RemoveAll();
  if (!gathered) return Fail(object, record, error, "The polyline set has no points.");
  if (fit == kFitFailed) return Fail(object, record, error, "The sphere fit failed.");
  const CPoint3& c = sphere.centre;
  if (!Finite({c.x, c.y, c.z, sphere.radius})) {
    return Fail(object, record, error, "The sphere fit gave no finite sphere.");
  }
  IVSphere* made = Create<IVSphere>(database, "IVSphere", "IVParSphere", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the sphere.");
  made->GetShape().radius = static_cast<float>(sphere.radius);
  ToFloats(c, made->GetShape().centre);
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  return true;
}

bool FitCylinderOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                      MObjectRef& record, MString* error) {
  CPointList points;
  const bool gathered = GatherPoints(database, set, points);
  CCylinder cylinder;
  const double fit = gathered ? cylinder.Fit(points, kTolerance, 0) : kFitFailed;
  points.RemoveAll();
  if (!gathered) return Fail(object, record, error, "The polyline set has no points.");
  if (fit == kFitFailed) return Fail(object, record, error, "The cylinder fit failed.");
  const CPoint3& a = cylinder.point;
  const CPoint3& b = cylinder.axis;
  if (!Finite({a.x, a.y, a.z, b.x, b.y, b.z, cylinder.radius})) {
    return Fail(object, record, error, "The cylinder fit gave no finite cylinder.");
  }
  float p1[3];
  float p2[3];
  if (!AxisExtent(database, set, a, b, p1, p2)) {
    return Fail(object, record, error, "The polyline set has no box.");
  }
  IVCylinder* made = Create<IVCylinder>(database, "IVCylinder", "IVParCylinder", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the cylinder.");
  CylinderShape& shape = made->GetShape();
  shape.radius = static_cast<float>(cylinder.radius);
  std::copy(p1, p1 + 3, shape.point1);
  std::copy(p2, p2 + 3, shape.point2);
  ToFloats(b, shape.direction);
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  return true;
}

bool FitConeOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object, MObjectRef& record,
                  MString* error) {
  CPointList points;
  const bool gathered = GatherPoints(database, set, points);
  MCone cone;
  const double fit = gathered ? cone.FitConjugateGradient(points, kTolerance, 0) : kFitFailed;
  points.RemoveAll();
  if (!gathered) return Fail(object, record, error, "The polyline set has no points.");
  if (fit == kFitFailed) return Fail(object, record, error, "The cone fit failed.");
  const CPoint3& a = cone.apex;
  const CPoint3& b = cone.axis;
  if (!Finite({a.x, a.y, a.z, b.x, b.y, b.z})) {
    return Fail(object, record, error, "The cone fit gave no finite cone.");
  }
  float p1[3];
  float p2[3];
  if (!AxisExtent(database, set, a, b, p1, p2)) {
    return Fail(object, record, error, "The polyline set has no box.");
  }
  IVCone* made = Create<IVCone>(database, "IVCone", "IVParCone", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the cone.");
  ConeShape& shape = made->GetShape();
  std::copy(p1, p1 + 3, shape.point1);
  std::copy(p2, p2 + 3, shape.point2);
  shape.radius1 = 1.0f;
  shape.radius2 = 1.0f;
  made->RebuildMesh(IVSTLBased::kRebuildTolerance);
  return true;
}
