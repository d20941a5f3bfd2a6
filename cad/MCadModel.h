#pragma once
// MCadModel: the project's store of visualisation objects, held by the document through
// MHandle<MCadModel>. Every object of the project is filed into it (after loading, and on the
// object-created hint 13) and removed again (hint 18); it keeps counted references in per-kind
// lists and never deletes an object itself. It is not registered and not stored: the project
// file stores the objects.
//
// Lists: the nine of the registry base (MNearestObjectRegistry, filed by kind), then its own,
// filed by exact class only when the registry took nothing: "IVNurbsCurve", "IVNurbsSurface",
// "IVReslice", "IVCylImplant", "IVDentalPolyline", "MLayerdBaseGlobal" (the polyline database:
// one reference, a second replaces the first) and "IVSrf"; besides, every object of kind
// "IVSTLBased" also goes into the triangle-based list. Kinds are matched by registry name, so
// an object of a kind whose class is built later lands in its list once the class exists.
//
// The nearest-object query: the registry's query, then the triangle-based, NURBS curve and
// NURBS surface handlers each with the caller's limit; an answer replaces the best only when
// strictly nearer.
//
// The IGES export writes every object, list by list: points, lines, planes, circles, spheres,
// cylinders, cones, NURBS curves, NURBS surfaces (WriteIgesObject; a refused object leaves
// nothing and the export goes on) and returns what the writer's Assemble gives.
//
// Single-threaded (user-interface thread).
#include <cstdint>

#include "cad/MNearestObjectRegistry.h"
#include "foundation/MFileName.h"
#include "foundation/MGeometryRecord.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectList.h"
#include "foundation/MObjectRef.h"
#include "foundation/MRefCounted.h"
#include "foundation/MString.h"
#include "objects/IVAxis.h"

class MLayerdBaseGlobal;
class MNurbsSurface;
class MUpdateInfo;
struct MNurbsCurve;

class MCadModel : public MRefCounted, public MNearestObjectRegistry {
 public:
  MCadModel();
  ~MCadModel() override;

  // Files the object → true when some list took it; false for a kind no list holds.
  bool AddObject(const MObjectRef& object);
  // Removes the first entry of the object from the lists of its kind (a polyline database
  // releases the one held, whichever it is) → true.
  bool RemoveObject(const MObjectRef& object);
  // The query above: true with `object` the nearest object and `distance` its distance when
  // one was found strictly within `limit` (mm); otherwise false, `distance` not written.
  bool GetNearestObject(MObjectRef& object, float& distance, const float point[3],
                        float limit) override;
  // Empties every list and releases the polyline database.
  void RemoveAll();
  // Code, scale and origin of the document's image axis.
  void SetAxis(const IVAxisOrient& axis) { axis_.CopyFrom(axis); }
  const IVAxisOrient& GetAxis() const { return axis_; }
  // Hands the image geometry (an empty handle gets a new zero record) to the polyline database
  // → false when the container holds none.
  bool SetGeometry(MHandle<MGeometryRecord> geometry);
  // The IGES export above → the writer's result; false with `error` saying why.
  bool ExportIges(const MFileName& path, MString* error = nullptr);
  // Appends every CAD object, list by list in the export's order, to `objects` and a new
  // default record of its kind to `records`; then the polyline database and a new
  // "IVLayerdBaseGlobalPar" → false when memory ran out or a record cannot be made.
  bool EnumerateObjects(MObjectList& objects, MObjectList& records);
  // Hint 13 (object created): files the object of pointer slot 0; other codes are ignored.
  void OnUpdateHint(const MUpdateInfo& hint);
  // Entry `index` of the implant list → false, `object` unchanged, for an index outside it.
  bool GetImplant(int32_t index, MObjectRef& object) const;
  // Remove entry `index` of the implant or reslice list → false for an index outside it.
  bool RemoveImplantAt(int32_t index);
  bool RemoveResliceAt(int32_t index);

  // The fits on polyline set `set` of the held database (cad/PolylineSetFits.h) → false, with
  // the reason, without a database or when the fit fails.
  bool FitPlane(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error = nullptr);
  bool FitSphere(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error = nullptr);
  bool FitCylinder(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error = nullptr);
  bool FitCone(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error = nullptr);
  bool FitLine(uint32_t set, MObjectRef& object, MObjectRef& record, MString* error = nullptr);
  bool FitCircle(uint32_t set, int32_t layer, MObjectRef& object, MObjectRef& record,
                 MString* error = nullptr);
  bool FitCurve(const MNurbsCurve& parameters, uint32_t set, MObjectList& objects,
                MObjectList& records, MString* error = nullptr);
  bool FitSurface(const MNurbsSurface& parameters, uint32_t set, MObjectRef& object,
                  MObjectRef& record, MString* error = nullptr);

  const MObjectRef& GetPolylineDatabase() const { return polylineDatabase_; }
  // The container's own lists, for the panels that read them.
  const MObjectList& GetTriangleBased() const { return triangleBased_; }
  const MObjectList& GetNurbsCurves() const { return nurbsCurves_; }
  const MObjectList& GetNurbsSurfaces() const { return nurbsSurfaces_; }
  const MObjectList& GetReslices() const { return reslices_; }
  const MObjectList& GetImplants() const { return implants_; }
  const MObjectList& GetDentalPolylines() const { return dentalPolylines_; }
  const MObjectList& GetSurfaces() const { return surfaces_; }

 private:
  static constexpr int kOwnListCount = 6;
  // The own list of the object's exact class, null for none (the database is apart).
  MNearestObjectQuery* OwnListOf(const MDynBase& object);
  // The held database → null, with the reason, when there is none.
  MLayerdBaseGlobal* DatabaseForFit(MString* error) const;
  bool Fit(bool (*fit)(MLayerdBaseGlobal&, uint32_t, MObjectRef&, MObjectRef&, MString*),
           uint32_t set, MObjectRef& object, MObjectRef& record, MString* error);

  IVAxisOrient axis_;
  MObjectQuery nurbsCurves_{true};
  MObjectQuery nurbsSurfaces_{true};
  MObjectQuery reslices_;
  MObjectQuery implants_;
  MSTLBasedQuery triangleBased_;
  MObjectQuery dentalPolylines_;
  MObjectQuery surfaces_{true};
  MObjectRef polylineDatabase_;
};
