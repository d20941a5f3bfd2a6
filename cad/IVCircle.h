#pragma once
// IVCircle: the CAD module's circle in space, a centre, a unit normal and a radius
// (CircleShape, cad/CadShapes.h), drawn by the curve base from its sampled closed polyline, with
// its drawing record IVParCircle. A circle may be defined by three points: it then depends on
// three IVPoint objects and is the circle through them whenever they change.
//
// Every construction by the class record takes the next "Circle %lu" name from a process-wide
// counter (never reset); a circle read from a file takes the stored name.
//
// Record: chunk "CIRCLE" 2.1 holding "MUID", the "IVCRVB" part and "DATA" 1.0 with centre,
// normal and radius (28 bytes), n (u32, the number of floats of the point list) and the n
// floats. A flat record must be of major version 1 and holds the same fields directly; a
// "DATA" chunk of another major version is not looked at (the circle stays). A block shorter
// than 32 bytes, an n whose floats the chunk does not hold (checked before anything is
// allocated) or a value that is not finite fails the read, the circle and its points
// unchanged.
//
// Three points: entries 0, 1 and 2 of the dependency list, each an IVPoint; with fewer, one that
// is no point, or points without a plane (collinear or coinciding) the circle stays as it was.
// The update does not resample.
//
// Mouse, commands, motion and copies are IVCadCurve's: the circle is hit when the point lies
// within 1 mm of the sphere through it, and its motion moves centre, normal and radius.
//
// Registered as "IVCircle", tag "CIRCLE", version 1.0, base "IVCurveBased".
#include <cstdint>

#include "cad/CadShapes.h"
#include "cad/IVCadCurve.h"
#include "foundation/MDynClass.h"
#include "objects/IVParCurveBased.h"

class IVCircle : public IVCadCurve {
 public:
  static MDynClass classIVCircle;
  static MDynBase* Create();

  // Centre, normal and radius 0, named by the counter.
  IVCircle();

  const CircleShape& GetShape() const { return shape_; }
  // The fit, the dialog and the query handlers set the values, then Rebuild(0.01).
  CircleShape& GetShape() { return shape_; }

  // Depends on the three points, in this order, and takes the circle through them → false
  // when a link was refused (the others are linked).
  bool SetDefiningPoints(const MObjectRef& p1, const MObjectRef& p2, const MObjectRef& p3);
  // The circle through the first three sources (above).
  void UpdateFromDependencies() override;

  // The sampled circle (CircleShape::Sample) becomes the polyline.
  void Rebuild(float step) override;
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A new "IVParCircle" with the line colour yellow (keyboard entry).
  MObjectRef CreatePar() const override;

  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVCircle* From(MDynBase* object);
  static IVCircle* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  bool WriteFields(MBinaryFile& stream) const override;
  // Centre, normal, radius and the point list from a block of `available` bytes.
  bool ReadFields(MBinaryFile& stream, uint32_t available) override;
  bool CopyFieldsFrom(const IVCadCurve& other) override;
  // The circle and the points of the record read.
  bool TakeFieldsFrom(const IVCadCurve& read) override;
  bool IsHitAt(const float q[3]) const override;
  void MoveFields(const MTransform& t) override;

 private:
  CircleShape shape_;
};

// The drawing record of circles: the curve record with the line colour white (the fit's);
// not stored. Registered as "IVParCircle", base "IVParCurveBased", with a create function.
class IVParCircle : public IVParCurveBased {
 public:
  static MDynClass classIVParCircle;
  static MDynBase* Create();

  IVParCircle() { color = MColor(255, 255, 255); }

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
