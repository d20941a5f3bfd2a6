#pragma once
// MMeshSweep: cuts one mesh at a sequence of heights along one axis (the layers of a build)
// at a cost that grows with the triangles whose range holds each height, not with the mesh.
//
// Prepare sorts the live triangles once by the lowest compared coordinate of their corners.
// Each cut then classifies only the triangles whose range [lowest, highest] holds the height,
// which are exactly those a chain can reach (a crossed edge and a vertex on the plane both lie
// in the range of every triangle that shares them). Heights taken in ascending order advance
// through the sorted triangles; a lower height than the previous one starts the walk again.
// The chains are those of SliceMeshAtHeight (MeshSlicing.h) at the same height, started from
// the triangles in the sweep's order instead of the mesh's list order.
//
// The sweep holds pointers into the mesh: prepare again after the mesh changed. It overwrites
// the slicer's scratch bytes of the triangles it classifies.
#include <cstdint>

#include "slices/MHatchList.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/section/MeshSlicing.h"

class MMeshSweep {
 public:
  MMeshSweep() = default;
  ~MMeshSweep();
  MMeshSweep(const MMeshSweep&) = delete;
  MMeshSweep& operator=(const MMeshSweep&) = delete;

  // Sorts the live triangles of `mesh` along `axis` → true. False when memory ran out; the
  // sweep is then empty (every cut gives no segment).
  bool Prepare(const MTriangleMesh& mesh, mesh_slicing::Axis axis = mesh_slicing::Axis::Z);

  // Cuts at h into `out`: its values become the chains' segments (4 values each) and its count
  // their number of values; its kind is left alone. False when memory ran out, `out` then
  // unchanged.
  bool Cut(int32_t h, MHatch& out);

  // Triangles classified by the last cut.
  int32_t ActiveCount() const { return activeCount_; }
  int32_t TriangleCount() const { return count_; }

 private:
  struct Entry {
    int32_t low;
    int32_t high;
    MTriangle* triangle;
  };

  void Release();
  // Brings the active set to the triangles whose range holds h.
  void Advance(int32_t h);

  mesh_slicing::Axis axis_ = mesh_slicing::Axis::Z;
  Entry* entries_ = nullptr;  // sorted by low
  int32_t count_ = 0;
  int32_t* active_ = nullptr;  // indices into entries_, in the order they were taken
  int32_t activeCount_ = 0;
  int32_t nextEntry_ = 0;
  int32_t lastHeight_ = INT32_MIN;
  // The cut's value array, kept from cut to cut.
  int32_t* scratch_ = nullptr;
  int64_t scratchCapacity_ = 0;
};
