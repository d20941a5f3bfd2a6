#pragma once
// MVertex: one distinct point of a triangle mesh, shared by every triangle that uses it. The
// mesh keeps its vertices in its vertex set (HashSet), merged by position, so two vertices of
// one mesh never have the same coordinates while the set is ordered.
//
// The incident array lists the triangles that use the vertex in the order they were added. It
// grows by 12 entries when full and, after a removal, shrinks to exactly the count once 12 or
// more entries are free (to no array at count 0). Its count is 16-bit: a vertex carries at most
// 65535 triangles. The vertex allocates and frees the array itself, by its capacity: arrays of
// up to 24 entries come from shared blocks, larger ones from the heap (malloc).
#include <cstdint>

class MTriangle;

struct MVertex {
  // Entries the incident array grows by, and the number of free entries that makes it shrink.
  static constexpr uint16_t kIncidentStep = 12;
  static constexpr uint16_t kMaxIncident = 0xFFFF;
  // Bits 6 and 7 of `flags`: the connectivity class of the topology pass. Every edit of the
  // vertex's triangles clears them.
  static constexpr uint8_t kClassBits = 0xC0;

  int32_t x = 0;  // position in units of 1/10000 mm
  int32_t y = 0;
  int32_t z = 0;
  uint16_t count = 0;     // incident triangles
  uint16_t capacity = 0;  // allocated entries of `incident`
  MTriangle** incident = nullptr;
  uint8_t mark = 0;   // work mark of the mesh tools
  uint8_t flags = 0;  // low 6 bits: transform counter; bits 6 and 7: connectivity class
  // The vertex's number while the mesh is numbered for an export (MTriangleMesh::NumberVertices),
  // 0 otherwise. Kept apart from the incident array so that nothing walking the triangles of
  // a numbered vertex meets a number in place of a triangle.
  uint32_t number = 0;

  MVertex() = default;
  MVertex(int32_t px, int32_t py, int32_t pz) : x(px), y(py), z(pz) {}
  // Frees the incident array (not the triangles).
  ~MVertex();
  MVertex(const MVertex&) = delete;
  MVertex& operator=(const MVertex&) = delete;

  // Appends t to the incident array. False when the array is at 65535 entries or cannot grow;
  // nothing changes then.
  bool AddTriangle(MTriangle* t);
  // Makes room for at least `entries` incident triangles at once, so that a reader that knows
  // how many triangles a vertex gets allocates its array once → false when the array cannot
  // grow (it stays as it was). A larger array is kept as it is.
  bool ReserveTriangles(uint16_t entries);
  // Removes the first entry that is t → true; false when t is not incident.
  bool RemoveTriangle(const MTriangle* t);
  // Removes entry `index` (below count), shifting the rest down; shrinks the array as above.
  void RemoveTriangleAt(uint16_t index);
  // Reallocates the array to exactly count entries when it is larger (none at count 0). When
  // the system cannot shrink it, the array stays as it was.
  void TrimTriangles();
  // The triangle added last; null when there is none.
  MTriangle* GetLastTriangle() const { return count > 0 ? incident[count - 1] : nullptr; }
  // Entry `index` (below count).
  MTriangle* TriangleAt(uint16_t index) const { return incident[index]; }
  // Whether t is among the incident triangles.
  bool HasTriangle(const MTriangle* t) const;

  void ClearClass() { flags = static_cast<uint8_t>(flags & ~kClassBits); }

  // The fan classes of the topology pass (bits 6 and 7 of `flags`).
  static constexpr uint8_t kFanUnclassified = 0;
  static constexpr uint8_t kFanInterior = 64;   // its fan is closed
  static constexpr uint8_t kFanBorder = 128;    // its fan is open
  static constexpr uint8_t kFanIsolated = 192;  // no triangles
  uint8_t FanClass() const { return flags & kClassBits; }
  void SetFanClass(uint8_t fanClass) {
    flags = static_cast<uint8_t>((flags & ~kClassBits) | (fanClass & kClassBits));
  }

  // Among the incident triangles, those in which `other` follows this vertex (mode 0: also
  // those in which it precedes it) → how many, with the last one and its third vertex (either
  // may be null when not wanted).
  int FindEdge(const MVertex* other, MTriangle** triangle, MVertex** third, int mode) const;
  // The next vertex along an open border from this one: for each incident triangle, w is the
  // vertex following this one; w is skipped when the edge w → this is an inner edge (met exactly
  // once consistently and twice in all), else returned when it is a border vertex not yet
  // placed on a ring (fan class 128, mark 0) or an interior vertex (64). Null when there is
  // none. A triangle listed here that does not hold the vertex gives the trace "STL-error" and
  // its first vertex is taken as w.
  MVertex* NextBorderVertex() const;

  // Keeps the incident entries i for which keep(i) holds, in order, shrinking the array as a
  // removal does.
  template <class Keep>
  void RetainTriangles(Keep keep) {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < count; ++i) {
      if (keep(i)) incident[kept++] = incident[i];
    }
    count = kept;
    if (capacity - count >= kIncidentStep) Reallocate(count);
  }

  // Makes the incident array triangleAt(0) … triangleAt(n − 1), for an editor that kept the
  // vertex's triangles itself; n must be at most the capacity (ReserveTriangles first). The
  // array shrinks as a removal does.
  template <class TriangleAt>
  void AssignTriangles(uint16_t n, TriangleAt triangleAt) {
    for (uint16_t i = 0; i < n; ++i) incident[i] = triangleAt(i);
    count = n;
    if (capacity - count >= kIncidentStep) Reallocate(count);
  }

  // Frees the shared blocks of incident arrays that hold no array any more.
  static void ReleaseEmptyArrayBlocks();

 private:
  // Reallocates the array to `entries` entries (0: frees it) → false when that fails.
  bool Reallocate(uint16_t entries);
};
