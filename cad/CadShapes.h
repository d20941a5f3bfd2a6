#pragma once
// The geometry of the CAD module's fitted primitives, held by their visualisation objects: the
// stored fields, the "DATA" field block of their records, the mesh shown for a surface, the
// hit test, the bounding box and the rigid motion. Lengths in millimetres, floats; meshes in
// units of 1/10000 mm (kMeshUnitsPerMm).
//
// Field blocks (32-bit floats in the stream's byte order):
//   line      24 bytes: start x, y, z, end x, y, z
//   cylinder  28 bytes: point 1, point 2, radius
//   sphere    16 bytes: centre, radius
//   plane     24 bytes: point, normal (the size is not stored)
//   cone      32 bytes: point 1, point 2, radius 1, radius 2
//   circle    28 bytes: centre, normal, radius (the sampled points follow in the record)
// ReadFields reads a block from a chunk of `available` bytes: false, the shape unchanged, when
// the chunk is shorter than the block, a read comes short or a value is not finite.
//
// Meshes: BuildMesh clears the mesh and builds the closed shape around the origin, turned from
// the z axis onto the shape's axis (RotationAnglesToAxis) and moved to its place, with the
// tolerance t (mm) choosing the segment count. A shape the mesh cannot hold leaves the mesh
// empty and returns false: a radius or length whose units the generator refuses (below 10
// units), a negative or non-finite value, a zero normal or axis where the shape needs one, or
// any placed coordinate beyond ±214748 mm (the int32 range of the units), which is checked
// before any conversion.
#include <cstdint>

#include "foundation/MBuffer.h"

class MBinaryFile;
class MTransform;
class MTriangleMesh;

// The largest coordinate magnitude a mesh holds, in mm.
inline constexpr double kMaxMeshMillimetres = 214748.0;

// The six values of a shape's box (x min, x max, y min, y max, z min, z max) one by one, as
// the objects' GetBoundingBox gives them.
inline void SplitBox(const float box[6], float& minX, float& maxX, float& minY, float& maxY,
                     float& minZ, float& maxZ) {
  minX = box[0];
  maxX = box[1];
  minY = box[2];
  maxY = box[3];
  minZ = box[4];
  maxZ = box[5];
}

struct LineShape {
  static constexpr uint32_t kFieldBytes = 24;
  float start[3] = {0, 0, 0};
  float end[3] = {0, 0, 0};

  bool WriteFields(MBinaryFile& stream) const;
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  // The distance from start to end: FLT_EPSILON when every coordinate is below √FLT_EPSILON in
  // magnitude, FLT_MAX when any is at least √FLT_MAX / 3, else the Euclidean distance.
  double GetLength() const;
  // (end − start) / GetLength() component by component; (0, 0, 0) when start equals end.
  void GetDirection(float& dx, float& dy, float& dz) const;
  // Per axis the smaller and larger coordinate: box = x min, x max, y min, y max, z min, z max.
  void GetBoundingBox(float box[6]) const;
  // IsPointNearSegment(start, end, q, 1.0).
  bool IsHit(const float q[3]) const;
  // start, end → M·p + t.
  void ApplyTransform(const MTransform& transform);
};

struct CylinderShape {
  static constexpr uint32_t kFieldBytes = 28;
  float axisPoint[3] = {0, 0, 0};  // not stored
  float direction[3] = {0, 0, 0};  // normalise(point 2 − point 1) after reading
  float point1[3] = {0, 0, 0};
  float point2[3] = {0, 0, 0};
  float radius = 0;

  bool WriteFields(MBinaryFile& stream) const;
  // Also sets the direction from the points.
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  // direction = normalise(point 2 − point 1); a zero vector stays zero.
  void UpdateDirection();
  // MakeCylinder(radius, |point 2 − point 1|, t) along the direction, centred on the midpoint.
  bool BuildMesh(MTriangleMesh& mesh, float tolerance) const;
  // |d − radius| < 1 mm with d the distance |(q − p1) × u| of q from the axis line (u the unit
  // axis; |q − p1| when the points coincide).
  bool IsHit(const float q[3]) const;
  void GetBoundingBox(float box[6]) const;
  // Points → M·p + t, direction → M·d, radius × the length of M's first column.
  void ApplyTransform(const MTransform& transform);
};

struct SphereShape {
  static constexpr uint32_t kFieldBytes = 16;
  float centre[3] = {0, 0, 0};
  float radius = 0;

  bool WriteFields(MBinaryFile& stream) const;
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  // MakeSphere(radius, t) moved to the centre; a radius not above 0 has no mesh.
  bool BuildMesh(MTriangleMesh& mesh, float tolerance) const;
  // | |q − centre| − radius | < 1 mm.
  bool IsHit(const float q[3]) const;
  void GetBoundingBox(float box[6]) const;
  void ApplyTransform(const MTransform& transform);
};

struct PlaneShape {
  static constexpr uint32_t kFieldBytes = 24;
  static constexpr float kDefaultSize = 50.0f;
  float size = kDefaultSize;  // half the side of the shown square; not stored
  float point[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};  // as set, not normalised

  bool WriteFields(MBinaryFile& stream) const;
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  // (a, b, c) = normal / |normal|, d = −(a, b, c)·point; false, nothing written, for a zero
  // normal.
  bool GetPlaneEquation(double& a, double& b, double& c, double& d) const;
  // The square of side 2 × size (two triangles, both faces shown by the record) turned from z
  // onto the normal and centred on the point; the tolerance is not used. A zero normal has no
  // mesh.
  bool BuildMesh(MTriangleMesh& mesh) const;
  // The distance of q from the infinite plane is below 1 mm; never for a zero normal.
  bool IsHit(const float q[3]) const;
  // point ± size on every axis.
  void GetBoundingBox(float box[6]) const;
  // point → M·p + t, normal → M·n; the size stays.
  void ApplyTransform(const MTransform& transform);
};

struct ConeShape {
  static constexpr uint32_t kFieldBytes = 32;
  float point1[3] = {0, 0, 0};
  float point2[3] = {0, 0, 0};
  float radius1 = 0;
  float radius2 = 0;

  bool WriteFields(MBinaryFile& stream) const;
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  // MakeCone(radius 1, radius 2, |point 2 − point 1|, t), radius 1 at point 1.
  bool BuildMesh(MTriangleMesh& mesh, float tolerance) const;
  void ApplyTransform(const MTransform& transform);
};

struct CircleShape {
  static constexpr uint32_t kFieldBytes = 28;
  // The most points a sampled circle gets (4n ≤ 65536).
  static constexpr uint32_t kMaxSamples = 65536;
  float centre[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};  // unit normal of the circle's plane
  float radius = 0;

  bool WriteFields(MBinaryFile& stream) const;
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  // The circle through three points: normal the unit normal of their plane, centre the point
  // of that plane at equal distance from them, radius its distance from p1 → false, the
  // circle unchanged, when the points are collinear or coincide (no plane) or the circle is
  // not finite.
  bool SetThrough(const float p1[3], const float p2[3], const float p3[3]);
  // Samples the closed circle into `xyz` (x, y, z per point): n = trunc((π/2) / arccos(1 −
  // step / radius)), 1 when that is 0 or not a number, at most kMaxSamples / 4; then 4n points
  // at θ = i·2π / (4n − 1), turned from the z axis onto the normal and moved to the centre (the
  // last point equals the first) → false when memory is short (`xyz` then empty).
  bool Sample(float step, MBuffer<float>& xyz) const;
  // | |q − centre| − radius | < 1 mm (against the sphere through the circle).
  bool IsHit(const float q[3]) const;
  // centre ± radius on every axis.
  void GetBoundingBox(float box[6]) const;
  // centre → M·c + t, normal → M·n, radius × the length of M's first column.
  void ApplyTransform(const MTransform& transform);
};
