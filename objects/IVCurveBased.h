#pragma once
// IVCurveBased: the base of the curves in space (the CAD line, circle and free-form curve).
// The derived class keeps its defining values and fills `points`, a polyline approximating the
// curve (x, y, z triples), through Rebuild; this class draws it in 3D, cuts it with the slice
// plane of a slice view and draws the cut, transforms it and tests nearness.
//
// Cut (ComputeSection): only with the coordinate planes whose normal component is exactly ±1
// (x = q.x, y = q.y, z = q.z), each in turn. A point within `tolerance` of the plane lies in
// it; consecutive points both in it append an in-plane segment (two triples) to
// planeSegments; one above (s ≤ p) and one below append the crossing to `crossings`; anything
// else nothing.
//
// Drawing (record IVParCurveBased): Draw3D, outside the slice state, draws the open polyline
// (at least two points) with the record's line part in the object's colour. Draw2D, in the
// slice state or with showSectionIn3D, in the record's drawPass only, cuts with the engine's
// clip plane (carried into the curve's coordinates) and draws a small cross at every crossing
// ((X − 1, Y) → (X + 2, Y), (X, Y − 1) → (X, Y + 2)) and every in-plane segment, with a pen of
// the record's style and width in the object's colour and the record's mix mode; restored.
//
// Record: chunk "IVCRVB" 2.1 holding "MUID", the "IVDEPD" part and "DATA" 1.0 with the colour
// (four bytes) and showSectionIn3D (one byte); the points are the derived class's to store. A
// flat record of major version 1 holds the five bytes directly; another flat major version
// fails. In the nested form only "DATA" 1.x counts and must hold the five bytes.
//
// Registered as "IVCurveBased", tag "IVCRVB", version 1.0, base "IVDependency", with a create
// function. IVDependency is a virtual base. Pass mask 7.
#include <cstdint>

#include "foundation/MArray.h"
#include "foundation/MBuffer.h"
#include "foundation/MDynClass.h"
#include "foundation/Point3.h"
#include "objects/IVDependency.h"
#include "objects/MColor.h"

class IVCurveBased : public virtual IVDependency {
 public:
  static MDynClass classIVCurveBased;
  static MDynBase* Create();

  static constexpr uint32_t kGrowBy = 20;
  static constexpr float kRebuildTolerance = 0.01f;

  IVCurveBased() : IVObject(kPass3D | kPassOverlay | kPassDirect) {}
  IVCurveBased(const IVCurveBased&) = delete;
  IVCurveBased& operator=(const IVCurveBased&) = delete;

  MBuffer<float> points;
  MArray<float> crossings;
  MArray<float> planeSegments;
  uint8_t showSectionIn3D = 0;
  float tolerance = 0.01f;
  MColor color{255, 255, 255};

  uint32_t GetPointCount() const { return points.GetCount() / 3; }
  // Replaces the polyline by `count` points (x, y, z each) → false when memory is short.
  bool SetPoints(const float* xyz, uint32_t count);

  // --- The curve interface -------------------------------------------------------------------
  // The class's information dialog → true when confirmed. Here: false.
  virtual bool EditProperties();
  // Refills the points within the chord tolerance. Here: nothing.
  virtual void Rebuild(float chordTolerance);

  // Empties both results, then cuts with each coordinate plane whose normal component is ±1
  // → false when memory ran out (the results hold what was found).
  bool ComputeSection(const Point3f& q, const Point3f& n);
  bool ComputeSection(const float q[3], const float n[3]);
  // Cuts with the one plane where coordinate `axis` (1 x, 2 y, 3 z) equals `value`, adding to
  // the results; nothing for another axis code.
  bool ComputeSection(float value, int axis);

  // IsPointNearSegment (Geometry3D.h) for some segment of the polyline.
  bool IsNearCurve(const Point3f& p, float nearTolerance) const;
  // The smallest distance to the lines through the segments (0 for a segment starting at p, the
  // distance to the start for a segment of coincident ends); 3.4028235e38 below two points.
  float DistanceToCurve(const Point3f& p) const;
  // ReexpressInAxis (AxisChange.h): the points follow into `axis`, then SetAxis rebuilds them.
  bool InitTransformFromAxis(MDynBase* axis);

  // --- IVObject ------------------------------------------------------------------------------
  MObjectRef CreatePar() const override;
  // IVObject::SetAxis, then Rebuild(0.01) → SetAxis's answer.
  bool SetAxis(MDynBase* axis) override;
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // Every point p becomes R·p + t.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A copy of the own class with the object part, the links, the points, the results, the flag,
  // the tolerance and the colour, count 0; null when memory ran out.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVCurveBased* From(MDynBase* object);
  static IVCurveBased* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // The "IVCRVB" part, for derived records.
  bool WriteData(MBinaryFile& stream);
  bool ReadData(MBinaryFile& stream);
  // This level's fields from `other` → false when memory ran out.
  bool CopyCurveFrom(const IVCurveBased& other);
  bool TakeStateFrom(MDynBase& read) override;

 private:
  Point3f PointAt(uint32_t i) const;
};
