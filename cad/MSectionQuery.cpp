/*
 * Answers a nearest-object query from section polylines in two passes. The first pass walks every
 * point of the listed sections and remembers only the closest polyline and the index of its node.
 * The second copies that one polyline into a single snap candidate, and SnapTargetTo turns it into
 * the result for the target.
 */
#include "cad/MSectionQuery.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "cad/PolylineSnapping.h"
#include "surface/objects/IVSection.h"
#include "surface/section/MSectionPolyline.h"

bool MSectionQuery::Apply(MObjectRef& target, float& distance, const float point[3],
                          float limit) {
  if (SnapTargetOf(target.GetObject()) == SnapTarget::kNone) return false;
  const float q[3] = {static_cast<float>(point[0] * 10000.0), static_cast<float>(point[1] * 10000.0),
                      static_cast<float>(point[2] * 10000.0)};
  float best = FLT_MAX;
  const MSectionPolyline* nearest = nullptr;
  uint32_t nearestNode = 0;
  for (uint32_t i = 0; i < GetCount(); ++i) {
    const IVSection* section = IVSection::From(GetAt(i)->GetObject());
    if (section == nullptr) continue;
    for (const MSectionPolyline* line = section->GetPolylines().First(); line != nullptr;
         line = line->next) {
      const MSectionPoint* p = line->First();
      // The walk stops at the count or at a null link, whichever comes first, so neither a short
      // chain nor one that links on past its count overruns.
      for (uint32_t k = 0; k < line->Count() && p != nullptr; ++k, p = p->next) {
        const float dx = p->x - q[0], dy = p->y - q[1], dz = p->z - q[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
          best = d;
          nearest = line;
          nearestNode = k;
        }
      }
    }
  }
  // best is in mesh units, so the limit is scaled here: a limit of 0.5 accepts distances below
  // 5000.
  if (nearest == nullptr || !(double(best) < double(limit) * 10000.0)) return false;
  std::vector<SnapCandidate> candidates(1);
  candidates[0].node = nearestNode;
  candidates[0].chain.closed = nearest->IsClosed();
  const MSectionPoint* p = nearest->First();
  // Copying from First() in the same order as the search keeps nearestNode valid as an index into
  // chain.points.
  for (uint32_t k = 0; k < nearest->Count() && p != nullptr; ++k, p = p->next) {
    candidates[0].chain.points.push_back(Point3f(p->x, p->y, p->z));
  }
  return SnapTargetTo(target.GetObject(), candidates, q, best, false, true, distance);
}
