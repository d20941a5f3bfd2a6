#pragma once
// MMouseModeZoom (id 1, one-shot): zoom to a rectangle dragged in the view, or one zoom step by
// a click. The drag draws a yellow rubber band by inversion on the engine's device context (no
// render); the release sets the scene's view window and renders the view, which also removes
// the rubber band. A rectangle under 5 pixels wide or high is a click: the view window shrinks
// to three quarters about its middle (ScaleWindow with 0.75). A lost capture zooms nothing.
#include <cstdint>

#include "app/MMouseMode.h"

class MTransform;

class MMouseModeZoom : public MMouseMode {
 public:
  static constexpr uintptr_t kCursor = 183;
  // A rectangle at least this wide and high zooms to itself.
  static constexpr int32_t kMinimumSize = 5;

  using MMouseMode::MMouseMode;

  // The view window (x low, y low, x high, y high) that a release with the normalised drag
  // rectangle (client pixels, left ≤ right, top ≤ bottom) gives: one zoom step of `window` when
  // the rectangle is under 5 pixels wide or high, else the rectangle mapped into view
  // coordinates through the pane's view-to-device transform (MMouseModeMove::DeviceToView).
  static void ZoomedWindow(const MTransform& viewToDevice, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, float window[4]);

  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void CancelDrag() override { dragging_ = false; }

 private:
  bool dragging_ = false;
  // Set while no rubber band has been drawn in the current drag.
  uint8_t firstFrame_ = 0;
  // Start column, start row, current column, current row.
  int32_t drag_[4] = {};
  // Left, top, right, bottom of the rubber band on the view.
  int32_t last_[4] = {};
};
