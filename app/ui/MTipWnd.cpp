/*
 * Sizes, places and paints a one-line tip window over an owner. Create has to succeed before
 * ShowAt has any effect; ShowAt stores the text, fits the window to it and leaves the drawing to
 * OnPaint, which uses the same font and margin.
 */
#include "app/ui/MTipWnd.h"

#include "platform/gdi/CDC.h"
#include "platform/ui/WindowDC.h"

namespace {

constexpr const char* kClassName = "MTipWnd";

// The window class of the tips, registered with the first tip.
bool RegisterTipClass() {
  WNDCLASS existing;
  // Asking first lets both the constructor and Create call this without registering twice.
  if (GetClassInfo(nullptr, kClassName, &existing)) return true;
  WNDCLASS tip;
  tip.style = CS_SAVEBITS | CS_DBLCLKS;
  tip.lpfnWndProc = ::DefWindowProc;
  tip.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class background given as a system colour is the colour index plus one.
  tip.hbrBackground = COLOR_INFOBK + 1;
  tip.lpszClassName = kClassName;
  return RegisterClass(&tip) != FALSE;
}

}  // namespace

BEGIN_MESSAGE_MAP(MTipWnd, CWnd)
ON_WM_PAINT()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

MTipWnd::MTipWnd() { RegisterTipClass(); }

BOOL MTipWnd::Create(CWnd* owner) {
  if (owner == nullptr || !owner->IsWindow() || !RegisterTipClass()) return FALSE;
  owner_ = owner;
  return CreateEx(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS, 0, 0,
                  10, 10, owner->m_hWnd, 0);
}

void MTipWnd::ShowAt(int x, int y, const char* text) {
  if (m_hWnd == nullptr || owner_ == nullptr) return;
  x_ = int16_t(x);
  y_ = int16_t(y);
  text_ = text != nullptr ? text : "";
  CClientDC dc(this);
  dc.SelectObject(GetFont());
  const CSize extent = dc.GetTextExtent(text_.c_str());
  CRect area(x_, y_, x_ + extent.cx, y_ + extent.cy);
  // With margin 2 this adds 4 at each side and 2 above and below: a 50 by 14 text gets a 58 by 18
  // window.
  area.InflateRect(2 * margin_, margin_);
  owner_->ClientToScreen(&area);
  if (IsWindowVisible()) {
    // Marked for repainting first, so a new text shows even when the rectangle stays the same.
    Invalidate(FALSE);
    MoveWindow(&area, TRUE);
  } else {
    SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void MTipWnd::Show(BOOL show) { ShowWindow(show ? SW_SHOWNA : SW_HIDE); }

void MTipWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, vx::platform::GetSysColor(COLOR_INFOBK));
  dc.SelectObject(GetFont());
  dc.SetBkColor(vx::platform::GetSysColor(COLOR_INFOBK));
  dc.SetTextColor(vx::platform::GetSysColor(COLOR_INFOTEXT));
  // The x passed to TextOut is now the middle of the line, hence half the client width.
  dc.SetTextAlign(TA_CENTER);
  dc.TextOut(client.Width() / 2, margin_ / 2, text_.c_str());
}

void MTipWnd::OnSetFocus(CWnd* previous) {
  // The tip never keeps the focus.
  if (previous != nullptr && previous->IsWindow()) previous->SetFocus();
}
