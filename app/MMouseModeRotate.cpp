/*
 * Rotates the whole scene about its centre and announces the new view point. The press chooses
 * between trackball and spin by the distance from the pane's centre, and the drag keeps that
 * choice even when the cursor crosses the disc's edge. Each step is composed with the scene's
 * current orientation, written back as three angles and sent in a hint. The static geometry
 * functions hold no state, so other modes can share them.
 */
#include "app/MMouseModeRotate.h"

#include <algorithm>
#include <cmath>

#include "foundation/MTransform.h"
#include "objects/IVEngine.h"
#include "objects/IVScene.h"
#include "objects/MUpdateInfo.h"
#include "objects/ObjectCursor.h"

namespace {

constexpr double kPi = 3.14159265359;

// The centre and radius of the engine's pane.
float PaneRadius(const IVEngine& engine, int32_t& cx, int32_t& cy) {
  int32_t l, t, r, b;
  engine.GetDestRect(l, t, r, b);
  MMouseModeRotate::Centre(l, t, r, b, cx, cy);
  return MMouseModeRotate::Radius(cx - l, cy - t);
}

}  // namespace

void MMouseModeRotate::Centre(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              int32_t& cx, int32_t& cy) {
  // Odd sizes round up: a width of 5 puts the centre 3 pixels from the left.
  cx = left + ((right - left + 1) >> 1);
  cy = top + ((bottom - top + 1) >> 1);
}

float MMouseModeRotate::Radius(int32_t halfWidth, int32_t halfHeight) {
  // Two thirds of the smaller half size: 300 by 200 gives about 133.3.
  return float(2 * std::min(halfWidth, halfHeight)) * 0.33333334f;
}

double MMouseModeRotate::PolarAngle(int32_t dx, int32_t dy) {
  // Also catches the centre itself, where d would be 0 and the division below undefined; it yields
  // pi.
  if (dy == 0) return dx > 0 ? 0.0 : kPi;
  const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
  const double a = std::acos(std::clamp(double(dx) / d, -1.0, 1.0));
  // acos covers only 0 to pi, so negative dy is mirrored to reach the full circle: (0, 5) gives
  // pi/2 and (0, -5) gives 3 pi/2.
  return dy > 0 ? a : 2 * kPi - a;
}

MMouseModeRotate::Kind MMouseModeRotate::KindAt(int32_t dx, int32_t dy, float radius) {
  return std::sqrt(double(dx) * dx + double(dy) * dy) <= double(radius) ? kTrackball : kSpin;
}

bool MMouseModeRotate::SetCursor(IVEngine& engine, int32_t x, int32_t y, float) {
  int32_t cx, cy;
  const float r = PaneRadius(engine, cx, cy);
  kind_ = KindAt(x - cx, y - cy, r);
  object_cursor::Show(kind_ == kTrackball ? kTrackballCursor : kSpinCursor);
  return true;
}

bool MMouseModeRotate::LButtonDown(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  int32_t cx, cy;
  const float r = PaneRadius(engine, cx, cy);
  lastX_ = x, lastY_ = y;
  lastAngle_ = float(PolarAngle(x - cx, y - cy));
  kind_ = KindAt(x - cx, y - cy, r);
  return true;
}

void MMouseModeRotate::LButtonUp(IVEngine&, uint32_t, int32_t, int32_t, float) {}

void MMouseModeRotate::LButtonDrag(IVEngine& engine, uint32_t, int32_t x, int32_t y, float) {
  IVScene* scene = engine.GetScene();
  int32_t cx, cy;
  const float r = PaneRadius(engine, cx, cy);
  // A pane without a radius has no degrees per pixel.
  if (scene == nullptr || !(r >= 1.0f)) return;
  float step[3] = {0, 0, 0};
  if (kind_ == kTrackball) {
    // With a radius of 100, 10 pixels make 9 degrees.
    const float k = 90.0f / r;
    step[0] = float(y - lastY_) * k;
    step[1] = float(x - lastX_) * k;
    lastX_ = x, lastY_ = y;
  } else {
    angle_ = float(PolarAngle(x - cx, y - cy));
    // Old minus new, so a growing polar angle gives a negative step.
    step[2] = float(double(lastAngle_ - angle_) * 180.0 / kPi);
    lastAngle_ = angle_;
  }
  float o[3], c[3];
  scene->GetRotation(o[0], o[1], o[2]);
  scene->GetCentre(c[0], c[1], c[2]);
  MTransform t1, t2, t3;
  t1.SetRotationTranslation(o[0], o[1], o[2], c[0], c[1], c[2]);
  t2.SetRotationTranslation(step[0], step[1], step[2], c[0], c[1], c[2]);
  // Rotation angles about different axes cannot simply be added, so the step is composed as a
  // transform and the angles are read back from the result.
  t3.Compose(t2, t1);
  t3.GetRotationAngles(o[0], o[1], o[2]);
  scene->SetRotation(o[0], o[1], o[2]);
  // The view point as the hint carries it: orientation, centre, target, view window.
  float record[13];
  // Read after SetRotation, so the hint carries the orientation the scene now holds.
  scene->GetRotation(record[0], record[1], record[2]);
  scene->GetCentre(record[3], record[4], record[5]);
  scene->GetTarget(record[6], record[7], record[8]);
  scene->GetWindow(record[9], record[10], record[11], record[12]);
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kCreationFeedback);
  hint.SetBuffer(0, record, sizeof record);
  hint.Send();
}
