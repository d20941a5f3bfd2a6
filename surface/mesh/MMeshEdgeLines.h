#pragma once
// MMeshEdgeLines: polylines along the edges of a triangle mesh, chains of the mesh's vertices
// found by walking from edge to edge over the triangle fans. Every mesh keeps two sets: the
// sharp-edge lines (edges whose two triangles meet at more than a feature angle, and every
// border and non-manifold edge) and the border-edge lines (edges without exactly one
// neighbour wound the other way).
//
// Each polyline is an MNodeList whose values are MVertex pointers in walking order; its closed
// flag is 1 when the walk came back to the line's first vertex (not repeated at the end), 0
// when the walk ended without doing so. The lines point into their mesh: they are rebuilt by
// the topology pass and emptied with the mesh.
//
// Edge marks: during an extraction bit 1, 2 or 4 of work[1] of a live triangle marks edge 0, 1
// or 2 as visited (bits 8, 16 and 32 for the border lines of FindSharpAndBorderEdges); the
// marks of the last extraction stay behind.
#include <cstdint>

#include "foundation/MNodeListList.h"

class MTriangle;
class MTriangleMesh;
struct MVertex;

// The dot product of two float vectors, the products summed in double.
double Dot3f(const float a[3], const float b[3]);

// Among the triangles at a: t1 the one holding a → b (b follows a), t2 the one holding b → a →
// true when each exists exactly once. A second triangle of either direction sets both to null
// and gives false at once; otherwise one not found stays null (a border edge: t1 set, t2 null).
bool FindEdgeTriangles(const MVertex* a, const MVertex* b, MTriangle*& t1, MTriangle*& t2);

class MMeshEdgeLines {
 public:
  explicit MMeshEdgeLines(MTriangleMesh* mesh) : mesh_(mesh) {}
  MMeshEdgeLines(const MMeshEdgeLines&) = delete;
  MMeshEdgeLines& operator=(const MMeshEdgeLines&) = delete;

  const MNodeListList& Lines() const { return lines_; }
  uint32_t Count() const { return lines_.count; }
  // Deletes every polyline.
  void Clear() { lines_.DeleteAll(); }

  // Replaces the lines by the sharp-edge lines of the mesh: an edge is sharp when the dot
  // product of its two triangles' normals is below cos(angle) (strictly), and every edge
  // without exactly one triangle each way starts a line too → false when memory ran out (the
  // lines found so far stay).
  bool FindSharpEdges(float angleDegrees);
  // Replaces the lines by the border-edge lines (edges without exactly one triangle each way)
  // → false when memory ran out.
  bool FindBorderEdges();
  // FindSharpEdges(angle) into `sharp` and FindBorderEdges into `border`, two line sets of the
  // same mesh, in one walk that looks each edge up once for both: the same lines as the two
  // calls one after the other → false when memory ran out for either (the other set is
  // complete, the failed one holds the lines found so far).
  static bool FindSharpAndBorderEdges(MMeshEdgeLines& sharp, MMeshEdgeLines& border,
                                      float angleDegrees);

 private:
  struct EdgeLookup;
  // Deletes the lines and clears the edge marks of the triangles and the vertex marks.
  void Start();
  bool Extract(bool sharp, float cosA);
  // One triangle of an extraction whose marks are bits shift … shift + 2: smooth edges not yet
  // marked are marked on both their triangles, and the first edge that is neither marked nor
  // smooth starts a line (the triangle's other edges wait for the walks of other triangles).
  // `lookups` holds the edge look-ups made for t so far → false when memory ran out.
  bool Visit(MTriangle* t, EdgeLookup lookups[3], bool sharp, float cosA, int shift);
  // Traces one line from edge k of t. A walk that has not come back to its first vertex after
  // three times as many steps as the mesh has triangles (it circles round non-manifold or
  // inconsistently wound edges) stops, the line staying open.
  bool Trace(MTriangle* t, int k, bool sharp, float cosA, int shift);

  MTriangleMesh* mesh_;
  MNodeListList lines_;
};
