#pragma once
// MMouseModeRotate (id 17, 3D view): trackball rotation of the view. Within the radius r (two
// thirds of the smaller half size of the pane) a drag turns the view about its x and y axes by
// 90 ÷ r degrees per pixel; outside it a drag spins the view about its z axis with the cursor's
// polar angle about the pane's centre. Each step composes the turn after the view point's
// orientation about its centre and announces the new view point (hint code 23, which makes the
// sending view repaint). A pane whose r is under 1 pixel takes no step.
#include <cstdint>

#include "app/MMouseMode.h"

class MMouseModeRotate : public MMouseMode {
 public:
  static constexpr uintptr_t kTrackballCursor = 184;
  static constexpr uintptr_t kSpinCursor = 182;
  enum Kind : int32_t { kTrackball = 0, kSpin = 1 };

  using MMouseMode::MMouseMode;

  // The centre of a pane whose destination rectangle is (left, top, right, bottom), inclusive:
  // half its width and height, by an arithmetic right shift.
  static void Centre(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t& cx,
                     int32_t& cy);
  // r = 2 · min(half width, half height) · 0.33333334.
  static float Radius(int32_t halfWidth, int32_t halfHeight);
  // The polar angle (radians, 0 ≤ θ < 2π) of the offset (dx, dy) from the centre, rows growing
  // downwards; π at the centre itself.
  static double PolarAngle(int32_t dx, int32_t dy);
  // The kind of a drag started dx, dy from the centre: trackball within r (inclusive), else spin.
  static Kind KindAt(int32_t dx, int32_t dy, float radius);

  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

 private:
  int32_t lastX_ = 0;
  int32_t lastY_ = 0;
  float lastAngle_ = 0;
  float angle_ = 0;
  int32_t kind_ = kTrackball;
};
