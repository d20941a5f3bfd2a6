#pragma once
// MUpdateCreatePlane (mode 24): a plane through three picks: the release takes the pending
// pick, only when the release is over an object, converted into the mode's axis. With three
// picks that are not collinear: an IVPlane through their centroid with the unit normal (p1 −
// p0) × (p2 − p0) and an IVParPlane record, a copy of the mode's axis, its mesh rebuilt with
// tolerance 0.1, announced with hint code 13. Collinear picks build nothing.
// The picks collect in one list shared by the plane modes of all views, reset when such a
// mode is constructed and when the object is built (MUpdateCreatePicking).
#include "app/MUpdateCreatePicking.h"

class MUpdateCreatePlane : public MUpdateCreatePicking {
 public:
  static constexpr uintptr_t kCursor = 10009;

  explicit MUpdateCreatePlane(ReadoutMaker makeReadout);

 protected:
  void Build(IVEngine& engine, const float (*picks)[3]) override;
};
