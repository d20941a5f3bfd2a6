#pragma once
// IVSection: the plane section of a triangle mesh, the outline of a surface on a slice view.
// It depends on one mesh object (IVSTLData, its source 0), holds a cutting plane (a point and a
// normal that need not have unit length, both zero at first) and keeps the polylines of its
// last cut. Every object that shows a mesh holds one beside its IVSTLData: for each slice view
// it sets the plane to the view's slice plane, cuts and draws the outline.
//
// Cut: the mesh of source 0, when that is an IVSTLData, is cut with the plane (MPlaneSection:
// vertices on the plane count with the positive side; a closed surface gives closed
// polylines, an open one chains that end on its border); without such a source, with a zero
// normal or a plane that misses the mesh the result is empty. The source is looked up at every
// cut, so a read section cuts its mesh once its links are back.
//
// Draw3D draws nothing: it hands the engine a clip part with the section plane (enabled, its
// override flag set), so the objects drawn after it are cut there, and returns the engine's
// answer. Draw2D draws the last cut's polylines with the record's line part (IVParSection's
// defaults without one): each point through the engine's object-to-device transform, at device
// (trunc x, trunc y + 1), saturating at the int32 range; closed polylines get their closing
// line. True.
//
// Record: chunk "IVSEC" 2.1 holding "MUID", the "IVDEPD" part (the link to the mesh object)
// and "DATA" 1.0 with the point and then the normal, six float32 (24 bytes). A flat record
// (major version below 2) of major version 1 holds the six floats directly; another flat major
// version fails. In the nested form only a "DATA" chunk of major version 1 counts, and it must
// hold the six floats; without one the plane stays as it was. Reading does not cut.
//
// Registered as "IVSection", tag "IVSEC", version 1.0, base "IVDependency", with a create
// function. Pass mask 2 (overlay pass).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/IVDependency.h"
#include "surface/section/MPlaneSection.h"

class MBinaryFile;

class IVSection : public IVDependency {
 public:
  static MDynClass classIVSection;
  static MDynBase* Create();

  // The bytes of the plane in a record.
  static constexpr uint32_t kPlaneBytes = 24;

  IVSection();
  IVSection(const IVSection&) = delete;
  IVSection& operator=(const IVSection&) = delete;
  ~IVSection() override;

  float planePoint[3] = {0.0f, 0.0f, 0.0f};
  float planeNormal[3] = {0.0f, 0.0f, 0.0f};

  // Adds the object to the sources (AddDependency) → AddDependency's answer.
  bool AddSource(const MObjectRef& source);
  void SetPlane(const float point[3], const float normal[3]);
  void CopyPlane(const IVSection& other);
  // Replaces the result by the cut of source 0's mesh with the plane (see above) → false, the
  // result empty, when the plane is not finite or memory ran out.
  bool Cut();
  // The result of the last cut.
  const MSectionPolylineList& GetPolylines() const { return cutter_.Polylines(); }

  // The six plane floats (point, normal), read only when storedMajor equals classMajor and
  // `available` holds them → whether all six were transferred.
  bool ReadPlaneData(MBinaryFile& stream, uint8_t storedMajor, uint8_t classMajor,
                     uint32_t available);
  bool WritePlaneData(MBinaryFile& stream);

  // --- IVObject ------------------------------------------------------------------------------

  // A new IVParSection (line colour (255, 0, 0)).
  MObjectRef CreatePar() const override;
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // Nothing: the container sets the plane for every drawing.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A new section with the plane; no source, no result; count 0.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVSection* From(MDynBase* object);
  static IVSection* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // The plane and the name of a re-read record.
  bool TakeStateFrom(MDynBase& read) override;

 private:
  MPlaneSection cutter_;
};
