/*
 * Draws a push button from stored picture numbers, a swatch colour and a layout. The setters only
 * record state; those that can repaint go through Redraw, which marks the window as needing paint,
 * and the drawing happens later in DrawItem. DrawItem works from back to front: border and frame,
 * swatch, picture, caption, focus rectangle. The picture size it finds on the way also moves the
 * caption sideways in layouts 2 and 3.
 */
#include "app/ui/CImageButton.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/ui/UiDrawing.h"

IMPLEMENT_DYNAMIC(CImageButton, CButton)

namespace {

constexpr int kMargin = 4;

}  // namespace

BOOL CImageButton::CreateImageList(UINT bitmapId, int width, COLORREF mask) {
  // The old list goes first, so a failed load leaves the button without pictures instead of with
  // the earlier ones.
  images_.DeleteImageList();
  return images_.Create(bitmapId, width, 0, mask);
}

void CImageButton::Redraw(BOOL redraw) {
  // Setters may run before the window exists; the values are then just stored. FALSE skips erasing
  // the background, since DrawItem paints its own frame.
  if (redraw && m_hWnd != nullptr) Invalidate(FALSE);
}

void CImageButton::SetImages(int32_t normal, int32_t disabled, BOOL redraw) {
  // Replaced before the comparison, so a second SetImages(3) finds 3 and 3 and returns without a
  // repaint. It also means disabled_ can be -1 only together with normal_, which is why DrawItem
  // tests normal_ alone.
  if (disabled == -1) disabled = normal;
  if (normal == normal_ && disabled == disabled_) return;
  normal_ = normal;
  disabled_ = disabled;
  Redraw(redraw);
}

void CImageButton::SetColor(COLORREF colour, BOOL redraw) {
  colour_ = colour;
  hasColour_ = true;
  Redraw(redraw);
}

void CImageButton::SetHasColor(bool hasColour, BOOL redraw) {
  hasColour_ = hasColour;
  Redraw(redraw);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT draw) {
  CDC dc;
  dc.Attach(draw->hDC);
  CRect area = draw->rcItem;
  const bool pushed = (draw->itemState & ODS_SELECTED) != 0;
  const bool disabled = (draw->itemState & ODS_DISABLED) != 0;
  const int shift = pushed ? 1 : 0;
  // Shrunk for a focus-only action too, so the focus rectangle lands where a full paint would put
  // it.
  if (draw->itemState & ODS_DEFAULT) area.DeflateRect(1, 1);

  if (draw->itemAction != ODA_FOCUS) {
    if (draw->itemState & ODS_DEFAULT) {
      dc.SelectStockObject(BLACK_PEN);
      dc.SelectStockObject(NULL_BRUSH);
      dc.Rectangle(&draw->rcItem);
    }
    RECT frame = area;
    DrawFrameControl(dc.GetSafeHdc(), &frame, DFC_BUTTON,
                     DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

    const int width = area.Width(), height = area.Height();
    int w = 0, h = 0;
    if (layout_ != 0 && normal_ != -1 && images_.GetIconSize(&w, &h)) {
      CPoint at;
      switch (layout_) {
        case 2:
          at = CPoint(area.left + kMargin, area.top + (height - h) / 2);
          break;
        case 3:
          at = CPoint(area.right - kMargin - w, area.top + (height - h) / 2);
          break;
        case 4:
          at = CPoint(area.left + (width - w) / 2, area.top + kMargin);
          break;
        case 5:
          at = CPoint(area.left + (width - w) / 2, area.bottom - kMargin - h);
          break;
        default:
          at = CPoint(area.left + (width - w) / 2, area.top + (height - h) / 2);
          break;
      }
      at.Offset(shift, shift);
      if (hasColour_) dc.FillSolidRect(at.x, at.y, w, h, colour_);
      images_.Draw(&dc, disabled ? disabled_ : normal_, at, ILD_TRANSPARENT);
    } else {
      // The caption sums below also run without a picture and then count its size as zero.
      w = h = 0;
    }

    if (layout_ != 1) {
      CString caption;
      GetWindowText(caption);
      dc.SelectObject(GetFont());
      const CSize extent = dc.GetTextExtent(caption.GetString());
      const int tw = extent.cx, th = extent.cy;
      CPoint at;
      switch (layout_) {
        case 2:
          // With area.left 0, width 100, a picture 16 wide and a caption 40 wide, the picture
          // spans 4 to 20 and the caption starts at (100 - 20 - 40) / 2 - 4 + 20 = 36.
          at = CPoint(area.left + (width - (w + kMargin) - tw) / 2 - kMargin + (w + kMargin),
                      area.top + (height - th) / 2);
          break;
        case 3:
          at = CPoint(area.left + (width - (w + kMargin) - tw) / 2 + kMargin,
                      area.top + (height - th) / 2);
          break;
        case 4:
          at = CPoint(area.left + (width - tw) / 2, area.bottom - kMargin - th);
          break;
        case 5:
          at = CPoint(area.left + (width - tw) / 2, area.top + kMargin);
          break;
        default:
          at = CPoint(area.left + (width - tw) / 2, area.top + (height - th) / 2);
          break;
      }
      at.Offset(shift, shift);
      dc.SetTextColor(vx::platform::GetSysColor(COLOR_BTNTEXT));
      DrawStateText(dc.GetSafeHdc(), at.x, at.y, caption.GetString(),
                    DST_PREFIXTEXT | (disabled ? DSS_DISABLED : 0));
    }
  }

  if (draw->itemState & ODS_FOCUS) {
    // A quarter of the shorter side limits the inset on small buttons: a side of 24 gives 3, a
    // side of 8 gives 2.
    const int inset = std::min(3, std::min(area.Width(), area.Height()) / 4);
    CRect focus = area;
    focus.DeflateRect(inset, inset);
    dc.DrawFocusRect(&focus);
  }
  // The HDC belongs to the caller, so the wrapper lets go of it before going out of scope.
  dc.Detach();
}
