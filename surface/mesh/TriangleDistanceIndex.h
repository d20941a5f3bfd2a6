#pragma once
// TriangleDistanceIndex: a bounding-volume hierarchy over the live triangles of one mesh, for
// the nearest-triangle search of a click. It answers exactly as PointTriangleDistanceAt does
// (the same distance and the same triangle, of equal distances the one first in list order)
// while visiting only the triangles near the point.
//
// The triangles are sorted along a Morton curve of their box centres (10 bits per axis over
// the box of the vertices) and taken eight at a time into leaves; each level above joins two
// neighbouring nodes, so the tree is implicit and built in linear time after the sort. A node
// holds the integer box of its triangles' vertices; a search descends into the nearer child
// first and passes over a node whose box lies beyond the best distance so far by the same
// margin as the search over every triangle.
//
// The index refers to the mesh's triangles and is only valid while the mesh is unchanged:
// Holds says so from the mesh's identity and revision (MTriangleMesh::Revision). Its owner
// builds it again after a change; it never reads a mesh it does not hold.
#include <cstddef>
#include <cstdint>
#include <memory>

class MTriangle;
class MTriangleMesh;

// Frees the index's storage: from large pages for a big index (one fault per 2 MB filled
// instead of one per 4 KB), from the heap for a small one.
struct TriangleIndexRelease {
  bool large = false;
  void operator()(void* block) const;
};

class TriangleDistanceIndex {
 public:
  // Triangles per leaf.
  static constexpr uint32_t kLeafSize = 8;

  TriangleDistanceIndex() = default;
  TriangleDistanceIndex(const TriangleDistanceIndex&) = delete;
  TriangleDistanceIndex& operator=(const TriangleDistanceIndex&) = delete;

  // Builds the index over the mesh's live triangles as they are now → false when memory ran
  // out (the index then holds no mesh).
  bool Build(const MTriangleMesh& mesh);
  // True when the index was built from this mesh object and the mesh has not changed since.
  bool Holds(const MTriangleMesh& mesh) const;
  // PointTriangleDistanceAt(mesh, x, y, z, nearest) for the mesh the index holds (which the
  // caller checks with Holds): the smallest distance over its triangles, `nearest` written only
  // when a triangle improves on the largest double (the result then).
  double Nearest(double x, double y, double z, const MTriangle*& nearest) const;

  // The bytes the index keeps (for the benchmark).
  size_t MemoryBytes() const;

 private:
  struct Box {
    int32_t low[3];
    int32_t high[3];
  };

  const MTriangleMesh* mesh_ = nullptr;
  uint64_t identity_ = 0;
  uint64_t revision_ = 0;
  uint32_t count_ = 0;
  template <typename T>
  using Array = std::unique_ptr<T[], TriangleIndexRelease>;
  template <typename T>
  static Array<T> NewArray(size_t count);

  struct Entry {
    const MTriangle* triangle;
    uint32_t listIndex;  // its place in the live list
    uint32_t code;       // the Morton code of its box centre
  };

  // The triangles in curve order.
  Array<Entry> entries_;
  // Every level's node boxes, the leaves first; node i of level k starts at levelStart_[k].
  Array<Box> boxes_;
  uint32_t levelStart_[34] = {};
  uint32_t levelCount_[34] = {};
  int levels_ = 0;
};
