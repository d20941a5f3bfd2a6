/*
 * Shows a colour ramp with two markers that the user drags to choose a low and a high value. The
 * range is held twice, as pixels (lowX_, highX_) and as values (low_, high_), with scale_
 * converting between them: SetRange goes from values to pixels, a drag from pixels to values.
 * Layout derives the marker rectangles from the pixels, and painting, hit tests and the cursor all
 * rely on them. Changes made with the mouse are reported to the parent; those made through the
 * setters are not.
 */
#include "imaging/ui/MCtrlThreshold.h"

#include <algorithm>
#include <utility>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/WindowDC.h"

namespace {

constexpr int32_t kMarkerWidth = 10;

bool g_classRegistered = false;

COLORREF SysColor(int32_t index) { return vx::platform::GetSysColor(index); }

}  // namespace

bool MCtrlThreshold::RegisterWindowClass() {
  return RegisterClassOf<MCtrlThreshold>(kClassName, g_classRegistered);
}

BEGIN_MESSAGE_MAP(MCtrlThreshold, MScaleControl)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

MCtrlThreshold::MCtrlThreshold() {
  // The ramp: every row holds the indices 0 .. 255 of the palette that UpdatePalette fills.
  if (MPalette* palette = palette_.Get()) {
    palette->SetEntries(0, MPalette::kEntryCount, MColor(0, 0, 0), MColor(255, 255, 255));
  }
  if (ramp_.CreateWithColorTable(kRampWidth, kRampHeight, palette_, MDibImage::kMemoryBitmap, 0,
                                 nullptr)) {
    // A pixel's index is its column, so a new range or colour needs only a new palette; the pixels
    // are written once, here.
    for (int32_t y = 0; y < kRampHeight; ++y) {
      uint8_t* row = ramp_.GetPixelAddress(0, uint32_t(y));
      for (int32_t x = 0; x < kRampWidth; ++x) row[x] = uint8_t(x);
    }
  }
}

// Takes the two ends in either order: (300, 100) gives low 100 and high 300 when the scale covers
// both.
bool MCtrlThreshold::SetRange(int32_t a, int32_t b) {
  const int32_t minimum = scale_.GetMinimum();
  const int32_t maximum = scale_.GetMaximum();
  // The inner max keeps the clamp's bounds in order when the scale's maximum lies below its
  // minimum. The high end is held to the largest value instead of the scale's maximum, so it may
  // lie above the scale.
  low_ = uint16_t(std::clamp(std::min(a, b), minimum, std::max(minimum, maximum)));
  high_ = uint16_t(std::clamp(std::max(a, b), minimum, ThresholdScale::kLargestValue));
  lowX_ = scale_.LowPixel(low_);
  highX_ = scale_.HighPixel(high_);
  RedrawNow();
  return true;
}

// Changes the scale alone. The markers keep their old pixels until SetRange is called, so a caller
// sets the maximum first and the range after it.
void MCtrlThreshold::SetMaximum(int32_t maximum) { scale_.SetMaximum(maximum); }

void MCtrlThreshold::SetColor(const MColor& colour) {
  colour_ = colour;
  UpdatePalette();
  RedrawNow();
}

void MCtrlThreshold::ValuesFromPixels() {
  low_ = scale_.LowValue(lowX_);
  high_ = scale_.HighValue(highX_);
}

int MCtrlThreshold::OnCreate(LPCREATESTRUCT create) {
  (void)create;
  if (Default() == -1) return -1;
  GetClientRect(&client_);
  // The scale must know its place before any pixel can be turned into a value.
  scale_.Place(client_.left, client_.right);
  // The control starts with the full range, and the saved copy is the same, so the first
  // double-click after a change brings the full range back.
  lowX_ = startLowX_ = savedLowX_ = scale_.GetLeft();
  highX_ = startHighX_ = savedHighX_ = scale_.GetRightLimit() + 1;
  ValuesFromPixels();
  savedLow_ = low_;
  savedHigh_ = high_;
  return 0;
}

// Keeps room for both markers inside the client area. For a client area from 0 to 200 the pixels
// are held to 10 .. 189, which puts the low marker at 1 .. 10 and the high one at 190 .. 200. In a
// window too narrow for this, both bounds become the first position. Only pixels are adjusted;
// low_ and high_ stay as they are.
void MCtrlThreshold::Layout() {
  const int32_t first = client_.left + kMarkerWidth;
  const int32_t last = std::max(first, int32_t(client_.right) - 11);
  lowX_ = std::clamp(lowX_, first, last);
  highX_ = std::clamp(highX_, first, last);
  const int32_t top = client_.top + 1;
  const int32_t bottom = client_.bottom - 1;
  rangeRect_.SetRect(lowX_ + 1, top, highX_, bottom);
  lowMarker_.SetRect(lowX_ - 9, top, lowX_, bottom);
  highMarker_.SetRect(highX_ + 1, top, highX_ + 1 + kMarkerWidth, bottom);
}

void MCtrlThreshold::UpdatePalette() {
  MPalette* palette = palette_.Get();
  if (palette == nullptr) return;
  scale_.FillPalette(*palette, low_, high_, colour_);
  ramp_.UpdateColorTable();
}

void MCtrlThreshold::OnPaint() {
  CPaintDC screen(this);
  Layout();
  UpdatePalette();
  const int32_t width = client_.Width();
  const int32_t height = client_.Height();
  CDC dc;
  CBitmap picture;
  // The picture is composed in memory and copied in one step, which avoids flicker. The paint DC
  // already exists at this return, so the window counts as painted even when there is nothing to
  // draw.
  if (width <= 0 || height <= 0 || !dc.CreateCompatibleDC(&screen) ||
      !picture.CreateCompatibleBitmap(&screen, width, height)) {
    return;
  }
  HBITMAP previous = dc.SelectObject(picture.GetHandle());

  dc.Draw3dRect(&client_, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNHIGHLIGHT));
  const int32_t left = scale_.GetLeft();
  const int32_t rightLimit = scale_.GetRightLimit();
  CRect leftZone(client_.left + 1, client_.top + 1, left, client_.bottom - 1);
  CRect rightZone(rightLimit, client_.top + 1, client_.right - 1, client_.bottom - 1);
  for (const CRect& zone : {leftZone, rightZone})
    if (zone.right > zone.left) dc.FillSolidRect(&zone, SysColor(COLOR_SCROLLBAR));

  if (rightLimit >= left && rangeRect_.Height() > 0) {
    ramp_.BeginDraw(&dc, 0);
    // The column at rightLimit belongs to the ramp, hence the + 1: 10 to 189 gives 180 columns.
    // The right zone starts on that same column, so the ramp is drawn after it.
    ramp_.Draw(&dc, left, rangeRect_.top, rightLimit - left + 1, rangeRect_.Height(), 0, 0,
               kRampWidth, kRampHeight, SRCCOPY);
    ramp_.EndDraw(&dc);
  }

  DrawGrip(dc, lowMarker_);
  DrawGrip(dc, highMarker_);

  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN previousPen = dc.SelectObject(&black);
  for (int32_t x : {highX_, lowX_, int32_t(lowMarker_.left) - 1, int32_t(highMarker_.right)}) {
    dc.MoveTo(x, rangeRect_.top);
    dc.LineTo(x, rangeRect_.bottom);
  }
  // The pen must leave the DC before its destructor deletes it.
  dc.SelectObject(previousPen);

  if (GetFocus() == this) dc.DrawFocusRect(&client_);

  screen.BitBlt(client_.left, client_.top, width, height, &dc, 0, 0, SRCCOPY);
  // The bitmap is destroyed before dc, being declared after it, so it too must be deselected
  // first.
  dc.SelectObject(previous);
}

void MCtrlThreshold::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  SetFocus();
  // Brings the marker rectangles up to date with the pixels before the hit test. A click beside
  // both markers takes the focus but starts no drag.
  Layout();
  if (lowMarker_.PtInRect(point)) {
    dragPart_ = kLowMarker;
  } else if (highMarker_.PtInRect(point)) {
    dragPart_ = kHighMarker;
  } else {
    return;
  }
  dragStart_ = point;
  // The starting pixels are the base for each move, and together with the values they let
  // OnCaptureChanged undo the drag.
  startLowX_ = lowX_;
  startHighX_ = highX_;
  startLow_ = low_;
  startHigh_ = high_;
  dragging_ = true;
  SetCapture();
}

void MCtrlThreshold::OnMouseMove(UINT flags, CPoint point) {
  (void)flags;
  if (!dragging_) return;
  const int32_t dx = point.x - dragStart_.x;
  if (dx == 0) return;
  if (dragPart_ == kLowMarker) {
    // Counted from the start of the drag, not from the last move, so rounding cannot add up.
    lowX_ = startLowX_ + dx;
    low_ = scale_.LowValue(lowX_);
    // A marker pushes the other one along instead of crossing it: low at 50 dragged by 40 with
    // high at 70 puts both at 90. Moving back to 60 leaves high at 90.
    if (lowX_ > highX_) {
      highX_ = lowX_;
      high_ = scale_.HighValue(highX_);
    }
  } else {
    highX_ = startHighX_ + dx;
    high_ = scale_.HighValue(highX_);
    if (highX_ < lowX_) {
      lowX_ = highX_;
      low_ = scale_.LowValue(lowX_);
    }
  }
  RedrawNow();
  NotifyParent();
}

void MCtrlThreshold::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  if (!dragging_) return;
  // Cleared before the capture is released, because ReleaseCapture sends the capture message at
  // once and OnCaptureChanged would otherwise take it for a broken drag and restore the old range.
  dragging_ = false;
  dragPart_ = kNone;
  ClipCursor(nullptr);
  ReleaseCapture();
}

void MCtrlThreshold::OnCaptureChanged(CWnd* window) {
  (void)window;
  if (!dragging_) return;
  // Taken away in the middle of a drag: back to the range the drag started from.
  dragging_ = false;
  dragPart_ = kNone;
  lowX_ = startLowX_;
  highX_ = startHighX_;
  low_ = startLow_;
  high_ = startHigh_;
  RedrawNow();
  // The parent has followed the drag move by move, so it must also hear of the return.
  NotifyParent();
}

void MCtrlThreshold::OnLButtonDblClk(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  SetFocus();
  // The values travel with the pixels, so that two double-clicks give the first range back
  // exactly (a value read back from its pixel may lie a few levels lower).
  std::swap(lowX_, savedLowX_);
  std::swap(highX_, savedHighX_);
  std::swap(low_, savedLow_);
  std::swap(high_, savedHigh_);
  RedrawNow();
  NotifyParent();
}

BOOL MCtrlThreshold::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  CPoint point;
  // The message carries no position, so the mouse is asked for its own, in screen coordinates.
  // Returning TRUE over a marker keeps the default handling from replacing the cursor.
  GetCursorPos(&point);
  ScreenToClient(&point);
  if (lowMarker_.PtInRect(point) || highMarker_.PtInRect(point)) {
    ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}
