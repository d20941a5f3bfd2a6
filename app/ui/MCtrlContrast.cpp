/*
 * Lets the user pick a low and a high grey value by dragging two bounds along a scale, and draws
 * the result. The bounds are held twice, as pixels (lowPosition_, highPosition_) and as values
 * (low_, high_): SetWindow sets the values and derives the pixels, while the mouse handlers move
 * the pixels and derive the values. Both conversions need the scale that OnCreate measures.
 * Layout, run by each paint, turns the pixels into the rectangles that mouse presses and cursor
 * changes are tested against.
 */
#include "app/ui/MCtrlContrast.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/MHandle.h"
#include "objects/MColor.h"
#include "objects/MPalette.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/WindowDC.h"

namespace {

constexpr int32_t kRampWidth = 256;
constexpr int32_t kRampHeight = 8;
// The scale keeps this much room at its ends for the grips.
constexpr int32_t kScaleMarginLeft = 10;
// The last black line stands 10 pixels right of the high bound (1 for the gap, 9 for the grip) and
// client_.right is exclusive, so 11 keeps it on the last column: a width of 276 gives 265 + 10 =
// 275.
constexpr int32_t kScaleMarginRight = 11;
constexpr int32_t kGripWidth = 9;

bool g_classRegistered = false;

COLORREF SysColor(int32_t index) { return vx::platform::GetSysColor(index); }

}  // namespace

bool MCtrlContrast::RegisterWindowClass() {
  return RegisterClassOf<MCtrlContrast>(kClassName, g_classRegistered);
}

BEGIN_MESSAGE_MAP(MCtrlContrast, MScaleControl)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

MCtrlContrast::MCtrlContrast() {
  // The ramp: every row holds the indices 0 .. 255 of a black-to-white palette.
  MHandle<MPalette> grey;
  grey.Get()->SetEntries(0, MPalette::kEntryCount, MColor(0, 0, 0), MColor(255, 255, 255));
  if (ramp_.CreateWithColorTable(kRampWidth, kRampHeight, grey, MDibImage::kMemoryBitmap, 0,
                                 nullptr)) {
    for (int32_t y = 0; y < kRampHeight; ++y) {
      uint8_t* row = ramp_.GetPixelAddress(0, uint32_t(y));
      for (int32_t x = 0; x < kRampWidth; ++x) row[x] = uint8_t(x);
    }
  }
}

bool MCtrlContrast::SetRange(int32_t minimum, int32_t maximum) {
  (void)minimum;
  const int32_t taken = std::clamp<int32_t>(maximum, 0, kLargestMaximum);
  rangeMinimum_ = 0;
  rangeMaximum_ = int16_t(taken);
  // The count is at least 1, so PositionsFromValues can divide by it. low_ and high_ may lie
  // outside the new range until SetWindow or a mouse change sets them again.
  rangeCount_ = int16_t(taken + 1);
  return taken == maximum;
}

bool MCtrlContrast::SetWindow(int32_t a, int32_t b) {
  // Clamped before they are ordered, so that a value below the range cannot end up as the
  // high bound above a low one.
  const int32_t first = std::clamp<int32_t>(a, rangeMinimum_, rangeMaximum_);
  const int32_t second = std::clamp<int32_t>(b, rangeMinimum_, rangeMaximum_);
  low_ = int16_t(std::min(first, second));
  high_ = int16_t(std::max(first, second));
  PositionsFromValues();
  RedrawNow();
  return true;
}

// Maps values to pixels by truncation: with 256 scale pixels starting at x 10 and 4096 values, low
// 2048 lands on 10 + 128 = 138.
void MCtrlContrast::PositionsFromValues() {
  const double length = scaleLength_;
  const double count = rangeCount_;
  lowPosition_ = scaleStart_ + int32_t(std::trunc(low_ * length / count));
  highPosition_ = std::min(scaleStart_ + int32_t(std::trunc(high_ * length / count)), scaleEnd_);
}

void MCtrlContrast::LowFromPosition() {
  // std::clamp needs a lower limit that is not above the upper one, and a control narrower than 21
  // pixels has scaleEnd_ left of scaleStart_.
  lowPosition_ = std::clamp(lowPosition_, scaleStart_, std::max(scaleStart_, scaleEnd_));
  // A control too narrow for a scale shows the bottom of the range.
  int32_t value = rangeMinimum_;
  if (scaleLength_ > 0) {
    value = int32_t(int64_t(lowPosition_ - scaleStart_) * rangeCount_ / scaleLength_);
  }
  low_ = int16_t(std::max<int32_t>(value, rangeMinimum_));
}

void MCtrlContrast::HighFromPosition() {
  highPosition_ = std::clamp(highPosition_, scaleStart_, std::max(scaleStart_, scaleEnd_ + 1));
  int32_t value = rangeMaximum_;
  if (scaleLength_ > 0) {
    // With 256 pixels from x 10 for 4096 values, the scale end (265) gives 255 * 16 = 4080; one
    // pixel further gives 4096, which is cut to 4095 below. Hence the extra pixel in the clamp
    // above.
    value = int32_t(int64_t(highPosition_ - scaleStart_) * rangeCount_ / scaleLength_);
  }
  high_ = int16_t(std::min<int32_t>(value, rangeMaximum_));
}

int MCtrlContrast::OnCreate(LPCREATESTRUCT create) {
  (void)create;
  if (Default() == -1) return -1;
  GetClientRect(&client_);
  scaleStart_ = client_.left + kScaleMarginLeft;
  scaleEnd_ = client_.right - kScaleMarginRight;
  scaleLength_ = scaleEnd_ - scaleStart_ + 1;
  lowPosition_ = savedLowPosition_ = scaleStart_;
  // One past the scale end is the top of the range (the scale end itself is a step below it),
  // so that the control starts on, and the first double-click shows, the whole range.
  highPosition_ = savedHighPosition_ = scaleEnd_ + 1;
  LowFromPosition();
  HighFromPosition();
  return 0;
}

void MCtrlContrast::Layout() {
  const int32_t first = client_.left + kScaleMarginLeft;
  const int32_t last = std::max(first, client_.right - kScaleMarginRight);
  lowPosition_ = std::clamp(lowPosition_, first, last);
  highPosition_ = std::clamp(highPosition_, first, last);
  const int32_t top = client_.top + 1;
  const int32_t bottom = client_.bottom - 1;
  // The bound's own column belongs to neither rectangle: with low at 100 the grip covers 91 .. 99
  // and the window starts at 101. OnPaint draws the bound's line in the gap.
  lowGrip_.SetRect(lowPosition_ - kGripWidth, top, lowPosition_, bottom);
  window_.SetRect(lowPosition_ + 1, top, highPosition_, bottom);
  highGrip_.SetRect(highPosition_ + 1, top, highPosition_ + 1 + kGripWidth, bottom);
}

void MCtrlContrast::OnPaint() {
  // Made before the early return below, because a paint that never begins leaves the area invalid
  // and the system would send WM_PAINT again.
  CPaintDC screen(this);
  Layout();
  const int32_t width = client_.Width();
  const int32_t height = client_.Height();
  CDC dc;
  CBitmap picture;
  if (width <= 0 || height <= 0 || !dc.CreateCompatibleDC(&screen) ||
      !picture.CreateCompatibleBitmap(&screen, width, height)) {
    return;
  }
  HBITMAP previous = dc.SelectObject(picture.GetHandle());

  dc.Draw3dRect(&client_, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNHIGHLIGHT));
  CRect below(client_.left + 1, client_.top + 1, window_.left - 1, client_.bottom - 1);
  CRect above(window_.right + 1, client_.top + 1, client_.right - 1, client_.bottom - 1);
  if (below.right > below.left) dc.FillSolidRect(&below, RGB(0, 0, 0));
  if (above.right > above.left) dc.FillSolidRect(&above, RGB(255, 255, 255));

  if (window_.Width() > 0) {
    ramp_.BeginDraw(&dc, 0);
    ramp_.Draw(&dc, window_.left, window_.top, window_.Width(), window_.Height(), 0, 0, kRampWidth,
               kRampHeight, SRCCOPY);
    ramp_.EndDraw(&dc);
  }

  DrawGrip(dc, lowGrip_);
  DrawGrip(dc, highGrip_);

  const int32_t centre = (window_.top + window_.bottom) / 2;
  if (window_.Width() > 0) {
    CRect strip(window_.left, centre - 2, window_.right, centre + 3);
    dc.FillSolidRect(&strip, SysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&strip, SysColor(COLOR_BTNHIGHLIGHT), SysColor(COLOR_BTNSHADOW));
  }

  CPen white(PS_SOLID, 1, RGB(255, 255, 255));
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN previousPen = dc.SelectObject(&white);
  dc.MoveTo(highPosition_, window_.top);
  dc.LineTo(highPosition_, window_.bottom);
  dc.SelectObject(&black);
  for (int32_t x : {lowPosition_, lowGrip_.left - 1, highGrip_.right}) {
    dc.MoveTo(x, window_.top);
    dc.LineTo(x, window_.bottom);
  }
  dc.SelectObject(previousPen);

  if (GetFocus() == this) dc.DrawFocusRect(&client_);

  screen.BitBlt(client_.left, client_.top, width, height, &dc, 0, 0, SRCCOPY);
  dc.SelectObject(previous);
}

void MCtrlContrast::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  const bool control = (flags & MK_CONTROL) != 0;
  // The rectangles are those of the last Layout. Ctrl is read only at the press, so pressing or
  // releasing it during a drag does not change the kind of drag.
  if (lowGrip_.PtInRect(point)) {
    dragPart_ = control ? kLowGripSymmetric : kLowGrip;
  } else if (highGrip_.PtInRect(point)) {
    dragPart_ = control ? kHighGripSymmetric : kHighGrip;
  } else if (window_.PtInRect(point)) {
    dragPart_ = kWindow;
  } else {
    return;
  }
  SetCapture();
  // Horizontal moves are measured from these start values and not from the previous move, so a
  // bound held at the scale end follows the cursor again once it comes back.
  dragStart_ = point;
  dragStartLow_ = lowPosition_;
  dragStartHigh_ = highPosition_;
  verticalOverflow_ = 0;
  dragging_ = 1;
  OnMouseMove(flags, point);
}

void MCtrlContrast::OnMouseMove(UINT flags, CPoint point) {
  (void)flags;
  if (dragging_ == 0) return;
  const int32_t dx = point.x - dragStart_.x;
  int32_t dy = point.y - dragStart_.y;
  if (dx == 0 && dy == 0) return;
  switch (dragPart_) {
    case kWindow: {
      // The cursor wraps at the strip's edges so that a vertical drag never runs out of room.
      if (point.y < window_.top) {
        CPoint wrapped(point.x, window_.bottom);
        ClientToScreen(&wrapped);
        SetCursorPos(wrapped.x, wrapped.y);
        // verticalOverflow_ keeps the travel made before the wrap, which the restarted
        // dragStart_.y no longer shows.
        verticalOverflow_ += dy - 1;
        dy = 0;
        dragStart_.y = window_.Height();
      } else if (point.y >= window_.bottom) {
        CPoint wrapped(point.x, window_.top);
        ClientToScreen(&wrapped);
        SetCursorPos(wrapped.x, wrapped.y);
        verticalOverflow_ += dy + 1;
        dy = 0;
        dragStart_.y = 0;
      }
      // Horizontal travel moves both bounds alike, vertical travel moves them in opposite
      // directions: 3 right and 5 down puts low at +8 and high at -2 from their starts.
      lowPosition_ = dragStartLow_ + dx + dy + verticalOverflow_;
      highPosition_ = dragStartHigh_ + dx - dy - verticalOverflow_;
      if (highPosition_ < lowPosition_) std::swap(lowPosition_, highPosition_);
      break;
    }
    case kLowGrip:
      lowPosition_ = dragStartLow_ + dx;
      // The dragged grip pushes the other bound along; moving back leaves that bound where it was
      // pushed, as only lowPosition_ is computed from its start.
      if (lowPosition_ > highPosition_) highPosition_ = lowPosition_;
      break;
    case kLowGripSymmetric:
      lowPosition_ = dragStartLow_ + dx;
      highPosition_ = dragStartHigh_ - dx;
      // The dragged grip wins: from 100 and 200 a dx of 60 gives 160 and 140, and both end at 160.
      if (highPosition_ < lowPosition_) highPosition_ = lowPosition_;
      break;
    case kHighGrip:
      highPosition_ = dragStartHigh_ + dx;
      if (highPosition_ < lowPosition_) lowPosition_ = highPosition_;
      break;
    case kHighGripSymmetric:
      lowPosition_ = dragStartLow_ - dx;
      highPosition_ = dragStartHigh_ + dx;
      if (highPosition_ < lowPosition_) lowPosition_ = highPosition_;
      break;
    default:
      return;
  }
  // The conversions also clamp the pixels, so they run before the redraw, and the parent is told
  // last, when GetLow and GetHigh already answer the new values.
  LowFromPosition();
  HighFromPosition();
  RedrawNow();
  NotifyParent();
}

void MCtrlContrast::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  if (dragging_ == 0) return;
  ClipCursor(nullptr);
  ReleaseCapture();
  dragging_ = 0;
}

void MCtrlContrast::OnLButtonDblClk(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  SetFocus();
  // Pixels are saved, not values, so the values are derived again afterwards. Swapping twice
  // restores the window.
  std::swap(lowPosition_, savedLowPosition_);
  std::swap(highPosition_, savedHighPosition_);
  LowFromPosition();
  HighFromPosition();
  RedrawNow();
  NotifyParent();
}

BOOL MCtrlContrast::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  CPoint point;
  GetCursorPos(&point);
  ScreenToClient(&point);
  if (lowGrip_.PtInRect(point) || highGrip_.PtInRect(point)) {
    ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  if (window_.PtInRect(point)) {
    ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    return TRUE;
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}
