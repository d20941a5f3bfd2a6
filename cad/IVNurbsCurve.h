#pragma once
// IVNurbsCurve: the CAD module's free-form curve, one NURBS curve definition (OwnedNurbsCurve,
// cad/OwnedNurbs.h) whose arrays it owns, shown by the curve base as the polyline of 100
// points sampled from it, with its drawing record IVParNurbsCurve. The curve fit reaches it
// through NurbsCurveTarget; the IGES export reads its definition (entity 126).
//
// Every construction by the class record takes the next "Nurbs Curve %lu" name from a
// process-wide counter (never reset); a curve read from a file takes the stored name.
//
// Record: chunk "FFCURV" 2.1 holding "MUID", the "IVCRVB" part and, for a curve that holds a
// usable definition, "DATA" 1.0 with the definition's field block (the polyline is not stored:
// it is resampled when the curve is placed). A flat record must be of major version 1 and holds
// the block directly; without a "DATA" chunk of major version 1 the definition stays. A block
// OwnedNurbsCurve refuses (orders, counts against the chunk, values that are not finite,
// weights not above 0) fails the read, the definition unchanged.
//
// A curve without a usable definition is never evaluated: Rebuild leaves its polyline as it
// was. Mouse, commands, motion and copies are IVCadCurve's: the curve is hit within 1 mm of its
// polyline, its motion moves the control points (R·(x·w) + w·t), and a copy gets its own copies
// of the arrays.
//
// Registered as "IVNurbsCurve", tag "FFCURV", version 1.0, base "IVCurveBased"; pass mask 5.
#include <cstdint>

#include "cad/IVCadCurve.h"
#include "cad/NurbsFitting.h"
#include "cad/OwnedNurbs.h"
#include "foundation/MDynClass.h"
#include "objects/IVParCurveBased.h"

class IVNurbsCurve : public IVCadCurve, public NurbsCurveTarget {
 public:
  static MDynClass classIVNurbsCurve;
  static MDynBase* Create();

  // The default definition without arrays, named by the counter.
  IVNurbsCurve();

  // NurbsCurveTarget. SetDefinition copies every field; the arrays (new[] or null) become the
  // curve's, the ones it held before are freed. GetDefinition lends them.
  void GetDefinition(MNurbsCurve& definition) const override;
  void SetDefinition(const MNurbsCurve& definition) override;
  const OwnedNurbsCurve& GetNurbs() const { return nurbs_; }

  // The 100 sampled points become the polyline (OwnedNurbsCurve::Sample); the step is not used.
  void Rebuild(float step) override;
  // The control points' box; the empty box without them.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A new "IVParNurbsCurve".
  MObjectRef CreatePar() const override;

  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVNurbsCurve* From(MDynBase* object);
  static IVNurbsCurve* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // Only a usable definition is written.
  bool HasFields() const override;
  bool WriteFields(MBinaryFile& stream) const override;
  bool ReadFields(MBinaryFile& stream, uint32_t available) override;
  bool CopyFieldsFrom(const IVCadCurve& other) override;
  bool IsHitAt(const float q[3]) const override;
  void MoveFields(const MTransform& t) override;

 private:
  OwnedNurbsCurve nurbs_;
};

// The drawing record of NURBS curves: the curve record with the colour white; not stored.
// Registered as "IVParNurbsCurve", base "IVParCurveBased", with a create function.
class IVParNurbsCurve : public IVParCurveBased {
 public:
  static MDynClass classIVParNurbsCurve;
  static MDynBase* Create();

  IVParNurbsCurve() { color = MColor(255, 255, 255); }

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
