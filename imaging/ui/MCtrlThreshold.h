#pragma once
// MCtrlThreshold: the threshold range control. A horizontal grey ramp over the 12-bit scale with
// two grips, the range between them tinted in the mask's colour (darker at the low end). The user
// drags either grip; a drag of the low grip past the high one moves both, and the reverse; a
// double-click swaps with the previous range (the first swap shows the whole scale; two give
// the first range back exactly). Every change made with the mouse sends the parent WM_HSCROLL
// with SB_THUMBTRACK and the control's handle.
// A drag whose capture is lost (a modal box, a grab) returns to the range it started from and
// notifies the parent of it.
//
// The arithmetic is ThresholdScale's (imaging/): the scale from client left + 10 to client
// right − 12, a maximum within 0 .. 4095.
//
// Made by its window class "MCtrlThreshold" (dialog templates name it; MScaleControl): code
// reaches it through CWnd::FromHandlePermanent of the window. Register the class once with
// RegisterWindowClass before the first window is made.
#include <cstdint>

#include "app/ui/MScaleControl.h"
#include "foundation/MHandle.h"
#include "imaging/ThresholdScale.h"
#include "objects/MColor.h"
#include "objects/MPalette.h"
#include "scene/image/MDibImage.h"

class MCtrlThreshold : public MScaleControl {
 public:
  static constexpr const char* kClassName = "MCtrlThreshold";
  static constexpr int32_t kRampWidth = 256;
  static constexpr int32_t kRampHeight = 8;

  // Registers the window class (once; later calls answer the first result).
  static bool RegisterWindowClass();

  // low = the smaller, high = the larger; low kept within minimum .. maximum, high raised to the
  // minimum; the grips follow and the control is redrawn now. The parent is not notified.
  // → true.
  bool SetRange(int32_t a, int32_t b);
  // The scale 0 .. maximum (clamped into 0 .. 4095); no redraw.
  void SetMaximum(int32_t maximum);
  // The range's colour; the ramp follows and the control is redrawn.
  void SetColor(const MColor& colour);

  uint16_t GetLow() const { return low_; }
  uint16_t GetHigh() const { return high_; }
  uint16_t GetMaximum() const { return scale_.GetMaximum(); }
  const ThresholdScale& GetScale() const { return scale_; }
  const MColor& GetColor() const { return colour_; }
  // The grips' pixels (client x), for tests and tips.
  int32_t GetLowPixel() const { return lowX_; }
  int32_t GetHighPixel() const { return highX_; }
  bool IsDragging() const { return dragging_; }

 protected:
  int OnCreate(LPCREATESTRUCT create);
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnCaptureChanged(CWnd* window);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  enum DragPart : int32_t { kNone = 0, kLowMarker = 1, kHighMarker = 2 };

  MCtrlThreshold();
  friend class MScaleControl;

  void ValuesFromPixels();
  void Layout();
  void UpdatePalette();

  bool dragging_ = false;
  MHandle<MPalette> palette_;
  MDibImage ramp_;
  CPoint dragStart_;
  CRect client_;
  CRect rangeRect_;
  CRect lowMarker_;
  CRect highMarker_;
  uint16_t low_ = 0;
  uint16_t high_ = ThresholdScale::kLargestValue;
  ThresholdScale scale_;
  int32_t lowX_ = 0;
  int32_t highX_ = 0;
  int32_t savedLowX_ = 0;
  int32_t savedHighX_ = 0;
  uint16_t savedLow_ = 0;
  uint16_t savedHigh_ = ThresholdScale::kLargestValue;
  int32_t startLowX_ = 0;
  int32_t startHighX_ = 0;
  uint16_t startLow_ = 0;
  uint16_t startHigh_ = 0;
  int32_t dragPart_ = kNone;
  MColor colour_;
};
