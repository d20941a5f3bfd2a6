#pragma once
// The entries of message maps: the ON_ macros and the crackers that unpack a message's
// parameters for the handler's signature (a handler with the wrong signature does not
// compile). Included by CWnd.h; the macros name the handlers relative to ThisClass, the class
// whose map is being built.
#include <cstdint>

class CCmdTarget;
class CCmdUI;
class CWnd;
class CScrollBar;

namespace vx::ui::crack {

template <class>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
  using type = C;
};
template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::type;
template <auto F>
ClassOf<F>* Self(CCmdTarget* target) {
  return static_cast<ClassOf<F>*>(target);
}

// A CDC over a device context handle for the duration of one handler.
class BorrowedDC {
 public:
  explicit BorrowedDC(HDC dc) { dc_.Attach(dc); }
  ~BorrowedDC() { dc_.Detach(); }
  BorrowedDC(const BorrowedDC&) = delete;
  BorrowedDC& operator=(const BorrowedDC&) = delete;
  CDC* get() { return &dc_; }

 private:
  CDC dc_;
};

CWnd* WindowOf(uintptr_t handle);
inline CPoint PointOf(LPARAM value) { return CPoint(GET_X_LPARAM(value), GET_Y_LPARAM(value)); }

template <auto F>
bool Void(CCmdTarget* t, MessageCall&) {
  (Self<F>(t)->*F)();
  return true;
}
template <auto F>
bool BoolVoid(CCmdTarget* t, MessageCall& m) {
  const BOOL handled = (Self<F>(t)->*F)();
  m.result = handled;
  return handled != FALSE;
}
template <auto F>
bool BoolResult(CCmdTarget* t, MessageCall& m) {
  m.result = (Self<F>(t)->*F)();
  return true;
}
template <auto F>
bool Create(CCmdTarget* t, MessageCall& m) {
  m.result = (Self<F>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(m.lParam));
  return true;
}
template <auto F>
bool EraseBkgnd(CCmdTarget* t, MessageCall& m) {
  BorrowedDC dc(reinterpret_cast<HDC>(m.wParam));
  m.result = (Self<F>(t)->*F)(dc.get());
  return true;
}
template <auto F>
bool Size(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(UINT(m.wParam), LOWORD(uintptr_t(m.lParam)), HIWORD(uintptr_t(m.lParam)));
  return true;
}
template <auto F>
bool Move(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
  return true;
}
template <auto F>
bool ShowWindow(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(BOOL(m.wParam), UINT(m.lParam));
  return true;
}
template <auto F>
bool Timer(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(UINT_PTR(m.wParam));
  return true;
}
template <auto F>
bool Mouse(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(UINT(m.wParam), PointOf(m.lParam));
  return true;
}
template <auto F>
bool Wheel(CCmdTarget* t, MessageCall& m) {
  m.result = (Self<F>(t)->*F)(LOWORD(m.wParam), short(HIWORD(m.wParam)), PointOf(m.lParam));
  return true;
}
template <auto F>
bool Key(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(UINT(m.wParam), LOWORD(uintptr_t(m.lParam)), HIWORD(uintptr_t(m.lParam)));
  return true;
}
template <auto F>
bool FocusWindow(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(WindowOf(m.wParam));
  return true;
}
template <auto F>
bool LParamWindow(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(WindowOf(uintptr_t(m.lParam)));
  return true;
}
template <auto F>
bool Enable(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(BOOL(m.wParam));
  return true;
}
template <auto F>
bool SetCursor(CCmdTarget* t, MessageCall& m) {
  m.result = (Self<F>(t)->*F)(WindowOf(m.wParam), LOWORD(uintptr_t(m.lParam)),
                              HIWORD(uintptr_t(m.lParam)));
  return true;
}
template <auto F>
bool ContextMenu(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(WindowOf(m.wParam), PointOf(m.lParam));
  return true;
}
template <auto F>
bool Scroll(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(LOWORD(m.wParam), UINT(int16_t(HIWORD(m.wParam))),
                   reinterpret_cast<CScrollBar*>(WindowOf(uintptr_t(m.lParam))));
  return true;
}
template <auto F>
bool DrawItem(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(int(m.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam));
  m.result = TRUE;
  return true;
}
template <auto F>
bool MeasureItem(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(int(m.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam));
  m.result = TRUE;
  return true;
}
template <auto F>
bool DropFiles(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(reinterpret_cast<HDROP>(m.wParam));
  return true;
}
template <auto F>
bool Message(CCmdTarget* t, MessageCall& m) {
  m.result = (Self<F>(t)->*F)(m.wParam, m.lParam);
  return true;
}
template <auto F>
bool CommandRange(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(m.id);
  return true;
}
template <auto F>
bool CommandEx(CCmdTarget* t, MessageCall& m) {
  return (Self<F>(t)->*F)(m.id) != FALSE;
}
template <auto F>
bool UpdateUI(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(static_cast<CCmdUI*>(m.extra));
  return true;
}
template <auto F>
bool Notify(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(static_cast<NMHDR*>(m.extra), m.notifyResult);
  return true;
}
template <auto F>
bool NotifyRange(CCmdTarget* t, MessageCall& m) {
  (Self<F>(t)->*F)(m.id, static_cast<NMHDR*>(m.extra), m.notifyResult);
  return true;
}
template <auto F>
bool NotifyEx(CCmdTarget* t, MessageCall& m) {
  return (Self<F>(t)->*F)(static_cast<NMHDR*>(m.extra), m.notifyResult) != FALSE;
}

}  // namespace vx::ui::crack

#define VX_MSG_ENTRY(message, cracker, member) \
  {message, 0, 0, 0, &::vx::ui::crack::cracker<&ThisClass::member>},

#define ON_WM_CREATE() VX_MSG_ENTRY(WM_CREATE, Create, OnCreate)
#define ON_WM_DESTROY() VX_MSG_ENTRY(WM_DESTROY, Void, OnDestroy)
#define ON_WM_NCDESTROY() VX_MSG_ENTRY(WM_NCDESTROY, Void, OnNcDestroy)
#define ON_WM_PAINT() VX_MSG_ENTRY(WM_PAINT, Void, OnPaint)
#define ON_WM_ERASEBKGND() VX_MSG_ENTRY(WM_ERASEBKGND, EraseBkgnd, OnEraseBkgnd)
#define ON_WM_SIZE() VX_MSG_ENTRY(WM_SIZE, Size, OnSize)
#define ON_WM_MOVE() VX_MSG_ENTRY(WM_MOVE, Move, OnMove)
#define ON_WM_CLOSE() VX_MSG_ENTRY(WM_CLOSE, Void, OnClose)
#define ON_WM_SHOWWINDOW() VX_MSG_ENTRY(WM_SHOWWINDOW, ShowWindow, OnShowWindow)
#define ON_WM_TIMER() VX_MSG_ENTRY(WM_TIMER, Timer, OnTimer)
#define ON_WM_LBUTTONDOWN() VX_MSG_ENTRY(WM_LBUTTONDOWN, Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() VX_MSG_ENTRY(WM_LBUTTONUP, Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VX_MSG_ENTRY(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VX_MSG_ENTRY(WM_RBUTTONDOWN, Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() VX_MSG_ENTRY(WM_RBUTTONUP, Mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VX_MSG_ENTRY(WM_RBUTTONDBLCLK, Mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() VX_MSG_ENTRY(WM_MBUTTONDOWN, Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() VX_MSG_ENTRY(WM_MBUTTONUP, Mouse, OnMButtonUp)
#define ON_WM_MOUSEMOVE() VX_MSG_ENTRY(WM_MOUSEMOVE, Mouse, OnMouseMove)
#define ON_WM_MOUSEWHEEL() VX_MSG_ENTRY(WM_MOUSEWHEEL, Wheel, OnMouseWheel)
#define ON_WM_KEYDOWN() VX_MSG_ENTRY(WM_KEYDOWN, Key, OnKeyDown)
#define ON_WM_KEYUP() VX_MSG_ENTRY(WM_KEYUP, Key, OnKeyUp)
#define ON_WM_CHAR() VX_MSG_ENTRY(WM_CHAR, Key, OnChar)
#define ON_WM_SETFOCUS() VX_MSG_ENTRY(WM_SETFOCUS, FocusWindow, OnSetFocus)
#define ON_WM_KILLFOCUS() VX_MSG_ENTRY(WM_KILLFOCUS, FocusWindow, OnKillFocus)
#define ON_WM_SETCURSOR() VX_MSG_ENTRY(WM_SETCURSOR, SetCursor, OnSetCursor)
#define ON_WM_CONTEXTMENU() VX_MSG_ENTRY(WM_CONTEXTMENU, ContextMenu, OnContextMenu)
#define ON_WM_HSCROLL() VX_MSG_ENTRY(WM_HSCROLL, Scroll, OnHScroll)
#define ON_WM_VSCROLL() VX_MSG_ENTRY(WM_VSCROLL, Scroll, OnVScroll)
#define ON_WM_GETDLGCODE() VX_MSG_ENTRY(WM_GETDLGCODE, BoolResult, OnGetDlgCode)
#define ON_WM_CANCELMODE() VX_MSG_ENTRY(WM_CANCELMODE, Void, OnCancelMode)
#define ON_WM_CAPTURECHANGED() VX_MSG_ENTRY(WM_CAPTURECHANGED, LParamWindow, OnCaptureChanged)
#define ON_WM_ENABLE() VX_MSG_ENTRY(WM_ENABLE, Enable, OnEnable)
#define ON_WM_QUERYNEWPALETTE() VX_MSG_ENTRY(WM_QUERYNEWPALETTE, BoolResult, OnQueryNewPalette)
#define ON_WM_PALETTECHANGED() VX_MSG_ENTRY(WM_PALETTECHANGED, FocusWindow, OnPaletteChanged)
#define ON_WM_DRAWITEM() VX_MSG_ENTRY(WM_DRAWITEM, DrawItem, OnDrawItem)
#define ON_WM_MEASUREITEM() VX_MSG_ENTRY(WM_MEASUREITEM, MeasureItem, OnMeasureItem)
#define ON_WM_DROPFILES() VX_MSG_ENTRY(WM_DROPFILES, DropFiles, OnDropFiles)

#define ON_MESSAGE(message, member) VX_MSG_ENTRY(message, Message, member)

#define ON_COMMAND(id, member) \
  {WM_COMMAND, UINT(CN_COMMAND), UINT(id), UINT(id), &::vx::ui::crack::Void<&ThisClass::member>},
#define ON_COMMAND_EX(id, member)                    \
  {WM_COMMAND, UINT(CN_COMMAND), UINT(id), UINT(id), \
   &::vx::ui::crack::CommandEx<&ThisClass::member>},
#define ON_COMMAND_RANGE(firstId, lastId, member)             \
  {WM_COMMAND, UINT(CN_COMMAND), UINT(firstId), UINT(lastId), \
   &::vx::ui::crack::CommandRange<&ThisClass::member>},
#define ON_COMMAND_EX_RANGE(firstId, lastId, member)          \
  {WM_COMMAND, UINT(CN_COMMAND), UINT(firstId), UINT(lastId), \
   &::vx::ui::crack::CommandEx<&ThisClass::member>},
#define ON_UPDATE_COMMAND_UI(id, member)                       \
  {WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(id), UINT(id), \
   &::vx::ui::crack::UpdateUI<&ThisClass::member>},
#define ON_UPDATE_COMMAND_UI_RANGE(firstId, lastId, member)             \
  {WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(firstId), UINT(lastId), \
   &::vx::ui::crack::UpdateUI<&ThisClass::member>},
#define ON_CONTROL(code, id, member) \
  {WM_COMMAND, UINT(code), UINT(id), UINT(id), &::vx::ui::crack::Void<&ThisClass::member>},
#define ON_CONTROL_RANGE(code, firstId, lastId, member) \
  {WM_COMMAND, UINT(code), UINT(firstId), UINT(lastId), \
   &::vx::ui::crack::CommandRange<&ThisClass::member>},
#define ON_BN_CLICKED(id, member) ON_CONTROL(BN_CLICKED, id, member)
#define ON_BN_DOUBLECLICKED(id, member) ON_CONTROL(BN_DOUBLECLICKED, id, member)
#define ON_EN_CHANGE(id, member) ON_CONTROL(EN_CHANGE, id, member)
#define ON_EN_SETFOCUS(id, member) ON_CONTROL(EN_SETFOCUS, id, member)
#define ON_EN_KILLFOCUS(id, member) ON_CONTROL(EN_KILLFOCUS, id, member)
#define ON_CBN_SELCHANGE(id, member) ON_CONTROL(CBN_SELCHANGE, id, member)
#define ON_CBN_EDITCHANGE(id, member) ON_CONTROL(CBN_EDITCHANGE, id, member)
#define ON_CBN_DROPDOWN(id, member) ON_CONTROL(CBN_DROPDOWN, id, member)
#define ON_LBN_SELCHANGE(id, member) ON_CONTROL(LBN_SELCHANGE, id, member)
#define ON_LBN_DBLCLK(id, member) ON_CONTROL(LBN_DBLCLK, id, member)

#define ON_NOTIFY(code, id, member) \
  {WM_NOTIFY, UINT(code), UINT(id), UINT(id), &::vx::ui::crack::Notify<&ThisClass::member>},
#define ON_NOTIFY_RANGE(code, firstId, lastId, member) \
  {WM_NOTIFY, UINT(code), UINT(firstId), UINT(lastId), \
   &::vx::ui::crack::NotifyRange<&ThisClass::member>},
#define ON_NOTIFY_REFLECT(code, member) \
  {WM_REFLECT_BASE + WM_NOTIFY, UINT(code), 0, 0, &::vx::ui::crack::Notify<&ThisClass::member>},
#define ON_NOTIFY_REFLECT_EX(code, member) \
  {WM_REFLECT_BASE + WM_NOTIFY, UINT(code), 0, 0, &::vx::ui::crack::NotifyEx<&ThisClass::member>},
#define ON_CONTROL_REFLECT(code, member) \
  {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0, &::vx::ui::crack::Void<&ThisClass::member>},
#define ON_CONTROL_REFLECT_EX(code, member) \
  {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0, &::vx::ui::crack::BoolVoid<&ThisClass::member>},
