/*
 * Translates the shared transform and the pivot by the mouse movement. The press captures the
 * world-to-device transform, which then serves for the whole drag; each drag event converts its
 * pixel step to world coordinates and announces it.
 */
#include "app/MMouseModeObjectMove.h"

#include "objects/IVBasePoint.h"
#include "objects/ObjectCursor.h"

bool MMouseModeObjectMove::SetCursor(IVEngine&, int32_t, int32_t, float) {
  if (Marker() == nullptr) return false;
  object_cursor::Show(kCursor);
  return true;
}

bool MMouseModeObjectMove::LButtonDown(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  if (Marker() == nullptr) return false;
  BeginDrag(engine);
  lastX_ = x, lastY_ = y;
  CaptureWorldToDevice(engine);
  return true;
}

void MMouseModeObjectMove::LButtonUp(IVEngine& engine, uint32_t, int32_t, int32_t, float) {
  EndDrag(engine, true);
}

void MMouseModeObjectMove::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  IVBasePoint* marker = Marker();
  MTransform* shared = Shared();
  if (marker == nullptr || shared == nullptr) return;
  const MTransform step =
      DeviceStepInWorld(worldToDevice_, float(x - lastX_), float(y - lastY_));
  // Steps are relative to the previous event: a press at 100 and drags to 103 and 105 give 3 and
  // 2.
  lastX_ = x, lastY_ = y;
  dragged_ = 1;
  shared->Compose(step, *shared);
  step.Apply(marker->point.x, marker->point.y, marker->point.z);
  SendStep(engine, 0);
}
