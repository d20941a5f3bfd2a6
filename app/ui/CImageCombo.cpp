/*
 * Keeps a heap record behind the item data pointer of each item added through AddItem, and paints
 * the items from these records. GetItemRecord is the common way in for the setters, drawing and
 * measuring, and DeleteItem frees a record when the list reports the end of its item. An index
 * without a record is tolerated throughout: setters change nothing, and drawing and measuring
 * return early.
 */
#include "app/ui/CImageCombo.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/ui/WindowDC.h"

IMPLEMENT_DYNAMIC(CImageCombo, CComboBox)

namespace {

constexpr int kGap = 3;

}  // namespace

CImageCombo::~CImageCombo() {
  // The records go with the items, which the window's end deletes while this is the combo.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CImageCombo::CreateImageList(UINT bitmapId, int width, COLORREF mask) {
  images_.DeleteImageList();
  return images_.Create(bitmapId, width, 0, mask);
}

int CImageCombo::AddItem(const char* text) {
  const int item = AddString(text);
  // A negative result from AddString is an error code, not an index, so no record is made and the
  // caller gets the code back.
  if (item >= 0) SetItemDataPtr(item, new ImageComboItem);
  return item;
}

ImageComboItem* CImageCombo::GetItemRecord(int item) const {
  // The range check comes first because a combo box answers a bad index with an error value of -1,
  // which would otherwise be taken for a pointer.
  if (item < 0 || item >= GetCount()) return nullptr;
  return static_cast<ImageComboItem*>(GetItemDataPtr(item));
}

// The combo owns the record from here on and DeleteItem deletes it, so it must come from new. The
// pointer it replaces is overwritten, not freed.
void CImageCombo::SetItemRecord(int item, ImageComboItem* record) { SetItemDataPtr(item, record); }

int CImageCombo::SetItemValue(int item, uint32_t value) {
  ImageComboItem* record = GetItemRecord(item);
  if (record == nullptr) return -1;
  record->value = value;
  return 0;
}

uint32_t CImageCombo::GetItemValue(int item) const {
  const ImageComboItem* record = GetItemRecord(item);
  return record != nullptr ? record->value : 0;
}

void CImageCombo::SetItemColor(int item, COLORREF colour) {
  if (ImageComboItem* record = GetItemRecord(item)) {
    record->colour = colour;
    record->hasColour = true;
  }
}

void CImageCombo::SetItemHasColor(int item, bool hasColour) {
  if (ImageComboItem* record = GetItemRecord(item)) record->hasColour = hasColour;
}

void CImageCombo::SetItemImage(int item, int32_t image) {
  if (ImageComboItem* record = GetItemRecord(item)) record->image = image;
}

void CImageCombo::DrawItem(LPDRAWITEMSTRUCT draw) {
  const int item = int(draw->itemID);
  // An itemID of -1 stands for no item, as in an empty closed combo; nothing is painted then.
  const ImageComboItem* record = item >= 0 ? GetItemRecord(item) : nullptr;
  if (record == nullptr) return;
  CDC dc;
  dc.Attach(draw->hDC);
  const CRect area = draw->rcItem;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const bool disabled = (draw->itemState & ODS_DISABLED) != 0;
  // Selection wins over the disabled state, here and in the text colour below, so that the two
  // colours match.
  dc.FillSolidRect(&area, vx::platform::GetSysColor(selected   ? COLOR_HIGHLIGHT
                                                    : disabled ? COLOR_BTNFACE
                                                               : COLOR_WINDOW));
  int textLeft = area.left;
  int w = 0, h = 0;
  if (record->image != -1 && images_.GetIconSize(&w, &h)) {
    const CPoint at(area.left, area.top + (area.Height() - h) / 2);
    if (record->hasColour) dc.FillSolidRect(at.x, at.y, w, h, record->colour);
    images_.Draw(&dc, record->image, at, ILD_TRANSPARENT);
    // A picture 16 wide at left 0 puts the text at 0 + 16 + 3 = 19; without a picture the text
    // starts at the left edge.
    textLeft = at.x + w + kGap;
  }
  const COLORREF oldColour =
      dc.SetTextColor(vx::platform::GetSysColor(selected   ? COLOR_HIGHLIGHTTEXT
                                                : disabled ? COLOR_GRAYTEXT
                                                           : COLOR_WINDOWTEXT));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  CString text;
  GetLBText(item, text);
  // Two pixels below the top in the list; centred in the taller field of the closed combo.
  const int textHeight = dc.GetTextExtent(text.GetString()).cy;
  // For a text 13 high, a row of 16 gives max(2, 1) = 2 and a field of 24 gives max(2, 5) = 5.
  dc.TextOut(textLeft, area.top + std::max(2, (area.Height() - textHeight) / 2), text.GetString());
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
  if (draw->itemState & ODS_FOCUS) dc.DrawFocusRect(&area);
  dc.Detach();
}

void CImageCombo::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  const int item = int(measure->itemID);
  const ImageComboItem* record = item >= 0 ? GetItemRecord(item) : nullptr;
  if (record == nullptr) return;
  int w = 0, h = 0;
  if (record->image != -1 && images_.GetIconSize(&w, &h)) {
    // The picture replaces the incoming size, and the text is then added to it. A 16 by 16 picture
    // with a 40 by 13 text gives a width of 19 + 40 = 59 and a height of max(18, 15) = 18.
    measure->itemWidth = UINT(w + kGap);
    measure->itemHeight = UINT(h + 2);
  }
  CString text;
  GetLBText(item, text);
  CClientDC dc(this);
  dc.SelectObject(GetFont());
  const CSize extent = dc.GetTextExtent(text.GetString());
  measure->itemWidth += UINT(extent.cx);
  measure->itemHeight = std::max(measure->itemHeight, UINT(extent.cy + 2));
}

void CImageCombo::DeleteItem(LPDELETEITEMSTRUCT remove) {
  // Deleting null does nothing, so items without a record pass through. While the index is still
  // in the list its data is cleared, so that GetItemRecord returns null and not the freed record.
  delete reinterpret_cast<ImageComboItem*>(remove->itemData);
  if (int(remove->itemID) >= 0 && int(remove->itemID) < GetCount())
    SetItemData(int(remove->itemID), 0);
  CComboBox::DeleteItem(remove);
}
