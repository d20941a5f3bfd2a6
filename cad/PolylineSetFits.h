#pragma once
// The fits of the CAD primitives to the points of one polyline set of the project's polyline
// database: every distinct point of every polyline of the set (closed polylines without their
// repeated last point), in millimetres, is fitted with tolerance 2.5e-5 from the primitive's own
// start estimate, and the new object and its record are created by registry name into the
// references given (what they held is released). The object takes a copy of the database's
// axis with scale 1 (its coordinates are millimetres in the database's frame) and its mesh is
// rebuilt with 0.1 mm. The command that called the fit announces the object (hint 13).
//
//   plane     CPlane's point and normal
//   sphere    CSphere's centre and radius (FitExtended)
//   cylinder  CCylinder's radius, point 1 and point 2 the nearest and farthest projections of
//             the set's box corners on its axis, the axis direction
//   cone      MCone's apex and axis (FitConjugateGradient) give point 1 and point 2 as for the
//             cylinder; both radii 1.0
//   line      CLine3's point and direction: start and end the nearest and farthest projections
//             of the set's box corners on it; the polyline rebuilt with 0.01 mm
//   circle    CCircle3 on the points of one layer of the set: centre, normal, radius; sampled
//             with 0.01 mm
//
// → true with both references holding the new object and record. False, both references
// empty and `error` saying why when given, for a set out of range, unused or without points,
// a fit that failed and parameters that are not finite.
#include <cstdint>

#include "foundation/MObjectList.h"
#include "foundation/MObjectRef.h"
#include "foundation/MString.h"

class MLayerdBaseGlobal;
class MNurbsSurface;
struct MNurbsCurve;

bool FitPlaneOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                   MObjectRef& record, MString* error = nullptr);
bool FitSphereOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                    MObjectRef& record, MString* error = nullptr);
bool FitCylinderOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                      MObjectRef& record, MString* error = nullptr);
bool FitConeOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object, MObjectRef& record,
                  MString* error = nullptr);
bool FitLineOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                  MObjectRef& record, MString* error = nullptr);
// Only the polylines of layer `layer` (false for a negative layer or one without points).
bool FitCircleOnSet(MLayerdBaseGlobal& database, uint32_t set, int32_t layer, MObjectRef& object,
                    MObjectRef& record, MString* error = nullptr);

// One "IVNurbsCurve" with its "IVParNurbsCurve" per polyline of the set, entry i of `objects`
// and `records` belonging to polyline i: each takes the order, count, closure and range of
// `parameters` (its arrays are not read), is fitted to its polyline's points (NurbsCurveFit)
// and, when fitted, takes the database's axis with scale 1 and its 100-point polyline. Every
// polyline is tried → true when every fit succeeded; false with the reason when one failed
// (the lists keep every curve, the unfitted ones without a definition; the caller announces
// none of them) or the set has no points (both lists empty).
bool FitCurvesOnSet(MLayerdBaseGlobal& database, const MNurbsCurve& parameters, uint32_t set,
                    MObjectList& objects, MObjectList& records, MString* error = nullptr);
// One "IVNurbsSurface" and its "IVParNurbsSurface" fitted to the set's polylines in order
// (NurbsSurfaceFit, u across the polylines) with both directions' values of `parameters`; when
// fitted it takes the axis and its mesh → true. False with the reason when the set has no
// points (both references empty) or the fit failed (the unfitted surface and its record stay in
// the references for the caller to release).
bool FitSurfaceOnSet(MLayerdBaseGlobal& database, const MNurbsSurface& parameters, uint32_t set,
                     MObjectRef& object, MObjectRef& record, MString* error = nullptr);
