#include "cad/CadIgesEntities.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/MProgress.h"
#include "cad/IgesEntity.h"
#include "cad/IgesSectionFile.h"
#include "cad/IgesWriter.h"
#include "cad/NurbsDefinition.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "surface/mesh/HashSet.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

constexpr int32_t kNext = IgesSectionFile::kParameterDelimiter;
constexpr int32_t kLast = IgesSectionFile::kRecordDelimiter;
constexpr double kPi = 3.14159265359;
constexpr double kDegrees = 180.0 / 3.14159265359;

constexpr int32_t kStatusVisible = 0;
constexpr int32_t kStatusDependent = 10000;
constexpr int32_t kStatusBlanked = 1000000;
constexpr int32_t kStatusBlankedDependent = 1010000;
constexpr int32_t kStatusBlankedParametric = 1010500;

bool Refuse(MString* error, const char* why) {
  if (error != nullptr) *error = why;
  return false;
}

bool AllFiniteDoubles(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The entities of one object: each begins its parameters, the caller writes them, Finish ends
// them and fills the directory entry. A failure discards the whole object with the writer's
// reason; the progress step ends with the object.
class ObjectEntities {
 public:
  ObjectEntities(IgesWriter& writer, MString* error, const char* step, int32_t subSteps)
      : writer_(writer), error_(error) {
    writer_.BeginObject();
    ProgressBeginStep(0.0, subSteps, "%s", step);
  }
  ~ObjectEntities() { ProgressEndStep(); }
  ObjectEntities(const ObjectEntities&) = delete;
  ObjectEntities& operator=(const ObjectEntities&) = delete;

  // A new entity with its parameters begun; null (the object failed) when it cannot be had.
  IgesParameterData* Begin(int32_t type) {
    if (failed_) return nullptr;
    current_ = writer_.AddEntity(type);
    if (current_ == nullptr || !current_->parameters.BeginParameters()) {
      failed_ = true;
      return nullptr;
    }
    return &current_->parameters;
  }
  // Ends the current entity's parameters and sets its directory fields → its DE pointer, 0
  // when the object failed. `written` is the result of the parameter writes.
  int32_t Finish(bool written, const char* label, int32_t status, int32_t form = 0,
                 int32_t matrix = 0) {
    if (failed_ || current_ == nullptr || !written || !current_->parameters.EndParameters()) {
      failed_ = true;
      return 0;
    }
    current_->directory.SetLabel(label);
    current_->directory.statusNumber = status;
    current_->directory.formNumber = form;
    current_->directory.transformationMatrixPointer = matrix;
    ProgressAdvance(1.0);
    return current_->directory.sequenceNumber;
  }
  // True when every entity was written; otherwise takes the object back → false.
  bool Done() {
    if (!failed_) return true;
    MString why;
    why = writer_.ErrorText();
    writer_.DiscardObject();
    if (error_ != nullptr) *error_ = why;
    return false;
  }

 private:
  IgesWriter& writer_;
  MString* error_;
  IgesEntity* current_ = nullptr;
  bool failed_ = false;
};

bool WriteInts(IgesParameterData* p, std::initializer_list<int32_t> values, int32_t delimiter) {
  return p != nullptr &&
         p->WriteIntegers(values.begin(), static_cast<int32_t>(values.size()), delimiter);
}

bool WriteDoubles(IgesParameterData* p, std::initializer_list<double> values, int32_t delimiter) {
  return p != nullptr &&
         p->WriteDoubles(values.begin(), static_cast<int32_t>(values.size()), delimiter);
}

bool WriteFloats(IgesParameterData* p, std::initializer_list<float> values, int32_t delimiter) {
  return p != nullptr &&
         p->WriteFloats(values.begin(), static_cast<int32_t>(values.size()), delimiter);
}

// Entity 124 of the rotation R_z(phi)·R_y(theta) that turns z onto the unit vector (x, y, z)
// and the translation t.
int32_t WriteRotationMatrix(ObjectEntities& object, double x, double y, double z,
                            const float t[3]) {
  const double clamped = z < -1.0 ? -1.0 : (z > 1.0 ? 1.0 : z);
  const double theta = std::acos(clamped) * kDegrees;
  const double phi = std::atan2(y, x) * kDegrees;
  MTransform m;
  m.RotateAboutAxis(1, static_cast<float>(theta));
  m.RotateAboutAxis(2, static_cast<float>(phi));
  const float* r = m.Matrix();
  IgesParameterData* p = object.Begin(124);
  const bool written = WriteDoubles(
      p, {r[0], r[1], r[2], t[0], r[3], r[4], r[5], t[1], r[6], r[7], r[8], t[2]}, kLast);
  return object.Finish(written, "T-FORM", kStatusBlanked);
}

int32_t WriteCentre(ObjectEntities& object, const float c[3]) {
  IgesParameterData* p = object.Begin(106);
  const bool written = WriteInts(p, {2, 1}, kNext) && WriteDoubles(p, {c[0], c[1], c[2]}, kLast);
  return object.Finish(written, "CENTER", kStatusVisible, 2);
}

// The control point divided by its weight, in double, as floats.
void Dehomogenise(const HPoint& point, float out[3]) {
  out[0] = static_cast<float>(point.x / point.w);
  out[1] = static_cast<float>(point.y / point.w);
  out[2] = static_cast<float>(point.z / point.w);
}

// The checks every NURBS direction passes before anything is written.
bool NurbsDirectionUsable(int32_t order, int32_t count, const double* knots, double start,
                          double end) {
  if (order < 1 || order > kMaxNurbsOrder || count < order || knots == nullptr) return false;
  if (!std::isfinite(start) || !std::isfinite(end)) return false;
  const int64_t knotCount = int64_t(order) + count;
  for (int64_t i = 0; i < knotCount; ++i) {
    if (!std::isfinite(knots[i])) return false;
  }
  return true;
}

bool ControlPointsUsable(const HPoint* points, int64_t count) {
  if (points == nullptr) return false;
  for (int64_t i = 0; i < count; ++i) {
    const HPoint& p = points[i];
    if (!AllFiniteDoubles({p.x, p.y, p.z, p.w}) || !(p.w > 0.0)) return false;
    float q[3];
    Dehomogenise(p, q);
    if (!AllFinite(q, 3)) return false;
  }
  return true;
}

}  // namespace

bool WriteIgesPoint(IgesWriter& writer, const float position[3], MString* error) {
  if (!AllFinite(position, 3)) return Refuse(error, "The point is not finite.");
  ObjectEntities object(writer, error, "Writing Point", 3);
  IgesParameterData* p = object.Begin(116);
  const bool written =
      WriteFloats(p, {position[0], position[1], position[2]}, kNext) && WriteInts(p, {0}, kLast);
  object.Finish(written, "POINT", kStatusVisible);
  return object.Done();
}

bool WriteIgesLine(IgesWriter& writer, const float start[3], const float end[3], MString* error) {
  if (!AllFinite(start, 3) || !AllFinite(end, 3)) return Refuse(error, "The line is not finite.");
  ObjectEntities object(writer, error, "Writing Line", 3);
  IgesParameterData* p = object.Begin(110);
  const bool written =
      WriteFloats(p, {start[0], start[1], start[2], end[0], end[1], end[2]}, kLast);
  object.Finish(written, "LINE", kStatusVisible);
  return object.Done();
}

bool WriteIgesCircle(IgesWriter& writer, const float centre[3], const float normal[3], float radius,
                     MString* error) {
  if (!AllFinite(centre, 3) || !AllFinite(normal, 3) || !std::isfinite(radius)) {
    return Refuse(error, "The circle is not finite.");
  }
  const double length = std::sqrt(double(normal[0]) * normal[0] + double(normal[1]) * normal[1] +
                                  double(normal[2]) * normal[2]);
  if (!(length > 0.0) || !std::isfinite(length)) {
    return Refuse(error, "The circle has no normal.");
  }
  if (!(radius > 0.0f)) return Refuse(error, "The circle's radius is not above 0.");
  ObjectEntities object(writer, error, "Writing Circle", 5);
  const int32_t matrix = WriteRotationMatrix(object, normal[0] / length, normal[1] / length,
                                             normal[2] / length, centre);
  IgesParameterData* p = object.Begin(100);
  const double r = radius;
  const bool written = WriteDoubles(p, {0.0, 0.0, 0.0, r, 0.0, r, 0.0}, kLast);
  object.Finish(written, "ARC", kStatusBlankedDependent, 0, matrix);
  return object.Done();
}

bool WriteIgesPlane(IgesWriter& writer, const float point[3], const float normal[3],
                    MString* error) {
  if (!AllFinite(point, 3) || !AllFinite(normal, 3)) {
    return Refuse(error, "The plane is not finite.");
  }
  if (normal[0] == 0.0f && normal[1] == 0.0f && normal[2] == 0.0f) {
    return Refuse(error, "The plane has no normal.");
  }
  ObjectEntities object(writer, error, "Writing Plane", 2);
  const double d =
      double(normal[0]) * point[0] + double(normal[1]) * point[1] + double(normal[2]) * point[2];
  IgesParameterData* p = object.Begin(108);
  const bool written = WriteFloats(p, {normal[0], normal[1], normal[2]}, kNext) &&
                       WriteDoubles(p, {d}, kNext) && WriteInts(p, {0}, kNext) &&
                       WriteFloats(p, {point[0], point[1], point[2]}, kNext) &&
                       WriteInts(p, {0}, kLast);
  object.Finish(written, "PLANE", kStatusVisible);
  ProgressAdvance(1.0);
  return object.Done();
}

bool WriteIgesSphere(IgesWriter& writer, const float centre[3], float radius, MString* error) {
  if (!AllFinite(centre, 3) || !std::isfinite(radius)) {
    return Refuse(error, "The sphere is not finite.");
  }
  if (!(radius > 0.0f)) return Refuse(error, "The sphere's radius is not above 0.");
  ObjectEntities object(writer, error, "Writing Sphere", 5);
  IgesParameterData* p = object.Begin(110);
  const int32_t axis =
      object.Finish(WriteDoubles(p, {0, 0, 0, 1, 0, 0}, kLast), "AXIS", kStatusDependent);
  p = object.Begin(100);
  const bool arc = WriteDoubles(p, {0, 0, 0}, kNext) && WriteFloats(p, {radius}, kNext) &&
                   WriteDoubles(p, {0, -double(radius), 0}, kLast);
  const int32_t generatrix = object.Finish(arc, "ARC", kStatusBlankedDependent);
  p = object.Begin(124);
  const bool moved =
      WriteDoubles(p, {1, 0, 0, centre[0], 0, 1, 0, centre[1], 0, 0, 1, centre[2]}, kLast);
  const int32_t matrix = object.Finish(moved, "T-FORM", kStatusBlanked);
  p = object.Begin(120);
  const bool revolved =
      WriteInts(p, {axis, generatrix}, kNext) && WriteDoubles(p, {0.0, 2.0 * kPi}, kLast);
  object.Finish(revolved, "S_REV", kStatusVisible, 0, matrix);
  WriteCentre(object, centre);
  return object.Done();
}

bool WriteIgesCylinder(IgesWriter& writer, const float point1[3], const float point2[3],
                       float radius, MString* error) {
  if (!AllFinite(point1, 3) || !AllFinite(point2, 3) || !std::isfinite(radius)) {
    return Refuse(error, "The cylinder is not finite.");
  }
  const double dx = double(point2[0]) - point1[0];
  const double dy = double(point2[1]) - point1[1];
  const double dz = double(point2[2]) - point1[2];
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(length > 0.0)) return Refuse(error, "The cylinder's axis has no length.");
  if (!(radius > 0.0f)) return Refuse(error, "The cylinder's radius is not above 0.");
  ObjectEntities object(writer, error, "Writing Cylinder", 9);
  IgesParameterData* p = object.Begin(110);
  const int32_t axis =
      object.Finish(WriteDoubles(p, {0, 0, 0, 0, 0, 1}, kLast), "AXIS", kStatusBlankedDependent);
  const int32_t matrix = WriteRotationMatrix(object, dx / length, dy / length, dz / length, point1);
  const double r = radius;
  const double l = length;
  int32_t lines[3] = {0, 0, 0};
  const double ends[3][6] = {{0, 0, 0, r, 0, 0}, {r, 0, 0, r, 0, l}, {r, 0, l, 0, 0, l}};
  for (int i = 0; i < 3; ++i) {
    p = object.Begin(110);
    const bool written = p != nullptr && p->WriteDoubles(ends[i], 6, kLast);
    lines[i] = object.Finish(written, "LINE", kStatusBlankedDependent);
  }
  p = object.Begin(102);
  const int32_t composite = object.Finish(WriteInts(p, {3, lines[0], lines[1], lines[2]}, kLast),
                                          "COMPCURV", kStatusBlankedParametric);
  p = object.Begin(120);
  const bool revolved =
      WriteInts(p, {axis, composite}, kNext) && WriteDoubles(p, {-kPi, kPi}, kLast);
  object.Finish(revolved, "S_REV", kStatusVisible, 0, matrix);
  WriteCentre(object, point1);
  WriteCentre(object, point2);
  return object.Done();
}

bool WriteIgesNurbsCurve(IgesWriter& writer, const MNurbsCurve& curve, MString* error) {
  if (!NurbsDirectionUsable(curve.order, curve.count, curve.knots, curve.tStart, curve.tEnd) ||
      !ControlPointsUsable(curve.points, curve.count)) {
    return Refuse(error, "The NURBS curve's definition is not usable.");
  }
  const int32_t n = curve.count;
  const int32_t k = curve.order;
  const int32_t closed = curve.closure == 1 ? 1 : 0;
  ObjectEntities object(writer, error, "Writing Nurbs Curve", 3);
  IgesParameterData* p = object.Begin(126);
  bool written = WriteInts(p, {n - 1, k - 1}, kNext) &&
                 WriteInts(p, {0, closed, 0, closed}, kNext) &&
                 p->WriteDoubles(curve.knots, n + k, kNext);
  for (int32_t i = 0; written && i < n; ++i) {
    written = WriteDoubles(p, {curve.points[i].w}, kNext);
  }
  for (int32_t i = 0; written && i < n; ++i) {
    float q[3];
    Dehomogenise(curve.points[i], q);
    written = p->WriteFloats(q, 3, kNext);
  }
  written = written && WriteDoubles(p, {curve.tStart, curve.tEnd}, kLast);
  object.Finish(written, "FFCURVE", kStatusVisible);
  ProgressAdvance(2.0);
  return object.Done();
}

bool WriteIgesNurbsSurface(IgesWriter& writer, const MNurbsSurface& s, MString* error) {
  if (!NurbsDirectionUsable(s.uOrder, s.uCount, s.uKnots, s.uStart, s.uEnd) ||
      !NurbsDirectionUsable(s.vOrder, s.vCount, s.vKnots, s.vStart, s.vEnd) ||
      !ControlPointsUsable(s.points, int64_t(s.uCount) * s.vCount)) {
    return Refuse(error, "The NURBS surface's definition is not usable.");
  }
  const int32_t nu = s.uCount;
  const int32_t nv = s.vCount;
  const int32_t closedU = s.uClosure == 1 ? 1 : 0;
  const int32_t closedV = s.vClosure == 1 ? 1 : 0;
  ObjectEntities object(writer, error, "Writing Nurbs Surface", 2);
  IgesParameterData* p = object.Begin(128);
  bool written = WriteInts(p, {nu - 1, nv - 1, s.uOrder - 1, s.vOrder - 1}, kNext) &&
                 WriteInts(p, {closedU, closedV, 0, closedU, closedV}, kNext) &&
                 p->WriteDoubles(s.uKnots, nu + s.uOrder, kNext) &&
                 p->WriteDoubles(s.vKnots, nv + s.vOrder, kNext);
  for (int32_t j = 0; written && j < nv; ++j) {
    for (int32_t i = 0; written && i < nu; ++i) {
      written = WriteDoubles(p, {s.points[int64_t(i) * nv + j].w}, kNext);
    }
  }
  for (int32_t j = 0; written && j < nv; ++j) {
    for (int32_t i = 0; written && i < nu; ++i) {
      float q[3];
      Dehomogenise(s.points[int64_t(i) * nv + j], q);
      written = p->WriteFloats(q, 3, kNext);
    }
  }
  written = written && WriteDoubles(p, {s.uStart, s.uEnd, s.vStart, s.vEnd}, kLast);
  object.Finish(written, "FFSURF", kStatusVisible);
  ProgressAdvance(1.0);
  return object.Done();
}

bool IgesFiniteElementExport(MTriangleMesh& mesh, IgesWriter& writer, MString* error) {
  if (!writer.IsOpen()) return Refuse(error, "The IGES file is not open.");
  if (writer.GetEntityCount() != 0) {
    return Refuse(error, "The finite-element export needs an IGES file without entities.");
  }
  const int64_t vertices = mesh.VertexSet().Count();
  const int64_t triangles = mesh.TriangleCount();
  if (vertices + triangles > IgesWriter::kMaxEntities) {
    return Refuse(error, "The surface has too many vertices and triangles for an IGES file.");
  }
  if (!writer.ReserveEntities(static_cast<int32_t>(vertices + triangles))) {
    return Refuse(error, "Not enough memory for the finite-element export.");
  }
  writer.BeginObject();
  mesh.NumberVertices();
  bool ok = true;
  ProgressBeginStep(0.0, static_cast<double>(vertices), "Export Nodes");
  for (HashSetNode* node = mesh.VertexSet().Head(); ok && node != nullptr; node = node->next) {
    ProgressAdvance(1.0);
    const MVertex& v = node->vertex;
    IgesEntity* entity = writer.AddEntity(134);
    const float xyz[3] = {static_cast<float>(v.x * 0.0001), static_cast<float>(v.y * 0.0001),
                          static_cast<float>(v.z * 0.0001)};
    const int32_t last = -3;
    ok = entity != nullptr && entity->parameters.BeginParameters() &&
         entity->parameters.WriteFloats(xyz, 3, kNext) &&
         entity->parameters.WriteIntegers(&last, 1, kLast) && entity->parameters.EndParameters();
    if (ok) {
      entity->directory.SetLabel("NODE");
      entity->directory.statusNumber = kStatusVisible;
    }
  }
  ProgressEndStep();
  ProgressBeginStep(0.0, static_cast<double>(triangles), "Export Triangles");
  for (MTriangle* t = mesh.LiveTriangles().Head(); ok && t != nullptr; t = t->next) {
    ProgressAdvance(1.0);
    IgesEntity* entity = writer.AddEntity(136);
    const int32_t head[5] = {2, 3, int32_t(2 * t->vertex[0]->number + 1),
                             int32_t(2 * t->vertex[1]->number + 1),
                             int32_t(2 * t->vertex[2]->number + 1)};
    ok = entity != nullptr && entity->parameters.BeginParameters() &&
         entity->parameters.WriteIntegers(head, 5, kNext) &&
         entity->parameters.WriteString("5HLTRIA", 7, kLast) && entity->parameters.EndParameters();
    if (ok) {
      entity->directory.SetLabel("TRIANGLE");
      entity->directory.statusNumber = kStatusVisible;
    }
  }
  mesh.UnnumberVertices();
  ProgressEndStep();
  if (ok) return true;
  MString why;
  why = writer.ErrorText();
  writer.DiscardObject();
  if (error != nullptr) *error = why;
  return false;
}
