#pragma once
// MMouseModeMove (ids 12, move once, and 13, move): pans the view by dragging. The press keeps
// the view point under the cursor (the grab point); every drag shifts the scene's view window so
// that this point follows the cursor, and renders the view. A drag back to the press position
// restores the window the view had before.
#include <cstdint>

#include "app/MMouseModeGeneric.h"

class MTransform;

class MMouseModeMove : public MMouseModeGeneric {
 public:
  static constexpr uintptr_t kCursor = 10003;

  using MMouseModeGeneric::MMouseModeGeneric;

  // The device-to-view mapping by axes: the client pixel (x, y) in view coordinates through the
  // inverse of `viewToDevice`, each axis on its own with the other device coordinates taken as 0.
  static void DeviceToView(const MTransform& viewToDevice, int32_t x, int32_t y, float& viewX,
                           float& viewY);

  bool AppendPopupMenu(CMenu& menu) override;
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

 private:
  float grab_[2] = {};
};
