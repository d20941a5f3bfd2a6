#pragma once
// MUpdateCreateLine (mode 21): a line segment between two picks: the release takes the
// release position when it is over an object (a release over the background drops the pick),
// converted into the mode's axis. With two picks that differ: an IVLine from pick 0 to pick 1
// with an IVParLine record, a copy of the mode's axis, its point list rebuilt with tolerance
// 0.01, announced with hint code 13. Coinciding picks build nothing.
// The picks collect in one list shared by the line modes of all views, reset when such a
// mode is constructed and when the object is built (MUpdateCreatePicking).
#include "app/MUpdateCreatePicking.h"

class MUpdateCreateLine : public MUpdateCreatePicking {
 public:
  static constexpr uintptr_t kCursor = 10010;

  explicit MUpdateCreateLine(ReadoutMaker makeReadout);

 protected:
  void Build(IVEngine& engine, const float (*picks)[3]) override;
};
