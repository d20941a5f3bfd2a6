/*
 * Rotates the shared transform or moves the pivot, depending on where the press falls. SetCursor
 * classifies the cursor position into state_, and the press relies on that for the pivot case but
 * decides between disc and ring anew. The drag then keeps this state and turns each mouse step
 * into angles about the screen axes, which are carried into world coordinates and composed onto
 * the shared transform. Disc geometry and polar angles come from MMouseModeRotate.
 */
#include "app/MMouseModeObjectRotate.h"

#include <cmath>

#include "app/MMouseModeRotate.h"
#include "objects/IVBasePoint.h"
#include "objects/IVEngine.h"
#include "objects/ObjectCursor.h"

namespace {

constexpr double kPi = 3.14159265359;

}  // namespace

MMouseModeObjectRotate::State MMouseModeObjectRotate::Classify(int32_t x, int32_t y, float px,
                                                               float py, int32_t cx, int32_t cy,
                                                               float radius) {
  // The pivot is tested first, so it wins over disc and ring. The limit is strict: for a pivot at
  // 100, x = 103 hits and x = 104 does not.
  if (std::fabs(px - float(x)) < 4.0f && std::fabs(py - float(y)) < 4.0f) return kPivot;
  return MMouseModeRotate::KindAt(x - cx, y - cy, radius) == MMouseModeRotate::kSpin ? kRoll
                                                                                     : kFree;
}

double MMouseModeObjectRotate::DegreesPerPixel(float radius) {
  // A radius of 200 gives 0.45 degrees per pixel.
  return radius > 0.0f ? 90.0 / double(radius) : 0.0;
}

float MMouseModeObjectRotate::Disc(const IVEngine& engine, int32_t& cx, int32_t& cy) {
  int32_t l, t, r, b;
  engine.GetDestRect(l, t, r, b);
  MMouseModeRotate::Centre(l, t, r, b, cx, cy);
  return MMouseModeRotate::Radius(cx - l, cy - t);
}

bool MMouseModeObjectRotate::SetCursor(IVEngine& engine, int32_t x, int32_t y, float) {
  const IVBasePoint* marker = Marker();
  if (marker == nullptr) return false;
  CaptureWorldToDevice(engine);
  // Apply works in place, so copies are projected and the marker keeps its world position.
  float px = marker->point.x, py = marker->point.y, pz = marker->point.z;
  worldToDevice_.Apply(px, py, pz);
  int32_t cx, cy;
  const float radius = Disc(engine, cx, cy);
  state_ = Classify(x, y, px, py, cx, cy, radius);
  object_cursor::Show(state_ == kPivot  ? object_cursor::kCross
                      : state_ == kRoll ? kRingCursor
                                        : kDiscCursor);
  return true;
}

bool MMouseModeObjectRotate::LButtonDown(IVEngine& engine, uint32_t, int32_t x, int32_t y,
                                         float) {
  if (Marker() == nullptr) return false;
  BeginDrag(engine);
  lastX_ = x, lastY_ = y;
  // A pivot drag keeps the world-to-device transform of the cursor update that classified it.
  if (state_ == kPivot) return true;
  int32_t cx, cy;
  const float radius = Disc(engine, cx, cy);
  if (MMouseModeRotate::KindAt(x - cx, y - cy, radius) == MMouseModeRotate::kTrackball) {
    state_ = kFree;
  } else {
    state_ = kRoll;
    // The first roll step is measured from this angle; without it the objects would jump by the
    // angle of an earlier drag.
    lastAngle_ = MMouseModeRotate::PolarAngle(x - cx, y - cy);
  }
  CaptureWorldToDevice(engine);
  // Taking the scale out leaves a pure rotation, so the zoom does not enter the turn built from
  // it.
  viewRotation_ = MTransform(worldToDevice_, MTransformMode::Orthonormalised);
  return true;
}

void MMouseModeObjectRotate::LButtonUp(IVEngine& engine, uint32_t, int32_t, int32_t, float) {
  // A pivot drag has not touched the shared transform, so it ends without a final step hint.
  EndDrag(engine, state_ != kPivot);
}

void MMouseModeObjectRotate::DragPivot(IVEngine& engine, int32_t x, int32_t y) {
  // Not checked for null here, because LButtonDrag has done so before the call.
  IVBasePoint* marker = Marker();
  const MTransform step =
      DeviceStepInWorld(worldToDevice_, float(x - lastX_), float(y - lastY_));
  lastX_ = x, lastY_ = y;
  dragged_ = 1;
  step.Apply(marker->point.x, marker->point.y, marker->point.z);
  SendStep(engine, 0);
}

void MMouseModeObjectRotate::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  IVBasePoint* marker = Marker();
  if (marker == nullptr) return;
  if (state_ == kPivot) return DragPivot(engine, x, y);
  int32_t cx, cy;
  const double s = DegreesPerPixel(Disc(engine, cx, cy));
  // A pane under 2 pixels has no disc and no degrees per pixel.
  if (!(s > 0.0)) return;
  double a = 0, b = 0, c = 0;
  if (state_ == kRoll) {
    const double angle = MMouseModeRotate::PolarAngle(x - cx, y - cy);
    // The jump where the polar angle wraps does no harm: from 359 to 1 degree the difference is
    // -358, the same turn as 2.
    c = (angle - lastAngle_) * (180.0 / kPi);
    lastAngle_ = angle;
  } else {
    // At 0.45 degrees per pixel, 20 pixels to the right give b = 9 and 10 pixels down give a =
    // -4.5.
    b = double(x - lastX_) * s;
    a = -(double(y - lastY_) * s);
    lastX_ = x, lastY_ = y;
  }
  MTransform turn;
  turn.SetRotationTranslation(float(a), float(b), float(c), 0, 0, 0);
  MTransform inWorld;
  inWorld.SetRelative(turn, viewRotation_);
  MTransform* shared = Shared();
  if (shared == nullptr) return;
  shared->Compose(inWorld, *shared);
  // The pivot is read afresh from the marker after the composition, so a turn that follows a pivot
  // drag uses the moved pivot.
  shared->SetTranslation(marker->point.x, marker->point.y, marker->point.z);
  dragged_ = 1;
  SendStep(engine, 0);
}
