/*
 * Plays an image list as a button animation, with the timer and the painting kept apart. A tick
 * only marks a frame as due and invalidates the button; DrawItem uses up that mark, draws the
 * current frame and then picks the next. A paint that no tick asked for therefore neither draws
 * nor advances the animation.
 */
#include "app/ui/CAnimButton.h"

#include <algorithm>

#include "platform/gdi/CDC.h"

IMPLEMENT_DYNAMIC(CAnimButton, CButton)

BEGIN_MESSAGE_MAP(CAnimButton, CButton)
ON_WM_TIMER()
END_MESSAGE_MAP()

CAnimButton::~CAnimButton() {
  // The window goes while images_ and timer_ still exist; inside a destructor the call resolves to
  // this class's DestroyWindow, which ends the timer.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CAnimButton::CreateImageList(UINT bitmapId, int width, COLORREF mask) {
  // The state is cleared before loading, so a failed load leaves zero frames and DrawItem draws
  // nothing.
  images_.DeleteImageList();
  frame_ = 0;
  forward_ = true;
  frames_ = 0;
  if (!images_.Create(bitmapId, width, 0, mask)) return FALSE;
  // The cap keeps the 8-bit counters from wrapping: with 255 frames, ++frame_ reaches at most 255
  // and the turn is still detected.
  frames_ = uint8_t(std::min(images_.GetImageCount(), 255));
  return TRUE;
}

void CAnimButton::Start() {
  // Stopping first keeps the old timer's identifier from being lost while it runs. If no
  // identifier is accepted, timer_ stays 0 and IsRunning reports false.
  Stop();
  // The first identifier the window takes.
  for (UINT_PTR id = 1; id <= 0xFFFF && timer_ == 0; ++id) timer_ = SetTimer(id, interval_);
}

void CAnimButton::Stop() {
  if (timer_ != 0) KillTimer(timer_);
  timer_ = 0;
}

BOOL CAnimButton::DestroyWindow() {
  // The timer belongs to the window, so it is killed while the handle is still valid.
  Stop();
  return CButton::DestroyWindow();
}

void CAnimButton::OnTimer(UINT_PTR id) {
  frameDue_ = true;
  Invalidate(TRUE);
  CButton::OnTimer(id);
}

void CAnimButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!frameDue_) return;
  frameDue_ = false;
  int w = 0, h = 0;
  if (frames_ == 0 || !images_.GetIconSize(&w, &h)) return;
  CDC dc;
  dc.Attach(draw->hDC);
  const CRect area = draw->rcItem;
  images_.Draw(&dc, frame_,
               CPoint(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2),
               ILD_TRANSPARENT);
  // The device context belongs to the sender of the draw message, so it is released before dc is
  // destroyed.
  dc.Detach();
  // There and back; a single frame stays where it is.
  if (frames_ < 2) return;
  // With four frames, drawing 3 raises frame_ to 4, which turns the direction and sets 2. At 0 on
  // the way back only the direction changes, so 0 is drawn twice.
  if (forward_) {
    if (++frame_ >= frames_) {
      forward_ = false;
      frame_ = uint8_t(frames_ - 2);
    }
  } else if (frame_ == 0) {
    forward_ = true;
  } else {
    --frame_;
  }
}
