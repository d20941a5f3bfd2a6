/*
 * Turns mesh vertices in place so that work on a surface can be done in x and y, and turns them
 * back afterwards. There are two ways: an exact swap of axes chosen by a signed code, and a
 * rotation that brings a normal onto z, rounded to integers. The functions for triangles, node
 * lists and rings all end in the same per-vertex functions, where a counter in the vertex flags
 * lets a shared vertex be changed once. So every forward call needs one backward call over the
 * same vertices, with the same code or normal.
 */
#include "surface/mesh/PlanarProjection.h"

#include <cmath>

#include "foundation/MNodeList.h"
#include "foundation/MeshDiagnostics.h"
#include "foundation/NumericHelpers.h"
#include "surface/mesh/MMeshContourList.h"

namespace {

// −v; the one int32 without counterpart, INT32_MIN, stays as it is.
int32_t Negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }
double Negate(double v) { return -v; }

// The permutation of a code on any three coordinates.
template <class T>
void Permute(T& x, T& y, T& z, ProjectionCode code) {
  // The axis named by the code ends up in z: (1, 2, 3) becomes (2, 3, 1) for 3 and (3, 1, 2) for
  // 2, while 1 and 0 leave the order alone. Both swaps are cyclic and so keep the orientation.
  const int magnitude = code < 0 ? -code : code;
  if (magnitude == 3) {
    const T first = x;
    x = y;
    y = z;
    z = first;
  } else if (magnitude == 2) {
    const T first = x;
    x = z;
    z = y;
    y = first;
  }
  // A negative code mirrors x, so that a triangle facing down the axis shows the same turning
  // sense in x and y as one facing up it. With -3, (1, 2, 3) becomes (-2, 3, 1).
  if (code < 0) x = Negate(x);
}

template <class T>
void Unpermute(T& x, T& y, T& z, ProjectionCode code) {
  // Permute changes the sign last, so it has to be undone first, while that coordinate is still in
  // x: (-2, 3, 1) with -3 goes to (2, 3, 1) and then to (1, 2, 3).
  if (code < 0) x = Negate(x);
  const int magnitude = code < 0 ? -code : code;
  if (magnitude == 3) {
    const T first = x;
    x = z;
    z = y;
    y = first;
  } else if (magnitude == 2) {
    const T first = x;
    x = y;
    y = z;
    z = first;
  }
}

// Holds only for lists whose node values are vertex pointers.
MVertex* VertexOf(const MNode* node) { return reinterpret_cast<MVertex*>(node->value); }

// Applies f to every vertex of the node chain from `first`, at most `count` nodes.
template <class F>
void ForEachVertex(const MNode* first, uint32_t count, F f) {
  const MNode* node = first;
  for (uint32_t i = 0; i < count && node; ++i, node = node->next) f(*VertexOf(node));
}

template <class F>
void ForEachContourVertex(const MNodeList* first, F f) {
  for (const MNodeList* list = first; list; list = list->nextList)
    ForEachVertex(list->head, list->count, f);
}

template <class F>
void ForEachRingVertex(const MMeshContour& ring, F f) {
  const MMeshContourNode* node = ring.First();
  // A closed ring leads back to its first node, so the count ends the walk and the null test
  // covers an open chain.
  for (int32_t i = 0; i < ring.Count() && node; ++i, node = node->next) f(*node->vertex);
}

template <class F>
void ForEachListVertex(const MMeshContourList& list, F f) {
  for (const MMeshContour* ring = list.First(); ring; ring = ring->next)
    ForEachRingVertex(*ring, f);
}

}  // namespace

// True only on the step from 0 to 1. A vertex shared by three projected triangles counts 1, 2, 3
// and is changed at the first. MTriangleMesh::ClearVertexMarks zeroes this counter, so it must not
// run between a transform and its reversal, or the vertex would stay transformed.
bool EnterVertexTransform(MVertex& v) {
  const uint8_t counter = v.flags & kVertexTransformCounter;
  if (counter == kVertexTransformCounter) return false;
  v.flags = static_cast<uint8_t>((v.flags & ~kVertexTransformCounter) | (counter + 1));
  return counter == 0;
}

// True only on the step from 1 to 0, when the last user lets go. A vertex whose counter is 0 was
// not transformed and is left alone.
bool LeaveVertexTransform(MVertex& v) {
  const uint8_t counter = v.flags & kVertexTransformCounter;
  if (counter == 0) return false;
  v.flags = static_cast<uint8_t>((v.flags & ~kVertexTransformCounter) | (counter - 1));
  return counter == 1;
}

// (a, b, c) must have unit length; it is carried to (0, 0, 1), so the new z is the height along
// the normal. With (1, 0, 0) the point (5, 6, 7) becomes (-6, -7, 5).
bool RotateToFrame(double a, double b, double c, double& x, double& y, double& z) {
  const double r = std::sqrt(a * a + b * b);
  // The normal lies along z: no rotation is defined by these formulas and the point is left as it
  // is. RotateFromFrame makes the same test, so both directions agree.
  if (r == 0.0) return false;
  const double rx = (b * x - a * y) / r;
  const double ry = (c * a * x + c * b * y) / r - r * z;
  const double rz = a * x + b * y + c * z;
  x = rx;
  y = ry;
  z = rz;
  return true;
}

// Applies the transposed matrix of RotateToFrame, which for a unit normal is its inverse: (-6, -7,
// 5) with (1, 0, 0) gives (5, 6, 7) again.
bool RotateFromFrame(double a, double b, double c, double& x, double& y, double& z) {
  const double r = std::sqrt(a * a + b * b);
  if (r == 0.0) return false;
  const double px = (c * a * y + b * x) / r + a * z;
  const double py = c * b * y / r - a * x / r + b * z;
  const double pz = c * z - r * y;
  x = px;
  y = py;
  z = pz;
  return true;
}

ProjectionCode DominantAxisCode(double x, double y, double z) {
  ProjectionCode code = x < 0.0 ? -3 : 3;
  double largest = std::fabs(x);
  // Strict comparisons settle ties in favour of x, then y: (1, 1, 0) gives 3 and (0, -2, 1) gives
  // -2. A zero vector gives 3.
  if (std::fabs(y) > largest) {
    code = y < 0.0 ? -2 : 2;
    largest = std::fabs(y);
  }
  if (std::fabs(z) > largest) code = z < 0.0 ? -1 : 1;
  return code;
}

ProjectionCode DominantAxisOfNormal(const float normal[3]) {
  if (normal[0] == 0.0f && normal[1] == 0.0f && normal[2] == 0.0f)
    ReportError("Projection triangle...", "Zero plane");
  // A zero normal is reported but still gets a code, namely 3.
  return DominantAxisCode(normal[0], normal[1], normal[2]);
}

// A vector at right angles to the axis does not face it, while code 0 accepts any vector.
bool FacesProjection(const float v[3], ProjectionCode code) {
  switch (code) {
    case 0:
      return true;
    case 1:
      return v[2] > 0.0f;
    case -1:
      return v[2] < 0.0f;
    case 2:
      return v[1] > 0.0f;
    case -2:
      return v[1] < 0.0f;
    case 3:
      return v[0] > 0.0f;
    case -3:
      return v[0] < 0.0f;
    default:
      return false;
  }
}

// A bare point has no counter, so each call permutes it again and the caller must pair it with
// UnprojectPoint. The result is the sign of the code, -1 meaning that x was mirrored.
int ProjectPoint(Vector3d& p, ProjectionCode code) {
  Permute(p.x, p.y, p.z, code);
  return code < 0 ? -1 : (code > 0 ? 1 : 0);
}

void UnprojectPoint(Vector3d& p, ProjectionCode code) { Unpermute(p.x, p.y, p.z, code); }

// Projection and rotation share the one counter, so a vertex that is already projected is only
// counted by a rotation, not turned.
void ProjectVertex(MVertex& v, ProjectionCode code) {
  if (EnterVertexTransform(v)) Permute(v.x, v.y, v.z, code);
}

void UnprojectVertex(MVertex& v, ProjectionCode code) {
  if (LeaveVertexTransform(v)) Unpermute(v.x, v.y, v.z, code);
}

void ProjectTriangle(MTriangle& t, ProjectionCode code) {
  for (MVertex* v : t.vertex) ProjectVertex(*v, code);
}

void UnprojectTriangle(MTriangle& t, ProjectionCode code) {
  for (MVertex* v : t.vertex) UnprojectVertex(*v, code);
}

void ProjectVertexList(const MNodeList& list, ProjectionCode code) {
  ForEachVertex(list.head, list.count, [code](MVertex& v) { ProjectVertex(v, code); });
}

void UnprojectVertexList(const MNodeList& list, ProjectionCode code) {
  ForEachVertex(list.head, list.count, [code](MVertex& v) { UnprojectVertex(v, code); });
}

void ProjectVertexList(const MNode* first, uint16_t count, ProjectionCode code) {
  ForEachVertex(first, count, [code](MVertex& v) { ProjectVertex(v, code); });
}

void UnprojectVertexList(const MNode* first, uint16_t count, ProjectionCode code) {
  ForEachVertex(first, count, [code](MVertex& v) { UnprojectVertex(v, code); });
}

void ProjectContourList(const MNodeList* first, ProjectionCode code) {
  // Contours may share vertices, as the counter sees to it that each is permuted once.
  ForEachContourVertex(first, [code](MVertex& v) { ProjectVertex(v, code); });
}

void UnprojectContourList(const MNodeList* first, ProjectionCode code) {
  ForEachContourVertex(first, [code](MVertex& v) { UnprojectVertex(v, code); });
}

void RotateVertexToNormal(MVertex& v, const float normal[3]) {
  // The vertex is counted even if the normal lies along z and nothing turns, which keeps the later
  // call to RotateVertexFromNormal in balance.
  if (!EnterVertexTransform(v)) return;
  double x = v.x, y = v.y, z = v.z;
  if (RotateToFrame(normal[0], normal[1], normal[2], x, y, z)) {
    v.x = RoundDoubleToInt(x);
    v.y = RoundDoubleToInt(y);
    v.z = RoundDoubleToInt(z);
  }
}

void RotateVertexFromNormal(MVertex& v, const float normal[3]) {
  if (!LeaveVertexTransform(v)) return;
  double x = v.x, y = v.y, z = v.z;
  if (RotateFromFrame(normal[0], normal[1], normal[2], x, y, z)) {
    // Coordinates are rounded on the way out and on the way back, so unlike the axis swap a round
    // trip need not restore them exactly.
    v.x = RoundDoubleToInt(x);
    v.y = RoundDoubleToInt(y);
    v.z = RoundDoubleToInt(z);
  }
}

void RotateTriangleToNormal(MTriangle& t, const float normal[3]) {
  for (MVertex* v : t.vertex) RotateVertexToNormal(*v, normal);
}

void RotateTriangleFromNormal(MTriangle& t, const float normal[3]) {
  for (MVertex* v : t.vertex) RotateVertexFromNormal(*v, normal);
}

void RotateVertexListToNormal(const MNodeList& list, const float normal[3]) {
  ForEachVertex(list.head, list.count, [normal](MVertex& v) { RotateVertexToNormal(v, normal); });
}

void RotateVertexListFromNormal(const MNodeList& list, const float normal[3]) {
  ForEachVertex(list.head, list.count, [normal](MVertex& v) { RotateVertexFromNormal(v, normal); });
}

void RotateContourListToNormal(const MNodeList* first, const float normal[3]) {
  ForEachContourVertex(first, [normal](MVertex& v) { RotateVertexToNormal(v, normal); });
}

void RotateContourListFromNormal(const MNodeList* first, const float normal[3]) {
  ForEachContourVertex(first, [normal](MVertex& v) { RotateVertexFromNormal(v, normal); });
}

void ProjectVertexList(const MMeshContour& ring, ProjectionCode code) {
  ForEachRingVertex(ring, [code](MVertex& v) { ProjectVertex(v, code); });
}

void UnprojectVertexList(const MMeshContour& ring, ProjectionCode code) {
  ForEachRingVertex(ring, [code](MVertex& v) { UnprojectVertex(v, code); });
}

void ProjectContourList(const MMeshContourList& list, ProjectionCode code) {
  ForEachListVertex(list, [code](MVertex& v) { ProjectVertex(v, code); });
}

void UnprojectContourList(const MMeshContourList& list, ProjectionCode code) {
  ForEachListVertex(list, [code](MVertex& v) { UnprojectVertex(v, code); });
}

void RotateVertexListToNormal(const MMeshContour& ring, const float normal[3]) {
  ForEachRingVertex(ring, [normal](MVertex& v) { RotateVertexToNormal(v, normal); });
}

void RotateVertexListFromNormal(const MMeshContour& ring, const float normal[3]) {
  ForEachRingVertex(ring, [normal](MVertex& v) { RotateVertexFromNormal(v, normal); });
}

void RotateContourListToNormal(const MMeshContourList& list, const float normal[3]) {
  // Must be undone over the same rings: a vertex added to them in between has counter 0 and is not
  // turned back.
  ForEachListVertex(list, [normal](MVertex& v) { RotateVertexToNormal(v, normal); });
}

void RotateContourListFromNormal(const MMeshContourList& list, const float normal[3]) {
  ForEachListVertex(list, [normal](MVertex& v) { RotateVertexFromNormal(v, normal); });
}
