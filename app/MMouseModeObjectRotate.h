#pragma once
// MMouseModeObjectRotate (id 29): rotates the manipulated objects about the pivot. The disc of
// radius D = 2 · min(cx, cy) · 0.33333334 about the pane's centre (cx, cy) turns them freely,
// 90 ÷ D degrees per pixel about the screen's vertical (horizontal drags) and horizontal
// (vertical drags) axes; outside it (the ring) a drag rolls them about the viewing direction by
// the change of the cursor's polar angle about the centre. A press within 4 pixels of the
// projected pivot (in x and in y) drags the pivot instead, without moving the objects. Each
// rotation step keeps the pivot a fixed point of the shared transform. A pane whose smaller
// half size is under 1 pixel (D = 0) takes no rotation step.
#include <cstdint>

#include "app/MMouseModeObjectManipulate.h"

class MMouseModeObjectRotate : public MMouseModeObjectManipulate {
 public:
  static constexpr uintptr_t kRingCursor = 182;
  static constexpr uintptr_t kDiscCursor = 184;
  enum State : uint32_t { kNone = 0, kFree = 1, kRoll = 2, kPivot = 3 };

  using MMouseModeObjectManipulate::MMouseModeObjectManipulate;

  // The state a cursor at (x, y) selects: kPivot within 4 pixels of the projected pivot
  // (px, py) in both directions, else kRoll beyond the disc radius and kFree within it.
  static State Classify(int32_t x, int32_t y, float px, float py, int32_t cx, int32_t cy,
                        float radius);
  // Degrees per pixel of a free rotation, 90 ÷ radius; 0 for a radius that is not positive.
  static double DegreesPerPixel(float radius);

  State GetState() const { return state_; }

  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

 private:
  // The pane's centre and disc radius.
  static float Disc(const IVEngine& engine, int32_t& cx, int32_t& cy);
  void DragPivot(IVEngine& engine, int32_t x, int32_t y);

  MTransform viewRotation_;
  State state_ = kNone;
  int32_t lastX_ = 0;
  int32_t lastY_ = 0;
  double lastAngle_ = 0;
};
