#pragma once
// MTriangle: one triangle of a mesh. Its corner order is its orientation: with pk the position
// of vertex[k], the outward normal is the normalised (p1 − p0) × (p2 − p1). Edge k runs from
// vertex[k] to vertex[(k + 1) mod 3].
//
// The links join the triangle into one triangle list (a mesh's live or removed list, or the
// triangle pool). The normal, the vertex pointers and the four work bytes form the geometry
// part, which the list and pool helpers clear and copy as one:
//   work[0], work[2]  the mesh tools' marks (bit 0 of work[2] is the marked flag);
//   work[1]           the removal mode while the triangle is in a removed list; for a live
//                     triangle the edge-line marks (bits 1, 2, 4 for edges 0, 1, 2);
//   work[3]           low four bits: the visit state of the orientation passes and the shell
//                     fills (0 not visited, 1 queued, 2 done), which clearing and copying the
//                     geometry part leave as they were.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

#include "surface/mesh/MVertex.h"

// Final: its records come from blocks sized for exactly this class.
class MTriangle final {
 public:
  static constexpr uint8_t kStateBits = 0x0F;
  static constexpr uint8_t kNotVisited = 0;
  static constexpr uint8_t kQueued = 1;
  static constexpr uint8_t kDone = 2;

  MTriangle* next = nullptr;
  MTriangle* prev = nullptr;
  float normal[3] = {0.0f, 0.0f, 0.0f};
  MVertex* vertex[3] = {nullptr, nullptr, nullptr};
  uint8_t work[4] = {0, 0, 0, 0};

  // Null links and a cleared geometry part.
  MTriangle() = default;
  MTriangle(const MTriangle&) = delete;
  MTriangle& operator=(const MTriangle&) = delete;

  // Every `new` and `delete` of a triangle goes through the record blocks.
  static void* operator new(size_t bytes);
  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* record) noexcept;
  // Frees the record blocks whose records have all been deleted.
  static void ReleaseEmptyRecordBlocks();
  // Blocks holding triangle records, and records allocated (for tests).
  static uint32_t RecordBlockCount();
  static uint64_t RecordCount();

  // Normal 0, vertices null, work bytes 0 (the visit state kept). The links are not touched.
  void ClearGeometry();
  // Copies the normal, the vertex pointers and the work bytes of source (the visit state kept).
  void CopyGeometry(const MTriangle& source);

  // Stores the normalised (p1 − p0) × (p2 − p1), computed in double. A zero product (collinear
  // or coinciding corners) is stored as it is, (0, 0, 0), and gives false.
  bool ComputePlane();
  // The normal ComputePlane stores for corners p0, p1, p2 (points with int32 x, y, z), written
  // to `normal` → false for a zero product.
  template <class P>
  static bool UnitNormalOf(const P& p0, const P& p1, const P& p2, float normal[3]) {
    const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
    const double bx = double(p2.x) - p1.x, by = double(p2.y) - p1.y, bz = double(p2.z) - p1.z;
    const double n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length == 0.0) {
      normal[0] = normal[1] = normal[2] = 0.0f;
      return false;
    }
    normal[0] = float(n[0] / length);
    normal[1] = float(n[1] / length);
    normal[2] = float(n[2] / length);
    return true;
  }

  // The corner that is v: 0, 1 or 2; −1 when v is none of them.
  int IndexOfVertex(const MVertex* v) const {
    return vertex[0] == v ? 0 : (vertex[1] == v ? 1 : (vertex[2] == v ? 2 : -1));
  }
  // The triangle across edge k (from vertex[k] to vertex[(k + 1) mod 3]): the first triangle
  // other than this one, in the incident order of vertex[k], that also uses vertex[(k + 1) mod 3].
  // Null when there is none.
  MTriangle* GetNeighbour(int k) const;
  // The other triangles on edge k (vertex[k] → vertex[(k + 1) mod 3]), found at vertex[k + 1]:
  // those in which vertex[k] follows vertex[k + 1] (the edge the other way round), with mode 0
  // also those in which it precedes it (the same way) → how many, with the last one in
  // `triangle` (untouched when none).
  int GetEdgeNeighbours(int k, MTriangle*& triangle, int mode) const;
  // Whether two corners have equal coordinates.
  bool IsDegenerate() const;
  // Whether (p1 − p0) × (p2 − p1), formed in double, is zero: corners on one line or
  // coinciding.
  bool HasZeroArea() const;
  // (p1 − p0) × (p2 − p1) in double, not normalised.
  void CrossProduct(double n[3]) const;
  // Negates the normal and exchanges vertex[k] and vertex[(k + 1) mod 3].
  void Flip(int k);
  // Winds the corners to agree with the stored normal (which stays): with a non-zero cross
  // product c, vertices 0 and 1 are exchanged when c · normal < 0. With a zero product, every
  // edge whose one other triangle has a non-zero area orients that neighbour by its own stored
  // normal and disagrees when it then does not run the edge the other way; with more than one
  // disagreeing edge vertices 0 and 1 are exchanged.
  void OrientByStoredNormal();
  // Exchanges vertex[0] and vertex[1], which turns the orientation over.
  void SwapFirstVertices();
  // Another triangle with the same three vertices in either order, found among the triangles
  // incident to vertex[0] and vertex[1]; null when there is none.
  MTriangle* FindDuplicate() const;
  // Another triangle with the same three vertices in the opposite cyclic order; null when there
  // is none.
  MTriangle* FindReversedTwin() const;

  uint8_t VisitState() const { return work[3] & kStateBits; }
  void SetVisitState(uint8_t state) {
    work[3] = static_cast<uint8_t>((work[3] & ~kStateBits) | (state & kStateBits));
  }

  // work[0], the class byte of the mesh tools: the region mark of the border collection (1 = in
  // a region), cleared by the orientation passes.
  uint8_t ClassByte() const { return work[0]; }
  void SetClassByte(uint8_t value) { work[0] = value; }

  // --- The mark byte, work[2]: bit 0 marked (the selection), bit 3 excluded (selection growing
  // does not enter). The setters write the whole byte, so marking removes an exclusion and
  // excluding removes the mark; clearing touches only its own bit.
  static constexpr uint8_t kMarkedBit = 1;
  static constexpr uint8_t kExcludedBit = 8;
  uint8_t GetMarkByte() const { return work[2]; }
  void ClearMarkByte() { work[2] = 0; }
  bool IsMarked() const { return (work[2] & kMarkedBit) != 0; }
  bool IsOnlyMarked() const { return work[2] == kMarkedBit; }
  bool IsClear() const { return work[2] == 0; }
  void SetMarked() { work[2] = kMarkedBit; }
  void ClearMarked() { work[2] = static_cast<uint8_t>(work[2] & ~kMarkedBit); }
  // Marked: the mark cleared → 1; else byte = 1 → 0.
  int ToggleMarked();
  bool IsExcluded() const { return (work[2] & kExcludedBit) != 0; }
  bool IsIncluded() const { return !IsExcluded(); }
  void SetExcluded() { work[2] = kExcludedBit; }
  void ClearExcluded() { work[2] = static_cast<uint8_t>(work[2] & ~kExcludedBit); }
  // Not excluded: byte = 8 → true; excluded: the exclusion cleared → false.
  bool ToggleExclusion();

  // --- Flood fills (MeshShells.cpp), breadth first from this triangle over edges that have
  // exactly one other triangle, wound the other way round (the single manifold neighbour);
  // edges of three or more triangles and same-way edges stop them. The seed gets the fill's
  // treatment without being tested. False only when memory for the queue ran out (the fill
  // then stops where it is).

  // Marks the seed and every unmarked neighbour reached (with stopAtExcluded not entering
  // excluded ones); earlier marks stay.
  bool MarkShell(bool stopAtExcluded);
  // As MarkShell, entering a neighbour only when the dot product of its normal with the normal
  // of the triangle it is reached from is at least minCos.
  bool MarkSmoothRegion(bool stopAtExcluded, float minCos);
  // Unmarks the seed and every marked neighbour reached.
  bool UnmarkShell(bool stopAtExcluded);
  bool UnmarkIncludedShell() { return UnmarkShell(true); }
  // Mark / unmark the seed and every neighbour not yet visited (visit state 0) that lies in the
  // cylinder (LiesInCylinder); entered triangles get visit state 1, expanded ones 2. The caller
  // clears the visit states first (MTriangleMesh::ClearTriangleFlags).
  bool MarkInCylinder(const float p[3], float radius, const float d[3], bool stopAtExcluded);
  bool UnmarkInCylinder(const float p[3], float radius, const float d[3], bool stopAtExcluded);
  // False when the normal points against d (negative dot product); otherwise whether every
  // corner lies within radius (inclusive) of the line through p along the unit direction d,
  // computed in single precision.
  bool LiesInCylinder(const float p[3], float radius, const float d[3]) const;
  // The single manifold neighbour across edge k; null when there is none.
  MTriangle* ManifoldNeighbour(int k) const;

  // Measures in millimetres (coordinates divided by 10000 units per millimetre).
  // Area of the triangle, mm².
  double Area() const;
  // Area of its projection on the xy plane, mm².
  double ProjectedArea() const;
  // ProjectedArea × mean z (mean taken as the sum × 0.33333334), positive when normal z > 0,
  // negative when < 0, 0 when 0; mm³. The sign comes from the stored normal.
  double SignedVolume() const;
  // Mean z of the corners in mm (sum × 0.33333334).
  double MeanZ() const;
};

// The angle between two unit normals a and b in degrees: 2·asin(|a − b| / 2), the argument
// clamped to [−1, 1].
double AngleBetweenNormals(const float a[3], const float b[3]);
