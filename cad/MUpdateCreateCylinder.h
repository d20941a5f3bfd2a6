#pragma once
// MUpdateCreateCylinder (mode 25): a cylinder from three picks: the release takes the release
// position when it is over an object (a release over the background drops the pick), converted
// into the mode's axis. With three picks: the axis from pick 0 to pick 1 and the distance of
// pick 2 from it as the radius, an IVCylinder with an IVParCylinder record, a copy of the
// mode's axis, its mesh rebuilt with tolerance 0.1, announced with hint code 13. Coinciding
// axis picks, and a third pick on the axis (radius 0), build nothing.
// The picks collect in one list shared by the cylinder modes of all views, reset when such a
// mode is constructed and when the object is built (MUpdateCreatePicking).
#include "app/MUpdateCreatePicking.h"

class MUpdateCreateCylinder : public MUpdateCreatePicking {
 public:
  static constexpr uintptr_t kCursor = 10012;

  explicit MUpdateCreateCylinder(ReadoutMaker makeReadout);

 protected:
  void Build(IVEngine& engine, const float (*picks)[3]) override;
};
