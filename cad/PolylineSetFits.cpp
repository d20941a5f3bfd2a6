/*
 * Fits a primitive, a set of curves or a surface to the points of one polyline set and wraps the
 * result in a newly created object with its parameter record. The primitive fits share one path:
 * gather the points into a list, fit, check that the result is finite, create object and record by
 * name, give the object the database's axis, fill its shape and rebuild it. Line, cylinder and
 * cone also need end points, which come from projecting the set's box on the fitted axis. The
 * NURBS fits work on the raw coordinates and the point count of each polyline instead, and create
 * their objects before fitting.
 */
#include "cad/PolylineSetFits.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <initializer_list>
#include <new>

#include "cad/CCircle3.h"
#include "cad/CCylinder.h"
#include "cad/CLine3.h"
#include "cad/CPlane.h"
#include "cad/CSphere.h"
#include "cad/FitPrimitive.h"
#include "cad/IVCircle.h"
#include "cad/IVCone.h"
#include "cad/IVCylinder.h"
#include "cad/IVLine.h"
#include "cad/IVNurbsCurve.h"
#include "cad/IVNurbsSurface.h"
#include "cad/IVPlane.h"
#include "cad/IVSphere.h"
#include "cad/MCone.h"
#include "cad/NurbsFitting.h"
#include "foundation/CPoint3.h"
#include "foundation/CPointList.h"
#include "foundation/MBuffer.h"
#include "objects/IVAxis.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

constexpr double kTolerance = 2.5e-05;

// Clears both references, so a caller never sees a half-made pair, and returns false so that it
// can stand in a return statement. `why` is dropped when the caller passes no error string.
bool Fail(MObjectRef& object, MObjectRef& record, MString* error, const char* why) {
  object = MObjectRef();
  record = MObjectRef();
  if (error != nullptr) *error = why;
  return false;
}

// The points of the set, or of its layer `layer` when that is not negative, as a point list
// → false when there are none.
bool GatherPoints(MLayerdBaseGlobal& database, uint32_t set, CPointList& points,
                  int32_t layer = -1) {
  // The set stays the database's current one after the call, whether or not any points are found.
  database.SetCurrentSet(set);
  MBuffer<double> xyz;
  MBuffer<int32_t> counts;
  const bool gathered = layer < 0 ? database.CollectSetPoints(xyz, counts)
                                  : database.CollectCirclePoints(xyz, counts, layer);
  if (!gathered) return false;
  const double* p = xyz.GetData();
  // Coordinates lie as x, y, z triples. The bound i + 2 drops an incomplete last triple: with 7
  // values the loop runs for 0 and 3 only.
  for (uint32_t i = 0; i + 2 < xyz.GetCount(); i += 3) {
    CPoint3* point = new (std::nothrow) CPoint3(p[i], p[i + 1], p[i + 2]);
    // The points added so far remain in the list; the fit functions empty it on this path as well.
    if (point == nullptr) return false;
    points.AddTail(point);
  }
  return points.GetCount() > 0;
}

bool Finite(std::initializer_list<double> values) {
  for (double v : values) {
    // The limit lies just under the largest float, about 3.4e38, so that values which pass can be
    // narrowed to float without overflow.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  }
  return true;
}

// The object takes a copy of the database's axis with scale 1.
void GiveAxis(const MLayerdBaseGlobal& database, IVObject& object) {
  // Without an axis in the database, or when the copy fails, the object keeps its own axis and the
  // fit still counts as a success.
  if (database.GetAxis() != nullptr && object.CloneAxisFrom(database)) {
    if (IVAxisOrient* axis = object.GetAxisOrient()) axis->SetScale(1.0f, 1.0f, 1.0f);
  }
}

// Creates object and record by name → the object, or null when either could not be made.
template <class Object>
Object* CreateBare(const char* name, const char* recordName, MObjectRef& object,
                   MObjectRef& record) {
  // Both references are assigned before the test, so on a null return one of them may still hold
  // something. Callers reset them through Fail or count the entry as failed.
  object = MObjectRef(name);
  record = MObjectRef(recordName);
  Object* made = Object::From(object);
  return made != nullptr && record.GetObject() != nullptr ? made : nullptr;
}

// CreateBare, then the database's axis.
template <class Object>
Object* Create(const MLayerdBaseGlobal& database, const char* name, const char* recordName,
               MObjectRef& object, MObjectRef& record) {
  Object* made = CreateBare<Object>(name, recordName, object, record);
  if (made != nullptr) GiveAxis(database, *made);
  return made;
}

// The set's coordinates (mm) and the point count of each polyline → false when the set has no
// point.
bool GatherPolylines(MLayerdBaseGlobal& database, uint32_t set, MBuffer<double>& xyz,
                     MBuffer<int32_t>& counts) {
  database.SetCurrentSet(set);
  return database.CollectSetPoints(xyz, counts) && xyz.GetCount() >= 3 && counts.GetCount() > 0;
}

// Does no range check of its own: the fit functions run Finite over the values first.
void ToFloats(const CPoint3& p, float out[3]) {
  out[0] = static_cast<float>(p.x);
  out[1] = static_cast<float>(p.y);
  out[2] = static_cast<float>(p.z);
}

// The axis segment over the set's box: point 1 and point 2.
bool AxisExtent(const MLayerdBaseGlobal& database, uint32_t set, const CPoint3& a, const CPoint3& b,
                float p1[3], float p2[3]) {
  // a is a point on the axis and b its direction, not a second point.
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
  // The pattern of the primitive fits: an empty set skips the fit, so that the single RemoveAll
  // below serves success and failure alike before any return.
  const bool gathered = GatherPoints(database, set, points);
  CPlane plane;
  const double fit = gathered ? plane.Fit(points, kTolerance, 0) : kFitFailed;
  points.RemoveAll();
  // Has to be tested ahead of the fit result, which is kFitFailed for an empty set too and would
  // give the wrong message.
  if (!gathered) return Fail(object, record, error, "The polyline set has no points.");
  if (fit == kFitFailed) return Fail(object, record, error, "The plane fit failed.");
  const CPoint3& p = plane.point;
  const CPoint3& n = plane.normal;
  // A fit can report success and still hold values that are no use as floats, so this runs before
  // anything is created.
  if (!Finite({p.x, p.y, p.z, n.x, n.y, n.z})) {
    return Fail(object, record, error, "The plane fit gave no finite plane.");
  }
  // The record is only created here; the fitted values go into the object's shape.
  IVPlane* made = Create<IVPlane>(database, "IVPlane", "IVParPlane", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the plane.");
  ToFloats(p, made->GetShape().point);
  ToFloats(n, made->GetShape().normal);
  // Comes last, as the mesh is built from the shape fields set above.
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
  // The radius is checked with the centre, since both are narrowed to float below.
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
  // The fitted axis is an endless line. Its end points come from the set's box, so the cylinder is
  // about as long as the data. This needs the finite check above, as point and axis are narrowed
  // to float on the way.
  if (!AxisExtent(database, set, a, b, p1, p2)) {
    return Fail(object, record, error, "The polyline set has no box.");
  }
  IVCylinder* made = Create<IVCylinder>(database, "IVCylinder", "IVParCylinder", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the cylinder.");
  CylinderShape& shape = made->GetShape();
  shape.radius = static_cast<float>(cylinder.radius);
  std::copy(p1, p1 + 3, shape.point1);
  std::copy(p2, p2 + 3, shape.point2);
  // The direction is taken from the fit, while the two end points come from the projection.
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
  // The apex only serves as a point on the axis here; both ends of the cone come from the
  // projection of the set's box.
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

bool FitLineOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                  MObjectRef& record, MString* error) {
  CPointList points;
  const bool gathered = GatherPoints(database, set, points);
  CLine3 line;
  const double fit = gathered ? line.Fit(points, kTolerance, 0) : kFitFailed;
  points.RemoveAll();
  if (!gathered) return Fail(object, record, error, "The polyline set has no points.");
  if (fit == kFitFailed) return Fail(object, record, error, "The line fit failed.");
  const CPoint3& a = line.point;
  const CPoint3& b = line.direction;
  if (!Finite({a.x, a.y, a.z, b.x, b.y, b.z})) {
    return Fail(object, record, error, "The line fit gave no finite line.");
  }
  float p1[3];
  float p2[3];
  // The fit gives a point and a direction; the projection of the box turns them into the start and
  // end of a segment.
  if (!AxisExtent(database, set, a, b, p1, p2)) {
    return Fail(object, record, error, "The polyline set has no box.");
  }
  IVLine* made = Create<IVLine>(database, "IVLine", "IVParLine", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the line.");
  std::copy(p1, p1 + 3, made->GetShape().start);
  std::copy(p2, p2 + 3, made->GetShape().end);
  made->Rebuild(IVCurveBased::kRebuildTolerance);
  return true;
}

bool FitCircleOnSet(MLayerdBaseGlobal& database, uint32_t set, int32_t layer, MObjectRef& object,
                    MObjectRef& record, MString* error) {
  CPointList points;
  // A negative layer is refused here because GatherPoints would take it to mean the whole set, and
  // the circle would be fitted to every layer at once.
  const bool gathered = layer >= 0 && GatherPoints(database, set, points, layer);
  CCircle3 circle;
  const double fit = gathered ? circle.Fit(points, kTolerance, 0) : kFitFailed;
  points.RemoveAll();
  if (!gathered) return Fail(object, record, error, "The layer of the polyline set has no points.");
  if (fit == kFitFailed) return Fail(object, record, error, "The circle fit failed.");
  const CPoint3& c = circle.centre;
  const CPoint3& n = circle.normal;
  if (!Finite({c.x, c.y, c.z, n.x, n.y, n.z, circle.radius})) {
    return Fail(object, record, error, "The circle fit gave no finite circle.");
  }
  IVCircle* made = Create<IVCircle>(database, "IVCircle", "IVParCircle", object, record);
  if (made == nullptr) return Fail(object, record, error, "Not enough memory for the circle.");
  CircleShape& shape = made->GetShape();
  shape.radius = static_cast<float>(circle.radius);
  ToFloats(c, shape.centre);
  ToFloats(n, shape.normal);
  made->Rebuild(IVCurveBased::kRebuildTolerance);
  return true;
}

bool FitCurvesOnSet(MLayerdBaseGlobal& database, const MNurbsCurve& parameters, uint32_t set,
                    MObjectList& objects, MObjectList& records, MString* error) {
  // Emptied first, so that a set without points leaves no entries from an earlier call in the
  // lists.
  objects.SetSize(0);
  records.SetSize(0);
  MBuffer<double> xyz;
  MBuffer<int32_t> counts;
  if (!GatherPolylines(database, set, xyz, counts)) {
    if (error != nullptr) *error = "The polyline set has no points.";
    return false;
  }
  const uint32_t n = counts.GetCount();
  objects.SetSize(n);
  records.SetSize(n);
  // The size is read back because this is how a shortage of memory shows; the loop below needs a
  // slot for every polyline.
  if (objects.GetCount() != n || records.GetCount() != n) {
    if (error != nullptr) *error = "Not enough memory for the curves.";
    return false;
  }
  // The caller's settings are copied without their arrays, so no curve gets hold of memory that
  // belongs to `parameters`.
  MNurbsCurve chosen = parameters;
  chosen.knots = nullptr;
  chosen.points = nullptr;
  const double* p = xyz.GetData();
  // Points not yet used up. It guards p against counts that add up to more than the coordinates
  // present.
  uint64_t left = xyz.GetCount() / 3;
  uint32_t failed = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t count = counts.GetData()[i];
    IVNurbsCurve* curve = CreateBare<IVNurbsCurve>("IVNurbsCurve", "IVParNurbsCurve",
                                                   *objects.GetAt(i), *records.GetAt(i));
    // A count that is negative or larger than what is left never reaches the fit, which would read
    // past the buffer.
    const bool usable = curve != nullptr && count >= 0 && uint64_t(count) <= left;
    // The fit is handed only the points and the curve, so the chosen settings have to be in the
    // curve beforehand.
    if (usable) curve->SetDefinition(chosen);
    if (usable && NurbsCurveFit(count, p, *curve)) {
      GiveAxis(database, *curve);
      curve->Rebuild(IVCurveBased::kRebuildTolerance);
    } else {
      // A failed polyline keeps its place in both lists, so entry i still belongs to polyline i,
      // and the remaining ones are fitted all the same.
      ++failed;
    }
    // Moves on after a failed fit too, so the next polyline starts at its own points. Counts 4 and
    // 5 over 27 values: left goes from 9 to 5 and p advances by 12 doubles.
    if (count > 0 && uint64_t(count) <= left) {
      p += 3 * uint64_t(count);
      left -= uint64_t(count);
    }
  }
  if (failed != 0 && error != nullptr) {
    error->Format("The curve fit failed on %" PRIu32 " of %" PRIu32 " polylines.", failed, n);
  }
  // False means that at least one polyline failed; the curves that worked are in the lists
  // nevertheless.
  return failed == 0;
}

bool FitSurfaceOnSet(MLayerdBaseGlobal& database, const MNurbsSurface& parameters, uint32_t set,
                     MObjectRef& object, MObjectRef& record, MString* error) {
  MBuffer<double> xyz;
  MBuffer<int32_t> counts;
  if (!GatherPolylines(database, set, xyz, counts)) {
    return Fail(object, record, error, "The polyline set has no points.");
  }
  IVNurbsSurface* surface =
      CreateBare<IVNurbsSurface>("IVNurbsSurface", "IVParNurbsSurface", object, record);
  if (surface == nullptr) return Fail(object, record, error, "Not enough memory for the surface.");
  // As with the curves, the settings go in without the arrays of `parameters`, and before the fit,
  // which gets them through the surface.
  MNurbsSurface chosen = parameters;
  chosen.uKnots = nullptr;
  chosen.vKnots = nullptr;
  chosen.points = nullptr;
  surface->SetDefinition(chosen);
  // All polylines go into one fit, with counts telling where each ends in the coordinates.
  if (!NurbsSurfaceFit(counts.GetData(), int32_t(counts.GetCount()), xyz.GetData(), *surface)) {
    // Unlike the returns through Fail, this one leaves object and record as created.
    if (error != nullptr) *error = "The surface fit failed.";
    return false;
  }
  // Axis and mesh are made only for a surface that was fitted.
  GiveAxis(database, *surface);
  surface->RebuildMesh(IVSTLBased::kRebuildTolerance);
  return true;
}
