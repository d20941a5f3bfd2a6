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
//
// → true with both references holding the new object and record. False, both references
// empty and `error` saying why when given, for a set out of range, unused or without points,
// a fit that failed and parameters that are not finite.
#include <cstdint>

#include "foundation/MObjectRef.h"
#include "foundation/MString.h"

class MLayerdBaseGlobal;

bool FitPlaneOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                   MObjectRef& record, MString* error = nullptr);
bool FitSphereOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                    MObjectRef& record, MString* error = nullptr);
bool FitCylinderOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object,
                      MObjectRef& record, MString* error = nullptr);
bool FitConeOnSet(MLayerdBaseGlobal& database, uint32_t set, MObjectRef& object, MObjectRef& record,
                  MString* error = nullptr);
