#pragma once
// The nearest-object handlers that answer from triangle meshes: MSTLDataQuery serves the mesh
// objects (IVSTLData), MSTLBasedQuery every mesh-based object (IVSTLBased, through the mesh it
// holds). The query point and the limit are taken into mesh units (× 10000); lengths handed
// out are millimetres again.
//
// Apply, for a non-empty list:
// - a plane, cylinder, sphere or cone target: the mesh nearest to the point (the answer of a
//   search over every live triangle, found through each mesh's distance index; a mesh without
//   triangles never wins, an earlier object wins a tie) must
//   lie strictly within the limit; a FitSession grown from its nearest triangle fits the
//   target's kind, and the target takes the result: the plane its point and normal, the
//   cylinder its axis point, direction and radius with point 1 and point 2 the extreme
//   projections of the fitted region on its axis, the sphere its centre and radius; the cone
//   keeps its fields (a cone fit has no result in mesh units). The caller rebuilds the
//   target's mesh. A failed fit is no hit and leaves the target as it was.
// - MSTLBasedQuery only, a target of another mesh-based kind: the target comes to refer to the
//   nearest object of the list within the limit.
// - a point, line or circle target: snapped to the sharp-edge lines of the meshes. Every
//   vertex of every line is measured; the nearest (all those at exactly that distance, in
//   order) must lie strictly within the limit. A point takes the first of them; a line the
//   straight stretch through them whose infinite line passes nearest the query point, with its
//   polyline rebuilt, and that distance; a circle the local circle fit from the first (a fit
//   that fails is no hit, the circle untouched). See cad/PolylineSnapping.h.
// - any other target: no hit.
#include <memory>
#include <vector>

#include "cad/MNearestObjectQuery.h"
#include "surface/mesh/TriangleDistanceIndex.h"

class MTriangle;
class MTriangleMesh;

class MMeshQuery : public MNearestObjectQuery {
 public:
  bool Apply(MObjectRef& target, float& distance, const float point[3], float limit) override;

 protected:
  explicit MMeshQuery(bool meshBased) : meshBased_(meshBased) {}

 private:
  MTriangleMesh* MeshOf(MDynBase* object) const;
  bool SnapToEdges(MDynBase* target, float& distance, const float point[3], float limit);
  // The nearest triangle of the mesh to q (mesh units) as PointTriangleDistanceAt finds it,
  // through the mesh's index: one in `indices` (this search's), else one taken over from
  // indices_ or built now and added to `indices` (the search over every triangle when memory
  // for an index ran out).
  double NearestTriangle(const MTriangleMesh& mesh, const double q[3], const MTriangle*& nearest,
                         std::vector<std::unique_ptr<TriangleDistanceIndex>>& indices);

  bool meshBased_;
  // The distance indices of the meshes of the last search, one per mesh. A search keeps those
  // that still hold their mesh and drops the others (meshes changed or no longer listed).
  std::vector<std::unique_ptr<TriangleDistanceIndex>> indices_;
};

class MSTLDataQuery : public MMeshQuery {
 public:
  MSTLDataQuery() : MMeshQuery(false) {}
};

class MSTLBasedQuery : public MMeshQuery {
 public:
  MSTLBasedQuery() : MMeshQuery(true) {}
};
