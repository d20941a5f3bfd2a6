#pragma once
// The nearest-object query handlers: each holds the objects of one kind (its MObjectList, in
// filing order, grown by 20 and shrunk at 40 spare slots) and answers a query for a target
// object near a world point (mm).
//
// Apply (target, distance, point, limit) → true only when the handler found something strictly
// nearer than the limit: it has then written that distance and made the target refer to one of
// its own objects (or reshaped the target). False: target and distance are as they were, except
// for the handlers made with writesFarOnMiss, which write FLT_MAX into the distance first.
//
//   MPointQuery  (IVPoint)  for a point target: the nearest point (ties keep the earlier one)
//   MLineQuery   (a line)   for a line target: the nearest infinite line through a line's two
//                           points (IVLineSource), |(q − a) × û| (|q − a| when a equals b)
//   MObjectQuery (any kind) a list that never answers: planes, circles, cylinders, cones,
//                           spheres, NURBS, reslices, implants, dental polylines, surfaces
// The mesh handlers are in cad/MMeshQuery.h, the sections' in cad/MSectionQuery.h.
// The kinds are named by registry name, so a kind whose class is not linked in yet simply
// matches nothing.
#include <cstdint>

#include "foundation/MObjectList.h"
#include "foundation/MObjectRef.h"

// The distance of q from the infinite line through a and b, |(q − a) × û|; |q − a| when a
// equals b.
double DistanceToLine(const float q[3], const float a[3], const float b[3]);

class MNearestObjectQuery : public MObjectList {
 public:
  virtual ~MNearestObjectQuery() = default;

  virtual bool Apply(MObjectRef& target, float& distance, const float point[3], float limit) = 0;

  // Appends a reference → false when memory ran out.
  bool Append(const MObjectRef& object);
  // The index of the entry referring to the same object, −1 when there is none.
  int32_t FindObject(const MObjectRef& object) const;
  // Removes the first such entry → false when there is none.
  bool RemoveObject(const MObjectRef& object);
  // Empties the list and gives back its storage.
  void Clear() { Free(); }
};

class MPointQuery : public MNearestObjectQuery {
 public:
  bool Apply(MObjectRef& target, float& distance, const float point[3], float limit) override;
};

class MLineQuery : public MNearestObjectQuery {
 public:
  bool Apply(MObjectRef& target, float& distance, const float point[3], float limit) override;
};

class MObjectQuery : public MNearestObjectQuery {
 public:
  explicit MObjectQuery(bool writesFarOnMiss = false) : writesFarOnMiss_(writesFarOnMiss) {}
  bool Apply(MObjectRef& target, float& distance, const float point[3], float limit) override;

 private:
  bool writesFarOnMiss_;
};
