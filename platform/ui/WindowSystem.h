#pragma once
// Inside the window layer: what a window handle (HWND) is, and how wxWidgets' windows and
// events become windows and messages. Only the window layer's own sources (and its tests)
// include this header; everything else sees HWND as an opaque handle.
//
// Every window of the program is a wxWidgets window with a record, the handle. The record
// knows the window's class procedure (the behaviour of its kind of window: a push button, an
// edit, a report list, a registered class), the Win32 styles and id the program gave it, the
// CWnd object attached to it (if any), its timers and fonts. Events of the wx window are
// translated into messages and sent to the handle: to the attached CWnd's WindowProc, or
// straight to the class procedure. A class procedure of a native control lets wxWidgets do
// the default work of the event it was translated from (it "skips" the event).
//
// Destruction follows Win32: WM_DESTROY to the window and then to its descendants, WM_NCDESTROY
// to the descendants and then to the window; after its WM_NCDESTROY a handle is dead, and its
// CWnd is detached (PostNcDestroy). This runs once, at the first of DestroyWindow, the close of
// a frame by wxWidgets or the destruction of the wx window.
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <string>

#include "platform/ui/WindowMessages.h"

class CWnd;
class CFont;
class CImageList;
class wxTimer;
class wxDC;

// A class procedure: the default handling of every message of a kind of window.
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A cursor shape: a standard one (id) or one made by the program.
struct HCURSOR__ {
  wxCursor cursor;
  uintptr_t id = 0;
};

// An icon: the picture for the window manager and for drawing with the drawing layer.
struct HICON__ {
  wxIcon icon;
  HBITMAP bitmap = nullptr;  // 32-bit, the mask colour replaced by the face colour
  ~HICON__();
};

namespace vx::ui {
enum class WindowKind;
}

struct HWND__ {
  wxWindow* window = nullptr;
  vx::ui::WindowKind kind{};
  WNDPROC classProc = nullptr;
  bool registeredClass = false;  // made from a class of RegisterClass (not a built-in one)
  std::string className;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  UINT classStyle = 0;              // CS_ bits of a registered class
  HCURSOR classCursor = nullptr;    // null: the arrow
  int classBackground = -1;         // COLOR_ index + 1 of a registered class's brush, -1 none
  CWnd* cwnd = nullptr;             // the attached object
  std::unique_ptr<CWnd> wrapper;    // made by CWnd::FromHandle for a window without object
  HWND owner = nullptr;             // SetOwner; null: the parent
  std::string text;                 // the text of a window without a wx label
  CFont* font = nullptr;            // set by WM_SETFONT; null: the dialog font
  std::unique_ptr<CFont> fontView;  // a non-owning CFont over a font set by handle
  std::map<UINT_PTR, std::unique_ptr<wxTimer>> timers;
  bool dead = false;
  // Painting of windows drawn by the program: the invalid rectangle (client pixels) waiting
  // for WM_PAINT, whether it is to be erased, and the picture kept between paints.
  RECT invalid;
  bool invalidEmpty = true;
  bool eraseRequested = false;
  HDC backingDC = nullptr;
  HBITMAP backingBitmap = nullptr;
  HBITMAP backingPrevious = nullptr;
  int picturesShown = 0;  // paint events that put (part of) the picture on the screen
  // A view's picture may have the screen's device pixels (CView::UseDevicePixels): then it is
  // pictureScale times the client size, and painting takes device pixels.
  bool devicePixels = false;
  int pictureScale = 1;
  // A window that keeps no picture (a splitter: its panes cover all but its bars) paints what
  // its children leave uncovered in every paint event, into a picture of that part's bounding
  // box (paintArea, client pixels) that lives for the one WM_PAINT.
  bool keepsPicture = true;
  RECT paintArea;
  HDC paintDC = nullptr;
  HBITMAP paintBitmap = nullptr;
  HBITMAP paintPrevious = nullptr;
  // The wx event being translated for this window (null outside), the message it became, and
  // whether the class procedure let wxWidgets have it.
  wxEvent* event = nullptr;
  UINT eventMessage = 0;
  bool letThrough = false;
  bool destroying = false;
  // Ranges and positions of progress bars, sliders and spin buttons.
  int32_t rangeLow = 0;
  int32_t rangeHigh = 100;
  int32_t position = 0;
  HWND buddy = nullptr;     // the edit a spin button writes its position into
  UINT defId = 1;           // a dialog's default button (DM_GETDEFID), IDOK at first
  HICON bigIcon = nullptr;  // WM_SETICON of a top-level window
  HICON smallIcon = nullptr;
};

namespace vx::ui {

// How the events of a window are translated.
enum class WindowKind : int {
  kNative,  // a wx control that draws itself: input and focus messages, its notifications
  kDrawn,   // a window the program draws: also WM_PAINT, WM_SIZE and the scroll bars
  kFrame,   // a top-level window: size, close, activation and the dialog keyboard
};

// A window class: the class procedure and what windows of the class get.
struct WindowClassInfo {
  std::string name;
  WNDPROC proc = nullptr;
  UINT style = 0;
  HCURSOR cursor = nullptr;
  intptr_t background = 0;  // COLOR_ index + 1, 0 none
  bool registered = false;  // RegisterClass (a built-in class otherwise)
};
// The class of a name; null (or empty) names the plain class of windows drawn by the program.
// Null for an unknown name.
const WindowClassInfo* FindWindowClass(const char* name);

// Makes a window of a class (RegisterClass, AfxRegisterWndClass, or null for the plain class)
// drawn by the program: a child of `parent` (WS_CHILD) or a popup. `attach` (may be null) is
// attached before WM_NCCREATE; the class procedure may attach an object of its own then.
// → the handle after WM_NCCREATE and WM_CREATE, null when the class is unknown, a child has no
// parent, or either message refused.
HWND CreateWindowOfClass(const char* className, const char* text, DWORD style, DWORD exStyle,
                         wxWindow* parent, const wxPoint& position, const wxSize& size, int id,
                         CWnd* attach, void* param);

// Makes the handle of a wx window and binds its events. The window must not have one yet.
HWND CreateHandle(wxWindow* window, WindowKind kind, WNDPROC classProc, const char* className,
                  DWORD style, DWORD exStyle, int id);
// The handle of a wx window, or null.
HWND HandleOf(const wxWindow* window);
// The live handle of `window` or of its nearest ancestor that has one, or null.
HWND HandleOrAncestor(const wxWindow* window);
// Whether the handle names a live window.
bool IsLive(HWND window);
inline wxWindow* WxOf(HWND window) { return IsLive(window) ? window->window : nullptr; }

// The Win32 parent of a window: the nearest ancestor with a handle (controls of a dialog may
// sit on panels and boxes of the layout, which have none); null for top-level windows.
HWND ParentOf(HWND window);
// Where `window`'s client area starts in the client coordinates of its ancestor `ancestor`
// (the sum of the positions between them; (0, 0) for the ancestor itself).
wxPoint ClientOriginIn(const wxWindow* window, const wxWindow* ancestor);
// Whether the window has its GDK windows, so that wxWidgets can map it to the screen.
bool OnScreen(const wxWindow* window);
// The screen point of the window's client origin: from the desktop once the window is realized
// on the screen, else from the top-level window's position and the positions inside it
// (wxWidgets cannot map a window of a hidden top-level window to the screen).
wxPoint ClientScreenOrigin(const wxWindow* window);
// The owner (SetOwner), else the parent.
HWND OwnerOf(HWND window);

// Sends a message: to the attached CWnd, else to the class procedure. 0 for a dead handle.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers a message translated from the wx event; the event is skipped when the class
// procedure let it through.
LRESULT DeliverEvent(HWND window, wxEvent& event, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COMMAND with the control's id and `code` to its parent.
LRESULT SendCommandToParent(HWND control, UINT code);
// WM_NOTIFY to the parent; fills hwndFrom, idFrom and code of the header first.
LRESULT SendNotifyToParent(HWND control, UINT code, NMHDR* header);

// Runs the Win32 destruction of the window and its descendants (messages, detaching); the wx
// windows are left alone.
void DestroyHandle(HWND window);
// DestroyHandle, then deletes the wx window (top-level windows, and windows busy in an event,
// later). False for a dead handle.
bool DestroyWindowAndWx(HWND window);

// The window with the keyboard focus as the program sees it: moved by SetFocus at once (with
// WM_KILLFOCUS and WM_SETFOCUS delivered), and by the desktop when the user moves it.
HWND FocusWindow();
void MoveFocus(HWND window);
// The window that captured the mouse.
HWND CaptureWindow();
void SetCaptureWindow(HWND window);

// Default handling of every window (DefWindowProc): text, fonts, erasing, closing, the cursor.
LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Class procedure of the native wx controls: lets wxWidgets have the event, then as
// DefaultProc.
LRESULT NativeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Marks the current event of the window to be passed on to wxWidgets.
void LetThrough(HWND window);

// Marks the whole client area invalid (WM_PAINT follows).
void InvalidateWhole(HWND window, bool erase);
// Paints the invalid part now (WM_PAINT into the window's picture) and lets the screen show it.
void PaintNow(HWND window);

// Timers of a window (SetTimer, KillTimer).
UINT_PTR StartTimer(HWND window, UINT_PTR id, UINT elapse);
bool StopTimer(HWND window, UINT_PTR id);

// WM_DROPFILES for files dropped on the window.
void AcceptDroppedFiles(HWND window, bool accept);

// The key state left by the messages delivered so far (GetKeyState).
short KeyStateOf(int key);

// Set while the paint handler of a wx window runs, so that EndPaint leaves the screen to it.
bool InPaintEvent(HWND window);

// Deletes the wx windows of destroyed handles that were busy in an event when destroyed.
void DeletePendingWindows();

// The cursor of the mouse move being answered (WM_SETCURSOR), or null.
wxSetCursorEvent* CurrentSetCursorEvent();
void SetCurrentSetCursorEvent(wxSetCursorEvent* event);

// Text conversion: the program's text is bytes of Windows code page 1252; file names are
// bytes of the file system (UTF-8, or taken as code page 1252 when they are not UTF-8).
wxString ToWx(const char* text);
std::string FromWx(const wxString& text);
wxString PathToWx(const char* path);
std::string PathFromWx(const wxString& path);

// The font of dialogs and controls in the drawing layer's terms (DejaVu Sans at the size of the
// desktop's font).
CFont* DialogFont();

// The picture of a window drawn by the program (client size, 32-bit; a window with device
// pixels: the client size times DeviceScale); made or resized on demand. The device context's
// bitmap is the window's picture between paints.
HDC BackingDC(HWND window);
// The device pixels per client pixel of the screen the window is on: its content scale
// rounded, at least 1 (2 with GDK_SCALE=2).
int DeviceScale(const wxWindow* window);
// The picture of one WM_PAINT of a window that keeps none: 32-bit, the size of `area` (client
// pixels), its device context's viewport origin at -area's top left so that drawing takes client
// coordinates; filled with the face colour. Null when it cannot be made. FreePaintPicture ends it.
HDC PaintPicture(HWND window, const RECT& area);
void FreePaintPicture(HWND window);

// Picture `index` of an image list as a wx bitmap, its mask as transparency.
wxBitmap BitmapOfImage(const CImageList& images, int index);

// Puts a bitmap of the drawing layer on a wx device context at (x, y): a 32-bit one as a cairo
// surface over its rows (no pixel is converted), an 8-bit one through its colour table. `source`
// is in the bitmap's pixels; with `scale` above 1 (a 32-bit bitmap of device pixels) scale x
// scale of them cover one pixel of the target's coordinates, so each reaches one device pixel.
void BlitToWx(HBITMAP bitmap, const RECT& source, wxDC& target, int x, int y, int scale = 1);

// The screen rectangles of a child frame's tab and of the tab's close button → false for a
// window that is not a child frame or a tab not on the screen.
bool ChildTabScreenRect(HWND child, RECT* tab, RECT* closeButton);

// Sends the messages of the current key event of the top-level window's keyboard handling.
// Set while PreTranslateMessage runs for a key, so that ::DispatchMessage of that message lets
// it reach its window.
struct KeyRouting {
  MSG message;
  bool dispatched = false;
};
KeyRouting* CurrentKeyRouting();
void SetCurrentKeyRouting(KeyRouting* routing);

}  // namespace vx::ui
