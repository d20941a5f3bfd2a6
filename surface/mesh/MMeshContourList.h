#pragma once
// MMeshContourList: a list of closed rings (MMeshContour) with the projection code under which
// they are triangulated. Every triangle mesh owns one for its open borders, rebuilt by the
// topology pass; the hole filling, the fixer and the shell tools make their own.
//
// The list owns its rings: they are chained through MMeshContour::next, new ones in front, and
// deleted by Clear, Remove and the destructor.
#include <cstdint>
#include <vector>

#include "surface/mesh/MMeshContour.h"
#include "surface/mesh/PlanarProjection.h"

class MPlane;
class MTriangleMesh;

class MMeshContourList {
 public:
  MMeshContourList() = default;
  ~MMeshContourList() { Clear(); }
  MMeshContourList(const MMeshContourList&) = delete;
  MMeshContourList& operator=(const MMeshContourList&) = delete;

  int32_t Count() const { return count_; }
  MMeshContour* First() const { return first_; }
  ProjectionCode Projection() const { return projection_; }
  void SetProjection(ProjectionCode code) { projection_ = code; }

  // Deletes every ring.
  void Clear();
  // Puts the ring (a heap ring in no list) first and takes it over.
  void AddFront(MMeshContour* contour);
  // Unlinks and deletes the ring → the ring that followed it.
  MMeshContour* Remove(MMeshContour* contour);
  // Removes the rings of fewer than 3 nodes.
  void RemoveSmall();
  // Every ring node holding oldVertex holds newVertex instead.
  void ReplaceVertex(const MVertex* oldVertex, MVertex* newVertex);
  // Clears the fan class of every ring vertex.
  void ClearVertexClasses();

  // --- Stitching (StlFixer.cpp) -----------------------------------------------------------
  //
  // A run stitches pairs of facing border edges within the tolerance |t| of each other
  // (zipping): the two edges' points are merged at their integer midpoints or inserted into the
  // other edge's ring on the mid-line between them, and the triangles on both edges are fanned
  // over the shared points. Node weights serve as the zipped mark (1), done flags select the
  // edges of mode 1. Runs are not re-entrant.

  // Every ordered pair of rings (a ring with itself included) through StitchRings (progress
  // step "Stitching"); then the rings are used up (the list is emptied, since they no longer
  // follow the borders), the mesh's vertex set marked unordered and re-sorted
  // (MTriangleMesh::RehashVertices) → false when memory ran out. Nothing for an empty list.
  bool StitchBorders(int t, MTriangleMesh& mesh, uint8_t mode);
  // Nothing for rings whose boxes lie farther apart than the tolerance; otherwise ZipEdges on
  // every pair of unzipped edges (mode 1: with their done flags set) whose grown boxes overlap.
  bool StitchRings(MMeshContour* a, MMeshContour* b, uint8_t mode);
  // Zips the edge from a with the edge from b, then the edge pairs left on either side of each
  // zipped stretch, from a work stack. Pairs that point the same way, lie farther apart than
  // the tolerance, have a mid-line without direction (coinciding midpoints), or do not each
  // border exactly one triangle are left. "Fixer exception" is traced where the zipped chains
  // do not meet the same points in opposite order → false when memory ran out.
  bool ZipEdges(MMeshContourNode* a, MMeshContour* ringA, MMeshContourNode* b, MMeshContour* ringB);
  // For consecutive edges a → b → b's next: when the two triangles on them (one each) lie within
  // the tolerance of their fitted plane, their points are moved onto it and the normals at
  // those points recomputed.
  void FlattenCorner(MMeshContourNode* a, MMeshContour* ringA, MMeshContourNode* b,
                     MMeshContour* ringB);

  // Moves every ring of `other` to the end of this list.
  void Append(MMeshContourList& other);
  // The ring with the largest absolute signed area becomes the first.
  void MoveLargestFirst();
  int32_t TotalNodes() const;
  // The first node of any ring that holds v; null when none does.
  MMeshContourNode* FindNode(const MVertex* v) const;
  // |Σ signed areas|.
  double TotalArea() const;
  // 2 when the summed signed area is positive, 1 when negative, 0 when it is 0.
  int TotalOrientation() const;
  void ClassifyAll();
  void ComputeBoxes();
  void ClearBoxes();
  void ClearUseCounts();
  void RaiseUseCounts();
  void ClearWeights();
  // Moves every node's vertex onto the plane (MPlane::ProjectVertexOnto); the mesh's vertex set
  // is marked unordered, since its key order may no longer hold.
  void ProjectOntoPlane(MTriangleMesh& mesh, const MPlane& plane);
  // Whether the segment a–b meets (x and y) a ring edge that shares no end vertex with it.
  bool SegmentCrossesBorder(const MVertex* a, const MVertex* b) const;

  // Fills the rings by planar triangulation under the list's projection code, triangles taking
  // `normal`: the rings are projected, classified and cleaned of degenerate nodes; then the ring
  // of the largest area is the outer ring, every ring of the other class a hole bridged into it,
  // and the outer ring is triangulated, until no ring with an area is left. Rings without area
  // are emptied; every projection is undone. A code of 0 gives the trace "Unable to triangulate
  // border" / "No projection specified" and changes nothing. False when the mesh ran out of
  // triangles or nodes (the rings are emptied, the projections undone).
  bool TriangulateBorder(MTriangleMesh& mesh, const float normal[3]);
  // Joins the hole ring into the outer ring (both in this list, projected): at a shared vertex
  // the rings are spliced there; otherwise by a bridge from an outer node a to a hole node b
  // whose vertices are projected at most once, that crosses no ring edge (codes 0 and 5 of
  // SegmentEdgeRelation allowed, the edges at a and b skipped) and runs into both corner angles:
  // the ring then runs a′ → b, round the hole to b′, → a and on, with a′ and b′ new nodes of
  // a's and b's vertices. The hole is removed → true. False when no bridge is found or no node
  // can be had (nothing changed).
  bool BridgeHole(MMeshContour* outer, MMeshContour* hole);

  // Replaces the rings by the borders of regions of triangles grown over consistently wound
  // edges (MeshRegionBorders.cpp): every live triangle starts a region unless it is in one
  // already; a region grows across a ring edge into the single unassigned neighbour with the
  // same marked state. Mode 0 takes every triangle, modes 1 and 2 only the marked ones; mode 2
  // further refuses a triangle whose new border edges would cross the region's rings in x and y.
  // The rings run with the triangles' winding; spikes are removed, rings of fewer than 3 nodes
  // dropped. The triangles' class bytes hold 1 afterwards. False when no node can be had (the
  // list is emptied then).
  bool CollectRegionBorders(MTriangleMesh& mesh, int mode);

 private:
  // Undoes the projection of every ring under the list's code and empties the list.
  void ReleaseProjected();

  struct ZipTask;
  bool ZipStep(MMeshContourNode* na, MMeshContour* ringA, MMeshContourNode* nb, MMeshContour* ringB,
               std::vector<ZipTask>& stack);
  // Takes a node out of its ring for the rest of the stitching run (see StlFixer.cpp).
  void Unthread(MMeshContour* ring, MMeshContourNode* node);
  void ReleaseSpareNodes();

  int32_t count_ = 0;
  MMeshContour* first_ = nullptr;
  ProjectionCode projection_ = 0;
  // Nodes taken out of their rings during a stitching run, released at its end.
  std::vector<MMeshContourNode*> spare_;
  // The nodes the two rings of StitchRings had when it began.
  std::vector<MMeshContourNode*> walkA_;
  std::vector<MMeshContourNode*> walkB_;
};

// The edges from a and from b, their boxes grown by the stitching run's tolerance on every side,
// overlap in x, y and z. False when either node has no next node.
bool EdgeBoxesOverlap(const MMeshContourNode* a, const MMeshContourNode* b);
// n × n.
int SquareInt(int n);
