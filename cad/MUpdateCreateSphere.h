#pragma once
// MUpdateCreateSphere (mode 23): the sphere fitted through four picks: the release takes the
// release position when it is over an object (a release over the background drops the pick),
// converted into the mode's axis. With four picks: the least-squares sphere through them
// (SphereFromPicks) as an IVSphere with an IVParSphere record, a copy of the mode's axis, its
// mesh rebuilt with tolerance 0.1, announced with hint code 13. Coinciding picks, and a fit
// without a finite centre and radius, build nothing.
// The picks collect in one list shared by the sphere modes of all views, reset when such a
// mode is constructed and when the object is built (MUpdateCreatePicking).
#include "app/MUpdateCreatePicking.h"

class MUpdateCreateSphere : public MUpdateCreatePicking {
 public:
  static constexpr uintptr_t kCursor = 10013;

  explicit MUpdateCreateSphere(ReadoutMaker makeReadout);

 protected:
  void Build(IVEngine& engine, const float (*picks)[3]) override;
};
