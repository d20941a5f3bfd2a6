#pragma once
// The NURBS definitions the NURBS curve and surface objects hold for good: a definition record
// (cad/NurbsDefinition.h) whose knot vectors and control net this holder owns (new[] arrays,
// freed once, when replaced or with the holder), its "DATA" field block, deep copies and the
// rigid motion of the control points.
//
// Field blocks (stream byte order):
//   curve    order, count, reserved0, reserved1, closure (int32); tStart, tEnd (double); the
//            order + count knots; the count control points (x·w, y·w, z·w, w) as doubles
//   surface  uOrder, uCount, vOrder, vCount, reserved0, uReserved, vReserved, uClosure,
//            vClosure (int32); uStart, uEnd, vStart, vEnd (double); the uOrder + uCount u
//            knots, the vOrder + vCount v knots; the uCount × vCount control points (element
//            i × vCount + j for u index i, v index j)
// WriteFields writes the block of a usable definition (false for one that is not: the objects
// then write no block, and a read keeps the default definition). ReadFields reads a block from a chunk of `available` bytes → false, the definition unchanged,
// when an order lies outside 1 … 20 or above its count, when the arrays the counts call for
// (sized in 64 bits) are more than the chunk holds (checked before anything is allocated), when
// a read comes short, a double is not finite or a weight is not above 0.
//
// Motion: every control point's x·w, y·w, z·w becomes R·(x·w) + w·t, the weights staying, so
// the curve or surface moves rigidly whatever its weights.
#include <cstdint>

#include "cad/NurbsDefinition.h"
#include "foundation/MBuffer.h"

class MBinaryFile;
class MTransform;
class MTriangleMesh;

class OwnedNurbsCurve {
 public:
  OwnedNurbsCurve() = default;
  ~OwnedNurbsCurve();
  OwnedNurbsCurve(const OwnedNurbsCurve&) = delete;
  OwnedNurbsCurve& operator=(const OwnedNurbsCurve&) = delete;

  // The definition; its arrays are lent.
  const MNurbsCurve& Get() const { return curve_; }
  // Every field of `definition` in; its arrays become owned here, the arrays held before are
  // freed unless they are the same.
  void Take(const MNurbsCurve& definition);
  // A deep copy of `other` → false when memory is short (this one unchanged).
  bool CopyFrom(const OwnedNurbsCurve& other);
  // Knots and control points are there and the order fits the count: it may be evaluated.
  bool IsUsable() const;
  // The polyline of 100 points at t = i / 99 (x, y, z floats) into `xyz` → true. An
  // evaluation error is shown (ReportNurbsFitStatus) and the points from there on repeat the
  // last good one (the list empty without one); false for a definition that is not usable
  // (`xyz` unchanged) or no memory (`xyz` empty).
  bool Sample(MBuffer<float>& xyz) const;

  bool WriteFields(MBinaryFile& stream) const;
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  void ApplyTransform(const MTransform& transform);
  // The box of the control points' positions x·w / w (x min, x max, y min, y max, z min,
  // z max); the empty box (minima FLT_MAX, maxima −FLT_MAX) without control points.
  void GetBoundingBox(float box[6]) const;

 private:
  MNurbsCurve curve_;
};

class OwnedNurbsSurface {
 public:
  OwnedNurbsSurface() = default;
  ~OwnedNurbsSurface();
  OwnedNurbsSurface(const OwnedNurbsSurface&) = delete;
  OwnedNurbsSurface& operator=(const OwnedNurbsSurface&) = delete;

  const MNurbsSurface& Get() const { return surface_; }
  void Take(const MNurbsSurface& definition);
  bool CopyFrom(const OwnedNurbsSurface& other);
  bool IsUsable() const;
  // The evaluation arguments, borrowing the arrays.
  NurbsSurfaceNet GetNet() const;
  // The tessellation shown by the surface object, the same for every tolerance: 51 lines
  // v = j / 50 of 28 samples, the even ones at u = 0, du/2, 3du/2, … (U − 1/2)du, 1, the odd
  // ones at u = 0, du, … U du, 1 (U = 26, du = 1 / 26.5), and between two lines a strip of 54
  // triangles running clockwise in (u, v): 2700 before coinciding vertices drop out. Vertices
  // are the points × 10000 truncated to int32 → true with normals and the topology pass (30°)
  // done. The mesh is cleared first; false with it empty for a definition that is not usable or
  // a point beyond ±214748 mm (checked before any conversion); an evaluation error is shown
  // (ReportNurbsFitStatus) and false leaves the strips made before it, without normals.
  bool BuildMesh(MTriangleMesh& mesh) const;

  bool WriteFields(MBinaryFile& stream) const;
  bool ReadFields(MBinaryFile& stream, uint32_t available);
  void ApplyTransform(const MTransform& transform);

 private:
  MNurbsSurface surface_;
};
