#pragma once
// MUpdateCreatePoint (mode 20): a point where the user clicks. The pick protocol of
// MUpdateCreatePicking with the one pick kept in the mode object: the release takes the pending
// pick whatever lies under it (a press over an object, a drag over the background and a release
// there create the point at the last position over an object), converts it into the mode's
// axis and creates an IVPoint there with an IVParPoint record, a copy of the mode's axis and no
// name, announced with hint code 13.
#include "app/MUpdateCreatePicking.h"

class MUpdateCreatePoint : public MUpdateCreatePicking {
 public:
  static constexpr uintptr_t kCursor = 10007;

  explicit MUpdateCreatePoint(ReadoutMaker makeReadout);

 protected:
  void Build(IVEngine& engine, const float (*picks)[3]) override;

 private:
  Picks pick_{1};
};
