#pragma once
// Closed rings of mesh vertices: the borders and holes of a triangle mesh (MMeshContour), and
// the planar triangulation that fills them by ear clipping.
//
// Ring nodes come from one program-wide free list, the edge buffer (MEdgeBuffer), refilled
// 10000 nodes at a time, because border rings are rebuilt after every normal pass. A ring is
// open while it is built (first … last linked through next/prev, null at both ends) and closed
// by Close (circular both ways, last null).
//
// Vertex use count: MVertex::mark counts the ring nodes that refer to the vertex where the ring
// operations say so (MakeTriangle raises it, RemoveNode and the ear cuts lower it; it stays
// within 0 … 255).
//
// Projected coordinates: the triangulations work on the x and y of vertices projected or
// rotated into a plane beforehand (PlanarProjection.h), each ring node being one projection of
// its vertex (the vertex transform counter), undone when the node leaves the ring.
//
// A node that cannot be had (the edge buffer cannot be refilled) is a result: AddPoint,
// InsertAfter and MakeTriangle give null or false with the ring as it was.
#include <cstdint>

#include "foundation/MNodeFreeList.h"
#include "slices/contours/IntegerGeometry.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/MVertex.h"
#include "surface/mesh/PlanarProjection.h"

class MTriangleMesh;

// The mode of the triangulations that rotates vertices into the frame of a normal instead of
// projecting them with a code.
inline constexpr int kRotationMode = 10;

// Weight of a ring node refused as an ear: −100 as a signed byte.
inline constexpr uint8_t kRefusedEarWeight = 156;

struct MMeshContourNode {
  MVertex* vertex = nullptr;
  uint8_t weight = 0;  // compared as a signed byte
  uint8_t done = 0;
  MMeshContourNode* next = nullptr;
  MMeshContourNode* prev = nullptr;

  int8_t SignedWeight() const { return static_cast<int8_t>(weight); }
  // The angle at this node from its previous to its next point (Angle2D, x and y); 180 when a
  // neighbour is missing.
  double GetAngle() const;
  // weight = trunc(|180 − angle at the next node| × 5/9), 0 to 100.
  void UpdateWeight();
  // Among the triangles at this node's vertex whose class byte is 0, those in which the vertex
  // before this one is the next node's vertex (the neighbour across this ring edge, wound
  // consistently with it) → how many, with the last one and its third vertex. No next node:
  // the trace "Bad edge in contour !" and 0.
  int FindBorderTriangle(MTriangle*& triangle, MVertex*& third) const;
  // The triangles on the edge from this node's vertex to the next node's, either way round
  // (MVertex::FindEdge mode 0) → how many; exactly one is marked. 0 without a next node.
  int MarkEdgeTriangle() const;
};

// The program's one edge buffer: a free list of ring nodes.
class MEdgeBuffer {
 public:
  static constexpr uint32_t kRefillCount = 10000;
  using FreeList = MNodeFreeList<MMeshContourNode, kRefillCount>;

  // A cleared node (vertex and links null, weight and flag 0). An empty buffer is first
  // refilled to 10000 nodes; null, with the trace "Unable to fill edge buffer", when the heap
  // yields none.
  static MMeshContourNode* Take();
  // Gives a node back; null is ignored.
  static void Release(MMeshContourNode* node);
  static uint32_t FreeCount() { return FreeList::Global().FreeCount(); }
  // Nodes handed out and not given back.
  static uint32_t LiveCount() { return FreeList::Global().LiveCount(); }
};

extern template class MNodeFreeList<MMeshContourNode, MEdgeBuffer::kRefillCount>;

// The box of a ring's vertices; empty: INT32_MAX minima, INT32_MIN maxima.
struct MContourBox {
  int32_t minX, minY, minZ, maxX, maxY, maxZ;
  void Reset();
  bool IsEmpty() const { return minX > maxX; }
};

class MMeshContour {
 public:
  MMeshContour() = default;
  // Releases every node to the edge buffer.
  ~MMeshContour() { Clear(); }
  MMeshContour(const MMeshContour&) = delete;
  MMeshContour& operator=(const MMeshContour&) = delete;

  int32_t Count() const { return count_; }
  MMeshContourNode* First() const { return first_; }
  // The last node of an open ring; null for a closed or empty one.
  MMeshContourNode* Last() const { return closed_ ? nullptr : last_; }
  bool IsClosed() const { return closed_; }
  uint8_t OrientationClass() const { return class_; }
  const MContourBox& Box() const { return box_; }
  MMeshContour* next = nullptr;  // the link of the contour list

  // Releases its nodes; count 0, first and last null, open again.
  void Clear();
  // Appends a node for v: the first call on an empty ring makes the first node; on an open
  // ring a vertex equal to the last node's is not added twice (the last node is returned). On a
  // closed ring the warning trace "Unable to add point to open contour" / "Contour is closed",
  // and the node is still appended before the first. Null, nothing changed, when no node can
  // be had.
  MMeshContourNode* AddPoint(MVertex* v);
  // Closes the ring: trailing nodes with the first node's vertex are released (while more than
  // one node remains), the nodes are linked circularly → the last node. On a closed ring the
  // warning trace "Unable to close open contour" / "Contour is already closed".
  MMeshContourNode* Close();
  // Makes the ring the closed triangle a, b, c and raises the three use counts → true; false,
  // the ring empty, when no node can be had.
  bool MakeTriangle(MVertex* a, MVertex* b, MVertex* c);
  // A new node for v after `node` (count + 1); null, nothing changed, when none can be had.
  MMeshContourNode* InsertAfter(MMeshContourNode* node, MVertex* v);
  // Lowers the vertex's use count and unlinks and releases the node; closed rings only (open:
  // the warning trace "Unable to remove edge from open contour"). A one-node ring may only lose
  // that node (else the error trace "Unable to remove edge from contour").
  void RemoveNode(MMeshContourNode* node);
  // For every node of the closed ring from the first: done flag set, then MarkEdgeTriangle →
  // the first node.
  MMeshContourNode* MarkBorderTriangles();
  // Swaps next and previous of every node (the first node stays first).
  void Reverse();
  // The box of the vertices, stored in the ring.
  void ComputeBox();
  void ClearBox() { box_.Reset(); }
  void ClearUseCounts();
  void RaiseUseCounts();
  void ClearWeights();
  // 0 for fewer than 3 nodes; else Σ ½ (y_i + y_i+1)(x_i+1 − x_i) round the ring: positive when
  // it runs clockwise in the x/y plane.
  double SignedArea() const;
  // Twice the signed area, exactly.
  Int128 TwiceSignedArea() const;
  // The sum of (180 − angle) over the nodes: ±360 for a simple ring.
  double Turning() const;
  // The first test of the classification: 2 (clockwise: positive area, turning near 360), 1
  // (counter-clockwise), 0 undecided; 1 for fewer than 3 nodes.
  int FirstTestClass() const;
  // The first test on given totals of a ring of `count` nodes.
  static int FirstTestClass(double turning, Int128 twiceArea, int32_t count);
  // The full classification (the first test, then the turning alone, then the area alone), stored
  // in the ring → 1 or 2.
  int Classify();
  // While at least 2 nodes remain, a node whose next-but-one node has its vertex loses the two
  // nodes after it; ends after count + 3 steps without a change.
  void RemoveSpikes();

  // --- Triangulation ----------------------------------------------------------------------------

  // The triangle (node, next, next-but-one) with the normal given, unless two of its vertices
  // coincide; then the projection of the next node's vertex is undone (mode 10: rotation from
  // the normal, else the code `mode`) and that node released (count − 1) → 1 with a triangle
  // made, 0 without. −1, nothing changed, when the mesh cannot give the triangle.
  int CutEar(MTriangleMesh& mesh, MMeshContourNode* node, const float normal[3], int mode,
             MTriangle** made = nullptr);
  // Cuts away the nodes that turn back or repeat the previous point; a ring left with fewer
  // than 3 nodes is emptied (projections undone). False when the mesh ran out of triangles.
  bool RemoveDegenerate(MTriangleMesh& mesh, const float normal[3], int mode);
  // Fills the ring by ear clipping in the x/y plane of its projected vertices, the triangles
  // taking `normal`; the ring is used up (its remaining projections undone, emptied). A polygon
  // that no stage can triangulate keeps the part that was not cut. False when the mesh ran out
  // of triangles (the ring is emptied all the same).
  bool Triangulate(MTriangleMesh& mesh, const float normal[3], int mode);

 private:
  friend class MMeshContourList;
  friend class EarClipper;
  friend class MRegionGrower;

  // The node after / before one of this ring, closing an open ring round.
  MMeshContourNode* After(const MMeshContourNode* node) const {
    return node->next != nullptr ? node->next : first_;
  }
  MMeshContourNode* Before(const MMeshContourNode* node) const {
    return node->prev != nullptr ? node->prev : last_;
  }
  // Unlinks a node of a closed ring of more than one node (count − 1), keeping `first_`.
  void Unlink(MMeshContourNode* node);
  // Undoes the projection of every node's vertex, releases the nodes, empties the ring.
  void Release(int mode, const float normal[3]);

  int32_t count_ = 0;
  MMeshContourNode* first_ = nullptr;
  MMeshContourNode* last_ = nullptr;
  bool closed_ = false;
  MContourBox box_ = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
  uint8_t class_ = 0;
};

// How the ring edge from a to a's next node meets the ring edge from b to b's next node: the
// code of SegmentIntersection2D, except for a touching point X (codes 1 and 2): X at a's or a's
// next point → 1; X at b's point and b's previous point, or at b's next point and the one after
// it (a doubled point of B's ring) → 5; otherwise the angle test ContourEdgeRelationAt (4, 3
// or 0). Missing nodes or links give the traces "Error case" / "Bad edge 1" … "Bad edge 6" and 0.
int ContourEdgeRelation(const MMeshContourNode* a, const MMeshContourNode* b);
// The same for the segment a1 → a2 in place of a's edge.
int SegmentEdgeRelation(const MVertex& a1, const MVertex& a2, const MMeshContourNode* b);

// Use count helpers (MVertex::mark, kept within 0 … 255).
inline void RaiseUseCount(MVertex& v) {
  if (v.mark < 255) ++v.mark;
}
inline void LowerUseCount(MVertex& v) {
  if (v.mark > 0) --v.mark;
}
