// The Win32 calls the program makes on window handles, and the device contexts of windows.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageQueue.h"
#include "platform/ResourceModule.h"
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PngFile.h"
#include "platform/ui/CImageList.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

using vx::ui::IsLive;

struct HDROP__ {
  std::vector<std::string> files;
};

HICON__::~HICON__() {
  if (bitmap != nullptr) vx::platform::DeleteObject(bitmap);
}

namespace {

std::map<std::string, vx::ui::WindowClassInfo>& Classes() {
  static std::map<std::string, vx::ui::WindowClassInfo> classes;
  return classes;
}

class WindowTimer : public wxTimer {
 public:
  WindowTimer(HWND window, UINT_PTR id) : window_(window), id_(id) {}
  void Notify() override {
    if (IsLive(window_)) vx::ui::Deliver(window_, WM_TIMER, id_, 0);
  }

 private:
  HWND window_;
  UINT_PTR id_;
};

HCURSOR g_cursor = nullptr;
int g_beeps = 0;

wxStockCursor StockCursorOf(uintptr_t id) {
  switch (id) {
    case IDC_IBEAM:
      return wxCURSOR_IBEAM;
    case IDC_WAIT:
      return wxCURSOR_WAIT;
    case IDC_CROSS:
      return wxCURSOR_CROSS;
    case IDC_SIZENWSE:
      return wxCURSOR_SIZENWSE;
    case IDC_SIZENESW:
      return wxCURSOR_SIZENESW;
    case IDC_SIZEWE:
      return wxCURSOR_SIZEWE;
    case IDC_SIZENS:
      return wxCURSOR_SIZENS;
    case IDC_SIZEALL:
      return wxCURSOR_SIZING;
    case IDC_NO:
      return wxCURSOR_NO_ENTRY;
    case IDC_HAND:
      return wxCURSOR_HAND;
    // The program's own cursors of the views' modes: zoom, trackball, spin, move, measure.
    case 183:
      return wxCURSOR_MAGNIFIER;
    case 184:
      return wxCURSOR_HAND;
    case 182:
      return wxCURSOR_POINT_LEFT;
    case 10003:
      return wxCURSOR_SIZING;
    // Measure, and the creation modes: point, line, plane, circle, sphere, cylinder, cone.
    case 10006:
    case 10007:
    case 10008:
    case 10009:
    case 10010:
    case 10012:
    case 10013:
    case 1205:
      return wxCURSOR_CROSS;
    default:
      return wxCURSOR_ARROW;
  }
}

}  // namespace

namespace vx::ui {

void DropFilesHandler(wxDropFilesEvent& event);

const WindowClassInfo* FindWindowClass(const char* name) {
  static const WindowClassInfo plain{"", DefaultProc, CS_DBLCLKS, nullptr, 0, false};
  if (name == nullptr || *name == 0) return &plain;
  auto it = Classes().find(name);
  return it != Classes().end() ? &it->second : nullptr;
}

UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT elapse) {
  if (!IsLive(window) || id == 0) return 0;
  auto timer = std::make_unique<WindowTimer>(window, id);
  timer->Start(int(std::max<UINT>(elapse, 1)));
  window->timers[id] = std::move(timer);
  return id;
}

bool StopTimer(HWND window, UINT_PTR id) {
  if (!IsLive(window)) return false;
  return window->timers.erase(id) != 0;
}

void AcceptDroppedFiles(HWND window, bool accept) {
  if (!IsLive(window)) return;
  wxWindow* wx = window->window;
  wx->DragAcceptFiles(accept);
  wx->Unbind(wxEVT_DROP_FILES, &DropFilesHandler);
  if (accept) wx->Bind(wxEVT_DROP_FILES, &DropFilesHandler);
}

void DropFilesHandler(wxDropFilesEvent& event) {
  auto* wx = dynamic_cast<wxWindow*>(event.GetEventObject());
  HWND h = HandleOf(wx);
  if (h == nullptr) return event.Skip();
  HDROP__ drop;
  for (int k = 0; k < event.GetNumberOfFiles(); ++k)
    drop.files.push_back(PathFromWx(event.GetFiles()[k]));
  Deliver(h, WM_DROPFILES, WPARAM(&drop), 0);
}

CFont* DialogFont() {
  static CFont* font = [] {
    LOGFONT description;
    int pixels = 13;
    if (wxTheApp != nullptr && HasWindows()) {
      const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
      pixels = std::max(9, int(gui.GetFractionalPointSize() * 96.0 / 72.0 + 0.5));
    }
    description.lfHeight = -pixels;
    description.lfWeight = FW_NORMAL;
    std::snprintf(description.lfFaceName, sizeof description.lfFaceName, "%s", "DejaVu Sans");
    auto* made = new CFont;
    made->CreateFontIndirect(&description);
    return made;
  }();
  return font;
}

}  // namespace vx::ui

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return vx::ui::Deliver(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !IsLive(window)) return FALSE;
  vx::platform::ThreadMessageQueue().Post(
      vx::platform::Message{reinterpret_cast<uintptr_t>(window), message, wParam, lParam});
  vx::ui::ScheduleQueueDrain();
  return TRUE;
}

BOOL IsWindow(HWND window) { return IsLive(window) ? TRUE : FALSE; }

HWND GetParent(HWND window) {
  if (!IsLive(window)) return nullptr;
  if (window->window->IsTopLevel()) return vx::ui::HandleOrAncestor(window->window->GetParent());
  return vx::ui::ParentOf(window);
}

int GetDlgCtrlID(HWND window) { return IsLive(window) ? window->id : 0; }

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return vx::ui::DefaultProc(window, message, wParam, lParam);
}

BOOL DestroyWindow(HWND window) { return vx::ui::DestroyWindowAndWx(window) ? TRUE : FALSE; }

BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  vx::platform::MessageQueue& queue = vx::platform::ThreadMessageQueue();
  std::vector<vx::platform::Message> kept;
  vx::platform::Message m;
  bool found = false;
  while (queue.Remove(m)) {
    const bool matches = !found &&
                         (window == nullptr || m.window == reinterpret_cast<uintptr_t>(window)) &&
                         ((first == 0 && last == 0) || (m.message >= first && m.message <= last));
    if (matches) {
      found = true;
      message->hwnd = reinterpret_cast<HWND>(m.window);
      message->message = m.message;
      message->wParam = m.wParam;
      message->lParam = m.lParam;
      if (remove == PM_REMOVE) continue;
    }
    kept.push_back(m);
  }
  for (const vx::platform::Message& k : kept) queue.Post(k);
  return found ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message) {
  (void)message;
  return FALSE;
}

LRESULT DispatchMessage(const MSG* message) {
  vx::ui::KeyRouting* routing = vx::ui::CurrentKeyRouting();
  if (routing != nullptr && message->hwnd == routing->message.hwnd &&
      message->message == routing->message.message && message->wParam == routing->message.wParam) {
    // The key being routed now: it goes on to its window as it came.
    routing->dispatched = true;
    return 0;
  }
  if (message->hwnd == nullptr) return 0;
  return vx::ui::Deliver(message->hwnd, message->message, message->wParam, message->lParam);
}

HWND SetFocus(HWND window) {
  HWND previous = vx::ui::FocusWindow();
  if (!IsLive(window)) return previous;
  window->window->SetFocus();
  vx::ui::MoveFocus(window);
  return previous;
}

HWND GetFocus() { return vx::ui::FocusWindow(); }

HWND SetCapture(HWND window) {
  HWND previous = vx::ui::CaptureWindow();
  if (!IsLive(window) || previous == window) return previous;
  if (IsLive(previous)) {
    if (previous->window->HasCapture()) previous->window->ReleaseMouse();
    vx::ui::Deliver(previous, WM_CAPTURECHANGED, 0, LPARAM(window));
  }
  vx::ui::SetCaptureWindow(window);
  if (!window->window->HasCapture()) window->window->CaptureMouse();
  return previous;
}

HWND GetCapture() { return vx::ui::CaptureWindow(); }

BOOL ReleaseCapture() {
  HWND window = vx::ui::CaptureWindow();
  if (window == nullptr) return TRUE;
  vx::ui::SetCaptureWindow(nullptr);
  if (window->window->HasCapture()) window->window->ReleaseMouse();
  vx::ui::Deliver(window, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HCURSOR LoadCursor(HINSTANCE module, uintptr_t id) {
  (void)module;
  static std::map<uintptr_t, std::unique_ptr<HCURSOR__>> cursors;
  std::unique_ptr<HCURSOR__>& cursor = cursors[id];
  if (!cursor) {
    cursor = std::make_unique<HCURSOR__>();
    cursor->id = id;
    if (vx::ui::HasWindows()) cursor->cursor = wxCursor(StockCursorOf(id));
  }
  return cursor.get();
}

HICON LoadIcon(HINSTANCE module, uintptr_t id) {
  (void)module;
  static std::map<uintptr_t, std::unique_ptr<HICON__>> icons;
  if (auto known = icons.find(id); known != icons.end()) return known->second.get();
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  if (!vx::ui::HasWindows() ||
      !vx::platform::FindResource(nullptr, uint32_t(id), RT_GROUP_ICON, data, size) ||
      !vx::platform::ReadPngRgba(data, size, width, height, rgba))
    return nullptr;
  wxImage image{int(width), int(height)};
  image.InitAlpha();
  // The drawing layer's picture: a 32-bit packed DIB, bottom row first, over the face colour.
  const COLORREF face = vx::platform::GetSysColor(COLOR_3DFACE);
  std::string dib;
  const auto put = [&dib](uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) dib.push_back(char(value >> (8 * k)));
  };
  put(40, 4);
  put(width, 4);
  put(height, 4);
  put(1, 2);
  put(32, 2);
  for (int k = 0; k < 6; ++k) put(0, 4);
  dib.resize(40 + size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = rgba.data() + (size_t(y) * width + x) * 4;
      image.SetRGB(int(x), int(y), p[0], p[1], p[2]);
      image.SetAlpha(int(x), int(y), p[3]);
      const auto over = [&](uint8_t c, uint8_t back) {
        return char((c * p[3] + back * (255 - p[3]) + 127) / 255);
      };
      char* out = dib.data() + 40 + (size_t(height - 1 - y) * width + x) * 4;
      out[0] = over(p[2], GetBValue(face));
      out[1] = over(p[1], GetGValue(face));
      out[2] = over(p[0], GetRValue(face));
    }
  }
  auto icon = std::make_unique<HICON__>();
  icon->icon.CopyFromBitmap(wxBitmap(image));
  icon->bitmap = LoadPackedDib(reinterpret_cast<const uint8_t*>(dib.data()), uint32_t(dib.size()));
  return icons.emplace(id, std::move(icon)).first->second.get();
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  g_cursor = cursor;
  if (wxSetCursorEvent* event = vx::ui::CurrentSetCursorEvent()) {
    event->SetCursor(cursor != nullptr ? cursor->cursor : wxCursor(wxCURSOR_BLANK));
  } else if (HWND capture = vx::ui::CaptureWindow()) {
    capture->window->SetCursor(cursor != nullptr ? cursor->cursor : wxNullCursor);
  }
  return previous;
}

HCURSOR GetCursor() { return g_cursor; }

BOOL GetCursorPos(POINT* point) {
  if (!vx::ui::HasWindows()) return FALSE;
  const wxPoint p = wxGetMousePosition();
  *point = POINT{p.x, p.y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (!vx::ui::HasWindows()) return FALSE;
  wxWindow* top = wxTheApp->GetTopWindow();
  if (HWND capture = vx::ui::CaptureWindow()) top = capture->window;
  if (top == nullptr) return FALSE;
  const wxPoint client = top->ScreenToClient(wxPoint(x, y));
  top->WarpPointer(client.x, client.y);
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  (void)rect;
  return TRUE;
}

short GetKeyState(int key) { return vx::ui::KeyStateOf(key); }

BOOL MessageBeep(UINT type) {
  (void)type;
  ++g_beeps;
  if (vx::ui::HasWindows()) wxBell();
  return TRUE;
}

int MessageBeepCount() { return g_beeps; }

int GetSystemMetrics(int index) {
  const bool windows = vx::ui::HasWindows();
  switch (index) {
    case SM_CXSCREEN:
      return windows ? wxSystemSettings::GetMetric(wxSYS_SCREEN_X) : 0;
    case SM_CYSCREEN:
      return windows ? wxSystemSettings::GetMetric(wxSYS_SCREEN_Y) : 0;
    case SM_CXVSCROLL:
      return windows ? std::max(1, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X)) : 16;
    case SM_CYHSCROLL:
      return windows ? std::max(1, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y)) : 16;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    default:
      return 0;
  }
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  if (drop == nullptr) return 0;
  if (index == 0xFFFFFFFF) return UINT(drop->files.size());
  if (index >= drop->files.size()) return 0;
  const std::string& file = drop->files[index];
  if (buffer != nullptr && size > 0) {
    const size_t n = std::min<size_t>(file.size(), size - 1);
    std::memcpy(buffer, file.data(), n);
    buffer[n] = 0;
  }
  return UINT(file.size());
}

void DragFinish(HDROP drop) { (void)drop; }

BOOL RegisterClass(const WNDCLASS* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      *windowClass->lpszClassName == 0 || windowClass->lpfnWndProc == nullptr)
    return FALSE;
  if (Classes().count(windowClass->lpszClassName) != 0) return FALSE;
  vx::ui::WindowClassInfo& info = Classes()[windowClass->lpszClassName];
  info.name = windowClass->lpszClassName;
  info.proc = windowClass->lpfnWndProc;
  info.style = windowClass->style;
  info.cursor = windowClass->hCursor;
  info.background = windowClass->hbrBackground;
  info.registered = true;
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE module, const char* className, WNDCLASS* windowClass) {
  (void)module;
  const vx::ui::WindowClassInfo* info = vx::ui::FindWindowClass(className);
  if (info == nullptr || className == nullptr || *className == 0) return FALSE;
  windowClass->style = info->style;
  windowClass->lpfnWndProc = info->proc;
  windowClass->hCursor = info->cursor;
  windowClass->hbrBackground = info->background;
  windowClass->lpszClassName = info->name.c_str();
  return TRUE;
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, intptr_t background, HICON icon) {
  char name[96];
  std::snprintf(name, sizeof name, "Afx:%x:%p:%lx:%p", classStyle, static_cast<void*>(cursor),
                long(background), static_cast<void*>(icon));
  auto it = Classes().find(name);
  if (it == Classes().end()) {
    vx::ui::WindowClassInfo& info = Classes()[name];
    info.name = name;
    info.proc = vx::ui::DefaultProc;
    info.style = classStyle;
    info.cursor = cursor;
    info.background = background;
    info.registered = true;
    it = Classes().find(name);
  }
  return it->first.c_str();
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  *paint = PAINTSTRUCT{};
  if (!IsLive(window)) return nullptr;
  const wxSize size = window->window->GetClientSize();
  const RECT client{0, 0, size.x, size.y};
  // A window that keeps no picture paints what its paint event puts on the screen (outside one,
  // the whole client area into a picture nobody sees).
  const bool own = !window->keepsPicture;
  if (own && !vx::ui::InPaintEvent(window)) window->paintArea = client;
  HDC dc = own ? vx::ui::PaintPicture(window, window->paintArea) : vx::ui::BackingDC(window);
  if (dc == nullptr) return nullptr;
  paint->rcPaint = own ? window->paintArea : window->invalidEmpty ? client : window->invalid;
  if (!own && window->pictureScale > 1) {
    // A picture of device pixels: the rectangle in its pixels.
    const int s = window->pictureScale;
    paint->rcPaint = RECT{paint->rcPaint.left * s, paint->rcPaint.top * s,
                          paint->rcPaint.right * s, paint->rcPaint.bottom * s};
  }
  paint->hdc = dc;
  vx::platform::SaveDC(dc);
  vx::platform::SelectObject(dc, static_cast<HFONT>(vx::ui::DialogFont()->GetSafeHandle()));
  if (window->font != nullptr)
    vx::platform::SelectObject(dc, static_cast<HFONT>(window->font->GetSafeHandle()));
  vx::platform::IntersectClipRect(dc, paint->rcPaint.left, paint->rcPaint.top, paint->rcPaint.right,
                                  paint->rcPaint.bottom);
  window->invalidEmpty = true;
  if (window->eraseRequested) {
    window->eraseRequested = false;
    paint->fErase = vx::ui::Deliver(window, WM_ERASEBKGND, WPARAM(dc), 0) == 0 ? TRUE : FALSE;
  }
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (paint->hdc == nullptr) return FALSE;
  vx::platform::RestoreDC(paint->hdc, -1);
  if (IsLive(window) && !vx::ui::InPaintEvent(window)) {
    // The paint event shows the window: the picture of a window that keeps none goes.
    if (!window->keepsPicture) vx::ui::FreePaintPicture(window);
    window->window->Refresh(false);
  }
  return TRUE;
}

HDC GetDC(HWND window) {
  if (!IsLive(window)) return nullptr;
  HDC dc = nullptr;
  if (window->kind == vx::ui::WindowKind::kDrawn && window->keepsPicture) {
    dc = vx::ui::BackingDC(window);
    if (dc != nullptr) vx::platform::SaveDC(dc);
  } else {
    // Windows that wxWidgets draws, and drawn windows that keep no picture (they show only
    // what WM_PAINT paints): a device context for measuring text in their font.
    dc = vx::platform::CreateCompatibleDC(nullptr);
  }
  if (dc == nullptr) return nullptr;
  vx::platform::SelectObject(dc, static_cast<HFONT>(vx::ui::DialogFont()->GetSafeHandle()));
  if (window->font != nullptr)
    vx::platform::SelectObject(dc, static_cast<HFONT>(window->font->GetSafeHandle()));
  return dc;
}

int ReleaseDC(HWND window, HDC dc) {
  if (dc == nullptr) return 0;
  if (IsLive(window) && window->kind == vx::ui::WindowKind::kDrawn && dc == window->backingDC) {
    vx::platform::RestoreDC(dc, -1);
    window->window->Refresh(false);
  } else {
    vx::platform::DeleteDC(dc);
  }
  return 1;
}

int FillRect(HDC dc, const RECT* rect, intptr_t colorIndexPlusOne) {
  if (colorIndexPlusOne <= 0) return 0;
  return vx::platform::FillRect(dc, rect,
                                vx::platform::GetSysColorBrush(int32_t(colorIndexPlusOne - 1)))
             ? 1
             : 0;
}

CPaintDC::CPaintDC(CWnd* window) : window_(HwndOf(window)) { Attach(BeginPaint(window_, &m_ps)); }

CPaintDC::~CPaintDC() {
  Detach();
  EndPaint(window_, &m_ps);
}

CClientDC::CClientDC(CWnd* window) : window_(HwndOf(window)) { Attach(GetDC(window_)); }

CClientDC::~CClientDC() { ReleaseDC(window_, Detach()); }
