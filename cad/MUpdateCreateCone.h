#pragma once
// MUpdateCreateCone (mode 26): a cone from four picks: the release takes the pending pick,
// only when it and the release are over an object, converted into the coordinates of the view's
// scene (back through the engine's scene-to-device transform), not into the mode's axis. With
// four picks: the axis from pick 0 to pick 1, the distances of picks 2 and 3 from it as the
// radii at its ends, an IVCone with an IVParCone record, a copy of the scene's axis, its mesh
// rebuilt with tolerance 0.1, announced with hint code 13 with the engine's view and document
// as source. Coinciding axis picks, and two radii of 0, build nothing.
// The picks collect in one list shared by the cone modes of all views, reset when such a
// mode is constructed and when the object is built (MUpdateCreatePicking).
#include "app/MUpdateCreatePicking.h"

class MUpdateCreateCone : public MUpdateCreatePicking {
 public:
  static constexpr uintptr_t kCursor = 1205;

  explicit MUpdateCreateCone(ReadoutMaker makeReadout);

 protected:
  void ConvertPick(IVEngine& engine, float pick[3]) const override;
  void Build(IVEngine& engine, const float (*picks)[3]) override;
};
