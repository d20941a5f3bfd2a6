#include "platform/ui/WindowSystem.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WindowDC.h"

namespace vx::ui {
namespace {

std::unordered_map<const wxWindow*, HWND>& Handles() {
  static std::unordered_map<const wxWindow*, HWND> handles;
  return handles;
}
std::unordered_set<HWND>& LiveHandles() {
  static std::unordered_set<HWND> live;
  return live;
}

// The wx windows whose events are being handled now: such a window is not deleted while its
// handler runs, but afterwards.
std::vector<wxWindow*>& BusyWindows() {
  static std::vector<wxWindow*> busy;
  return busy;
}
std::vector<wxWeakRef<wxWindow>>& PendingDeletes() {
  static std::vector<wxWeakRef<wxWindow>> pending;
  return pending;
}

bool IsBusy(const wxWindow* window) {
  for (const wxWindow* busy : BusyWindows())
    for (const wxWindow* w = busy; w != nullptr; w = w->GetParent())
      if (w == window) return true;
  return false;
}

KeyRouting* g_keyRouting = nullptr;
HWND g_focus = nullptr;
HWND g_paintEvent = nullptr;
bool g_keys[256] = {};

void NoteInput(UINT message, WPARAM wParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    if (wParam < 256) g_keys[wParam] = message == WM_KEYDOWN;
  } else if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) {
    g_keys[VK_SHIFT] = (wParam & MK_SHIFT) != 0;
    g_keys[VK_CONTROL] = (wParam & MK_CONTROL) != 0;
    g_keys[VK_LBUTTON] = (wParam & MK_LBUTTON) != 0;
    g_keys[VK_RBUTTON] = (wParam & MK_RBUTTON) != 0;
  }
}
HWND g_capture = nullptr;
wxSetCursorEvent* g_setCursorEvent = nullptr;

UINT KeyFromWx(int code) {
  if (code >= 'A' && code <= 'Z') return UINT(code);
  if (code >= 'a' && code <= 'z') return UINT(code - 'a' + 'A');
  if (code >= '0' && code <= '9') return UINT(code);
  if (code >= WXK_F1 && code <= WXK_F24) return UINT(VK_F1 + (code - WXK_F1));
  if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return UINT(0x60 + (code - WXK_NUMPAD0));
  switch (code) {
    case WXK_BACK:
      return VK_BACK;
    case WXK_TAB:
      return VK_TAB;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return VK_RETURN;
    case WXK_ESCAPE:
      return VK_ESCAPE;
    case WXK_SPACE:
      return VK_SPACE;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      return VK_DELETE;
    case WXK_INSERT:
      return VK_INSERT;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      return VK_HOME;
    case WXK_END:
    case WXK_NUMPAD_END:
      return VK_END;
    case WXK_PAGEUP:
      return VK_PRIOR;
    case WXK_PAGEDOWN:
      return VK_NEXT;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      return VK_LEFT;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      return VK_RIGHT;
    case WXK_UP:
    case WXK_NUMPAD_UP:
      return VK_UP;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      return VK_DOWN;
    case WXK_SHIFT:
      return VK_SHIFT;
    case WXK_CONTROL:
      return VK_CONTROL;
    case WXK_ALT:
      return VK_MENU;
    case ',':
      return 0xBC;
    case '-':
      return 0xBD;
    case '.':
      return 0xBE;
    default:
      return 0;
  }
}

UINT MouseFlags(const wxMouseState& state) {
  UINT flags = 0;
  if (state.LeftIsDown()) flags |= MK_LBUTTON;
  if (state.RightIsDown()) flags |= MK_RBUTTON;
  if (state.MiddleIsDown()) flags |= MK_MBUTTON;
  if (state.ShiftDown()) flags |= MK_SHIFT;
  if (state.ControlDown()) flags |= MK_CONTROL;
  return flags;
}

void BindMouse(wxWindow* window) {
  auto mouse = [window](UINT message) {
    return [window, message](wxMouseEvent& event) {
      HWND h = HandleOf(window);
      if (h == nullptr) return event.Skip();
      UINT m = message;
      // Windows of registered classes get double clicks only when their class asks for them.
      if (h->registeredClass && (h->classStyle & CS_DBLCLKS) == 0) {
        if (m == WM_LBUTTONDBLCLK) m = WM_LBUTTONDOWN;
        if (m == WM_RBUTTONDBLCLK) m = WM_RBUTTONDOWN;
      }
      DeliverEvent(h, event, m, MouseFlags(event), MAKELPARAM(event.GetX(), event.GetY()));
    };
  };
  window->Bind(wxEVT_LEFT_DOWN, mouse(WM_LBUTTONDOWN));
  window->Bind(wxEVT_LEFT_UP, mouse(WM_LBUTTONUP));
  window->Bind(wxEVT_LEFT_DCLICK, mouse(WM_LBUTTONDBLCLK));
  window->Bind(wxEVT_RIGHT_DOWN, mouse(WM_RBUTTONDOWN));
  window->Bind(wxEVT_RIGHT_UP, mouse(WM_RBUTTONUP));
  window->Bind(wxEVT_RIGHT_DCLICK, mouse(WM_RBUTTONDBLCLK));
  window->Bind(wxEVT_MIDDLE_DOWN, mouse(WM_MBUTTONDOWN));
  window->Bind(wxEVT_MIDDLE_UP, mouse(WM_MBUTTONUP));
  window->Bind(wxEVT_MOTION, mouse(WM_MOUSEMOVE));
  window->Bind(wxEVT_MOUSEWHEEL, [window](wxMouseEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr) return event.Skip();
    const wxPoint p = window->ClientToScreen(event.GetPosition());
    const int delta = event.GetWheelRotation() * 120 / std::max(1, event.GetWheelDelta());
    DeliverEvent(h, event, WM_MOUSEWHEEL, MAKEWPARAM(MouseFlags(event), uint32_t(delta)),
                 MAKELPARAM(p.x, p.y));
  });
  window->Bind(wxEVT_SET_CURSOR, [window](wxSetCursorEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr) return event.Skip();
    wxSetCursorEvent* previous = g_setCursorEvent;
    g_setCursorEvent = &event;
    DeliverEvent(h, event, WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    g_setCursorEvent = previous;
  });
  window->Bind(wxEVT_MOUSE_CAPTURE_LOST, [window](wxMouseCaptureLostEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr) return;
    DeliverEvent(h, event, WM_CAPTURECHANGED, 0, 0);
    event.Skip(false);
  });
}

void BindKeyboard(wxWindow* window) {
  auto key = [window](UINT message) {
    return [window, message](wxKeyEvent& event) {
      HWND h = HandleOf(window);
      const UINT vk = KeyFromWx(event.GetKeyCode());
      if (h == nullptr || vk == 0) return event.Skip();
      const LPARAM flags = message == WM_KEYUP ? LPARAM(int32_t(0xC0000001)) : LPARAM(1);
      DeliverEvent(h, event, message, vk, flags);
    };
  };
  window->Bind(wxEVT_KEY_DOWN, key(WM_KEYDOWN));
  window->Bind(wxEVT_KEY_UP, key(WM_KEYUP));
  window->Bind(wxEVT_CHAR, [window](wxKeyEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr) return event.Skip();
    UINT c = 0;
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
      c = VK_RETURN;
    } else if (code == WXK_ESCAPE || code == WXK_BACK || code == WXK_TAB) {
      c = UINT(code);
    } else if (event.ControlDown() && code >= 1 && code <= 26) {
      c = UINT(code);
    } else if (event.GetUnicodeKey() != WXK_NONE) {
      const std::string bytes = FromWx(wxString(wxUniChar(event.GetUnicodeKey())));
      c = bytes.empty() ? 0 : uint8_t(bytes[0]);
    }
    if (c == 0) return event.Skip();
    DeliverEvent(h, event, WM_CHAR, c, 1);
  });
  // The program's focus follows the desktop's when the user moves it; SetFocus moves both.
  window->Bind(wxEVT_SET_FOCUS, [window](wxFocusEvent& event) {
    event.Skip();
    HWND h = HandleOf(window);
    if (h != nullptr && g_focus != h) MoveFocus(h);
  });
  window->Bind(wxEVT_KILL_FOCUS, [window](wxFocusEvent& event) {
    event.Skip();
    HWND h = HandleOf(window);
    if (h == nullptr || g_focus != h) return;
    // Focus going to another window of the program moves with that window's event.
    if (HandleOrAncestor(event.GetWindow()) != nullptr) return;
    MoveFocus(nullptr);
  });
  window->Bind(wxEVT_CONTEXT_MENU, [window](wxContextMenuEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr) return event.Skip();
    const wxPoint p = event.GetPosition();
    DeliverEvent(h, event, WM_CONTEXTMENU, WPARAM(h), MAKELPARAM(p.x, p.y));
  });
}

void BindDrawn(wxWindow* window) {
  window->SetBackgroundStyle(wxBG_STYLE_PAINT);
  window->Bind(wxEVT_PAINT, [window](wxPaintEvent&) {
    wxPaintDC dc(window);
    HWND h = HandleOf(window);
    if (h == nullptr) return;
    // GTK draws a window's parents too when the window is invalid (the parents' pictures lie
    // under it); the parts of a picture that children cover are theirs to show.
    wxRegion region = window->GetUpdateRegion();
    if (region.IsEmpty()) region = wxRegion(wxRect(window->GetClientSize()));
    for (wxWindow* child : window->GetChildren())
      if (!child->IsTopLevel() && child->IsShown()) region.Subtract(child->GetRect());
    if (!h->keepsPicture) {
      // Nothing to show from before: what the screen needs is painted now.
      if (region.IsEmpty()) return;
      const wxRect box = region.GetBox();
      h->paintArea = RECT{box.x, box.y, box.GetRight() + 1, box.GetBottom() + 1};
      h->invalidEmpty = false;
      g_paintEvent = h;
      Deliver(h, WM_PAINT, 0, 0);
      g_paintEvent = nullptr;
      if (!IsLive(h) || h->paintBitmap == nullptr) return;
      for (wxRegionIterator part(region); part; ++part) {
        const wxRect r = part.GetRect();
        BlitToWx(h->paintBitmap,
                 RECT{r.x - box.x, r.y - box.y, r.GetRight() + 1 - box.x, r.GetBottom() + 1 - box.y},
                 dc, r.x, r.y);
      }
      FreePaintPicture(h);
      ++h->picturesShown;
      return;
    }
    g_paintEvent = h;
    if (!h->invalidEmpty) Deliver(h, WM_PAINT, 0, 0);
    g_paintEvent = nullptr;
    if (!IsLive(h) || h->backingBitmap == nullptr) return;
    if (region.IsEmpty()) return;
    const int s = h->pictureScale;
    for (wxRegionIterator part(region); part; ++part) {
      const wxRect box = part.GetRect();
      BlitToWx(h->backingBitmap,
               RECT{box.x * s, box.y * s, (box.GetRight() + 1) * s, (box.GetBottom() + 1) * s}, dc,
               box.x, box.y, s);
    }
    ++h->picturesShown;
  });
  window->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  window->Bind(wxEVT_SIZE, [window](wxSizeEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr) return event.Skip();
    const wxSize size = window->GetClientSize();
    InvalidateWhole(h, true);
    window->Refresh(false);
    DeliverEvent(h, event, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.x, size.y));
  });
  struct ScrollKind {
    wxEventTypeTag<wxScrollWinEvent> type;
    UINT code;
  };
  const ScrollKind kinds[] = {
      {wxEVT_SCROLLWIN_LINEUP, SB_LINEUP},
      {wxEVT_SCROLLWIN_LINEDOWN, SB_LINEDOWN},
      {wxEVT_SCROLLWIN_PAGEUP, SB_PAGEUP},
      {wxEVT_SCROLLWIN_PAGEDOWN, SB_PAGEDOWN},
      {wxEVT_SCROLLWIN_THUMBTRACK, SB_THUMBTRACK},
      {wxEVT_SCROLLWIN_THUMBRELEASE, SB_THUMBPOSITION},
      {wxEVT_SCROLLWIN_TOP, SB_TOP},
      {wxEVT_SCROLLWIN_BOTTOM, SB_BOTTOM},
  };
  for (const ScrollKind& kind : kinds) {
    window->Bind(kind.type, [window, kind](wxScrollWinEvent& event) {
      HWND h = HandleOf(window);
      if (h == nullptr) return event.Skip();
      const UINT message = event.GetOrientation() == wxVERTICAL ? WM_VSCROLL : WM_HSCROLL;
      DeliverEvent(h, event, message, MAKEWPARAM(kind.code, uint32_t(event.GetPosition())), 0);
      if (kind.code == SB_THUMBPOSITION && IsLive(h))
        Deliver(h, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    });
  }
}

// The keyboard of a top-level window: a key goes first through PreTranslateMessage of the
// focused window and its ancestors (a dialog's does the dialog keyboard); unless one of them
// took it, it reaches the focused window.
void RouteKey(wxWindow* top, wxKeyEvent& event) {
  HWND topHandle = HandleOf(top);
  const UINT vk = KeyFromWx(event.GetKeyCode());
  if (topHandle == nullptr || vk == 0) return event.Skip();
  HWND focus = FocusWindow();
  if (focus == nullptr || wxGetTopLevelParent(focus->window) != top)
    focus = HandleOrAncestor(wxWindow::FindFocus());
  if (focus == nullptr || wxGetTopLevelParent(focus->window) != top) focus = topHandle;
  // The modifiers of the key itself: the Ctrl or Shift key's own press may have gone to a window
  // of the toolkit's that is not the program's, so that no message noted it.
  g_keys[VK_CONTROL] = event.ControlDown();
  g_keys[VK_SHIFT] = event.ShiftDown();
  KeyRouting routing;
  routing.message.hwnd = focus;
  routing.message.message = WM_KEYDOWN;
  routing.message.wParam = vk;
  routing.message.lParam = 1;
  KeyRouting* previous = CurrentKeyRouting();
  SetCurrentKeyRouting(&routing);
  bool handled = false;
  for (HWND h = focus; h != nullptr && !handled; h = h == topHandle ? nullptr : ParentOf(h)) {
    if (!IsLive(h)) break;
    if (h->cwnd != nullptr && h->cwnd->PreTranslateMessage(&routing.message)) handled = true;
  }
  SetCurrentKeyRouting(previous);
  event.Skip(!handled || routing.dispatched);
}

void BindFrame(wxWindow* window) {
  window->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& event) {
    if (!window->IsTopLevel()) return event.Skip();
    RouteKey(window, event);
  });
  window->Bind(wxEVT_SIZE, [window](wxSizeEvent& event) {
    HWND h = HandleOf(window);
    // wxWidgets lays out a window's sizer here, and stretches the only child of a window
    // without one over the client area, which windows of the program never expect.
    if (window->GetSizer() != nullptr || h == nullptr) event.Skip();
    if (h == nullptr) return;
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    const UINT type = top != nullptr && top->IsIconized()    ? SIZE_MINIMIZED
                      : top != nullptr && top->IsMaximized() ? SIZE_MAXIMIZED
                                                             : SIZE_RESTORED;
    const wxSize size = window->GetClientSize();
    Deliver(h, WM_SIZE, type, MAKELPARAM(size.x, size.y));
  });
  window->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr) return event.Skip();
    Deliver(h, WM_CLOSE, 0, 0);
    // WM_CLOSE decides: its default destroys the window, a handler may keep it.
    if (HandleOf(window) != nullptr && event.CanVeto()) event.Veto();
  });
  // Frames and dialogs that paint (the About dialog's pictures) are drawn like drawn windows;
  // the others keep the desktop theme's background.
  window->Bind(wxEVT_PAINT, [window](wxPaintEvent& event) {
    HWND h = HandleOf(window);
    if (h == nullptr || h->cwnd == nullptr ||
        CCmdTarget::FindEntry(h->cwnd->GetMessageMap(), WM_PAINT, 0, 0) == nullptr)
      return event.Skip();
    wxPaintDC dc(window);
    InvalidateWhole(h, true);
    g_paintEvent = h;
    Deliver(h, WM_PAINT, 0, 0);
    g_paintEvent = nullptr;
    if (!IsLive(h) || h->backingBitmap == nullptr) return;
    const wxSize size = window->GetClientSize();
    BlitToWx(h->backingBitmap, RECT{0, 0, size.x, size.y}, dc, 0, 0);
    ++h->picturesShown;
  });
}

// The handles of `window`'s subtree in pre-order (the window first).
void CollectSubtree(wxWindow* window, std::vector<HWND>& out) {
  if (HWND h = HandleOf(window)) out.push_back(h);
  for (wxWindow* child : window->GetChildren()) CollectSubtree(child, out);
}

// Ends a picture: its device context gets back the bitmap it started with, and both go.
void FreePicture(HDC& dc, HBITMAP& bitmap, HBITMAP& previous) {
  if (dc == nullptr) return;
  vx::platform::SelectObject(dc, previous);
  vx::platform::DeleteObject(bitmap);
  vx::platform::DeleteDC(dc);
  dc = nullptr;
  bitmap = nullptr;
  previous = nullptr;
}

void FreeBacking(HWND h) {
  FreePaintPicture(h);
  FreePicture(h->backingDC, h->backingBitmap, h->backingPrevious);
}

// Code page 1252 characters 0x80 to 0x9F; the five unassigned ones keep their code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsValidUtf8(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    int follow = 0;
    if (*p < 0x80) {
      follow = 0;
    } else if ((*p & 0xE0) == 0xC0 && *p >= 0xC2) {
      follow = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      follow = 2;
    } else if ((*p & 0xF8) == 0xF0 && *p <= 0xF4) {
      follow = 3;
    } else {
      return false;
    }
    ++p;
    for (int k = 0; k < follow; ++k, ++p)
      if ((*p & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

HWND CreateHandle(wxWindow* window, WindowKind kind, WNDPROC classProc, const char* className,
                  DWORD style, DWORD exStyle, int id) {
  assert(window != nullptr && HandleOf(window) == nullptr);
  auto* h = new HWND__;
  h->window = window;
  h->kind = kind;
  h->classProc = classProc != nullptr ? classProc : NativeProc;
  h->className = className != nullptr ? className : "";
  h->style = style;
  h->exStyle = exStyle;
  h->id = id;
  Handles()[window] = h;
  LiveHandles().insert(h);
  BindMouse(window);
  BindKeyboard(window);
  window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() != window) return;
    if (HWND handle = HandleOf(window)) DestroyHandle(handle);
  });
  if (kind == WindowKind::kDrawn) {
    BindDrawn(window);
    InvalidateWhole(h, true);
  } else if (kind == WindowKind::kFrame) {
    BindFrame(window);
  }
  return h;
}

HWND HandleOf(const wxWindow* window) {
  if (window == nullptr) return nullptr;
  auto it = Handles().find(window);
  return it != Handles().end() ? it->second : nullptr;
}

HWND HandleOrAncestor(const wxWindow* window) {
  for (const wxWindow* w = window; w != nullptr; w = w->GetParent())
    if (HWND h = HandleOf(w)) return h;
  return nullptr;
}

bool IsLive(HWND window) {
  return window != nullptr && LiveHandles().count(window) != 0 && !window->dead;
}

HWND ParentOf(HWND window) {
  if (!IsLive(window) || window->window->IsTopLevel()) return nullptr;
  return HandleOrAncestor(window->window->GetParent());
}

wxPoint ClientOriginIn(const wxWindow* window, const wxWindow* ancestor) {
  wxPoint origin(0, 0);
  for (const wxWindow* w = window; w != nullptr && w != ancestor && !w->IsTopLevel();
       w = w->GetParent())
    origin += w->GetPosition() + w->GetClientAreaOrigin();
  return origin;
}

bool OnScreen(const wxWindow* window) {
  // wxWidgets maps to the screen only through the GDK windows of the window's widgets.
  GtkWidget* widget = const_cast<wxWindow*>(window)->GetHandle();
  return widget != nullptr && gtk_widget_get_window(widget) != nullptr &&
         window->GTKGetDrawingWindow() != nullptr;
}

wxPoint ClientScreenOrigin(const wxWindow* window) {
  if (window == nullptr) return wxPoint(0, 0);
  if (OnScreen(window)) return window->ClientToScreen(wxPoint(0, 0));
  if (window->IsTopLevel() || window->GetParent() == nullptr)
    return window->GetPosition() + window->GetClientAreaOrigin();
  return ClientScreenOrigin(window->GetParent()) + window->GetPosition() +
         window->GetClientAreaOrigin();
}

HWND OwnerOf(HWND window) {
  if (!IsLive(window)) return nullptr;
  if (IsLive(window->owner)) return window->owner;
  if (window->window->IsTopLevel()) return HandleOrAncestor(window->window->GetParent());
  return ParentOf(window);
}

LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(window)) return 0;
  NoteInput(message, wParam);
  if (window->cwnd != nullptr) return window->cwnd->WindowProc(message, wParam, lParam);
  return window->classProc(window, message, wParam, lParam);
}

LRESULT DeliverEvent(HWND window, wxEvent& event, UINT message, WPARAM wParam, LPARAM lParam) {
  wxEvent* previousEvent = window->event;
  const UINT previousMessage = window->eventMessage;
  const bool previousThrough = window->letThrough;
  window->event = &event;
  window->eventMessage = message;
  window->letThrough = false;
  wxWindow* wx = window->window;
  BusyWindows().push_back(wx);
  const LRESULT result = Deliver(window, message, wParam, lParam);
  BusyWindows().pop_back();
  if (IsLive(window)) {
    event.Skip(window->letThrough);
    window->event = previousEvent;
    window->eventMessage = previousMessage;
    window->letThrough = previousThrough;
  } else {
    event.Skip(false);
  }
  if (BusyWindows().empty() && !PendingDeletes().empty()) DeletePendingWindows();
  return result;
}

LRESULT SendCommandToParent(HWND control, UINT code) {
  HWND parent = ParentOf(control);
  if (parent == nullptr) return 0;
  return Deliver(parent, WM_COMMAND, MAKEWPARAM(uint32_t(control->id), code), LPARAM(control));
}

LRESULT SendNotifyToParent(HWND control, UINT code, NMHDR* header) {
  HWND parent = ParentOf(control);
  header->hwndFrom = control;
  header->idFrom = UINT_PTR(control->id);
  header->code = code;
  if (parent == nullptr) return 0;
  return Deliver(parent, WM_NOTIFY, WPARAM(control->id), LPARAM(header));
}

void DestroyHandle(HWND window) {
  if (!IsLive(window) || window->destroying) return;
  wxWindow* top = window->window;
  std::vector<HWND> subtree;
  CollectSubtree(top, subtree);
  for (HWND h : subtree) {
    h->destroying = true;
    if (g_focus == h) g_focus = nullptr;
    if (g_capture == h) g_capture = nullptr;
  }
  for (HWND h : subtree) {
    if (h->window->HasCapture()) h->window->ReleaseMouse();
    h->timers.clear();
    Deliver(h, WM_DESTROY, 0, 0);
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    HWND h = *it;
    Deliver(h, WM_NCDESTROY, 0, 0);
    if (CWnd* cwnd = h->cwnd) {
      cwnd->m_hWnd = nullptr;
      h->cwnd = nullptr;
      cwnd->PostNcDestroy();
    }
    if (h->wrapper) h->wrapper->m_hWnd = nullptr;
    h->dead = true;
    FreeBacking(h);
    Handles().erase(h->window);
    LiveHandles().erase(h);
    delete h;
  }
}

bool DestroyWindowAndWx(HWND window) {
  if (!IsLive(window)) return false;
  wxWindow* wx = window->window;
  DestroyHandle(window);
  if (wx->IsTopLevel()) {
    wx->Hide();
    wx->Destroy();
  } else if (IsBusy(wx)) {
    wx->Hide();
    PendingDeletes().emplace_back(wx);
  } else {
    wx->Destroy();
  }
  return true;
}

HWND FocusWindow() { return IsLive(g_focus) ? g_focus : nullptr; }

void MoveFocus(HWND window) {
  HWND old = FocusWindow();
  if (old == window) return;
  g_focus = window;
  if (IsLive(old)) Deliver(old, WM_KILLFOCUS, WPARAM(window), 0);
  if (IsLive(window) && g_focus == window) Deliver(window, WM_SETFOCUS, WPARAM(old), 0);
}

HWND CaptureWindow() { return IsLive(g_capture) ? g_capture : nullptr; }
void SetCaptureWindow(HWND window) { g_capture = window; }

void DeletePendingWindows() {
  std::vector<wxWeakRef<wxWindow>> pending;
  pending.swap(PendingDeletes());
  for (wxWeakRef<wxWindow>& ref : pending) {
    wxWindow* window = ref.get();
    if (window == nullptr) continue;
    if (IsBusy(window)) {
      PendingDeletes().push_back(ref);
      continue;
    }
    window->Destroy();
  }
}

void LetThrough(HWND window) {
  if (IsLive(window)) window->letThrough = true;
}

LRESULT NativeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window->event != nullptr && message == window->eventMessage) window->letThrough = true;
  return DefaultProc(window, message, wParam, lParam);
}

namespace {

// A CFont over a font the window does not own.
class FontView : public CFont {
 public:
  explicit FontView(HGDIOBJ font) { m_hObject = font; }
  ~FontView() override { m_hObject = nullptr; }
};

bool IsTextEntry(wxWindow* window) {
  return dynamic_cast<wxTextCtrl*>(window) != nullptr ||
         dynamic_cast<wxComboBox*>(window) != nullptr;
}

}  // namespace

LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(window)) return 0;
  wxWindow* wx = window->window;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (text == nullptr) text = "";
      if (auto* edit = dynamic_cast<wxTextCtrl*>(wx)) {
        edit->SetValue(ToWx(text));
      } else if (auto* combo = dynamic_cast<wxComboBox*>(wx)) {
        combo->SetValue(ToWx(text));
      } else if (auto* top = dynamic_cast<wxTopLevelWindow*>(wx)) {
        top->SetTitle(ToWx(text));
      } else if (window->classProc == NativeProc) {
        wx->SetLabel(ToWx(text));
      } else {
        window->text = text;
        InvalidateWhole(window, true);
        wx->Refresh(false);
      }
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      std::string text;
      if (auto* edit = dynamic_cast<wxTextCtrl*>(wx)) {
        text = FromWx(edit->GetValue());
      } else if (auto* combo = dynamic_cast<wxComboBox*>(wx)) {
        text = FromWx(combo->GetValue());
      } else if (auto* top = dynamic_cast<wxTopLevelWindow*>(wx)) {
        text = FromWx(top->GetTitle());
      } else if (window->classProc == NativeProc) {
        text = FromWx(wx->GetLabel());
      } else {
        text = window->text;
      }
      if (message == WM_GETTEXTLENGTH) return LRESULT(text.size());
      char* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      const size_t n = std::min<size_t>(text.size(), wParam - 1);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = 0;
      return LRESULT(n);
    }
    case WM_SETFONT:
      if (wParam == 0) {
        window->font = nullptr;
      } else if (window->font == nullptr ||
                 window->font->GetSafeHandle() != reinterpret_cast<HGDIOBJ>(wParam)) {
        window->fontView = std::make_unique<FontView>(reinterpret_cast<HGDIOBJ>(wParam));
        window->font = window->fontView.get();
      }
      if (LOWORD(uintptr_t(lParam)) != 0) wx->Refresh();
      return 0;
    case WM_GETFONT: {
      CFont* font = window->font != nullptr ? window->font : DialogFont();
      return LRESULT(font->GetSafeHandle());
    }
    case WM_SETICON:
    case WM_GETICON: {
      HICON& icon = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
      HICON previous = icon;
      if (message == WM_GETICON) return LRESULT(previous);
      icon = reinterpret_cast<HICON>(lParam);
      // The window manager shows one picture: the big icon, else the small one.
      HICON shown = window->bigIcon != nullptr ? window->bigIcon : window->smallIcon;
      if (auto* top = dynamic_cast<wxTopLevelWindow*>(wx))
        top->SetIcons(shown != nullptr ? wxIconBundle(shown->icon) : wxIconBundle());
      return LRESULT(previous);
    }
    case WM_ERASEBKGND: {
      if (window->classBackground <= 0) return 0;
      RECT client{0, 0, wx->GetClientSize().x, wx->GetClientSize().y};
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, window->classBackground);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window, &paint) != nullptr) EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      ::DestroyWindow(window);
      return 0;
    case WM_SETCURSOR: {
      if (HWND parent = ParentOf(window))
        if (Deliver(parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
      if (window->classProc == NativeProc) return FALSE;
      if (LOWORD(uintptr_t(lParam)) == HTCLIENT)
        ::SetCursor(window->classCursor != nullptr ? window->classCursor
                                                   : ::LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_CONTEXTMENU:
      if (HWND parent = ParentOf(window)) Deliver(parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_GETDLGCODE:
      if (auto* edit = dynamic_cast<wxTextCtrl*>(wx))
        return edit->IsMultiLine()
                   ? DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS | DLGC_WANTARROWS
                   : DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (IsTextEntry(wx)) return DLGC_WANTCHARS | DLGC_WANTARROWS;
      return 0;
    case WM_CANCELMODE:
      if (wx->HasCapture()) wx->ReleaseMouse();
      return 0;
    default:
      return 0;
  }
}

void InvalidateWhole(HWND window, bool erase) {
  if (!IsLive(window)) return;
  const wxSize size = window->window->GetClientSize();
  window->invalid = RECT{0, 0, size.x, size.y};
  window->invalidEmpty = size.x <= 0 || size.y <= 0;
  window->eraseRequested = window->eraseRequested || erase;
}

void PaintNow(HWND window) {
  if (!IsLive(window) || window->invalidEmpty) return;
  // Without a picture only a paint event reaches the screen.
  if (!window->keepsPicture) return window->window->Refresh(false);
  Deliver(window, WM_PAINT, 0, 0);
  if (!IsLive(window)) return;
  window->window->Refresh(false);
}

int DeviceScale(const wxWindow* window) {
  const double scale = window != nullptr ? window->GetContentScaleFactor() : 1.0;
  return std::isfinite(scale) && scale > 1.0 ? std::min(8, int(std::lround(scale))) : 1;
}

HDC BackingDC(HWND window) {
  if (!IsLive(window)) return nullptr;
  const wxSize size = window->window->GetClientSize();
  const int scale = window->devicePixels ? DeviceScale(window->window) : 1;
  window->pictureScale = scale;
  const int32_t width = std::max(1, size.x * scale), height = std::max(1, size.y * scale);
  if (window->backingBitmap != nullptr && window->backingBitmap->GetWidth() == width &&
      window->backingBitmap->GetHeight() == height)
    return window->backingDC;
  using namespace vx::platform;
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
  if (bitmap == nullptr) return window->backingDC;
  HDC dc = window->backingDC != nullptr ? window->backingDC : CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  // The new picture starts as the face colour with the old picture in its top left corner.
  HDC scratch = CreateCompatibleDC(nullptr);
  HBITMAP scratchPrevious = SelectObject(scratch, bitmap);
  RECT all{0, 0, width, height};
  FillSolidRect(scratch, &all, GetSysColor(COLOR_BTNFACE));
  if (window->backingBitmap != nullptr) BitBlt(scratch, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(scratch, scratchPrevious);
  DeleteDC(scratch);
  HBITMAP previous = SelectObject(dc, bitmap);
  if (window->backingBitmap != nullptr) {
    DeleteObject(previous);
  } else {
    window->backingPrevious = previous;
  }
  window->backingDC = dc;
  window->backingBitmap = bitmap;
  return dc;
}

HDC PaintPicture(HWND window, const RECT& area) {
  FreePaintPicture(window);
  using namespace vx::platform;
  const int32_t width = std::max<int32_t>(1, area.right - area.left);
  const int32_t height = std::max<int32_t>(1, area.bottom - area.top);
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
  if (bitmap == nullptr) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    DeleteObject(bitmap);
    return nullptr;
  }
  window->paintPrevious = SelectObject(dc, bitmap);
  window->paintDC = dc;
  window->paintBitmap = bitmap;
  RECT all{0, 0, width, height};
  FillSolidRect(dc, &all, GetSysColor(COLOR_BTNFACE));
  SetViewportOrgEx(dc, -area.left, -area.top, nullptr);
  return dc;
}

void FreePaintPicture(HWND window) {
  FreePicture(window->paintDC, window->paintBitmap, window->paintPrevious);
}

void BlitToWx(HBITMAP bitmap, const RECT& source, wxDC& target, int x, int y, int scale) {
  if (bitmap == nullptr) return;
  if (scale < 1) scale = 1;
  const int32_t left = std::max(0, source.left), top = std::max(0, source.top);
  const int32_t right = std::min(bitmap->GetWidth(), source.right);
  const int32_t bottom = std::min(bitmap->GetHeight(), source.bottom);
  if (right <= left || bottom <= top) return;
  const int32_t width = right - left, height = bottom - top;
  // Target coordinates of the source's (clipped) top left corner, and the covered size there.
  const double dx = x + double(left - source.left) / scale, dy = y + double(top - source.top) / scale;
  const double coveredWidth = double(width) / scale, coveredHeight = double(height) / scale;
  wxGraphicsContext* graphics = target.GetGraphicsContext();
  auto* cr = graphics != nullptr ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
  if (bitmap->GetBytesPerPixel() == 4 && cr != nullptr) {
    // A 32-bit DIB's pixels are cairo's RGB24 (blue, green, red, unused in a little-endian
    // word): the screen gets the rows as they are, through a surface over them (of `scale`
    // pixels per unit). A bottom-up DIB stores its rows upside down, which the surface's matrix
    // turns over.
    const bool topDown = bitmap->IsTopDown();
    uint8_t* first = bitmap->GetRow(topDown ? top : bottom - 1) + size_t(left) * 4;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        first, CAIRO_FORMAT_RGB24, width, height, int(bitmap->GetStride()));
    cairo_surface_set_device_scale(surface, scale, scale);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t matrix;
    if (topDown) {
      cairo_matrix_init_translate(&matrix, -dx, -dy);
    } else {
      cairo_matrix_init(&matrix, 1, 0, 0, -1, -dx, dy + coveredHeight);
    }
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, dx, dy, coveredWidth, coveredHeight);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
    return;
  }
  // 8-bit pictures (and a device context without cairo) go through their colours.
  wxImage image(width, height, false);
  unsigned char* rgb = image.GetData();
  const uint32_t bytes = bitmap->GetBytesPerPixel();
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* in = bitmap->GetRow(top + row) + size_t(left) * bytes;
    for (int32_t col = 0; col < width; ++col, in += bytes) {
      const uint32_t colour = bytes == 1
                                  ? bitmap->ColorOf(in[0])
                                  : uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16;
      *rgb++ = uint8_t(colour >> 16);
      *rgb++ = uint8_t(colour >> 8);
      *rgb++ = uint8_t(colour);
    }
  }
  if (scale > 1) image.Rescale(std::max(1, width / scale), std::max(1, height / scale));
  target.DrawBitmap(wxBitmap(image), int(dx), int(dy), false);
}

short KeyStateOf(int key) {
  return key >= 0 && key < 256 && g_keys[key] ? short(-32768) : short(0);
}

bool InPaintEvent(HWND window) { return window != nullptr && window == g_paintEvent; }

KeyRouting* CurrentKeyRouting() { return g_keyRouting; }
void SetCurrentKeyRouting(KeyRouting* routing) { g_keyRouting = routing; }
wxSetCursorEvent* CurrentSetCursorEvent() { return g_setCursorEvent; }
void SetCurrentSetCursorEvent(wxSetCursorEvent* event) { g_setCursorEvent = event; }

wxString ToWx(const char* text) {
  wxString out;
  if (text == nullptr) return out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p >= 0x80 && *p < 0xA0) {
      out += wxUniChar(kCp1252High[*p - 0x80]);
    } else {
      out += wxUniChar(*p);
    }
  }
  return out;
}

std::string FromWx(const wxString& text) {
  std::string out;
  out.reserve(text.length());
  for (wxUniChar c : text) {
    const uint32_t code = c.GetValue();
    if (code < 0x80 || (code >= 0xA0 && code < 0x100)) {
      out += char(code);
      continue;
    }
    char byte = '?';
    for (int k = 0; k < 32; ++k)
      if (kCp1252High[k] == code) byte = char(0x80 + k);
    out += byte;
  }
  return out;
}

wxString PathToWx(const char* path) {
  if (path == nullptr) return wxString();
  if (IsValidUtf8(path)) return wxString::FromUTF8(path);
  return ToWx(path);
}

std::string PathFromWx(const wxString& path) { return std::string(path.utf8_str()); }

}  // namespace vx::ui
