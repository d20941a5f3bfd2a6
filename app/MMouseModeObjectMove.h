#pragma once
// MMouseModeObjectMove (id 30): moves the manipulated objects and the pivot with the mouse. Every
// drag step adds the mouse step, expressed in world coordinates through the world-to-device
// transform captured at the press, to the shared transform and to the pivot, so that their
// images move by exactly the mouse step whatever the zoom and the view direction.
#include <cstdint>

#include "app/MMouseModeObjectManipulate.h"

class MMouseModeObjectMove : public MMouseModeObjectManipulate {
 public:
  static constexpr uintptr_t kCursor = 10003;

  using MMouseModeObjectManipulate::MMouseModeObjectManipulate;

  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

 private:
  int32_t lastX_ = 0;
  int32_t lastY_ = 0;
};
