#pragma once
// MSectionQuery: the nearest-object handler of the section objects (IVSection). It answers
// from the result polylines of its sections rather than with a section: the query point and
// the limit are taken into mesh units (× 10000), every point of every polyline is measured and
// the strictly nearest one (the first found on a tie) must lie strictly within the limit. Then
//   a point target   takes that point;
//   a line target    the straight stretch through it (cad/PolylineSnapping.h), its polyline not
//                    rebuilt;
//   a circle target  the local circle fit from it (a fit that fails is no hit, the circle
//                    untouched);
// with the distance to the nearest point (mm) in every case. Any other target, an empty list
// or nothing within the limit: no hit, target and distance as they were.
#include "cad/MNearestObjectQuery.h"

class MSectionQuery : public MNearestObjectQuery {
 public:
  bool Apply(MObjectRef& target, float& distance, const float point[3], float limit) override;
};
