#include "platform/ui/WindowPicture.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/gdi/PngFile.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"

namespace vx::ui {
namespace {

constexpr int kCaptionHeight = 30;

}  // namespace

bool SaveWindowPicture(CWnd* window, const char* path, std::string* message) {
  wxWindow* wx = WxOf(HwndOf(window));
  if (wx == nullptr || !HasWindows()) {
    if (message != nullptr) *message = "There is no window to take a picture of.";
    return false;
  }
  wxWindow* top = wxGetTopLevelParent(wx);
  if (top != nullptr) top->Raise();
  for (int k = 0; k < 10; ++k) {
    FlushEvents();
    wx->Update();
    wxMilliSleep(15);
  }
  FlushEvents();
  const wxRect area = wx->GetScreenRect();
  if (area.width <= 0 || area.height <= 0) {
    if (message != nullptr) *message = "The window has no area on the screen.";
    return false;
  }
  // A frame's menu bar is the desktop's: the picture draws its labels above the client area.
  auto* frame = dynamic_cast<wxFrame*>(wx);
  wxMenuBar* menus = frame != nullptr ? frame->GetMenuBar() : nullptr;
  const int menuHeight = menus != nullptr ? std::max(0, area.height - frame->GetClientSize().y) : 0;
  wxBitmap shot(area.width, area.height, 24);
  {
    // Read from the window itself: a grab of the whole screen keeps windows shown after it
    // from reaching the virtual display.
    wxMemoryDC memory(shot);
    wxWindowDC source(wx);
    memory.Blit(0, menuHeight, area.width, area.height - menuHeight, &source, 0, 0);
  }
  const wxImage image = shot.ConvertToImage();
  // A caption as the desktop draws it, for top-level windows that have one (not for popups
  // such as tips).
  HWND handle = HwndOf(window);
  const bool caption = wx->IsTopLevel() && (handle->style & WS_CAPTION) == WS_CAPTION;
  const int32_t captionHeight = caption ? kCaptionHeight : 0;
  using namespace vx::platform;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, area.width, area.height + captionHeight);
  if (dc == nullptr || bitmap == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
    if (message != nullptr) *message = "Memory is short for the picture.";
    return false;
  }
  HBITMAP previous = SelectObject(dc, bitmap);
  const unsigned char* rgb = image.GetData();
  for (int32_t y = 0; y < area.height; ++y) {
    uint8_t* row = bitmap->GetRow(y + captionHeight);
    for (int32_t x = 0; x < area.width; ++x, rgb += 3) {
      row[x * 4 + 0] = rgb[2];
      row[x * 4 + 1] = rgb[1];
      row[x * 4 + 2] = rgb[0];
      row[x * 4 + 3] = 0;
    }
  }
  if (menuHeight > 0) {
    RECT strip{0, captionHeight, area.width, captionHeight + menuHeight};
    FillSolidRect(dc, &strip, GetSysColor(COLOR_BTNFACE));
    HFONT oldFont = SelectObject(dc, static_cast<HFONT>(DialogFont()->GetSafeHandle()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    int32_t x = 8;
    for (size_t k = 0; k < menus->GetMenuCount(); ++k) {
      const std::string label = FromWx(menus->GetMenuLabelText(k));
      SIZE extent{0, 0};
      GetTextExtentPoint32(dc, label.c_str(), int32_t(label.size()), &extent);
      RECT place{x, strip.top, x + extent.cx, strip.bottom};
      DrawText(dc, label.c_str(), -1, &place, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      x += extent.cx + 16;
    }
    SelectObject(dc, oldFont);
  }
  if (caption) {
    RECT strip{0, 0, area.width, captionHeight};
    FillSolidRect(dc, &strip, RGB(0xDE, 0xDD, 0xDA));
    RECT line{0, captionHeight - 1, area.width, captionHeight};
    FillSolidRect(dc, &line, RGB(0xB6, 0xB4, 0xB0));
    LOGFONT bold;
    bold.lfHeight = DialogFont()->GetSafeHandle() != nullptr
                        ? static_cast<HFONT>(DialogFont()->GetSafeHandle())->GetLogFont().lfHeight
                        : -13;
    bold.lfWeight = FW_BOLD;
    std::strcpy(bold.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&bold);
    HFONT oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x2E, 0x34, 0x36));
    const std::string title = FromWx(wx->GetLabel());
    DrawText(dc, title.c_str(), -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  const bool saved = SaveDCAsPng(dc, path, message);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return saved;
}

}  // namespace vx::ui
