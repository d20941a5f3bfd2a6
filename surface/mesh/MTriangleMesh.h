#pragma once
// MTriangleMesh: the one representation of a triangulated surface in the program (calculated
// surfaces, loaded STL files, primitive shapes, NURBS tessellations, 3D text). Coordinates are
// int32 in units of 1/10000 mm. Vertices are shared between triangles and merged by position
// when added; triangles live in a doubly linked live list, and removed ones go to a removed
// list (so the last removal can be undone), back to the triangle pool, or are deleted.
//
// A mesh is filled through AddVertex and AddTriangle (or LinkTriangle for a record prepared by
// a reader), by a reader (STL, compressed stream) or a generator. Lookups by coordinates need
// the vertex set in key order; the transformations that may break that order clear the
// ordered flag, and the next AddVertex or FindVertex restores the order first.
//
// Allocation failure is a result: AddVertex and AddTriangle give null and the mesh stays as it
// was; nothing throws.
#include <cstdint>
#include <cstdio>

#include "foundation/Point3.h"
#include "surface/mesh/HashSet.h"
#include "surface/mesh/MMeshContourList.h"
#include "surface/mesh/MMeshEdgeLines.h"
#include "surface/mesh/MTriangle.h"
#include "surface/mesh/MTriangleList.h"

class MPlane;
class MTransform;

// Moves the point 2 units along x, y or z in turn (a program-wide counter cycles the axes from
// one call to the next), −2 where +2 would leave the int32 range.
void PerturbPoint(int32_t& x, int32_t& y, int32_t& z);

// Units per millimetre of mesh coordinates.
inline constexpr int32_t kMeshUnitsPerMm = 10000;

// Orders vertices by z, then x, then y, each ascending → −1, 0 or 1.
int CompareVertexKey(const MVertex& key, const HashSetNode& node);

// The mesh's flag byte. Bit 0: set by every loader once the mesh has been read or built (the
// STL object list selects on it). Bit 1: set at construction and by Mirror.
class MMeshFlags {
 public:
  explicit MMeshFlags(bool bit1) : value_(bit1 ? 2 : 0) {}
  MMeshFlags& operator=(uint8_t value) {
    value_ = value;
    return *this;
  }
  void SetBit0(bool on) { Set(1, on); }
  void SetBit1(bool on) { Set(2, on); }
  bool Bit0() const { return (value_ & 1) != 0; }
  bool Bit1() const { return (value_ & 2) != 0; }
  uint8_t Value() const { return value_; }

 private:
  void Set(uint8_t bit, bool on) {
    value_ = static_cast<uint8_t>(on ? value_ | bit : value_ & ~bit);
  }
  uint8_t value_;
};

// The integer bounding box of a mesh.
struct MMeshBox {
  int32_t minX = 0;
  int32_t maxX = 0;
  int32_t minY = 0;
  int32_t maxY = 0;
  int32_t minZ = 0;
  int32_t maxZ = 0;
};

class MTriangleMesh {
 public:
  // Longest name kept (a longer one is cut).
  static constexpr int kMaxNameLength = 259;
  // Removal modes of RemoveTriangle besides the generations 0 and 1 of the removed list.
  static constexpr int kRemoveDelete = 2;
  static constexpr int kRemoveToPool = 3;
  static constexpr int kRemoveNextGeneration = 4;

  // Empty mesh: flag bits 0 and 1 set, name empty, vertex set ready (CompareVertexKey, 200
  // entries, segment limit 20), box, centre and corners 0, volume and wall area −1.0, both
  // state bytes 0.
  MTriangleMesh();
  // Clear, then frees the lists and the vertex set.
  ~MTriangleMesh();
  MTriangleMesh(const MTriangleMesh&) = delete;
  MTriangleMesh& operator=(const MTriangleMesh&) = delete;

  // --- Contents ------------------------------------------------------------------------------

  // Removes every vertex, deletes the triangles of both lists, empties the border rings and both
  // edge-line sets; triangle count, box, centre and corners 0, volume and wall area −1.0. The
  // vertex set stays set up.
  void Clear();

  // Inserts the point into the vertex set, or finds the vertex with the same coordinates;
  // clears its class bits and returns it. The box is widened to the point (the first vertex of
  // an empty vertex set starts the box anew). Null when the vertex cannot be allocated.
  MVertex* AddVertex(const int32_t p[3]);
  MVertex* AddVertex(int32_t x, int32_t y, int32_t z);
  // The vertex at these coordinates; null when there is none.
  MVertex* FindVertex(int32_t x, int32_t y, int32_t z);

  // A new triangle a, b, c (a record from the pool) with its computed normal (a zero normal
  // for collinear corners, the triangle still added), appended to the incident arrays of its
  // vertices and to the live list. Null, and nothing changed, when a vertex is null, two are
  // the same vertex, or no record or incident entry can be had.
  MTriangle* AddTriangle(MVertex* a, MVertex* b, MVertex* c);
  // Links a triangle prepared by a reader (a pool record in no list, its three distinct
  // vertices set, its normal as the reader wants it) into the mesh as AddTriangle does. False,
  // and nothing changed, when an incident array cannot grow; the record stays the caller's.
  bool LinkTriangle(MTriangle* t);

  // For an editor that keeps the incident arrays itself and writes them afterwards through
  // MVertex::AssignTriangles (the triangle reduction's compact copy). AppendTriangleRecord
  // takes a pool record for a, b, c (three distinct vertices of the mesh) with its computed
  // normal and appends it to the live list only → null, nothing changed, when no record can be
  // had. ReleaseTriangleRecord takes t out of the live list only and gives it to the pool. Both
  // clear the class bits of the triangle's vertices and keep the triangle count. The mesh is
  // consistent again once every vertex concerned has its incident array set.
  MTriangle* AppendTriangleRecord(MVertex* a, MVertex* b, MVertex* c);
  void ReleaseTriangleRecord(MTriangle* t);

  // Takes t out of the mesh: class bits of its vertices cleared, t removed from their incident
  // arrays and from the live list, triangle count − 1. Mode 2 deletes it, mode 3 gives it to the
  // pool, any other mode appends it to the removed list with the mode in work[1], mode 4 being
  // replaced by NextRemovalMode first. A null t does nothing.
  void RemoveTriangle(MTriangle* t, int mode);
  // 0 when the removed list is empty, else (mode of its last triangle + 1) mod 2.
  int NextRemovalMode() const;
  // Moves back the last generation of removed triangles (those at the end of the removed list
  // with the mode of its last triangle), last first, into the incident arrays and the live
  // list, then re-classifies the vertices without clearing their classes and rebuilds the
  // border rings (ClassifyVertices(false)) → the number restored.
  int32_t UndoLastRemoval();
  // Gives every live and removed triangle to the pool and empties the vertex set, both lists,
  // the border rings and the edge lines; triangle count 0.
  void ReleaseToPool();
  // For every live triangle that has a reversed twin, gives both to the pool → pairs removed.
  int32_t RemoveTwinPairs();

  // MVertex::TrimTriangles on every vertex.
  void TrimIncidentLists();
  // Gives the vertices the numbers 0, 1, 2 … in vertex-set order (MVertex::number) / sets them
  // back to 0.
  void NumberVertices();
  void UnnumberVertices();

  // Relinks the vertex set in key order when it is not marked ordered, then marks it ordered.
  // Vertices that coincide are kept apart by moving the later one as AddVertexNodeUnique does.
  void SortVertexSet();
  // Links a vertex node that is in no set into the vertex set. While a vertex with the same
  // coordinates exists, the node's x, y or z (the axis cycling from one attempt to the next,
  // program-wide) moves by 2 units (−2 when +2 would leave the int32 range) and it is tried
  // again. Widens the box to the node's final position. False, the node still the caller's,
  // when the vertex set could not be set up.
  bool AddVertexNodeUnique(HashSetNode* node);

  // Box from all vertices; an empty mesh gets 0 … 10000 (1 mm) on every axis.
  void ResetBoundingBox();

  // --- Topology (MeshTopology.cpp) ------------------------------------------------------------
  //
  // A fan of a vertex v is a maximal set of triangles at v joined through edges at v that each
  // have exactly one other triangle, wound the other way; it is closed when walking round v
  // comes back to its first triangle. Fan classes (MVertex::FanClass): 64 interior (closed),
  // 128 border (open), 192 isolated, 0 not classified (every edit of a vertex's triangles
  // clears it). MVertex::mark: 1 classified, 2 placed on a border ring.

  // With reset every vertex's class is cleared first; then every vertex of class 0 is divided
  // (DividePoint) and the border rings are collected → false when memory ran out (the rings
  // then stay incomplete).
  bool ClassifyVertices(bool reset);
  // Classifies v: 192 without triangles. Otherwise its triangles are numbered fan by fan in the
  // order of its incident list; v keeps the first fan (class 64 or 128, mark 1) and each further
  // fan moves to a vertex of its own, placed by moving a copy of v's position with PerturbPoint
  // until the place is free of triangles (the moves add up, so later fans lie farther away). A
  // fan walk that meets another fan (inconsistent windings) ends with a trace; the numbers given
  // so far stand.
  void DividePoint(MVertex* v);
  // Clears the vertex marks and the ring list, then follows every open border from a border
  // vertex not yet placed (MVertex::NextBorderVertex) into a closed ring, marking its vertices 2
  // → false when memory ran out. A walk ends after as many steps as there are vertices.
  bool CollectBorderRings();
  // Every vertex: mark 0 and transform counter 0, fan class kept.
  void ClearVertexMarks();
  // ClearTriangleFlags and ClearVertexMarks.
  void ClearAllMarks();
  // The class byte and the visit state of every live triangle 0.
  void ClearTriangleFlags();
  // The volume (computed) is positive and the border rings hold no node.
  bool IsClosedSolid();
  // The topology pass that loaders and mesh tools run after a change: ClassifyVertices(true)
  // (border rings included), then the sharp-edge lines at the feature angle (degrees; callers
  // pass 30) and the border-edge lines → false when memory ran out.
  bool UpdateTopology(float featureAngle);
  // What a builder ends with: the normal pass, then the topology pass (also when the normal
  // pass failed) → false when memory ran out in either. The same mesh as ComputeNormals and
  // UpdateTopology one after the other, without classifying twice what cannot have changed:
  // when the normal pass's classification found every vertex unclassified, divided none and
  // met no fan walk that ran into another fan, the topology pass keeps it.
  bool FinishNormalsAndTopology(float featureAngle);

  // --- Normals and orientation (MeshOrientation.cpp) -------------------------------------------
  //
  // The orientation passes keep their visit state in the triangles (MTriangle::VisitState: 0
  // not visited, 1 queued, 2 done) and clear it at their start; results are false only when
  // memory ran out (the mesh is then valid but partly oriented or classified).

  // The normal pass of every mesh builder: passes over the live triangles (progress step
  // "Normals") recompute each normal; a zero-area triangle has its vertices' classes cleared and
  // is repaired by FixZeroTriangle or else given to the pool; passes repeat until one finds no
  // zero-area triangle (after 64 passes zero-area triangles are removed without a repair), then
  // ClassifyVertices(false).
  bool ComputeNormals();
  // MTriangle::ComputePlane on every live triangle.
  void RecomputeAllNormals();
  // Repairs a zero-area triangle whose corner p lies strictly inside the opposite edge q–r by
  // flipping that edge with the one other triangle on it (which must have an area): both become
  // (p, w, r) and (p, q, w), w the neighbour's third vertex, normals recomputed → true. False,
  // nothing changed, for two equal corners, no corner inside its opposite edge (trace "Zero
  // triangle" / "No suited point found"), or no such neighbour.
  bool FixZeroTriangle(MTriangle* t);
  // Puts newVertex into the slot of oldVertex in t, moving t between their incident arrays →
  // true. The classes of both vertices are cleared. False when oldVertex is not in t (warning
  // "Unable to replace point" / "No element of triangle"), when newVertex is already in t (t is
  // then given to the pool), or when newVertex's array cannot grow (nothing changed).
  bool ReplacePoint(MTriangle* t, MVertex* oldVertex, MVertex* newVertex);
  // Breadth first from the seed (state 1) over edges with exactly one other triangle: a
  // neighbour not visited is queued, flipped first when it runs the shared edge the same way;
  // a visited one wound the same way is left (warning "Turn over a good triangle").
  bool PropagateOrientation(MTriangle* seed);
  // Clears the triangle flags, winds every triangle by its stored normal, propagates from every
  // triangle with an area not yet reached, recomputes the normals and classifies anew.
  bool OrientByStoredNormals();
  // The normal pass, then every triangle not yet reached whose outside the ray vote decides
  // becomes a seed of propagation; a part whose every triangle is undecided keeps its winding.
  // Classifies anew at the end. The classification of the normal pass waits until the
  // propagation has run: dividing first would split the vertices of every wrongly wound
  // triangle into fans of their own, each piece then paying a ray vote over the whole mesh.
  bool OrientOutward();
  // Clears the triangle flags, flips the seed when asked, propagates from it and classifies
  // anew.
  bool OrientFrom(MTriangle* seed, bool flipSeed);
  // The ray vote: from the centroid of the seed along every axis on which its normal is not 0,
  // the distinct planes of other triangles met above and below (hits within 0.1 mm of an
  // earlier one or of the centroid count once) vote by parity. A vote for inward flips the seed
  // → true; outward → true, unchanged; a tie → false.
  bool DecideSeedOrientation(MTriangle* seed);
  // MTriangle::Flip(0) on every live triangle, then classifies anew.
  void FlipAll();

  // --- Primitive shapes (PrimitiveShapes.cpp, which says how segment counts are chosen) --------
  //
  // Each builder ends with the normal pass and UpdateTopology(30). False, the mesh unchanged,
  // for a refused shape; false with a partial mesh when memory ran out.

  // Clears the mesh and builds the closed solid of revolution of n segments (3 … 65532): the
  // circle of radius r1 at z = −(h/2) and of r2 at h/2, capped by fans to their centres (a
  // radius of 0 makes a point). Progress step "Frustum".
  bool MakeFrustum(int32_t r1, int32_t r2, int32_t n, int32_t h);
  // MakeFrustum(r, r, SegmentCount(r, t), h); refused without a segment count.
  bool MakeCylinder(int32_t r, int32_t h, int32_t t);
  // MakeFrustum(r1, r2, SegmentCount(max(r1, r2), t), h); refused without a segment count.
  bool MakeCone(int32_t r1, int32_t r2, int32_t h, int32_t t);
  // Clears the mesh and builds a sphere of radius r from latitude rings of SegmentCount(r, t)
  // points between the poles; refused without a segment count. Progress step "Sphere".
  bool MakeSphere(int32_t r, int32_t t);
  // On an empty mesh (refused otherwise) the axis-parallel box with corners at ±(sx/2),
  // ±(sy/2), ±(sz/2), 12 triangles.
  bool MakeBox(int32_t sx, int32_t sy, int32_t sz);

  // --- Marks, shells and mesh object operations (MeshShells.cpp) -------------------------------

  uint32_t CountMarked() const;
  uint32_t CountExcluded() const;
  // Mark byte 1 on every live triangle (exclusions removed).
  void MarkAll();
  // The mark cleared on every live triangle, and the done flag of every border-ring node.
  void UnmarkAll();
  // MTriangle::ToggleMarked on every triangle that is not excluded.
  void InvertMarks();
  // Mark byte 8 on every live triangle (marks removed).
  void ExcludeAll();
  // The exclusion cleared on every live triangle.
  void IncludeAll();
  void ToggleExclusion();
  // Every marked triangle becomes excluded (and so unmarked).
  void ExcludeMarked();
  // Flips every marked triangle (MTriangle::Flip(0)), clearing its vertices' classes, then
  // ClassifyVertices(false).
  bool FlipMarked();
  // Moves every marked triangle to the removed list under one removal mode, so that one
  // UndoLastRemoval brings them all back, then ClassifyVertices(false).
  bool RemoveMarked();
  // Moves the marked live triangles, with new copies of their vertices, into a new mesh named
  // "sh_N.stl" (N a program-wide 16-bit counter raised first, so the first is 1) and unmarks
  // them there. The source keeps every vertex (some then without triangles), its box and its
  // removed list; its topology is not rebuilt. Null, the source unchanged, when memory ran out.
  MTriangleMesh* ExtractMarked();
  // Marks the shell of the seed (the first live triangle when null), extracts the marked
  // triangles and runs UpdateTopology(30) on the new mesh. Null without triangles (the counter
  // unchanged) or when memory ran out.
  MTriangleMesh* ExtractShell(MTriangle* seed);
  // A copy named "dup_N" (a program-wide counter raised first): the same triangles in the same
  // order with their normals, no marks, box, cached measures, count and ordered flag copied,
  // then UpdateTopology(30). The removed list is not copied. Null when memory ran out.
  MTriangleMesh* Duplicate();
  // ClearAllMarks, then the plane fitted to the vertices of the marked triangles (each once),
  // normalised and turned to face the summed normal of those triangles → false when the points
  // have no plane (the plane keeps its value, normalised).
  bool FitPlaneToMarked(MPlane& plane);
  // Moves the marked triangles by distance along the direction (the fitted plane's normal when
  // null). Solid: the borders of the marked regions (CollectRegionBorders mode 1) get side walls
  // to the moved copies of their vertices, and the marked triangles move onto those copies; not
  // solid: their vertices move in place and the triangles around follow. Then the normal pass
  // and UpdateTopology(30). False, nothing done, for a zero or non-finite direction or a point
  // that would leave the int32 range; false also when memory ran out.
  bool ExtrudeMarked(int32_t distance, bool solid, const float* direction);

  // --- Repairs (StlFixer.cpp) --------------------------------------------------------------

  // With border rings: their vertices' classes cleared, the borders stitched within |t|
  // (MMeshContourList::StitchBorders, mode 1 only the edges with done flags), degenerate
  // triangles and twin pairs removed, the normal pass and ClassifyVertices(false). The
  // unchanged-since-read mark is cleared → false when memory ran out.
  bool FixGaps(int t, uint8_t mode);
  // Every live triangle with two equal vertex slots goes to the pool.
  void RemoveDegenerateTriangles();
  // Every triangle of from moves to to (one that holds to already goes to the pool); from is
  // left without triangles; both classes cleared.
  void MergeVertex(MVertex* from, MVertex* to);
  // Moves every vertex and live triangle of other into this mesh (coinciding vertices kept
  // apart as AddVertexNodeUnique does); other is left empty but for its removed list → false,
  // nothing moved, when the vertex set cannot be set up.
  bool TakeAll(MTriangleMesh& other);
  // Re-sorts the vertex set after vertices moved: degenerate triangles removed, then vertices
  // without triangles freed (merged ones share a place with the vertex they went into), the
  // others relinked in key order, coinciding ones kept apart. The border rings and edge lines,
  // which may name freed vertices, are emptied; ordered flag set, unchanged mark cleared.
  void RehashVertices();
  // Adds the triangle wound like its neighbours: each edge with exactly one triangle on it
  // scores +1 when that triangle runs it the same way, −1 the other way; a positive score
  // exchanges a and b → false when the triangle cannot be added.
  bool AddTriangleConsistent(MVertex* a, MVertex* b, MVertex* c);
  // Every edge shorter than |length| (nothing for 0) collapses to its integer midpoint, the
  // first vertex's triangles moving to the second (those on both going to the pool); then the
  // vertex set is re-sorted (RehashVertices) and UpdateTopology(30) runs.
  void CollapseShortEdges(int length);
  // Fills one ring of at least 3 nodes by planar triangulation in the frame of its fitted plane
  // (else under the plane's projection), the new triangles wound against the ring, marked and
  // given normals; the ring is used up. Then ClassifyVertices(false), which rebuilds the
  // mesh's rings (a ring of that list is gone afterwards). False when the ring has too few
  // nodes or cannot be classified in either frame ("Unable to fill contour").
  bool FillRing(MMeshContour* ring);
  // FillRing on every ring of the mesh's border rings, classifying once at the end → true when
  // every ring was filled.
  bool FillAllRings();

  // Centre ((min + max) / 2 per axis, truncated toward zero) and the eight corners from the
  // box.
  void SetCornerPoints();

  // --- Transformations (each clears the unchanged-since-read byte and the cached volume and
  // wall area) ---------------------------------------------------------------------------------

  // Adds (dx, dy, dz) to box, vertices, centre and corners. False, nothing done, when all three
  // are 0 or a vertex or the box would leave the int32 range.
  bool Translate(int32_t dx, int32_t dy, int32_t dz);
  // Each vertex → M·p + t in floats, truncated toward zero; box recomputed from the results;
  // each normal multiplied by M with its rows normalised (no translation, no renormalisation);
  // corners mapped and truncated, centre mapped and rounded (halves away from zero).
  void Transform(const MTransform& transform);
  // The same with the inverse mapping p → M⁻¹·(p − t), normals through M⁻¹ row-normalised.
  void TransformInverse(const MTransform& transform);
  // Turns every vertex about `centre` (degrees, π = 3.14159265359, sines and cosines rounded
  // to float): about z by az, then about y by ay, then about x by ax; results truncated toward
  // zero. Box recomputed, normals turned alike, centre and corners turned about `centre`; then
  // the vertex set is rebuilt, vertices that now coincide being kept apart by
  // AddVertexNodeUnique. False, nothing done, when all angles are 0.
  bool Rotate(float ax, float ay, float az, const Point3i& centre);
  // The same rotations in the opposite order: about x by ax first, then y by ay, then z by az.
  // RotateInverse(−ax, −ay, −az, c) undoes Rotate(ax, ay, az, c) up to truncation.
  bool RotateInverse(float ax, float ay, float az, const Point3i& centre);
  // Multiplies box, vertices, centre and corners by the factors, truncating. A factor ≤ 0
  // warns "Impossible rescale values" and gives false, as does a result beyond the int32
  // range; all three factors 1 gives false. Nothing is done when false.
  bool Scale(double fx, double fy, double fz);
  // Mirror about x = 0 without touching the flags: x → −x for box and vertices (centre and
  // corners set from the box), normal x negated, vertex[0] and vertex[1] exchanged in every
  // triangle so the orientation stays outward. False, nothing done, when a vertex is at the most
  // negative int32.
  bool MirrorX();
  // About the plane y = c (aboutY) or x = c: that coordinate → 2c − coordinate for box and
  // vertices (centre and corners set from the mirrored box), that normal component negated,
  // vertex[0] and vertex[1] exchanged in every triangle; sets flag bit 1. False, nothing done,
  // when a result would leave the int32 range.
  bool Mirror(bool aboutY, int32_t c);
  // Moves down-facing vertices by `offset` in z. s = sin(|angle|°); for each vertex with
  // triangles, over its incident normals' z values: all < 0 moves it; all > 0 keeps it;
  // otherwise D = count of −1 ≤ nz ≤ s − 1 and U = count of 1 − s ≤ nz ≤ 1 decide (D > U moves,
  // D < U keeps) and on D = U (not all nz 0) it moves when asin(|most negative nz|) >
  // 1.3 × asin(largest positive nz). The box's z range is recomputed. False, nothing done,
  // when a moved vertex would leave the int32 range.
  bool OffsetDownFacingVertices(int32_t offset, float angleDegrees);

  // --- Measures (mm, mm², mm³) -------------------------------------------------------------

  // Σ MTriangle::Area over the live triangles.
  double ComputeSurfaceArea() const;
  // Σ MTriangle::ProjectedArea.
  double ComputeProjectedArea() const;
  // Σ MTriangle::SignedVolume, stored as the cached volume.
  double ComputeVolume();
  // Σ area × (1 − |normal z|), stored as the cached wall area.
  double ComputeWallArea();
  // Over the triangles whose normal z is below cos(2.6166666666666667) (facing down within
  // about 30° of straight down), heights measured from the plane z = zBase (mm): returns
  // Σ projected area × (mean z − zBase); `area` receives Σ projected area and `lowestZ` the
  // lowest mean z − zBase (0 when no triangle faces down).
  double ComputeOverhang(double& lowestZ, double& area, double zBase = 0.0) const;
  // The cached volume and wall area (computed when −1.0), and the overhang measured from the
  // bottom of the box (minZ). The mesh is not moved.
  void GetMassProperties(double& volume, double& wallArea, double& overhangVolume, double& lowestZ,
                         double& overhangArea);

  // --- Compressed stream (in CompressedMeshStream.cpp) ----------------------------------------

  // Writes the mesh in the compressed stream form at the stream's position: box recomputed
  // first, vertices in key order as offsets from the box minimum, triangles as vertex indices,
  // each in as few bytes as needed; progress steps "Compressing" and "Writing". False when a
  // write falls short. The stream stays open.
  bool WriteCompressed(FILE* stream);
  // Replaces the mesh by the compressed mesh at the stream's position (vertices merged,
  // normals recomputed, box recomputed; progress steps "Reading" and "Uncompressing"). Every
  // count is checked against the bytes left in the stream and every index against the vertex
  // count. False, with the mesh left empty, for a stream that is cut short, inconsistent or
  // that names a vertex twice in one triangle, or when memory runs out.
  bool ReadCompressed(FILE* stream);

  // --- Fields ----------------------------------------------------------------------------------

  MMeshFlags& Flags() { return flags_; }
  const MMeshFlags& Flags() const { return flags_; }
  const char* Name() const { return name_; }
  // Copies up to 259 characters of name (null: empty).
  void SetName(const char* name);
  HashSet& VertexSet() { return vertexSet_; }
  const HashSet& VertexSet() const { return vertexSet_; }
  const MTriangleList& LiveTriangles() const { return live_; }
  const MTriangleList& RemovedTriangles() const { return removed_; }
  // The link of the STL object list.
  MTriangleMesh* Next() const { return next_; }
  void SetNext(MTriangleMesh* next) { next_ = next; }
  int32_t TriangleCount() const { return triangleCount_; }
  const MMeshBox& Box() const { return box_; }
  // −1.0 when not computed.
  double Volume() const { return volume_; }
  double WallArea() const { return wallArea_; }
  bool IsVertexSetOrdered() const { return vertexSetOrdered_ != 0; }
  // For tools that moved vertices in place: the key order may no longer hold, so the next
  // lookup sorts the set first.
  void MarkVertexSetUnordered() {
    vertexSetOrdered_ = 0;
    ++revision_;
  }
  // The version of the mesh's geometry, for caches of data derived from it (the distance index
  // of surface/mesh/TriangleDistanceIndex.h). Identity: a program-wide number no other mesh
  // object had, so a mesh made where a deleted one lived is told apart. Revision: changes with
  // every change of the live triangles, their corners or the vertex positions made through the
  // members (those that clear the cached volume, the vertex-set edits, the classification
  // that ends every flip and fill) and through MarkVertexSetUnordered, which a tool that moves
  // vertices in place calls.
  uint64_t Identity() const { return identity_; }
  uint64_t Revision() const { return revision_; }
  // The open borders of the surface as closed rings, rebuilt by the topology pass.
  MMeshContourList& BorderRings() { return borderRings_; }
  const MMeshContourList& BorderRings() const { return borderRings_; }
  // The feature lines of the last topology pass (MMeshEdgeLines.h), emptied with the mesh.
  const MMeshEdgeLines& SharpEdgeLines() const { return sharpLines_; }
  const MMeshEdgeLines& BorderEdgeLines() const { return borderLines_; }
  bool IsUnchangedSinceRead() const { return unchangedSinceRead_ != 0; }
  // Readers mark the mesh they filled.
  void SetUnchangedSinceRead(bool unchanged) { unchangedSinceRead_ = unchanged ? 1 : 0; }
  const int32_t* Centre() const { return centre_; }
  // Corner i (0 … 7): (minX, minY, minZ), (minX, maxY, minZ), (minX, maxY, maxZ),
  // (minX, minY, maxZ), (maxX, minY, minZ), (maxX, maxY, minZ), (maxX, minY, maxZ),
  // (maxX, maxY, maxZ).
  const int32_t* Corner(int i) const { return corners_[i]; }

 private:
  // After any change of triangles or coordinates: the cached volume and wall area and the
  // unchanged-since-read byte no longer hold.
  void MarkChanged();
  void WidenBox(int32_t x, int32_t y, int32_t z);
  // Relinks every vertex node into the emptied set through AddVertexNodeUnique.
  void RebuildVertexSet();
  bool RotateInOrder(float ax, float ay, float az, const Point3i& centre, bool zFirst);
  void TransformWith(const MTransform& transform, bool inverse);
  // Mirror of axis 0 (x) or 1 (y) about the plane at c; false when a result leaves int32.
  bool MirrorAxis(int axis, int32_t c);
  // FillRing without the classification.
  bool FillRingInPlace(MMeshContour* ring);
  // The passes of ComputeNormals without the classification that ends it.
  void RepairZeroTriangles();
  struct FanScratch;
  // DividePoint → true when v's triangles formed one fan and every fan walk went round
  // without meeting another (nothing of the mesh was changed but v's class and mark).
  bool DividePoint(MVertex* v, FanScratch& scratch);
  // ClassifyVertices; `settled` tells whether every vertex was unclassified and DividePoint
  // gave true for each.
  bool ClassifyVertices(bool reset, bool& settled);

  MMeshFlags flags_;
  char name_[kMaxNameLength + 1];
  HashSet vertexSet_;
  MTriangleList live_;
  MTriangleList removed_;
  MMeshContourList borderRings_;
  MMeshEdgeLines sharpLines_{this};
  MMeshEdgeLines borderLines_{this};
  MTriangleMesh* next_ = nullptr;
  int32_t triangleCount_ = 0;
  MMeshBox box_;
  double volume_ = -1.0;
  double wallArea_ = -1.0;
  uint8_t vertexSetOrdered_ = 0;
  uint8_t unchangedSinceRead_ = 0;
  int32_t centre_[3] = {0, 0, 0};
  int32_t corners_[8][3] = {};
  uint64_t identity_;
  uint64_t revision_ = 0;
};
