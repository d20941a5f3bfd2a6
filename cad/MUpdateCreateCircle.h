#pragma once
// MUpdateCreateCircle (mode 22): the circle through three picks: the release takes the
// release position when it is over an object (a release over the background drops the pick),
// converted into the mode's axis. With three picks that are not collinear: an IVCircle with the
// centre and radius of the circle through them, the unit normal (p1 − p0) × (p2 − p0) and an
// IVParCircle record, a copy of the mode's axis, its points rebuilt with tolerance 0.01,
// announced with hint code 13. Collinear picks build nothing.
// The picks collect in one list shared by the circle modes of all views, reset when such a
// mode is constructed and when the object is built (MUpdateCreatePicking).
#include "app/MUpdateCreatePicking.h"

class MUpdateCreateCircle : public MUpdateCreatePicking {
 public:
  static constexpr uintptr_t kCursor = 10008;

  explicit MUpdateCreateCircle(ReadoutMaker makeReadout);

 protected:
  void Build(IVEngine& engine, const float (*picks)[3]) override;
};
