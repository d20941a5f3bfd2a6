#include "platform/ui/UiDrawing.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/renderer.h>

#include <cstring>

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiBlit.h"
#include "platform/gdi/GdiText.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"

using namespace vx::platform;

namespace {

// The pixels of a wx image as a 32-bit bitmap of the drawing layer, its transparent pixels
// blended over `background` (or set to it, under half opacity, when `maskBelowHalf`).
HBITMAP BitmapOf(const wxImage& image, COLORREF background, bool maskBelowHalf) {
  HBITMAP bitmap = GdiBitmap::Make(image.GetWidth(), image.GetHeight(), 32, true, true);
  if (bitmap == nullptr) return nullptr;
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  const int br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
  for (int y = 0; y < image.GetHeight(); ++y) {
    uint8_t* row = bitmap->GetRow(y);
    for (int x = 0; x < image.GetWidth(); ++x, rgb += 3) {
      int r = rgb[0], g = rgb[1], b = rgb[2];
      if (alpha != nullptr) {
        const int a = *alpha++;
        if (maskBelowHalf && a < 128) {
          r = br;
          g = bg;
          b = bb;
        } else {
          r = (r * a + br * (255 - a) + 127) / 255;
          g = (g * a + bg * (255 - a) + 127) / 255;
          b = (b * a + bb * (255 - a) + 127) / 255;
        }
      }
      row[x * 4 + 0] = uint8_t(b);
      row[x * 4 + 1] = uint8_t(g);
      row[x * 4 + 2] = uint8_t(r);
      row[x * 4 + 3] = 0;
    }
  }
  return bitmap;
}

void Classic3dButton(HDC dc, const RECT& rect, bool pushed) {
  FillSolidRect(dc, &rect, GetSysColor(COLOR_BTNFACE));
  Draw3dRect(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
             GetSysColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT),
             GetSysColor(pushed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
}

}  // namespace

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (dc == nullptr || rect == nullptr || type != DFC_BUTTON) return FALSE;
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width <= 0 || height <= 0) return TRUE;
  const bool pushed = (state & DFCS_PUSHED) != 0;
  wxWindow* theme = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  if (!vx::ui::HasWindows() || theme == nullptr) {
    Classic3dButton(dc, *rect, pushed);
    return TRUE;
  }
  wxBitmap picture(width, height, 24);
  {
    wxMemoryDC memory(picture);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    memory.SetBackground(wxBrush(wxColour(GetRValue(face), GetGValue(face), GetBValue(face))));
    memory.Clear();
    int flags = 0;
    if (pushed) flags |= wxCONTROL_PRESSED;
    if (state & DFCS_INACTIVE) flags |= wxCONTROL_DISABLED;
    wxRendererNative::Get().DrawPushButton(theme, memory, wxRect(0, 0, width, height), flags);
  }
  HBITMAP bitmap = BitmapOf(picture.ConvertToImage(), GetSysColor(COLOR_BTNFACE), false);
  if (bitmap == nullptr) return FALSE;
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP previous = SelectObject(source, bitmap);
  BitBlt(dc, rect->left, rect->top, width, height, source, 0, 0, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(bitmap);
  return TRUE;
}

BOOL DrawStateText(HDC dc, int x, int y, const char* text, UINT flags) {
  if (dc == nullptr || text == nullptr) return FALSE;
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP |
                      ((flags & DST_PREFIXTEXT) != 0 ? 0 : DT_NOPREFIX);
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = GetTextColor(dc);
  if (flags & DSS_DISABLED) {
    RECT lower{x + 1, y + 1, x + 1, y + 1};
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(dc, text, -1, &lower, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  }
  RECT at{x, y, x, y};
  DrawText(dc, text, -1, &at, format);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  return TRUE;
}

namespace vx::ui {

CImageList* SystemImageList(bool small) {
  static CImageList* lists[2] = {nullptr, nullptr};
  CImageList*& list = lists[small ? 1 : 0];
  if (list != nullptr) return list;
  const int size = small ? 16 : 32;
  list = new CImageList;
  list->Create(size, size, ILC_COLOR32 | ILC_MASK, 8, 0);
  const wxArtID ids[] = {wxART_FOLDER,         wxART_FOLDER_OPEN, wxART_NORMAL_FILE,
                         wxART_GO_HOME,        wxART_HARDDISK,    "emblem-symbolic-link",
                         wxART_EXECUTABLE_FILE};
  // Transparent pixels become magenta, the mask colour; the rest is blended over the window
  // colour that lists and trees have behind their icons.
  const COLORREF magenta = RGB(255, 0, 255);
  for (const wxArtID& id : ids) {
    wxImage image;
    if (HasWindows())
      image = wxArtProvider::GetBitmap(id, wxART_LIST, wxSize(size, size)).ConvertToImage();
    if (!image.IsOk()) image = wxImage(size, size);
    if (image.GetWidth() != size || image.GetHeight() != size)
      image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    if (image.HasAlpha()) {
      HBITMAP blended = BitmapOf(image, GetSysColor(COLOR_WINDOW), false);
      HBITMAP masked = BitmapOf(image, magenta, true);
      // Opaque enough pixels keep the blend over the window colour; the rest is mask.
      for (int y = 0; y < size; ++y) {
        const uint8_t* from = blended->GetRow(y);
        uint8_t* to = masked->GetRow(y);
        for (int x = 0; x < size; ++x)
          if (!(to[x * 4] == 255 && to[x * 4 + 1] == 0 && to[x * 4 + 2] == 255))
            std::memcpy(to + x * 4, from + x * 4, 4);
      }
      list->Add(masked, magenta);
      DeleteObject(blended);
      DeleteObject(masked);
    } else {
      HBITMAP plain = BitmapOf(image, magenta, true);
      list->Add(plain, CLR_NONE);
      DeleteObject(plain);
    }
  }
  list->SetOverlayImage(kIconLinkEmblem, 2);
  return list;
}

}  // namespace vx::ui

namespace vx::ui {

wxBitmap BitmapOfImage(const CImageList& images, int index) {
  int cx = 0, cy = 0;
  IMAGEINFO info;
  if (!images.GetIconSize(&cx, &cy) || !images.GetImageInfo(index, &info)) return wxBitmap();
  wxImage picture(cx, cy, false);
  picture.InitAlpha();
  for (int y = 0; y < cy; ++y) {
    const uint8_t* colour = info.hbmImage->GetRow(y) + size_t(info.rcImage.left) * 4;
    const uint8_t* mask =
        info.hbmMask != nullptr ? info.hbmMask->GetRow(y) + size_t(info.rcImage.left) * 4 : nullptr;
    for (int x = 0; x < cx; ++x) {
      picture.SetRGB(x, y, colour[x * 4 + 2], colour[x * 4 + 1], colour[x * 4]);
      picture.SetAlpha(x, y, mask != nullptr && mask[x * 4] != 0 ? 0 : 255);
    }
  }
  return wxBitmap(picture);
}

}  // namespace vx::ui
