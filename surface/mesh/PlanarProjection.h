#pragma once
// In-place transforms that let the mesh kernel reason in a plane: the projection onto the
// dominant axis plane of a normal by permuting coordinates, and the rotation into the frame of
// a normal.
//
// Projection codes (ProjectionCode): ±3 when x is the dominant axis of a normal, ±2 for y, ±1
// for z, 0 for none; the sign is that of the dominant component. Projecting with code c moves
// the dominant axis to the third coordinate and, for c < 0, negates the new x, so a 2D polygon
// keeps its orientation seen from the normal's side:
//   |c| = 3: (x, y, z) → (y, z, x);  |c| = 2: (x, y, z) → (z, x, y);  codes 0 and +1 move
//   nothing; −1 only negates x.
// Unprojecting with the same code undoes it exactly.
//
// Vertex forms keep a nesting counter in the low 6 bits of MVertex::flags, so that a vertex
// shared by several triangles or lists is transformed once: the way in counts up and
// transforms only on 0 → 1, the way out counts down and transforms back only on 1 → 0. A
// vertex whose counter is 0 is left alone on the way out, and a counter at 63 stays there on
// the way in, so an unbalanced call never reaches the two class bits above it. The forward and
// backward calls on the same vertices must use the same code or normal.
//
// Rotation into the frame of a normal (a, b, c), with r = √(a² + b²):
//   x' = (b·x − a·y)/r,  y' = (c·a·x + c·b·y)/r − r·z,  z' = a·x + b·y + c·z
// and back: x = (c·a·y' + b·x')/r + a·z',  y = c·b·y'/r − a·x'/r + b·z',  z = c·z' − r·y'.
// For a unit normal this is a right-handed rotation taking the normal to the z axis. When
// r = 0 nothing moves (the counter still counts). Integer results are rounded to the nearest
// int32, halves away from zero, both ways: unlike the permutation, a rotation there and back
// may move a vertex by a unit.
#include <cstdint>

#include "surface/mesh/MTriangle.h"
#include "surface/mesh/Vector3d.h"

struct MNode;
class MNodeList;
class MMeshContour;
class MMeshContourList;

using ProjectionCode = int8_t;

// Low 6 bits of MVertex::flags.
inline constexpr uint8_t kVertexTransformCounter = 0x3F;

// The code of the largest absolute component: x first (+3, or −3 when x < 0); y replaces it
// only when strictly larger (±2), then z only when strictly larger than the maximum so far
// (±1). Ties keep the earlier axis. A zero normal gives the code of x (+3) and the trace
// "Projection triangle..." / "Zero plane".
ProjectionCode DominantAxisOfNormal(const float normal[3]);

// Whether v points to the side the code looks from: code 0: true; ±1: z > 0 / z < 0; ±2 the
// same on y; ±3 on x; any other code: false.
bool FacesProjection(const float v[3], ProjectionCode code);

// The permutation of a double point (no counter) → the sign of the code (−1, 0 or 1).
int ProjectPoint(Vector3d& p, ProjectionCode code);
void UnprojectPoint(Vector3d& p, ProjectionCode code);
// The x and y that ProjectPoint gives an integer point taken as doubles, for tests of turns in
// the plane of projection, which need no z.
template <IntegerPoint P>
void ProjectedXY(const P& p, ProjectionCode code, double& x, double& y) {
  const int magnitude = code < 0 ? -code : code;
  x = magnitude == 3 ? double(p.y) : (magnitude == 2 ? double(p.z) : double(p.x));
  y = magnitude == 3 ? double(p.z) : (magnitude == 2 ? double(p.x) : double(p.y));
  if (code < 0) x = -x;
}

void ProjectVertex(MVertex& v, ProjectionCode code);
void UnprojectVertex(MVertex& v, ProjectionCode code);
void ProjectTriangle(MTriangle& t, ProjectionCode code);
void UnprojectTriangle(MTriangle& t, ProjectionCode code);
// Every vertex of a node list whose values are MVertex pointers.
void ProjectVertexList(const MNodeList& list, ProjectionCode code);
void UnprojectVertexList(const MNodeList& list, ProjectionCode code);
// The vertices of the node chain from `first`, at most `count` nodes, stopping at a null node.
void ProjectVertexList(const MNode* first, uint16_t count, ProjectionCode code);
void UnprojectVertexList(const MNode* first, uint16_t count, ProjectionCode code);
// Every vertex list of a chain of lists linked through MNodeList::nextList.
void ProjectContourList(const MNodeList* first, ProjectionCode code);
void UnprojectContourList(const MNodeList* first, ProjectionCode code);

// The vertex of every node of a mesh ring, and of every ring of a contour list: each node is
// one projection of its vertex.
void ProjectVertexList(const MMeshContour& ring, ProjectionCode code);
void UnprojectVertexList(const MMeshContour& ring, ProjectionCode code);
void ProjectContourList(const MMeshContourList& list, ProjectionCode code);
void UnprojectContourList(const MMeshContourList& list, ProjectionCode code);

// Rotation of vertices into the frame of a float normal and back (with the counter).
void RotateVertexToNormal(MVertex& v, const float normal[3]);
void RotateVertexFromNormal(MVertex& v, const float normal[3]);
void RotateTriangleToNormal(MTriangle& t, const float normal[3]);
void RotateTriangleFromNormal(MTriangle& t, const float normal[3]);
void RotateVertexListToNormal(const MNodeList& list, const float normal[3]);
void RotateVertexListFromNormal(const MNodeList& list, const float normal[3]);
void RotateContourListToNormal(const MNodeList* first, const float normal[3]);
void RotateContourListFromNormal(const MNodeList* first, const float normal[3]);
void RotateVertexListToNormal(const MMeshContour& ring, const float normal[3]);
void RotateVertexListFromNormal(const MMeshContour& ring, const float normal[3]);
void RotateContourListToNormal(const MMeshContourList& list, const float normal[3]);
void RotateContourListFromNormal(const MMeshContourList& list, const float normal[3]);

// --- Building blocks shared with MPlane ------------------------------------------------------

// The dominant axis code of (x, y, z) as DominantAxisOfNormal finds it, without the trace.
ProjectionCode DominantAxisCode(double x, double y, double z);

// Counts the vertex into a transform → true when it must be transformed now (0 → 1).
bool EnterVertexTransform(MVertex& v);
// Counts the vertex out of a transform → true when it must be transformed back now (1 → 0).
bool LeaveVertexTransform(MVertex& v);

// The rotation of the point (x, y, z) into / out of the frame of (a, b, c), in doubles; false,
// nothing computed, when r = 0.
bool RotateToFrame(double a, double b, double c, double& x, double& y, double& z);
bool RotateFromFrame(double a, double b, double c, double& x, double& y, double& z);
