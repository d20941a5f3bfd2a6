#pragma once
// MCtrlContrast: the grey-value window control. A horizontal strip shows the scale of grey
// values: black below the window's low bound, white above its high bound, and a black-to-white
// ramp stretched between them. The user drags either bound by its grip, moves the whole window
// by dragging between the bounds (moving down narrows it, moving up widens it, the cursor
// wrapping at the strip's edges), drags a grip with Ctrl to widen or narrow symmetrically, and
// double-clicks to swap with the previous window (the first swap shows the whole range). Every
// drag step and double-click sends the parent WM_HSCROLL with SB_THUMBTRACK and the control's
// handle.
//
// The control is made by its window class "MCtrlContrast" (dialog templates name it): the
// class procedure makes the object at WM_NCCREATE and the object deletes itself after
// WM_NCDESTROY, so code reaches it through CWnd::FromHandlePermanent of the window. Register
// the class once with RegisterWindowClass before the first window is made.
#include <cstdint>

#include "app/ui/MScaleControl.h"
#include "scene/image/MDibImage.h"

class MCtrlContrast : public MScaleControl {
 public:
  static constexpr const char* kClassName = "MCtrlContrast";
  // The largest range maximum: the value count (maximum + 1) stays a 16-bit signed number.
  static constexpr int16_t kLargestMaximum = 32766;

  // Registers the window class (once; later calls answer the first result).
  static bool RegisterWindowClass();

  // The range becomes 0 .. maximum, the minimum argument unused (every caller passes 0);
  // positions and values are left as they are. A maximum outside 0 .. kLargestMaximum is
  // clamped into it → false when it was clamped.
  bool SetRange(int32_t minimum, int32_t maximum);
  // The window becomes the two values clamped into the range, the smaller as low; the bounds
  // follow and the control is redrawn now. The parent is not notified. → true.
  bool SetWindow(int32_t a, int32_t b);
  int16_t GetLow() const { return low_; }
  int16_t GetHigh() const { return high_; }

  // The bounds' x coordinates in client pixels and the scale they stand on (for tests and the
  // bars that place tips at the bounds).
  int32_t GetLowPosition() const { return lowPosition_; }
  int32_t GetHighPosition() const { return highPosition_; }
  int32_t GetScaleStart() const { return scaleStart_; }
  int32_t GetScaleEnd() const { return scaleEnd_; }
  bool IsDragging() const { return dragging_ != 0; }

 protected:
  int OnCreate(LPCREATESTRUCT create);
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  enum DragPart : int32_t {
    kNone = 0,
    kWindow = 1,
    kLowGrip = 2,
    kLowGripSymmetric = 3,
    kHighGrip = 4,
    kHighGripSymmetric = 5,
  };

  MCtrlContrast();
  friend class MScaleControl;

  void PositionsFromValues();
  void LowFromPosition();
  void HighFromPosition();
  void Layout();

  int32_t dragging_ = 0;
  MDibImage ramp_;
  CPoint dragStart_;
  CRect client_;
  CRect window_;
  CRect lowGrip_;
  CRect highGrip_;
  int16_t low_ = 0;
  int16_t high_ = 4095;
  int16_t rangeMinimum_ = 0;
  int16_t rangeMaximum_ = 4095;
  int16_t rangeCount_ = 4096;
  int32_t lowPosition_ = 0;
  int32_t highPosition_ = 0;
  int32_t scaleStart_ = 0;
  int32_t scaleEnd_ = 0;
  int32_t scaleLength_ = 0;
  int32_t savedLowPosition_ = 0;
  int32_t savedHighPosition_ = 0;
  int32_t dragStartLow_ = 0;
  int32_t dragStartHigh_ = 0;
  int32_t verticalOverflow_ = 0;
  int32_t dragPart_ = kNone;
};
