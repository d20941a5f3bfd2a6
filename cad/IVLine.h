#pragma once
// IVLine: the CAD module's straight line segment from a start to an end point (LineShape,
// cad/CadShapes.h), drawn by the curve base from its two-point polyline, with its drawing
// record IVParLine. The point object reads its two points through IVLineSource.
//
// Every construction by the class record takes the next "Line %lu" name from a process-wide
// counter (never reset); the constructors from points take no name.
//
// Record: chunk "LINE" 2.1 holding "MUID", the "IVCRVB" part and "DATA" 1.0 with start and end
// (24 bytes). A flat record must be of major version 1 and holds the 24 bytes directly; a
// "DATA" chunk of another major version is not looked at (the points stay); a block shorter
// than 24 bytes or holding a value that is not finite fails the read, the points unchanged.
//
// Mouse, commands, motion and copies are IVCadCurve's; the line is hit within 1 mm of the
// segment, and its motion moves start and end.
//
// Registered as "IVLine", tag "LINE", version 1.0, bases "IVCurveBased" and "IVLineSource".
#include <cstdint>

#include "cad/CadShapes.h"
#include "cad/IVCadCurve.h"
#include "foundation/MDynClass.h"
#include "objects/IVLineSource.h"
#include "objects/IVParCurveBased.h"

class IVLine : public IVCadCurve, public IVLineSource {
 public:
  static MDynClass classIVLine;
  static MDynBase* Create();

  // Both points at the origin, named by the counter.
  IVLine();
  // The points set directly, no name.
  IVLine(const float start[3], const float end[3]);

  const LineShape& GetShape() const { return shape_; }
  // The creators set the points, then Rebuild(0.01).
  LineShape& GetShape() { return shape_; }

  // IVLineSource.
  void GetStart(float point[3]) const override;
  void GetEnd(float point[3]) const override;

  // The polyline becomes [start, end]; the step is not used.
  void Rebuild(float step) override;
  // Per axis the smaller and larger coordinate of the two points.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A new "IVParLine" with the line colour yellow.
  MObjectRef CreatePar() const override;

  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVLine* From(MDynBase* object);
  static IVLine* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  bool WriteFields(MBinaryFile& stream) const override;
  bool ReadFields(MBinaryFile& stream, uint32_t available) override;
  bool CopyFieldsFrom(const IVCadCurve& other) override;
  bool IsHitAt(const float q[3]) const override;
  void MoveFields(const MTransform& t) override;

 private:
  LineShape shape_;
};

// The drawing record of lines: the curve record with the line colour white; not stored.
// Registered as "IVParLine", base "IVParCurveBased", with a create function.
class IVParLine : public IVParCurveBased {
 public:
  static MDynClass classIVParLine;
  static MDynBase* Create();

  IVParLine() { color = MColor(255, 255, 255); }

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
