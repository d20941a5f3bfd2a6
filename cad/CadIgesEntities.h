#pragma once
// The IGES entities of the CAD objects, written from the objects' own geometry (millimetres)
// into an open IgesWriter, and the finite-element export of one triangle surface.
//
//   point          116 "POINT"
//   line           110 "LINE"
//   circle         124 "T-FORM" (rotation turning z onto the normal, translation the centre),
//                  100 "ARC" (a full circle of radius r about the definition origin) on it
//   plane          108 "PLANE" (A, B, C the normal as stored, D = N·P, symbol at P)
//   sphere         110 "AXIS", 100 "ARC" (the half circle (r, 0) to (−r, 0)), 124 "T-FORM"
//                  (translation to the centre), 120 "S_REV" (0 to 2π), 106 "CENTER"
//   cylinder       110 "AXIS" (z), 124 "T-FORM" (z onto p2 − p1, translation p1), three 110
//                  "LINE" (bottom, side, top of the half section), 102 "COMPCURV", 120 "S_REV"
//                  (−π to π), 106 "CENTER" p1 and p2
//   NURBS curve    126 "FFCURVE"; NURBS surface 128 "FFSURF" (weights and points with the u
//                  index running fastest, points divided by their weights)
// Each writer opens a progress step ("Writing Point", ...) and advances one sub-step after each
// entity. Each object stands between IgesWriter::BeginObject and, when a value is refused or a
// write fails, IgesWriter::DiscardObject, so a refused object leaves nothing in the file and the
// export goes on with the next one.
//
// Refused before anything is written (false, the writer unchanged, `error` filled when given):
// a circle, plane or cylinder whose normal or axis is the zero vector, a radius that is not
// above 0, a zero-length cylinder, any value that is not finite, a NURBS definition whose order
// lies outside 1 … 20 or above its count, whose arrays are missing or whose weights are not
// above 0. A write that fails (the writer's limits, the disk) gives false with the writer's
// reason.
#include <cstdint>

#include "foundation/MString.h"

class IgesWriter;
class MTriangleMesh;
struct MNurbsCurve;
class MNurbsSurface;

bool WriteIgesPoint(IgesWriter& writer, const float position[3], MString* error = nullptr);
bool WriteIgesLine(IgesWriter& writer, const float start[3], const float end[3],
                   MString* error = nullptr);
bool WriteIgesCircle(IgesWriter& writer, const float centre[3], const float normal[3], float radius,
                     MString* error = nullptr);
bool WriteIgesPlane(IgesWriter& writer, const float point[3], const float normal[3],
                    MString* error = nullptr);
bool WriteIgesSphere(IgesWriter& writer, const float centre[3], float radius,
                     MString* error = nullptr);
bool WriteIgesCylinder(IgesWriter& writer, const float point1[3], const float point2[3],
                       float radius, MString* error = nullptr);
bool WriteIgesNurbsCurve(IgesWriter& writer, const MNurbsCurve& curve, MString* error = nullptr);
bool WriteIgesNurbsSurface(IgesWriter& writer, const MNurbsSurface& surface,
                           MString* error = nullptr);

// Writes every vertex of the mesh as a node 134 "NODE" (x, y, z in millimetres, the integer
// coordinate × 0.0001, then −3) in vertex-set order, then every live triangle as an element 136
// "TRIANGLE" (2, 3, the DE pointers 2 i + 1 of its vertex numbers i, "5HLTRIA"), under the
// progress steps "Export Nodes" and "Export Triangles". Node i must be entity i + 1, so the
// writer must be open and hold no entity yet; the nodes and elements together must stay within
// IgesWriter::kMaxEntities. False, with the reason, when either does not hold or a write fails
// (the mesh's vertex numbers are cleared in every case).
bool IgesFiniteElementExport(MTriangleMesh& mesh, IgesWriter& writer, MString* error = nullptr);
