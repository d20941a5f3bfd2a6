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

  // Frees the shared blocks of incident arrays that hold no array any more.
  static void ReleaseEmptyArrayBlocks();

 private:
  // Reallocates the array to `entries` entries (0: frees it) → false when that fails.
  bool Reallocate(uint16_t entries);
};
