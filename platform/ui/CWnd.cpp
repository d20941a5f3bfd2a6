/*
 * Gives wxWidgets windows the behaviour of Win32 windows wrapped in CWnd objects. A window is
 * built by CreateWindowOfClass, which makes the wx window and its handle, attaches the object and
 * then sends the creation messages. Messages arrive in WindowProc, go through OnWndMsg to the
 * message map, to command routing or back to the child control, and fall through to the class
 * procedure when unhandled. The handle is the shared state: it holds style, text, font, invalid
 * area and the link to its object. Handlers may destroy the window, so liveness is tested again
 * after messages are sent.
 */
#include "platform/ui/CWnd.h"

#include <wx/mdi.h>

#include <wx/popupwin.h>
#include <wx/toplevel.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/ui/CFrameWnd.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

using vx::ui::IsLive;

namespace {

// The messages being handled, innermost last, for Default().
struct CurrentMessage {
  const CWnd* window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// One stack serves every window. WindowProc pushes before dispatch and pops afterwards, so a
// message sent from inside a handler lies above the one that caused it.
std::vector<CurrentMessage>& CurrentMessages() {
  static std::vector<CurrentMessage> messages;
  return messages;
}

// A child window drawn by the program. Its handle ends before its members do.
class DrawnWindow : public wxWindow {
 public:
  DrawnWindow(wxWindow* parent, const wxPoint& position, const wxSize& size, long style)
      : wxWindow(parent, wxID_ANY, position, size, style) {}
  ~DrawnWindow() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

class DrawnPopup : public wxPopupWindow {
 public:
  DrawnPopup(wxWindow* parent, long style) : wxPopupWindow(parent, style) {}
  // The handle is destroyed here, while the object is still a DrawnPopup; by the time the
  // wxPopupWindow destructor runs, the handle no longer refers to a half-destroyed window.
  ~DrawnPopup() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

// Translates the Win32 style bits that wxWidgets must know at construction. A client edge takes
// precedence over WS_BORDER, so a window with both gets the theme border alone. wxWANTS_CHARS lets
// the window receive keys such as Tab and Enter that dialog navigation would otherwise take.
long WxStyleOf(DWORD style, DWORD exStyle) {
  long wx = wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE;
  if (style & WS_VSCROLL) wx |= wxVSCROLL;
  if (style & WS_HSCROLL) wx |= wxHSCROLL;
  if (exStyle & WS_EX_CLIENTEDGE) {
    wx |= wxBORDER_THEME;
  } else if (style & WS_BORDER) {
    wx |= wxBORDER_SIMPLE;
  } else {
    wx |= wxBORDER_NONE;
  }
  return wx;
}

// The direct children of a window in Win32's sense: the nearest handles below it.
void CollectChildren(wxWindow* window, std::vector<HWND>& out) {
  // A wx window without a handle, such as a layout panel, is looked through, so its controls count
  // as children of the window above. A window with a handle ends the descent, because what lies
  // below it belongs to that handle.
  for (wxWindow* child : window->GetChildren()) {
    if (HWND h = vx::ui::HandleOf(child)) {
      // Dialogs and frames are wx children of their owner but not child windows in Win32, so they
      // are left out along with everything below them.
      if (!child->IsTopLevel()) out.push_back(h);
    } else {
      CollectChildren(child, out);
    }
  }
}

}  // namespace

namespace vx::ui::crack {
CWnd* WindowOf(uintptr_t handle) { return CWnd::FromHandle(reinterpret_cast<HWND>(handle)); }
}  // namespace vx::ui::crack

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  // An object attached to a window takes the window down with it. The derived part is already gone
  // here, so messages sent during the destruction reach only CWnd's own handlers.
  if (IsLive(m_hWnd) && m_hWnd->cwnd == this) {
    DestroyWindow();
  } else if (IsLive(m_hWnd) && m_hWnd->wrapper.get() == this) {
    // The handle owns this wrapper through a unique_ptr. Releasing it keeps the object that is
    // already being destroyed from being deleted a second time.
    m_hWnd->wrapper.release();
  }
}

// WS_CHILD is forced on, so a parent is needed: CreateWindowOfClass refuses a child without one.
BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, CCreateContext* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param) {
  // Corners become position and size: the rectangle (10, 20, 110, 70) asks for a window 100 wide
  // and 50 high at (10, 20).
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, HwndOf(parent), id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, UINT id, void* param) {
  // An object stands for one window at a time, so one that still holds a handle must be detached
  // or destroyed before it can create another.
  if (m_hWnd != nullptr) return FALSE;
  CREATESTRUCT create;
  create.lpCreateParams = param;
  create.hwndParent = parent;
  create.x = x;
  create.y = y;
  create.cx = width;
  create.cy = height;
  create.style = style;
  create.dwExStyle = exStyle;
  create.lpszName = windowName;
  create.lpszClass = className;
  // An override may change any field or refuse. From here on the values are read from the
  // structure and not from the parameters, which is what makes such changes take effect; a refusal
  // comes before any window exists.
  if (!PreCreateWindow(create)) return FALSE;
  wxWindow* parentWx = vx::ui::WxOf(create.hwndParent);
  const wxPoint position(create.x, create.y);
  HWND h = vx::ui::CreateWindowOfClass(
      create.lpszClass, create.lpszName, create.style, create.dwExStyle, parentWx, position,
      wxSize(create.cx, create.cy), int(id), this, create.lpCreateParams);
  return h != nullptr ? TRUE : FALSE;
}

namespace vx::ui {

// Builds a window of a registered class and returns its handle, or null when the class is unknown,
// a child has no parent, the style is neither child nor popup, or a creation handler refuses. When
// WS_CHILD and WS_POPUP are both set, the child branch wins.
HWND CreateWindowOfClass(const char* className, const char* text, DWORD style, DWORD exStyle,
                         wxWindow* parent, const wxPoint& position, const wxSize& size, int id,
                         CWnd* attach, void* param) {
  const WindowClassInfo* windowClass = FindWindowClass(className);
  if (windowClass == nullptr) return nullptr;
  wxWindow* window = nullptr;
  if (style & WS_CHILD) {
    if (parent == nullptr) return nullptr;
    window = new DrawnWindow(parent, position, size, WxStyleOf(style, exStyle));
    // A wx child starts out shown while a Win32 child without WS_VISIBLE starts hidden, so it is
    // hidden before the creation messages run.
    if ((style & WS_VISIBLE) == 0) window->Hide();
  } else if (style & WS_POPUP) {
    window = new DrawnPopup(parent, (style & WS_BORDER) ? wxBORDER_SIMPLE : wxBORDER_NONE);
    window->SetSize(position.x, position.y, size.x, size.y);
  } else {
    return nullptr;
  }
  HWND h = CreateHandle(window, WindowKind::kDrawn, windowClass->proc, windowClass->name.c_str(),
                        style, exStyle, id);
  // The class settings are copied into the handle, so this window's painting and cursor handling
  // can read them without looking up the class by name again.
  h->registeredClass = windowClass->registered;
  h->classStyle = windowClass->style;
  h->classCursor = windowClass->cursor;
  h->classBackground = int(windowClass->background);
  if (text != nullptr) h->text = text;
  // The object must be attached before WM_NCCREATE goes out; otherwise its own handlers would miss
  // the creation messages. PreSubclassWindow therefore runs before OnCreate, when the handle
  // exists but creation is not finished.
  if (attach != nullptr) {
    attach->Attach(h);
    attach->PreSubclassWindow();
  }
  // The handlers see the values really used, with the class name as registered and the caller's
  // param unchanged in lpCreateParams. The structure is a local, so a handler must not keep its
  // address.
  CREATESTRUCT create;
  create.lpCreateParams = param;
  create.hwndParent = HandleOrAncestor(parent);
  create.x = position.x;
  create.y = position.y;
  create.cx = size.x;
  create.cy = size.y;
  create.style = style;
  create.dwExStyle = exStyle;
  create.lpszName = text;
  create.lpszClass = windowClass->name.c_str();
  // An answer of 0 to WM_NCCREATE or -1 to WM_CREATE refuses the window. WM_CREATE is sent only if
  // the window outlived the first message, since a handler may already have destroyed it.
  if (::SendMessage(h, WM_NCCREATE, 0, LPARAM(&create)) == 0 ||
      (IsLive(h) && ::SendMessage(h, WM_CREATE, 0, LPARAM(&create)) == -1)) {
    DestroyWindowAndWx(h);
    return nullptr;
  }
  // A handler can report success and still have destroyed the window; the caller must then get
  // null and not a dead handle.
  if (!IsLive(h)) return nullptr;
  // A popup is shown only now, so it does not appear before its creation handlers have set it up.
  if ((style & WS_POPUP) && (style & WS_VISIBLE)) window->Show();
  return h;
}

}  // namespace vx::ui

BOOL CWnd::DestroyWindow() { return vx::ui::DestroyWindowAndWx(m_hWnd) ? TRUE : FALSE; }

// Links the object and the window in both directions. It refuses a dead window, a window that
// already has an object and an object that already has a window, so neither link is ever
// overwritten here. A temporary wrapper from FromHandle does not stand in the way, because it is
// not recorded in cwnd.
BOOL CWnd::Attach(HWND window) {
  if (!IsLive(window) || window->cwnd != nullptr || m_hWnd != nullptr) return FALSE;
  window->cwnd = this;
  m_hWnd = window;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  // A temporary wrapper also holds the handle without being its cwnd; the test keeps its Detach
  // from cutting off the object that is really attached. The window itself lives on.
  if (IsLive(h) && h->cwnd == this) h->cwnd = nullptr;
  m_hWnd = nullptr;
  return h;
}

// PreSubclassWindow runs only after a successful Attach, so an override can already use m_hWnd.
// The window was created earlier, so no creation messages follow.
BOOL CWnd::SubclassWindow(HWND window) {
  if (!Attach(window)) return FALSE;
  PreSubclassWindow();
  return TRUE;
}

// Fails without an error message when the parent is null, the control is not found or the control
// already has an object, so callers should look at the result.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND h = nullptr;
  if (parent != nullptr) parent->GetDlgItem(int(id), &h);
  return h != nullptr ? SubclassWindow(h) : FALSE;
}

// Returns the attached object if there is one, else a plain CWnd wrapper made on first demand and
// kept by the handle. The same wrapper comes back on later calls, but it belongs to the handle:
// callers must neither delete it nor keep it beyond the window's life.
CWnd* CWnd::FromHandle(HWND window) {
  if (!IsLive(window)) return nullptr;
  if (window->cwnd != nullptr) return window->cwnd;
  if (!window->wrapper) {
    window->wrapper = std::make_unique<CWnd>();
    // The handle is set directly and not through Attach, which leaves cwnd null, so a real object
    // can still be attached to this window later.
    window->wrapper->m_hWnd = window;
  }
  return window->wrapper.get();
}

// Unlike FromHandle this makes no wrapper: null means that no object of the program is attached.
CWnd* CWnd::FromHandlePermanent(HWND window) { return IsLive(window) ? window->cwnd : nullptr; }

BOOL CWnd::IsWindow() const { return IsLive(GetSafeHwnd()) ? TRUE : FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
  if (!IsLive(m_hWnd)) return;
  // The list is gathered before the first message goes out, so handlers that add or remove windows
  // do not disturb the loop. A child gets the message before its own descendants do.
  std::vector<HWND> children;
  CollectChildren(m_hWnd->window, children);
  for (HWND child : children) {
    ::SendMessage(child, message, wParam, lParam);
    // The child may have been destroyed by the message just sent. FromHandle is used here so that
    // children without an attached object are descended into as well.
    if (deep && IsLive(child))
      FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, deep);
  }
}

DWORD CWnd::GetStyle() const {
  if (!IsLive(m_hWnd)) return 0;
  // Visibility and enabling change through wx without touching the stored style, so these two bits
  // are dropped and read afresh from the window's own flags. A hidden or disabled parent does not
  // show up in them.
  DWORD style = m_hWnd->style & ~(WS_VISIBLE | WS_DISABLED);
  if (m_hWnd->window->IsShown()) style |= WS_VISIBLE;
  if (!m_hWnd->window->IsThisEnabled()) style |= WS_DISABLED;
  return style;
}

DWORD CWnd::GetExStyle() const { return IsLive(m_hWnd) ? m_hWnd->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  (void)flags;
  if (!IsLive(m_hWnd)) return FALSE;
  // Bits are removed first and added second, so a bit named in both ends up set: style 5 with
  // remove 4 and add 6 becomes 1 and then 7.
  STYLESTRUCT change{m_hWnd->style, (m_hWnd->style & ~remove) | add};
  // FALSE also means that nothing changed, in which case no WM_STYLECHANGED is sent.
  if (change.styleNew == change.styleOld) return FALSE;
  // The new style is stored before the message goes out, so a handler asking GetStyle already sees
  // it. The wx window is not restyled here; any visible effect is up to whoever handles the
  // message.
  m_hWnd->style = change.styleNew;
  ::SendMessage(m_hWnd, WM_STYLECHANGED, WPARAM(GWL_STYLE), LPARAM(&change));
  return TRUE;
}

// Works as ModifyStyle does, on the extended style; GWL_EXSTYLE tells the handler which of the two
// changed.
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  (void)flags;
  if (!IsLive(m_hWnd)) return FALSE;
  STYLESTRUCT change{m_hWnd->exStyle, (m_hWnd->exStyle & ~remove) | add};
  if (change.styleNew == change.styleOld) return FALSE;
  m_hWnd->exStyle = change.styleNew;
  ::SendMessage(m_hWnd, WM_STYLECHANGED, WPARAM(GWL_EXSTYLE), LPARAM(&change));
  return TRUE;
}

int CWnd::GetDlgCtrlID() const { return IsLive(m_hWnd) ? m_hWnd->id : 0; }

// Returns the previous id. A result of 0 can mean a dead window or an id that really was 0.
int CWnd::SetDlgCtrlID(int id) {
  if (!IsLive(m_hWnd)) return 0;
  const int previous = m_hWnd->id;
  m_hWnd->id = id;
  return previous;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(GetSafeHwnd())); }

CWnd* CWnd::GetOwner() const {
  if (!IsLive(m_hWnd)) return nullptr;
  return FromHandle(vx::ui::OwnerOf(m_hWnd));
}

void CWnd::SetOwner(CWnd* owner) {
  if (IsLive(m_hWnd)) m_hWnd->owner = HwndOf(owner);
}

CWnd* CWnd::GetTopLevelParent() const {
  if (!IsLive(m_hWnd)) return nullptr;
  return FromHandle(vx::ui::HandleOrAncestor(wxGetTopLevelParent(m_hWnd->window)));
}

CFrameWnd* CWnd::GetParentFrame() const {
  // The climb starts at the parent, so a frame does not find itself. Looking only at attached
  // objects loses nothing, because a wrapper is a plain CWnd and can never be a CFrameWnd.
  for (HWND h = vx::ui::ParentOf(m_hWnd); h != nullptr; h = vx::ui::ParentOf(h))
    if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h))) return frame;
  return nullptr;
}

// Climbs from the given window's parent, so indirect descendants count but a window is not its own
// child.
BOOL CWnd::IsChild(const CWnd* window) const {
  HWND h = HwndOf(window);
  for (HWND p = vx::ui::ParentOf(h); p != nullptr; p = vx::ui::ParentOf(p))
    if (p == m_hWnd) return TRUE;
  return FALSE;
}

void CWnd::GetDlgItem(int id, HWND* window) const {
  *window = nullptr;
  if (!IsLive(m_hWnd)) return;
  std::vector<HWND> children;
  CollectChildren(m_hWnd->window, children);
  // Only direct children in the sense of CollectChildren are searched, and the first match wins
  // when an id occurs twice. The caller's handle stays null when nothing matches.
  for (HWND child : children) {
    if (child->id == id) {
      *window = child;
      return;
    }
  }
}

// A control without an attached object comes back as a temporary wrapper, so a non-null result
// does not prove that the program has its own object for it.
CWnd* CWnd::GetDlgItem(int id) const {
  HWND h = nullptr;
  GetDlgItem(id, &h);
  return FromHandle(h);
}

void CWnd::SetWindowText(const char* text) {
  ::SendMessage(m_hWnd, WM_SETTEXT, 0, LPARAM(text != nullptr ? text : ""));
}

void CWnd::SetToolTipText(const char* text) {
  wxWindow* window = vx::ui::WxOf(m_hWnd);
  if (window == nullptr) return;
  // Null and empty text both remove the tip. A text equal to the present one is left alone, so a
  // caller may set it repeatedly without disturbing the window.
  const wxString tip = vx::ui::ToWx(text != nullptr ? text : "");
  if (tip.empty()) {
    window->UnsetToolTip();
  } else if (window->GetToolTipText() != tip) {
    window->SetToolTip(tip);
  }
}

CString CWnd::GetToolTipText() const {
  wxWindow* window = vx::ui::WxOf(m_hWnd);
  return window != nullptr ? CString(vx::ui::FromWx(window->GetToolTipText()).c_str()) : CString();
}

int CWnd::GetWindowText(char* buffer, int size) const {
  return int(::SendMessage(m_hWnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

void CWnd::GetWindowText(CString& text) const {
  const int length = GetWindowTextLength();
  // One place more than the length is needed for the terminating zero.
  char* buffer = text.GetBuffer(length + 1);
  // Terminating the buffer beforehand gives an empty text, and not leftover bytes, if the window
  // does not answer WM_GETTEXT.
  buffer[0] = 0;
  GetWindowText(buffer, length + 1);
  text.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const { return int(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0)); }

void CWnd::SetDlgItemText(int id, const char* text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  text.Empty();
  if (CWnd* item = GetDlgItem(id)) item->GetWindowText(text);
  return text.GetLength();
}

int CWnd::GetDlgItemText(int id, char* buffer, int size) const {
  CWnd* item = GetDlgItem(id);
  if (item == nullptr) {
    // A missing control reads as empty text, but with a size of 0 there is no room even for the
    // terminator, so the buffer is left alone.
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  return item->GetWindowText(buffer, size);
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  // The longest result is "-2147483648", 11 characters and a terminator, so 16 bytes are enough.
  // The value 4294967295 is written as "-1" when signed and in full when unsigned.
  char text[16];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", int(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  SetDlgItemText(id, text);
}

// Reads a whole decimal number with optional spaces around it. For "  42 " the parse stops behind
// the 2, the trailing space is skipped and the end is reached, giving 42; "42x" stops at the x and
// fails. Failure returns 0, which only the translated flag tells apart from a real 0.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString text;
  GetDlgItemText(id, text);
  char* end = nullptr;
  const char* begin = text.GetString();
  while (*begin == ' ') ++begin;
  const long long value = isSigned ? std::strtoll(begin, &end, 10)
                                   : static_cast<long long>(std::strtoull(begin, &end, 10));
  // The parser leaves end at begin when it found no digits, which covers empty text and a missing
  // control.
  bool ok = end != begin;
  while (ok && *end == ' ') ++end;
  ok = ok && *end == 0;
  // strtoull accepts a minus sign and wraps the number round, so "-5" would come out as a huge
  // value; it is refused here.
  if (!isSigned && *begin == '-') ok = false;
  if (translated != nullptr) *translated = ok ? TRUE : FALSE;
  return ok ? UINT(value) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (CWnd* item = GetDlgItem(id)) item->SendMessage(BM_SETCHECK, check, 0);
}

// A missing control answers 0, the same as an unchecked one.
UINT CWnd::IsDlgButtonChecked(int id) const {
  CWnd* item = GetDlgItem(id);
  return item != nullptr ? UINT(item->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

// Both ends are included, and every id but the chosen one is cleared: with 100 to 103 and 102
// chosen, 100, 101 and 103 go off. A chosen id outside the range clears the whole group.
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) CheckDlgButton(id, id == checkId ? 1 : 0);
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  if (!IsLive(m_hWnd)) return;
  // The handle keeps the pointer and GetFont returns it later, so the CFont must outlive its use
  // by this window.
  m_hWnd->font = font;
  ::SendMessage(m_hWnd, WM_SETFONT, WPARAM(font != nullptr ? font->GetSafeHandle() : nullptr),
                redraw);
}

CFont* CWnd::GetFont() const {
  if (!IsLive(m_hWnd)) return nullptr;
  // A window that was never given a font reports the dialog font, so a live window does not answer
  // null merely because none was set.
  return m_hWnd->font != nullptr ? m_hWnd->font : vx::ui::DialogFont();
}

// Returns whether the window was shown before, not whether the command worked. Maximizing,
// minimizing and restoring apply only to real top-level windows; for others these commands just
// show the window.
BOOL CWnd::ShowWindow(int command) {
  if (!IsLive(m_hWnd)) return FALSE;
  wxWindow* wx = m_hWnd->window;
  const BOOL wasVisible = wx->IsShown() ? TRUE : FALSE;
  // A child frame is a wxFrame but a tab, not a window of the window manager.
  auto* top = wx->IsTopLevel() ? dynamic_cast<wxTopLevelWindow*>(wx) : nullptr;
  const bool show = command != SW_HIDE;
  // The message goes out only when visibility really changes, and before the wx window does, so a
  // handler still finds the old state.
  if (show != bool(wasVisible)) ::SendMessage(m_hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // A handler may have destroyed the window, which would leave wx and top pointing at freed
  // objects.
  if (!IsLive(m_hWnd)) return wasVisible;
  switch (command) {
    case SW_HIDE:
      wx->Hide();
      break;
    case SW_SHOWMAXIMIZED:
      if (top != nullptr) top->Maximize(true);
      wx->Show();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      wx->Show();
      if (top != nullptr) top->Iconize(true);
      break;
    case SW_RESTORE:
      if (top != nullptr) {
        top->Iconize(false);
        top->Maximize(false);
      }
      wx->Show();
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      // Showing without activation is needed only when the window comes onto the screen; one
      // already shown takes the plain path.
      if (top != nullptr && !top->IsShown()) {
        top->ShowWithoutActivating();
      } else {
        wx->Show();
      }
      break;
    default:
      wx->Show();
      break;
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
  if (!IsLive(m_hWnd)) return FALSE;
  // A window is visible only if it and its ancestors are shown. The climb ends at the first
  // top-level window, so a dialog counts as visible even when the frame that owns it is hidden.
  for (wxWindow* w = m_hWnd->window; w != nullptr; w = w->GetParent()) {
    if (!w->IsShown()) return FALSE;
    if (w->IsTopLevel()) break;
  }
  return TRUE;
}

// Returns whether the window was disabled before, which lets a caller restore the earlier state.
BOOL CWnd::EnableWindow(BOOL enable) {
  if (!IsLive(m_hWnd)) return FALSE;
  wxWindow* wx = m_hWnd->window;
  const BOOL wasDisabled = wx->IsThisEnabled() ? FALSE : TRUE;
  // The two flags are opposites, so equal values mean there is something to do: enabling (1) a
  // disabled window (1), or disabling (0) an enabled one (0). Otherwise neither message nor
  // repaint follows.
  if (bool(enable) == bool(wasDisabled)) {
    wx->Enable(enable != FALSE);
    ::SendMessage(m_hWnd, WM_ENABLE, enable, 0);
    // A program-drawn window has to repaint itself to look enabled or disabled. The WM_ENABLE
    // handler may have ended it, hence the new test.
    if (IsLive(m_hWnd) && m_hWnd->kind == vx::ui::WindowKind::kDrawn) Invalidate(FALSE);
  }
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
  // Only the window's own flag counts; a disabled parent does not make it report FALSE.
  return IsLive(m_hWnd) && m_hWnd->window->IsThisEnabled() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
  auto* top = IsLive(m_hWnd) ? dynamic_cast<wxTopLevelWindow*>(m_hWnd->window) : nullptr;
  return top != nullptr && top->IsIconized() ? TRUE : FALSE;
}

BOOL CWnd::IsZoomed() const {
  auto* top = IsLive(m_hWnd) ? dynamic_cast<wxTopLevelWindow*>(m_hWnd->window) : nullptr;
  return top != nullptr && top->IsMaximized() ? TRUE : FALSE;
}

// The position is in screen coordinates for a top-level window and in the Win32 parent's client
// coordinates for others.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  if (!IsLive(m_hWnd)) return;
  wxWindow* wx = m_hWnd->window;
  // A child frame is placed by its tab.
  if (dynamic_cast<wxMDIChildFrame*>(wx) != nullptr) return;
  wxPoint position(x, y);
  if (!wx->IsTopLevel()) {
    // From the Win32 parent's client area into the wx parent's (a dialog's controls may sit on
    // panels of its layout), by the windows' own positions: screen coordinates are only known
    // once the top-level window is on the screen, and layouts happen before.
    if (HWND parent = vx::ui::ParentOf(m_hWnd))
      position -= vx::ui::ClientOriginIn(wx->GetParent(), parent->window);
  }
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(wx)) {
    // The program's own sizes win over a template layout's minimum (a dialog that folds part of
    // itself away).
    const wxSize minimum = top->GetMinSize();
    // Each direction is lowered on its own and never raised: a minimum of 300 by 200 with a wanted
    // size of 250 by 400 becomes 250 by 200. An unset minimum of -1 stays as it is for ordinary
    // sizes.
    const wxSize lowered(std::min(minimum.x, width), std::min(minimum.y, height));
    if (lowered != minimum) top->SetMinSize(lowered);
  }
  // wxWidgets normally takes -1 to mean "leave unchanged"; the flag makes a coordinate of -1 a
  // real position.
  wx->SetSize(position.x, position.y, width, height, wxSIZE_ALLOW_MINUS_ONE);
  if (repaint) Invalidate(TRUE);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
  MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// Starts from the present rectangle and replaces only the parts the flags allow, then hands the
// whole to MoveWindow.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
  if (!IsLive(m_hWnd)) return FALSE;
  CRect rect;
  wxWindow* wx = m_hWnd->window;
  if (wx->IsTopLevel()) {
    GetWindowRect(&rect);
  } else {
    // The rectangle in the Win32 parent's client coordinates, without the screen.
    const wxRect place = wx->GetRect();
    // Adds the same offset that MoveWindow subtracts, so a call that only resizes leaves the
    // window where it is, even when it sits on a layout panel.
    wxPoint origin = place.GetPosition();
    if (HWND parent = vx::ui::ParentOf(m_hWnd))
      origin += vx::ui::ClientOriginIn(wx->GetParent(), parent->window);
    rect = CRect(origin.x, origin.y, origin.x + place.width, origin.y + place.height);
  }
  // The move comes first and keeps the size, because the new right and bottom are counted from the
  // moved corner. From (10, 10, 110, 60), moving to (30, 20) gives (30, 20, 130, 70), and a size
  // of 50 by 40 then gives (30, 20, 80, 60).
  if ((flags & SWP_NOMOVE) == 0) rect.OffsetRect(x - rect.left, y - rect.top);
  if ((flags & SWP_NOSIZE) == 0) {
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
  }
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    MoveWindow(&rect, (flags & SWP_NOREDRAW) == 0);
  if (insertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST) || (flags & SWP_NOZORDER) == 0)
    m_hWnd->window->Raise();
  // Showing comes after placing, so a hidden window appears at its new position and does not jump
  // there.
  if (flags & SWP_SHOWWINDOW) ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  return TRUE;
}

void CWnd::GetWindowRect(RECT* rect) const {
  *rect = RECT{};
  if (!IsLive(m_hWnd)) return;
  wxWindow* wx = m_hWnd->window;
  // A top-level window's position is a screen position; wxWidgets reads it from the desktop
  // only once the window has been shown.
  wxRect r = wx->GetRect();
  // A child's wx rectangle is relative to its wx parent, so adding the screen origin of that
  // parent's client area gives screen coordinates.
  if (!wx->IsTopLevel()) {
    r.SetPosition(r.GetPosition() + vx::ui::ClientScreenOrigin(wx->GetParent()));
  } else if (vx::ui::OnScreen(wx)) {
    r = wx->GetScreenRect();
  }
  *rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

void CWnd::GetClientRect(RECT* rect) const {
  *rect = RECT{};
  if (!IsLive(m_hWnd)) return;
  const wxSize size = m_hWnd->window->GetClientSize();
  *rect = RECT{0, 0, size.x, size.y};
}

// For a dead window the point is left unchanged, without any sign of failure to the caller.
void CWnd::ClientToScreen(POINT* point) const {
  if (!IsLive(m_hWnd)) return;
  const wxPoint origin = vx::ui::ClientScreenOrigin(m_hWnd->window);
  *point = POINT{point->x + origin.x, point->y + origin.y};
}

void CWnd::ClientToScreen(RECT* rect) const {
  // Both corners are shifted by the same origin, so the size of the rectangle stays the same.
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(POINT* point) const {
  if (!IsLive(m_hWnd)) return;
  const wxPoint origin = vx::ui::ClientScreenOrigin(m_hWnd->window);
  *point = POINT{point->x - origin.x, point->y - origin.y};
}

void CWnd::ScreenToClient(RECT* rect) const {
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

// Goes by way of screen coordinates; a null target leaves the result in them. With client origins
// at (100, 50) here and (30, 20) in the target, the point (5, 5) becomes (105, 55) and then (75,
// 35).
void CWnd::MapWindowPoints(CWnd* to, RECT* rect) const {
  ClientToScreen(rect);
  if (to != nullptr) to->ScreenToClient(rect);
}

void CWnd::MapWindowPoints(CWnd* to, POINT* points, UINT count) const {
  for (UINT k = 0; k < count; ++k) {
    ClientToScreen(&points[k]);
    if (to != nullptr) to->ScreenToClient(&points[k]);
  }
}

void CWnd::CenterWindow(CWnd* alternate) {
  if (!IsLive(m_hWnd)) return;
  wxWindow* wx = m_hWnd->window;
  wxWindow* over =
      alternate != nullptr && alternate->IsWindow() ? alternate->m_hWnd->window : wx->GetParent();
  // A hidden window gives no useful place to centre over, so a top-level window then goes to the
  // middle of the screen and a child stays put. Over an area at (100, 100) of 400 by 300, a dialog
  // of 200 by 100 lands at (200, 200).
  if (over != nullptr && over->IsShown()) {
    const wxRect area = over->GetScreenRect();
    const wxSize size = wx->GetSize();
    wx->Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
  } else if (auto* top = wx->IsTopLevel() ? dynamic_cast<wxTopLevelWindow*>(wx) : nullptr) {
    top->CentreOnScreen();
  }
}

void CWnd::BringWindowToTop() {
  if (IsLive(m_hWnd)) m_hWnd->window->Raise();
}

void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
  if (!IsLive(m_hWnd)) return;
  wxWindow* wx = m_hWnd->window;
  // Controls that wxWidgets draws keep their own update region; the bookkeeping below serves only
  // windows painted by the program.
  if (m_hWnd->kind != vx::ui::WindowKind::kDrawn) {
    if (rect != nullptr) {
      const wxRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
      wx->RefreshRect(r, erase != FALSE);
    } else {
      wx->Refresh(erase != FALSE);
    }
    return;
  }
  const wxSize size = wx->GetClientSize();
  CRect area(0, 0, size.x, size.y);
  // Clipping to the client area means that a rectangle wholly outside it causes no paint at all.
  if (rect != nullptr) area.IntersectRect(area, *rect);
  if (area.IsRectEmpty()) return;
  if (m_hWnd->invalidEmpty) {
    m_hWnd->invalid = area;
  } else {
    CRect joined;
    // Only one rectangle is kept, so two separate areas grow into their bounding box: (0, 0, 10,
    // 10) and (50, 50, 60, 60) become (0, 0, 60, 60), including the space between them.
    joined.UnionRect(m_hWnd->invalid, area);
    m_hWnd->invalid = joined;
  }
  m_hWnd->invalidEmpty = false;
  // A request to erase sticks: a later call with FALSE does not withdraw it while the area is
  // still waiting to be painted.
  m_hWnd->eraseRequested = m_hWnd->eraseRequested || erase != FALSE;
  // wx is told not to erase because the wish is already recorded in eraseRequested.
  wx->RefreshRect(wxRect(area.left, area.top, area.Width(), area.Height()), false);
}

void CWnd::ValidateRect(const RECT* rect) {
  if (!IsLive(m_hWnd)) return;
  const CRect invalid(m_hWnd->invalid);
  CRect common;
  // With a single rectangle stored, a part cannot be cut out of it, so it is cleared only when
  // covered entirely. For an invalid area of (10, 10, 50, 50), validating (0, 0, 100, 100) clears
  // it and validating (10, 10, 50, 30) changes nothing.
  if (rect == nullptr || (common.IntersectRect(invalid, *rect) && common == invalid)) {
    m_hWnd->invalidEmpty = true;
    m_hWnd->eraseRequested = false;
  }
}

void CWnd::UpdateWindow() {
  if (!IsLive(m_hWnd)) return;
  if (m_hWnd->kind == vx::ui::WindowKind::kDrawn) {
    vx::ui::PaintNow(m_hWnd);
  } else {
    m_hWnd->window->Update();
  }
}

BOOL CWnd::RedrawWindow(const RECT* rect, void* region, UINT flags) {
  (void)region;
  if (!IsLive(m_hWnd)) return FALSE;
  // The order matters: areas are marked first and painted last, so RDW_INVALIDATE together with
  // RDW_UPDATENOW paints the new area before the call returns.
  if (flags & RDW_INVALIDATE) InvalidateRect(rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) ValidateRect(rect);
  if (flags & RDW_UPDATENOW) UpdateWindow();
  return TRUE;
}

// The context is allocated here and freed by ReleaseDC, so each successful call needs exactly one
// ReleaseDC.
CDC* CWnd::GetDC() { return IsLive(m_hWnd) ? new CClientDC(this) : nullptr; }

int CWnd::ReleaseDC(CDC* dc) {
  delete dc;
  return dc != nullptr ? 1 : 0;
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is copied because a handler may delete this object; after OnWndMsg no member may be
  // touched until the handle has proved live and still linked to it.
  HWND h = m_hWnd;
  CurrentMessages().push_back(CurrentMessage{this, message, wParam, lParam});
  LRESULT result = 0;
  const BOOL handled = OnWndMsg(message, wParam, lParam, &result);
  // A handler may have destroyed the window, and with it this object.
  if (!handled && IsLive(h)) {
    // If the object was detached during the handler, or is only a temporary wrapper, the class
    // procedure is called through the handle and not through this object.
    if (h->cwnd == this) {
      result = DefWindowProc(message, wParam, lParam);
    } else {
      result = h->classProc(h, message, wParam, lParam);
    }
  }
  // Must match the push above; a leftover entry would make Default() in an outer handler repeat
  // the wrong message.
  CurrentMessages().pop_back();
  return result;
}

// Searches from the innermost message outwards for one that belongs to this window, passing over
// messages being handled by others. The original parameters are used again, whatever the handler
// did with its own copies. Outside a message it returns 0.
LRESULT CWnd::Default() {
  for (auto it = CurrentMessages().rbegin(); it != CurrentMessages().rend(); ++it)
    if (it->window == this) return DefWindowProc(it->message, it->wParam, it->lParam);
  return 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(m_hWnd)) return 0;
  // Calls the class procedure directly and not the message map, so a handler that calls Default()
  // is not entered again by this step.
  return m_hWnd->classProc(m_hWnd, message, wParam, lParam);
}

// Commands and notices have their own routes; other messages look in the message map, and only
// without an entry there are owner-drawing messages offered to the control. FALSE sends the
// message on to default handling in WindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) {
        *result = 0;
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      // The answer is collected in a local, so the caller's result changes only when the notice
      // was handled.
      LRESULT answer = 0;
      if (OnNotify(wParam, lParam, &answer)) {
        *result = answer;
        return TRUE;
      }
      return FALSE;
    }
    default:
      break;
  }
  if (const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, 0, 0)) {
    vx::ui::MessageCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    // An entry that declines ends the search: the message goes to default handling and is not
    // offered to the control below.
    if (entry->pfn(this, call)) {
      *result = call.result;
      return TRUE;
    }
    return FALSE;
  }
  // Owner drawing goes back to the control that asked for it.
  HWND control = nullptr;
  if (message == WM_DRAWITEM) {
    control = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
  } else if (message == WM_DELETEITEM) {
    control = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem;
  } else if (message == WM_MEASUREITEM) {
    // WM_MEASUREITEM carries no window handle, only a control id, so the control is looked up
    // among the direct children.
    GetDlgItem(int(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID), &control);
  }
  if (control != nullptr && ReflectChildNotify(control, message, wParam, lParam, result))
    return TRUE;
  return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the id and the high word the notification code: 0x000103E9 is code 1 from
  // control 1001. lParam is null when no control sent the command.
  const UINT id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  // Only the control's own parent reflects: a dialog bar passes its controls' commands and
  // notices on to its frame, which must not hand them back to the control a second time.
  if (control != nullptr && ::GetParent(control) == m_hWnd &&
      ReflectChildNotify(control, WM_COMMAND, wParam, lParam, nullptr))
    return TRUE;
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  (void)wParam;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header == nullptr) return FALSE;
  if (header->hwndFrom != nullptr && ::GetParent(header->hwndFrom) == m_hWnd &&
      ReflectChildNotify(header->hwndFrom, WM_NOTIFY, wParam, lParam, result))
    return TRUE;
  // The control had the first chance; now this window's map is searched by code and sender id. The
  // handler writes its answer through notifyResult, straight into the caller's result.
  const AFX_MSGMAP_ENTRY* entry =
      FindEntry(GetMessageMap(), WM_NOTIFY, header->code, UINT(header->idFrom));
  if (entry == nullptr) return FALSE;
  vx::ui::MessageCall call;
  call.message = WM_NOTIFY;
  call.wParam = wParam;
  call.lParam = lParam;
  call.id = UINT(header->idFrom);
  call.extra = header;
  call.notifyResult = result;
  return entry->pfn(this, call) ? TRUE : FALSE;
}

BOOL CWnd::ReflectChildNotify(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* result) {
  // Only an attached object can have handlers of its own, so a control without one is passed over
  // and the parent goes on as if nothing was reflected.
  CWnd* child = FromHandlePermanent(control);
  if (child == nullptr) return FALSE;
  // OnCommand passes no result, yet OnChildNotify and the handlers write through the pointer, so
  // they are given a throwaway place.
  LRESULT ignored = 0;
  return child->OnChildNotify(message, wParam, lParam, result != nullptr ? result : &ignored);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      return HandleReflected(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), wParam, lParam, result);
    case WM_NOTIFY:
      return HandleReflected(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->code,
                             wParam, lParam, result);
    case WM_DRAWITEM:
      // A plain CWnd draws nothing, so claiming the item as handled would be wrong. A derived
      // class is taken to handle it, and TRUE is answered even if it did not override DrawItem.
      if (GetRuntimeClass() == RUNTIME_CLASS(CWnd)) return FALSE;
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      if (GetRuntimeClass() == RUNTIME_CLASS(CWnd)) return FALSE;
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_DELETEITEM:
      if (GetRuntimeClass() == RUNTIME_CLASS(CWnd)) return FALSE;
      DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    default:
      return FALSE;
  }
}

// Reflected messages have numbers of their own, shifted by WM_REFLECT_BASE, so a control's map can
// tell its own notices from those of its children. The id is 0 because the control itself is the
// sender.
BOOL CWnd::HandleReflected(UINT message, UINT code, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, code, 0);
  if (entry == nullptr) return FALSE;
  vx::ui::MessageCall call;
  call.message = message;
  call.wParam = wParam;
  call.lParam = lParam;
  if (message == WM_REFLECT_BASE + WM_NOTIFY) call.extra = reinterpret_cast<NMHDR*>(lParam);
  call.notifyResult = result;
  return entry->pfn(this, call) ? TRUE : FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG* message) {
  (void)message;
  return FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& create) {
  (void)create;
  return TRUE;
}

void CWnd::CalcWindowRect(RECT* rect, UINT adjust) {
  (void)rect;
  (void)adjust;
}

void CWnd::DrawItem(LPDRAWITEMSTRUCT drawItem) { (void)drawItem; }
void CWnd::MeasureItem(LPMEASUREITEMSTRUCT measureItem) { (void)measureItem; }
void CWnd::DeleteItem(LPDELETEITEMSTRUCT deleteItem) { (void)deleteItem; }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void* unused) {
  (void)unused;
  return vx::ui::StartTimer(m_hWnd, id, elapse);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return vx::ui::StopTimer(m_hWnd, id) ? TRUE : FALSE; }

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(
      ::SendMessage(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, LPARAM(icon)));
}

HICON CWnd::GetIcon(BOOL big) const {
  return reinterpret_cast<HICON>(::SendMessage(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  if (!IsLive(m_hWnd)) return FALSE;
  // One exchange object carries the direction and the outcome through the DoDataExchange override:
  // TRUE reads the controls into the members, FALSE fills the controls. A failed field is
  // remembered there and makes the result FALSE.
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return exchange.HasFailed() ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange* exchange) { (void)exchange; }

void CWnd::DragAcceptFiles(BOOL accept) { vx::ui::AcceptDroppedFiles(m_hWnd, accept != FALSE); }

// This and the handlers below pass the current message on through Default(), which uses the
// original parameters, so an override that calls its base with changed arguments does not alter
// what the class procedure receives. A result of -1 here makes CreateWindowOfClass give up the
// window.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
  Default();
  // Temporary wrappers and objects already detached stop here, so PostNcDestroy runs only for the
  // object that was attached.
  if (!IsLive(m_hWnd) || m_hWnd->cwnd != this) return;
  HWND h = m_hWnd;
  // Both links are cut before PostNcDestroy, which comes last because an override may delete the
  // object; its destructor then finds no window left to destroy.
  h->cwnd = nullptr;
  m_hWnd = nullptr;
  PostNcDestroy();
}
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return BOOL(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
