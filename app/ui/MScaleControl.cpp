/*
 * Gives the scale controls their window class, grips, focus redraw and parent message.
 * RegisterWithProc installs the class procedure that makes the control object, and PostNcDestroy
 * deletes that object once its window is gone. RedrawNow does nothing without a window.
 */
#include "app/ui/MScaleControl.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/WindowDC.h"

BEGIN_MESSAGE_MAP(MScaleControl, CWnd)
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

bool MScaleControl::RegisterWithProc(const char* name, WNDPROC proc) {
  WNDCLASS windowClass;
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  windowClass.lpfnWndProc = proc;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A system colour given as a brush has 1 added, so that colour 0 is not taken for a null brush.
  windowClass.hbrBackground = COLOR_BTNFACE + 1;
  windowClass.lpszClassName = name;
  return RegisterClass(&windowClass) != FALSE;
}

void MScaleControl::DrawGrip(CDC& dc, const CRect& grip) {
  dc.FillSolidRect(&grip, vx::platform::GetSysColor(COLOR_BTNFACE));
  // Offsets 0, 3 and 6 place the three bars side by side over 9 pixels.
  for (int32_t offset = 0; offset <= 6; offset += 3) {
    dc.Draw3dRect(grip.left + offset, grip.top, 3, grip.Height(),
                  vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT),
                  vx::platform::GetSysColor(COLOR_BTNSHADOW));
  }
}

void MScaleControl::PostNcDestroy() { delete this; }

BOOL MScaleControl::OnEraseBkgnd(CDC* dc) {
  // The paint covers every pixel from a memory bitmap: erasing first would flicker.
  (void)dc;
  return FALSE;
}

void MScaleControl::OnSetFocus(CWnd* previous) {
  CWnd::OnSetFocus(previous);
  RedrawNow();
}

void MScaleControl::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  RedrawNow();
}

void MScaleControl::RedrawNow() {
  if (m_hWnd != nullptr) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void MScaleControl::NotifyParent() {
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  // SendMessage returns after the parent has handled it, so the control's values must be final
  // before this call.
  parent->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), LPARAM(m_hWnd));
}
