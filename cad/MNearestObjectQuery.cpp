#include "cad/MNearestObjectQuery.h"

#include <cfloat>
#include <cmath>

#include "objects/IVLineSource.h"
#include "objects/IVPoint.h"

namespace {

double Distance(const float a[3], const float b[3]) {
  const double dx = double(a[0]) - b[0];
  const double dy = double(a[1]) - b[1];
  const double dz = double(a[2]) - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

double DistanceToLine(const float q[3], const float a[3], const float b[3]) {
  const double length = Distance(a, b);
  if (length == 0.0) return Distance(q, a);
  const double u[3] = {(double(b[0]) - a[0]) / length, (double(b[1]) - a[1]) / length,
                       (double(b[2]) - a[2]) / length};
  const double w[3] = {double(q[0]) - a[0], double(q[1]) - a[1], double(q[2]) - a[2]};
  const double c[3] = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2],
                       w[0] * u[1] - w[1] * u[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

namespace {

// The entry nearest by `measure` (ties keep the earlier) → true with target and distance set
// when it lies strictly below the limit.
template <class Measure>
bool TakeNearest(const MObjectList& list, MObjectRef& target, float& distance, float limit,
                 Measure measure) {
  double best = FLT_MAX;
  const MObjectRef* nearest = nullptr;
  for (uint32_t i = 0; i < list.GetCount(); ++i) {
    const MObjectRef* entry = list.GetAt(i);
    const double d = measure(entry->GetObject());
    if (d < best) {
      best = d;
      nearest = entry;
    }
  }
  if (nearest == nullptr || !(best < limit)) return false;
  target = *nearest;
  distance = static_cast<float>(best);
  return true;
}

}  // namespace

bool MNearestObjectQuery::Append(const MObjectRef& object) { return Insert(object, 0, kGrowBy); }

int32_t MNearestObjectQuery::FindObject(const MObjectRef& object) const {
  for (uint32_t i = 0; i < GetCount(); ++i) {
    if (GetAt(i)->GetObject() == object.GetObject()) return static_cast<int32_t>(i);
  }
  return -1;
}

bool MNearestObjectQuery::RemoveObject(const MObjectRef& object) {
  const int32_t index = FindObject(object);
  return index >= 0 && RemoveAt(uint32_t(index), kShrinkAt);
}

bool MPointQuery::Apply(MObjectRef& target, float& distance, const float point[3], float limit) {
  if (IVPoint::From(target) == nullptr) return false;
  return TakeNearest(*this, target, distance, limit, [point](MDynBase* object) {
    const IVPoint* p = IVPoint::From(object);
    if (p == nullptr) return double(FLT_MAX);
    float position[3];
    p->GetPosition(position[0], position[1], position[2]);
    return Distance(position, point);
  });
}

bool MLineQuery::Apply(MObjectRef& target, float& distance, const float point[3], float limit) {
  if (IVLineSource::From(target) == nullptr) return false;
  return TakeNearest(*this, target, distance, limit, [point](MDynBase* object) {
    const IVLineSource* line = IVLineSource::From(object);
    if (line == nullptr) return double(FLT_MAX);
    float a[3];
    float b[3];
    line->GetStart(a);
    line->GetEnd(b);
    return DistanceToLine(point, a, b);
  });
}

bool MObjectQuery::Apply(MObjectRef&, float& distance, const float*, float) {
  if (writesFarOnMiss_) distance = FLT_MAX;
  return false;
}
