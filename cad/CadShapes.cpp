/*
 * Holds the arithmetic behind the fitted primitives: reading and writing their field blocks,
 * building their meshes, hit tests, boxes and transforms. A read goes through ReadBlock into a
 * local array and is copied into the shape only once it is complete and finite. A surface mesh is
 * made around the origin along z after every size has passed Units and Placeable, and Place then
 * turns and moves it; a failure on the way ends in Refuse, which empties the mesh. The circle has
 * no mesh and is sampled into a list of points instead. Shapes keep millimetres, and the change to
 * mesh units happens only while a mesh is built.
 */
#include "cad/CadShapes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "foundation/Geometry3D.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MTransform.h"
#include "foundation/Point3.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

bool Finite(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// Writes the float groups in order → false when one comes short.
bool WriteGroups(MBinaryFile& stream, std::initializer_list<std::pair<const float*, int>> groups) {
  // A group may hold at most three floats, the size of the local copy.
  for (const auto& [values, count] : groups) {
    float copy[3];
    std::copy(values, values + count, copy);
    // Groups written before a short write stay in the stream, so on false the caller has an
    // incomplete block there.
    if (stream.Write32(copy, count) != count) return false;
  }
  return true;
}

// Reads `count` floats (at most 8) when the chunk holds `bytes` of them and all are finite.
bool ReadBlock(MBinaryFile& stream, uint32_t available, uint32_t bytes, float* out) {
  // Too short a chunk is refused before the stream is touched. Otherwise the byte count gives the
  // number of floats, so 28 bytes are 7 values.
  if (available < bytes) return false;
  const int32_t count = static_cast<int32_t>(bytes / 4);
  // The finite check follows the read, so a block refused for its values has already moved the
  // stream on. The output may then hold bad numbers, which is why the callers pass a local array.
  return stream.Read32(out, count) == count && Finite(out, count);
}

// The differences are taken in double, so that large float coordinates do not overflow or lose
// digits when squared.
double Length3(const float a[3], const float b[3]) {
  const double dx = double(b[0]) - a[0];
  const double dy = double(b[1]) - a[1];
  const double dz = double(b[2]) - a[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Mesh units of a non-negative length within the mesh range; false otherwise.
bool Units(double mm, int32_t& units) {
  // The upper limit keeps the product inside int32: 214748 mm gives 2147480000 units, just under
  // 2147483647. It must be tested before the cast, which is undefined for a value out of range.
  if (!std::isfinite(mm) || mm < 0.0 || mm > kMaxMeshMillimetres) return false;
  // The cast cuts off fractions of a unit, so 1.23456 mm becomes 12345 units.
  units = static_cast<int32_t>(mm * kMeshUnitsPerMm);
  return true;
}

// A shape of half-extent `reach` around `centre` stays inside the mesh range.
bool Placeable(const double centre[3], double reach) {
  if (!std::isfinite(reach)) return false;
  for (int i = 0; i < 3; ++i) {
    // Reach is a radius around the centre, so the test holds whichever way the shape is turned. A
    // centre at 214700 with a reach of 50 gives 214750 and is refused.
    if (!std::isfinite(centre[i]) || std::fabs(centre[i]) + reach > kMaxMeshMillimetres) {
      return false;
    }
  }
  return true;
}

// | |q − c| − r | < 1 mm.
bool NearSphereSurface(const float c[3], float r, const float q[3]) {
  return std::fabs(Length3(c, q) - r) < 1.0;
}

// c ± r on every axis.
void BoxAround(const float c[3], float r, float box[6]) {
  for (int i = 0; i < 3; ++i) {
    box[2 * i] = c[i] - r;
    box[2 * i + 1] = c[i] + r;
  }
}

// Clearing here removes whatever a generator left before it failed, and the false result lets a
// caller return the call directly.
bool Refuse(MTriangleMesh& mesh) {
  mesh.Clear();
  return false;
}

// Turns the mesh from z onto `axis` and moves its origin to `centre` (mm).
void Place(MTriangleMesh& mesh, const float axis[3], const double centre[3]) {
  float angles[3];
  // The 2 selects z as the axis that is turned, so the mesh must have been built along z around
  // the origin.
  RotationAnglesToAxis(angles, axis, 2);
  MTransform placing;
  placing.SetRotationTranslation(angles[0], angles[1], angles[2], 0, 0, 0);
  // The rotation has to be set first, because the translation is chosen so that the origin, once
  // turned, lands on the centre. The centre is converted here since the vertices are already in
  // mesh units.
  placing.SetTranslationFor(0, 0, 0, static_cast<float>(centre[0] * kMeshUnitsPerMm),
                            static_cast<float>(centre[1] * kMeshUnitsPerMm),
                            static_cast<float>(centre[2] * kMeshUnitsPerMm));
  mesh.Transform(placing);
}

void Midpoint(const float a[3], const float b[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = (double(a[i]) + b[i]) * 0.5;
}

void MovePoint(const MTransform& t, float p[3]) { t.Apply(p[0], p[1], p[2]); }

// Entries 0, 3 and 6 are the first column of the matrix, whose length is how much the x axis is
// stretched. A pure rotation gives 1 and leaves radii alone; a uniform scale of 2 gives 2.
double ColumnScale(const MTransform& t) {
  const float* m = t.Matrix();
  return std::sqrt(double(m[0]) * m[0] + double(m[3]) * m[3] + double(m[6]) * m[6]);
}

}  // namespace

// --- Line ------------------------------------------------------------------------------------

bool LineShape::WriteFields(MBinaryFile& stream) const {
  return WriteGroups(stream, {{start, 3}, {end, 3}});
}

bool LineShape::ReadFields(MBinaryFile& stream, uint32_t available) {
  float v[6];
  if (!ReadBlock(stream, available, kFieldBytes, v)) return false;
  std::copy(v, v + 3, start);
  std::copy(v + 3, v + 6, end);
  return true;
}

double LineShape::GetLength() const {
  // The limits are about 0.000345 and 6.1e18. They are tested on the coordinates themselves and
  // not on their differences, so where the line lies decides whether a fixed value is returned.
  const double small = std::sqrt(double(FLT_EPSILON));
  const double large = std::sqrt(double(FLT_MAX)) / 3.0;
  bool allSmall = true;
  bool anyLarge = false;
  for (const float* p : {start, end}) {
    for (int i = 0; i < 3; ++i) {
      const double m = std::fabs(p[i]);
      allSmall = allSmall && m < small;
      anyLarge = anyLarge || m >= large;
    }
  }
  if (allSmall) return FLT_EPSILON;
  if (anyLarge) return FLT_MAX;
  return Length3(start, end);
}

void LineShape::GetDirection(float& dx, float& dy, float& dz) const {
  const double length = GetLength();
  // Equal end points are caught here because their distance can be 0, and 0 / 0 would give a
  // direction that is not a number. For (0, 0, 0) to (3, 4, 0) the length is 5 and the result
  // (0.6, 0.8, 0).
  if (start[0] == end[0] && start[1] == end[1] && start[2] == end[2]) {
    dx = dy = dz = 0.0f;
    return;
  }
  dx = static_cast<float>((double(end[0]) - start[0]) / length);
  dy = static_cast<float>((double(end[1]) - start[1]) / length);
  dz = static_cast<float>((double(end[2]) - start[2]) / length);
}

void LineShape::GetBoundingBox(float box[6]) const {
  for (int i = 0; i < 3; ++i) {
    box[2 * i] = std::min(start[i], end[i]);
    box[2 * i + 1] = std::max(start[i], end[i]);
  }
}

bool LineShape::IsHit(const float q[3]) const {
  return IsPointNearSegment(Point3f(start[0], start[1], start[2]), Point3f(end[0], end[1], end[2]),
                            Point3f(q[0], q[1], q[2]), 1.0f);
}

void LineShape::ApplyTransform(const MTransform& transform) {
  MovePoint(transform, start);
  MovePoint(transform, end);
}

// --- Cylinder --------------------------------------------------------------------------------

bool CylinderShape::WriteFields(MBinaryFile& stream) const {
  return WriteGroups(stream, {{point1, 3}, {point2, 3}, {&radius, 1}});
}

bool CylinderShape::ReadFields(MBinaryFile& stream, uint32_t available) {
  float v[7];
  if (!ReadBlock(stream, available, kFieldBytes, v)) return false;
  std::copy(v, v + 3, point1);
  std::copy(v + 3, v + 6, point2);
  radius = v[6];
  // The block holds no direction, so it is derived here; otherwise BuildMesh would turn the mesh
  // by the old one.
  UpdateDirection();
  return true;
}

// Code that changes either point directly must call this afterwards, as nothing else ties the
// direction to the points. The axis point is left alone.
void CylinderShape::UpdateDirection() {
  Point3f d(point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]);
  d.Normalize();
  direction[0] = d.x;
  direction[1] = d.y;
  direction[2] = d.z;
}

bool CylinderShape::BuildMesh(MTriangleMesh& mesh, float tolerance) const {
  // The mesh runs along the direction, as the creators set it.
  const double length = Length3(point1, point2);
  double mid[3];
  Midpoint(point1, point2, mid);
  int32_t r = 0;
  int32_t h = 0;
  int32_t t = 0;
  // The generator stands last, so it runs only with sizes that are already converted and in range.
  // The reach is the distance from the midpoint to the rim of an end face: radius 3 and length 8
  // give hypot(3, 4) = 5.
  if (!Finite(direction, 3) || !Units(radius, r) || !Units(length, h) || !Units(tolerance, t) ||
      !Placeable(mid, std::hypot(double(radius), length * 0.5)) || !mesh.MakeCylinder(r, h, t)) {
    return Refuse(mesh);
  }
  Place(mesh, direction, mid);
  return true;
}

bool CylinderShape::IsHit(const float q[3]) const {
  const double w[3] = {double(q[0]) - point1[0], double(q[1]) - point1[1],
                       double(q[2]) - point1[2]};
  const double length = Length3(point1, point2);
  // This distance from point 1 is what remains when the points coincide and there is no axis to
  // measure from.
  double d = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  if (length > 0.0) {
    const double u[3] = {(double(point2[0]) - point1[0]) / length,
                         (double(point2[1]) - point1[1]) / length,
                         (double(point2[2]) - point1[2]) / length};
    // The length of w × u, with u of length 1, is the distance at right angles to the axis. With
    // the axis along z from the origin and q = (5, 0, 3) the product is (0, −5, 0), so d is 5, and
    // a radius of 5.5 counts as a hit. The ends are not considered, so points beyond them can hit
    // too.
    const double c[3] = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2],
                         w[0] * u[1] - w[1] * u[0]};
    d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  }
  return std::fabs(d - radius) < 1.0;
}

// The radius is added on every axis whatever the direction, so the box encloses the cylinder but
// is not tight: z from 0 to 10 with radius 2 gives −2 to 12.
void CylinderShape::GetBoundingBox(float box[6]) const {
  for (int i = 0; i < 3; ++i) {
    box[2 * i] = std::min(point1[i], point2[i]) - radius;
    box[2 * i + 1] = std::max(point1[i], point2[i]) + radius;
  }
}

void CylinderShape::ApplyTransform(const MTransform& transform) {
  MovePoint(transform, axisPoint);
  MovePoint(transform, point1);
  MovePoint(transform, point2);
  // The direction is turned without the translation, which applies to points only. It is carried
  // along here and not derived again, so it has to get the same matrix as the points.
  transform.RotateVector(direction[0], direction[1], direction[2]);
  radius = static_cast<float>(radius * ColumnScale(transform));
}

// --- Sphere ----------------------------------------------------------------------------------

bool SphereShape::WriteFields(MBinaryFile& stream) const {
  return WriteGroups(stream, {{centre, 3}, {&radius, 1}});
}

bool SphereShape::ReadFields(MBinaryFile& stream, uint32_t available) {
  float v[4];
  if (!ReadBlock(stream, available, kFieldBytes, v)) return false;
  std::copy(v, v + 3, centre);
  radius = v[3];
  return true;
}

bool SphereShape::BuildMesh(MTriangleMesh& mesh, float tolerance) const {
  const double c[3] = {centre[0], centre[1], centre[2]};
  int32_t r = 0;
  int32_t t = 0;
  // Written as a negated comparison so that a radius that is not a number is refused along with
  // zero and negative ones.
  if (!(radius > 0.0f) || !Units(radius, r) || !Units(tolerance, t) || !Placeable(c, radius) ||
      !mesh.MakeSphere(r, t)) {
    return Refuse(mesh);
  }
  // A sphere needs no turning, so z is mapped onto itself and Place only moves the mesh.
  const float z[3] = {0, 0, 1};
  Place(mesh, z, c);
  return true;
}

bool SphereShape::IsHit(const float q[3]) const {
  return NearSphereSurface(centre, radius, q);
}

void SphereShape::GetBoundingBox(float box[6]) const {
  BoxAround(centre, radius, box);
}

void SphereShape::ApplyTransform(const MTransform& transform) {
  MovePoint(transform, centre);
  radius = static_cast<float>(radius * ColumnScale(transform));
}

// --- Plane -----------------------------------------------------------------------------------

bool PlaneShape::WriteFields(MBinaryFile& stream) const {
  return WriteGroups(stream, {{point, 3}, {normal, 3}});
}

// The size is not part of the block, so the shape keeps the one it had before the read.
bool PlaneShape::ReadFields(MBinaryFile& stream, uint32_t available) {
  float v[6];
  if (!ReadBlock(stream, available, kFieldBytes, v)) return false;
  std::copy(v, v + 3, point);
  std::copy(v + 3, v + 6, normal);
  return true;
}

bool PlaneShape::GetPlaneEquation(double& a, double& b, double& c, double& d) const {
  const float origin[3] = {0, 0, 0};
  const double length = Length3(origin, normal);
  // On false the four outputs keep their old values, so callers must test the result before using
  // them.
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  a = normal[0] / length;
  b = normal[1] / length;
  c = normal[2] / length;
  // This makes the equation zero at the stored point. Normal (0, 0, 2) through (1, 1, 5) has
  // length 2 and gives (0, 0, 1) with d = −5.
  d = -(a * point[0] + b * point[1] + c * point[2]);
  return true;
}

bool PlaneShape::BuildMesh(MTriangleMesh& mesh) const {
  const double p[3] = {point[0], point[1], point[2]};
  double a = 0;
  double b = 0;
  double c = 0;
  double d = 0;
  int32_t s = 0;
  // The equation is computed only to refuse a zero or non-finite normal. The reach is the distance
  // to a corner of the square, about 70.7 mm for a size of 50.
  if (!GetPlaneEquation(a, b, c, d) || !Units(size, s) || !Placeable(p, size * std::sqrt(2.0))) {
    return Refuse(mesh);
  }
  mesh.Clear();
  // Seen from +z the corners run counter-clockwise, and both triangles below keep that order, so
  // they face the same way and Place turns that side towards the normal. They share v0 and v2, the
  // ends of the diagonal.
  MVertex* v0 = mesh.AddVertex(-s, -s, 0);
  MVertex* v1 = mesh.AddVertex(s, -s, 0);
  MVertex* v2 = mesh.AddVertex(s, s, 0);
  MVertex* v3 = mesh.AddVertex(-s, s, 0);
  if (mesh.AddTriangle(v0, v1, v2) == nullptr || mesh.AddTriangle(v2, v3, v0) == nullptr ||
      !mesh.FinishNormalsAndTopology(30.0f)) {
    return Refuse(mesh);
  }
  Place(mesh, normal, p);
  return true;
}

bool PlaneShape::IsHit(const float q[3]) const {
  double a = 0;
  double b = 0;
  double c = 0;
  double d = 0;
  if (!GetPlaneEquation(a, b, c, d)) return false;
  // Because (a, b, c) has length 1, the sum is the signed distance in millimetres, and its
  // absolute value treats both sides of the plane alike.
  return std::fabs(a * q[0] + b * q[1] + c * q[2] + d) < 1.0;
}

void PlaneShape::GetBoundingBox(float box[6]) const {
  for (int i = 0; i < 3; ++i) {
    box[2 * i] = point[i] - size;
    box[2 * i + 1] = point[i] + size;
  }
}

// Only the point takes the translation; the normal is a direction and is just turned.
void PlaneShape::ApplyTransform(const MTransform& transform) {
  MovePoint(transform, point);
  transform.RotateVector(normal[0], normal[1], normal[2]);
}

// --- Cone ------------------------------------------------------------------------------------

bool ConeShape::WriteFields(MBinaryFile& stream) const {
  return WriteGroups(stream, {{point1, 3}, {point2, 3}, {&radius1, 1}, {&radius2, 1}});
}

bool ConeShape::ReadFields(MBinaryFile& stream, uint32_t available) {
  // At 32 bytes this is the largest block, and it fills exactly the eight floats ReadBlock allows.
  float v[8];
  if (!ReadBlock(stream, available, kFieldBytes, v)) return false;
  std::copy(v, v + 3, point1);
  std::copy(v + 3, v + 6, point2);
  radius1 = v[6];
  radius2 = v[7];
  return true;
}

bool ConeShape::BuildMesh(MTriangleMesh& mesh, float tolerance) const {
  const double length = Length3(point1, point2);
  double mid[3];
  Midpoint(point1, point2, mid);
  int32_t r1 = 0;
  int32_t r2 = 0;
  int32_t h = 0;
  int32_t t = 0;
  // The wider end decides the reach: radii 3 and 1 with length 8 give hypot(3, 4) = 5.
  const double reach = std::hypot(std::max(double(radius1), double(radius2)), length * 0.5);
  if (!Units(radius1, r1) || !Units(radius2, r2) || !Units(length, h) || !Units(tolerance, t) ||
      !Placeable(mid, reach) || !mesh.MakeCone(r1, r2, h, t)) {
    return Refuse(mesh);
  }
  // The axis comes straight from the points, so unlike the cylinder the cone has no stored
  // direction to keep in step. It runs from point 1 to point 2, which puts radius 1 at point 1.
  const float axis[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
  Place(mesh, axis, mid);
  return true;
}

void ConeShape::ApplyTransform(const MTransform& transform) {
  MovePoint(transform, point1);
  MovePoint(transform, point2);
  // Both radii take the same factor, so their ratio survives the transform.
  const double scale = ColumnScale(transform);
  radius1 = static_cast<float>(radius1 * scale);
  radius2 = static_cast<float>(radius2 * scale);
}

// --- Circle ----------------------------------------------------------------------------------

bool CircleShape::WriteFields(MBinaryFile& stream) const {
  return WriteGroups(stream, {{centre, 3}, {normal, 3}, {&radius, 1}});
}

bool CircleShape::ReadFields(MBinaryFile& stream, uint32_t available) {
  float v[7];
  if (!ReadBlock(stream, available, kFieldBytes, v)) return false;
  std::copy(v, v + 3, centre);
  std::copy(v + 3, v + 6, normal);
  radius = v[6];
  return true;
}

bool CircleShape::SetThrough(const float p1[3], const float p2[3], const float p3[3]) {
  const Point3f a(p1[0], p1[1], p1[2]);
  const Point3f b(p2[0], p2[1], p2[2]);
  const Point3f c(p3[0], p3[1], p3[2]);
  Point3f centroid;
  Point3f n;
  TriangleCentroidAndNormal(centroid, n, a, b, c);
  // A zero normal means the points span no plane. It is tested before the circle is computed,
  // since no circle passes through such points.
  if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return false;
  Point3f m;
  float r = 0.0f;
  CircleThrough3Points(m, r, a, b, c);
  // The result is collected locally and checked as a whole, so a circle that is not finite leaves
  // the fields untouched.
  const float values[7] = {m.x, m.y, m.z, n.x, n.y, n.z, r};
  if (!Finite(values, 7)) return false;
  std::copy(values, values + 3, centre);
  std::copy(values + 3, values + 6, normal);
  radius = r;
  return true;
}

bool CircleShape::Sample(float step, MBuffer<float>& xyz) const {
  // This is the angle at which a chord's half-width puts its middle `step` inside the circle.
  // Radius 10 and step 0.01 give arccos(0.999) ≈ 0.0447, a quarter turn holds 35.1 of these, so n
  // is 35 and 140 points result.
  const double a = std::acos(1.0 - double(step) / double(radius));
  const double quarter = (3.14159265359 / 2.0) / a;
  // One point per quarter is the fallback when the angle is 0 or not a number, as with a zero
  // radius or a step above twice the radius, and when the angle exceeds a quarter turn.
  uint32_t n = 1;
  if (a != 0.0 && std::isfinite(quarter) && quarter >= 1.0) {
    // The cap is applied before the cast, because a huge quotient from a tiny step would not fit
    // in uint32.
    n = quarter >= double(kMaxSamples / 4) ? kMaxSamples / 4 : static_cast<uint32_t>(quarter);
  }
  // The count lies between 4 and kMaxSamples, so 3 * count cannot overflow and count - 1 below is
  // never 0.
  const uint32_t count = 4 * n;
  if (!xyz.Resize(3 * count)) {
    xyz.Free();
    return false;
  }
  float angles[3];
  RotationAnglesToAxis(angles, normal, 2);
  MTransform placing;
  placing.SetRotationTranslation(angles[0], angles[1], angles[2], 0, 0, 0);
  // Samples stay in millimetres, so the centre goes in unscaled, unlike in Place.
  placing.SetTranslationFor(0, 0, 0, centre[0], centre[1], centre[2]);
  float* out = xyz.GetData();
  // Dividing by count - 1 brings the last point back to the first and closes the curve. With 4
  // points the angles are 0, 120, 240 and 360 degrees.
  const double turn = 2.0 * 3.14159265359 / double(count - 1);
  for (uint32_t i = 0; i < count; ++i) {
    const double theta = double(i) * turn;
    float p[3] = {static_cast<float>(radius * std::cos(theta)),
                  static_cast<float>(radius * std::sin(theta)), 0.0f};
    // Each point is first laid out in the plane z = 0 around the origin, and only then turned and
    // moved.
    MovePoint(placing, p);
    std::copy(p, p + 3, out + 3 * i);
  }
  return true;
}

bool CircleShape::IsHit(const float q[3]) const {
  return NearSphereSurface(centre, radius, q);
}

// The box ignores the normal, so it also extends by the radius at right angles to the circle's
// plane.
void CircleShape::GetBoundingBox(float box[6]) const {
  BoxAround(centre, radius, box);
}

// Only the three fields change here; points sampled earlier are not moved with them.
void CircleShape::ApplyTransform(const MTransform& transform) {
  MovePoint(transform, centre);
  transform.RotateVector(normal[0], normal[1], normal[2]);
  radius = static_cast<float>(radius * ColumnScale(transform));
}
