#pragma once
// CWnd: a window of the window layer as the program's code sees it, attached to a window
// handle. A CWnd either creates its window (Create, CreateEx) or is attached to one that exists
// (SubclassWindow, SubclassDlgItem, Attach); its message map receives the window's messages
// first, and what it does not handle goes to the window's class procedure (DefWindowProc).
//
// Lifetime: the window ends at DestroyWindow, at the destruction of its parent, or when its
// frame is closed; after WM_NCDESTROY the object is detached (m_hWnd null) and PostNcDestroy
// runs, which objects that delete themselves override. Destroying the object destroys a window
// still attached.
//
// Coordinates are pixels: client coordinates from the top left of the client area, screen
// coordinates from the top left of the screen. Drawing outside WM_PAINT (GetDC) reaches the
// window's picture, which the next paint shows.
#include <cstdint>

#include "platform/gdi/CDC.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CString.h"
#include "platform/ui/WindowMessages.h"

class CScrollBar;
struct CCreateContext;

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  ~CWnd() override;

  // Makes a child window (WS_CHILD in style) or a popup of a class registered with
  // RegisterClass or AfxRegisterWndClass (null: a plain window drawn by the program) → false
  // when the class is unknown, the parent is missing for a child, or WM_NCCREATE or WM_CREATE
  // refused.
  virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, CCreateContext* context = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                int y, int width, int height, HWND parent, UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
  virtual BOOL DestroyWindow();

  // Attaching to a window that exists. Attach takes it as is; SubclassWindow and
  // SubclassDlgItem also let the object's map see its messages from now on (the same here:
  // every attached object sees them). False when the handle is dead or already attached.
  BOOL Attach(HWND window);
  HWND Detach();
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow() { return Detach(); }

  // The object attached to a live handle, or a plain CWnd kept with the window for one
  // without; null for a null or dead handle.
  static CWnd* FromHandle(HWND window);
  // The attached object only.
  static CWnd* FromHandlePermanent(HWND window);

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }
  BOOL IsWindow() const;

  // Messages. SendMessage runs the handler now and answers its result; PostMessage queues the
  // message for the message loop (or PumpMessages).
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                BOOL deep = TRUE);

  // Styles and identity.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // Removes and adds style bits → whether anything changed. Windows that know the bits
  // (report lists, trees, buttons) follow the change; flags (SWP_) are not used.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);

  // Family.
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner);
  CWnd* GetTopLevelParent() const;
  class CFrameWnd* GetParentFrame() const;
  BOOL IsChild(const CWnd* window) const;
  CWnd* GetDlgItem(int id) const;
  void GetDlgItem(int id, HWND* window) const;
  CWnd* GetWindow(UINT relation) const;

  // Text. Text is bytes of code page 1252.
  void SetWindowText(const char* text);
  int GetWindowText(char* buffer, int size) const;
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  // The tooltip the pointer shows over the window (empty: none); a new text replaces the old.
  void SetToolTipText(const char* text);
  CString GetToolTipText() const;
  void SetDlgItemText(int id, const char* text);
  int GetDlgItemText(int id, CString& text) const;
  int GetDlgItemText(int id, char* buffer, int size) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int firstId, int lastId, int checkId);

  // Fonts (WM_SETFONT, WM_GETFONT); a window without its own font has the dialog font.
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;

  // Showing, enabling and placing.
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
  // The window's rectangle in screen coordinates.
  void GetWindowRect(RECT* rect) const;
  // (0, 0, client width, client height).
  void GetClientRect(RECT* rect) const;
  void ClientToScreen(POINT* point) const;
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;
  void MapWindowPoints(CWnd* to, RECT* rect) const;
  void MapWindowPoints(CWnd* to, POINT* points, UINT count) const;
  // Centres a top-level window over `alternate`, its owner, or the screen.
  void CenterWindow(CWnd* alternate = nullptr);
  void BringWindowToTop();

  // Painting. Invalid parts are painted by the next WM_PAINT; UpdateWindow paints them now.
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  void ValidateRect(const RECT* rect);
  void UpdateWindow();
  BOOL RedrawWindow(const RECT* rect = nullptr, void* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // A device context over the window's client area (released with ReleaseDC).
  CDC* GetDC();
  int ReleaseDC(CDC* dc);

  // Focus and mouse capture.
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();

  // Timers: WM_TIMER with the id every `elapse` milliseconds until KillTimer. → the id (0 for
  // an id of 0 or a dead window). Setting an id again restarts it.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // Icons of top-level windows.
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const;

  // Files dropped on the window arrive as WM_DROPFILES.
  void DragAcceptFiles(BOOL accept = TRUE);

  // Exchanges the object's members with the window's controls (DoDataExchange) → false when
  // a control's value was refused (its message shown, the focus on it).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(class CDataExchange* exchange);

  // The message machinery, as MFC's.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_COMMAND: a control's notification goes first to the control (reflection), then, like a
  // menu command, along OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A message the parent reflects back to this control (notifications, owner drawing) →
  // whether the control handled it, which keeps the parent's own handler from seeing it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Keyboard messages before their window gets them; TRUE when handled (nothing more happens).
  virtual BOOL PreTranslateMessage(MSG* message);
  virtual BOOL PreCreateWindow(CREATESTRUCT& create);
  virtual void PostNcDestroy() {}
  virtual void CalcWindowRect(RECT* rect, UINT adjust = 0);
  // Called when the window's handle is attached or created, before WM_CREATE.
  virtual void PreSubclassWindow() {}
  // Owner drawing, reflected from the parent's WM_DRAWITEM / WM_MEASUREITEM / WM_DELETEITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);
  virtual void DeleteItem(LPDELETEITEMSTRUCT deleteItem);

  // The default handling of the message being handled now.
  LRESULT Default();

  // Handlers that the message map macros bind. The base versions run the default handling.
  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnNcDestroy();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnClose();
  void OnShowWindow(BOOL show, UINT status);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnRButtonDblClk(UINT flags, CPoint point);
  void OnMButtonDown(UINT flags, CPoint point);
  void OnMButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT key, UINT repeat, UINT flags);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  UINT OnGetDlgCode();
  void OnCancelMode();
  void OnCaptureChanged(CWnd* window);
  void OnEnable(BOOL enable);
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* focusWindow);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT drawItem);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measureItem);
  void OnDropFiles(HDROP drop);

  HWND m_hWnd = nullptr;

 protected:
  // Reflects a control's message back to it; true when it took it.
  static BOOL ReflectChildNotify(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* result);
  // The reflected-message entries of this object's map.
  BOOL HandleReflected(UINT message, UINT code, WPARAM wParam, LPARAM lParam, LRESULT* result);

  DECLARE_MESSAGE_MAP()
};

// A scroll bar; scroll messages carry one (or the window of a control that reports through
// them, such as a slider).
class CScrollBar : public CWnd {
 public:
  CScrollBar() = default;
};

// The handle of a window object that may be null.
inline HWND HwndOf(const CWnd* window) { return window != nullptr ? window->m_hWnd : nullptr; }

// Windows of the program as handles (the Win32 calls that the program makes on handles).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
int GetDlgCtrlID(HWND window);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DestroyWindow(HWND window);
// PM_REMOVE or PM_NOREMOVE: the first queued message for the window (null: any) → whether
// there was one.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;
BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetCapture(HWND window);
HWND GetCapture();
BOOL ReleaseCapture();

// The cursor. LoadCursor with no module gives the standard shapes (IDC_); SetCursor shows one
// now (during WM_SETCURSOR: for this move of the mouse) → the previous one.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
HCURSOR LoadCursor(HINSTANCE module, uintptr_t id);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(const RECT* rect);

// The program's icon resource `id` (RT_GROUP_ICON, a PNG whose alpha says where it is
// transparent), shared and kept for the run like the cursors; its drawing-layer picture has the
// transparent parts filled with the button face colour. → null when the resource is missing or
// cannot be read, or the windows have not started.
HICON LoadIcon(HINSTANCE module, uintptr_t id);

// The keyboard state as the messages delivered so far left it: the high bit (negative) while
// the key is down. VK_SHIFT and VK_CONTROL follow mouse messages' flags too.
short GetKeyState(int key);
// A beep; tests read the count.
BOOL MessageBeep(UINT type);
int MessageBeepCount();
int GetSystemMetrics(int index);

// The files of a WM_DROPFILES message: with index 0xFFFFFFFF their count, else the length of
// file `index` (copied into the buffer, cut to its size, when there is one).
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
void DragFinish(HDROP drop);

// Window classes of the program, registered by name for CWnd::Create and dialog templates.
struct WNDCLASS {
  UINT style = 0;
  LRESULT (*lpfnWndProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  intptr_t hbrBackground = 0;  // COLOR_ index + 1, or 0
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};
// → true; false for a class name registered before or a missing name or procedure.
BOOL RegisterClass(const WNDCLASS* windowClass);
BOOL GetClassInfo(HINSTANCE module, const char* className, WNDCLASS* windowClass);
// A class for plain windows with these class styles, cursor and background, named by them.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, intptr_t background = 0,
                                HICON icon = nullptr);

namespace vx::ui {

// A control object of class C over a window handle for the span of a few calls, for windows
// that have no object of that class attached (a dialog item used as a combo box).
template <class C>
class ControlView {
 public:
  explicit ControlView(HWND window) { control_.m_hWnd = window; }
  ~ControlView() { control_.m_hWnd = nullptr; }
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;
  C* operator->() { return &control_; }
  C& operator*() { return control_; }

 private:
  C control_;
};

}  // namespace vx::ui

#include "platform/ui/MessageMapEntries.h"
