/*
 * Draws and runs a report list whose items hold a CEditListRow pointer as item data, while
 * columns_ holds the descriptors, matched to a row's cells by index. A left click goes through
 * HitCell and ends in an in-place edit, a check toggle or the control's default handling. An edit
 * runs in a CEditListEdit, which reports LVN_ENDLABELEDIT to the list's parent when it loses the
 * focus; reflection brings that back to OnEndLabelEdit, which stores the text. Sorting swaps row
 * pointers between items, so an item index stands for the same row only until the next sort.
 */
#include "app/ui/CEditList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

IMPLEMENT_DYNAMIC(CEditList, CListCtrl)

namespace {

constexpr UINT kEditId = 10;
constexpr int kTextInset = 3;
constexpr int kImageGap = 2;
constexpr UINT kChangedText = 1;
constexpr UINT kChangedCheck = 2;

// strcmp promises no more than the sign of its result, so this brings it to -1, 0 or 1, as
// CompareValues returns.
int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int CompareText(const char* a, const char* b) {
  return Sign(std::strcmp(a, b));  // strcmp compares the bytes as unsigned characters
}

// Compares instead of subtracting, so far-apart integers cannot overflow. Values that are neither
// less nor greater, such as a NaN against a number, count as equal.
template <typename T>
int CompareValues(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

// Rows and cells.

CEditListCell* CEditListRow::AddCell(const char* text, int32_t image) {
  // Each cell has its own allocation, so the returned pointer stays valid when cells_ grows.
  auto cell = std::make_unique<CEditListCell>();
  if (text != nullptr) cell->text_ = text;
  cell->image_ = image;
  cells_.push_back(std::move(cell));
  return cells_.back().get();
}

// The image -1 matters: it makes DrawItem fall back to the column's checked or unchecked image.
CEditListCell* CEditListRow::AddCheckCell(bool checked) {
  CEditListCell* cell = AddCell(nullptr, -1);
  cell->checked_ = checked;
  return cell;
}

CEditListCell* CEditListRow::AddTextCheckCell(const char* text, bool checked) {
  CEditListCell* cell = AddCell(text, -1);
  cell->checked_ = checked;
  return cell;
}

CEditListCell* CEditListRow::Cell(int column) {
  return column >= 0 && size_t(column) < cells_.size() ? cells_[size_t(column)].get() : nullptr;
}

// The list.

BEGIN_MESSAGE_MAP(CEditList, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_NOTIFY_REFLECT_EX(LVN_DELETEITEM, OnDeleteItem)
ON_NOTIFY_REFLECT_EX(LVN_ENDLABELEDIT, OnEndLabelEdit)
ON_NOTIFY(HDN_ITEMCLICKA, 0, OnHeaderClick)
ON_NOTIFY(HDN_ITEMCLICKW, 0, OnHeaderClick)
END_MESSAGE_MAP()

CEditList::~CEditList() {
  // The rows go with the items, which the window's end deletes while this is still the list.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CEditList::SetReportStyle(CImageList* images) {
  // LVS_EDITLABELS is cleared so that the control does not open its own label editor beside
  // CEditListEdit.
  ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT | LVS_OWNERDRAWFIXED);
  if (images != nullptr) SetImageList(images, LVSIL_SMALL);
  columns_.clear();
  return TRUE;
}

CEditListColumn* CEditList::InsertColumnEx(const char* text, int width, bool editable,
                                           bool checkColumn, int32_t uncheckedImage,
                                           int32_t checkedImage, int32_t format) {
  // The descriptor count serves as the new column's position and subitem, which keeps descriptors,
  // control columns and cells on the same index.
  const int at = int(columns_.size());
  LVCOLUMN description;
  description.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  description.fmt = format;
  description.cx = width;
  description.pszText = const_cast<char*>(text != nullptr ? text : "");
  description.iSubItem = at;
  CListCtrl::InsertColumn(at, &description);
  auto column = std::make_unique<CEditListColumn>();
  column->editable_ = editable;
  column->checkColumn_ = checkColumn;
  column->uncheckedImage_ = uncheckedImage;
  column->checkedImage_ = checkedImage;
  column->format_ = format;
  columns_.push_back(std::move(column));
  return columns_.back().get();
}

CEditListColumn* CEditList::InsertColumn(const char* text, int width, bool editable,
                                         int32_t format) {
  return InsertColumnEx(text, width, editable, false, -1, -1, format);
}

CEditListColumn* CEditList::InsertCheckColumn(const char* text, int width, bool checkColumn,
                                              int32_t uncheckedImage, int32_t checkedImage,
                                              int32_t format) {
  return InsertColumnEx(text, width, false, checkColumn, uncheckedImage, checkedImage, format);
}

BOOL CEditList::DeleteColumn(int column) {
  if (!CListCtrl::DeleteColumn(column)) return FALSE;
  if (size_t(column) < columns_.size()) columns_.erase(columns_.begin() + column);
  return TRUE;
}

// Reads the format from the control itself, not from the descriptor's format_, which is what
// DrawItem aligns by.
int32_t CEditList::GetColumnFormat(int column) const {
  LVCOLUMN description;
  description.mask = LVCF_FMT | LVCF_SUBITEM;
  CListCtrl::GetColumn(column, &description);
  return description.fmt;
}

CEditListColumn* CEditList::Column(int column) {
  return column >= 0 && size_t(column) < columns_.size() ? columns_[size_t(column)].get() : nullptr;
}

CEditListRow* CEditList::InsertRow(uint32_t data) {
  auto row = std::make_unique<CEditListRow>(data);
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = GetItemCount();
  item.iSubItem = 0;
  item.lParam = LPARAM(row.get());
  // If the insertion fails, the row is still held by the unique_ptr and is freed on return.
  if (CListCtrl::InsertItem(&item) < 0) return nullptr;
  return row.release();  // owned by its item from now on, freed on LVN_DELETEITEM
}

CEditListRow* CEditList::GetRow(int item) const {
  return reinterpret_cast<CEditListRow*>(GetItemData(item));
}

// The column is checked against the descriptors and then against the row's own cells, so a row
// with too few cells also gives null.
CEditListCell* CEditList::GetCell(int item, int column) const {
  if (column < 0 || size_t(column) >= columns_.size()) return nullptr;
  CEditListRow* row = GetRow(item);
  return row != nullptr ? row->Cell(column) : nullptr;
}

void CEditList::SetCellColor(CEditListCell* cell, COLORREF colour) {
  cell->hasColour_ = true;
  cell->colour_ = colour;
}

void CEditList::SetSortColumn(int column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  SortItems();
}

// An empty list returns early because count - 1 would be -1, which is no item to redraw.
void CEditList::SortItems() {
  const int count = GetItemCount();
  if (count == 0) return;
  Sort(0, count - 1);
  RedrawItems(0, count - 1);
}

int CEditList::GetSingleSelection() const {
  // GetNextItem gives the first selected item, which is the answer only when exactly one is
  // selected.
  if (GetItemCount() == 0 || GetSelectedCount() != 1) return -1;
  return GetNextItem(-1, LVNI_SELECTED);
}

int CEditList::GetSelectedData(std::vector<uint32_t>& data) const {
  data.clear();
  for (int item = GetNextItem(-1, LVNI_SELECTED); item >= 0;
       item = GetNextItem(item, LVNI_SELECTED)) {
    if (CEditListRow* row = GetRow(item)) data.push_back(row->GetData());
  }
  return int(data.size());
}

// Orders two cells by the sort column's kind; a column without a descriptor compares as text. The
// kind matters for numbers: as text "10" comes before "9", as integers 9 comes before 10. A text
// that does not start with a number counts as 0 in the numeric kinds.
int CEditList::CompareCells(const CEditListCell& a, const CEditListCell& b) const {
  const int32_t kind =
      size_t(sortColumn_) < columns_.size() ? columns_[size_t(sortColumn_)]->sortKind_ : 0;
  switch (kind) {
    case kSortCheck:
      return CompareValues(int(a.checked_), int(b.checked_));
    case kSortFloat:
      return CompareValues(float(std::atof(a.text_.c_str())), float(std::atof(b.text_.c_str())));
    case kSortImage:
      return CompareValues(a.image_, b.image_);
    case kSortInteger:
      return CompareValues(int32_t(std::atol(a.text_.c_str())),
                           int32_t(std::atol(b.text_.c_str())));
    default:
      return CompareText(a.text_.c_str(), b.text_.c_str());
  }
}

// Exchanges the row pointers and the low 16 state bits, so selection and focus travel with their
// rows. Between the two SetItemData calls both items point to the same row, so no item may be
// deleted there.
void CEditList::SwapItems(int first, int second) {
  const uintptr_t data = GetItemData(first);
  SetItemData(first, GetItemData(second));
  SetItemData(second, data);
  const UINT state = GetItemState(first, 0xFFFF);
  SetItemState(first, GetItemState(second, 0xFFFF), 0xFFFF);
  SetItemState(second, state, 0xFFFF);
}

// Sorts the items low to high in place. Each row needs a cell in the sort column, as the cells are
// used without a null test. Ascending 3, 1, 2 takes the middle 1 as pivot and swaps it with the 3,
// giving 1, 3, 2; the loop goes on with items 1 and 2, takes 3 as pivot and swaps once more to 1,
// 2, 3. Rows that compare equal may change their order.
void CEditList::Sort(int low, int high) {
  // Quicksort over the items' positions; the rows (and with them texts and images) move
  // between items, the pivot's cell with its row.
  while (high > low) {
    // The pivot is a pointer to the cell, not a position, so it stays right when its row is
    // swapped to another item.
    CEditListCell* pivot = GetRow((low + high) / 2)->Cell(sortColumn_);
    int i = low, j = high;
    while (i <= j) {
      if (ascending_) {
        while (i < high && CompareCells(*GetRow(i)->Cell(sortColumn_), *pivot) < 0) ++i;
        while (j > low && CompareCells(*GetRow(j)->Cell(sortColumn_), *pivot) > 0) --j;
      } else {
        while (i < high && CompareCells(*GetRow(i)->Cell(sortColumn_), *pivot) > 0) ++i;
        while (j > low && CompareCells(*GetRow(j)->Cell(sortColumn_), *pivot) < 0) --j;
      }
      if (i <= j) {
        // Equal cells are not worth a swap, but both indices still move on below, or a run of
        // equal cells would never end the loop.
        if (CompareCells(*GetRow(i)->Cell(sortColumn_), *GetRow(j)->Cell(sortColumn_)) != 0)
          SwapItems(i, j);
        ++i;
        --j;
      }
    }
    // Recursion takes the left part while the loop carries on with the right one.
    if (low < j) Sort(low, j);
    low = i;
  }
}

// Adds up the column widths from the left edge of the bounds, which is negative once the list is
// scrolled sideways. With left -20 and widths 50 and 80 the cells span -20 to 30 and 30 to 110.
std::vector<CRect> CEditList::CellRects(const RECT& bounds) const {
  std::vector<CRect> cells;
  int left = bounds.left;
  for (size_t column = 0; column < columns_.size(); ++column) {
    const int width = GetColumnWidth(int(column));
    cells.emplace_back(left, bounds.top, left + width, bounds.bottom);
    left += width;
  }
  return cells;
}

// Tests the rows of the visible page and then the cells of the row that holds the point. The hit
// is filled in once a cell matches, so a point right of the last column comes back with item -1,
// like one below the rows.
CEditList::Hit CEditList::HitCell(POINT point) const {
  Hit hit;
  const int last = std::min(GetItemCount(), GetTopIndex() + GetCountPerPage());
  for (int item = GetTopIndex(); item < last; ++item) {
    RECT bounds;
    if (!GetItemRect(item, &bounds, LVIR_BOUNDS) || !CRect(bounds).PtInRect(point)) continue;
    const std::vector<CRect> cells = CellRects(bounds);
    for (size_t column = 0; column < cells.size(); ++column) {
      if (!cells[column].PtInRect(point)) continue;
      hit.item = item;
      hit.column = int(column);
      hit.cell = cells[column];
      return hit;
    }
    return hit;
  }
  return hit;
}

void CEditList::DrawItem(LPDRAWITEMSTRUCT draw) {
  const int item = int(draw->itemID);
  if (item < 0) return;
  CEditListRow* row = GetRow(item);
  if (row == nullptr) return;
  CDC dc;
  dc.Attach(draw->hDC);
  // The saved state is restored before the pen and brush go out of scope, so neither is still
  // selected when it is destroyed.
  const int saved = dc.SaveDC();

  const bool focused = GetFocus() == this;
  COLORREF back = vx::platform::GetSysColor(COLOR_WINDOW);
  COLORREF text = vx::platform::GetSysColor(COLOR_WINDOWTEXT);
  if ((draw->itemState & ODS_DISABLED) || !IsWindowEnabled()) {
    back = vx::platform::GetSysColor(COLOR_BTNFACE);
    text = vx::platform::GetSysColor(COLOR_GRAYTEXT);
  } else if (draw->itemState & ODS_SELECTED) {
    // A selected row in a list without the focus keeps the plain window colours unless
    // LVS_SHOWSELALWAYS is set.
    if (focused) {
      back = vx::platform::GetSysColor(COLOR_HIGHLIGHT);
      text = vx::platform::GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (GetStyle() & LVS_SHOWSELALWAYS) {
      back = vx::platform::GetSysColor(COLOR_BTNFACE);
      text = vx::platform::GetSysColor(COLOR_BTNTEXT);
    }
  }
  // The pen has the background's colour too, so Rectangle clears the whole row without a visible
  // frame.
  CPen pen(PS_SOLID, 1, back);
  CBrush brush(back);
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  dc.Rectangle(&draw->rcItem);
  dc.SetBkColor(back);
  dc.SetTextColor(text);

  CImageList* images = GetImageList(LVSIL_SMALL);
  const std::vector<CRect> cells = CellRects(draw->rcItem);
  for (size_t column = 0; column < cells.size(); ++column) {
    const CEditListColumn& description = *columns_[column];
    CEditListCell* cell = row->Cell(int(column));
    if (cell == nullptr) continue;
    const CRect& area = cells[column];
    CRect textArea = area;
    UINT align = DT_LEFT;
    if (description.format_ == LVCFMT_RIGHT) {
      textArea.right -= kTextInset;
      align = DT_RIGHT;
    } else if (description.format_ == LVCFMT_CENTER) {
      align = DT_CENTER;
    } else {
      textArea.left += kTextInset;
    }
    // A cell's own image wins; -1 in a check column picks the image by state. Without an image
    // list nothing but text is drawn.
    int image = -1;
    if (images != nullptr) {
      image = cell->image_;
      if (image == -1 && description.checkColumn_)
        image = cell->checked_ ? description.checkedImage_ : description.uncheckedImage_;
    }
    if (image >= 0) {
      int cx = 0, cy = 0;
      images->GetIconSize(&cx, &cy);
      const CSize extent = dc.GetTextExtent(cell->text_.c_str());
      int left = textArea.left;
      if (description.format_ == LVCFMT_CENTER) {
        // Image, gap and text are centred together. In a cell from 0 to 100 with an image 16 wide
        // and a text 30 wide, the image starts at 50 - 8 - 15 - 2 = 25 and the text runs from 43
        // to 73.
        left = area.left + area.Width() / 2 - cx / 2 - extent.cx / 2 - kImageGap;
        textArea.left = left + cx + kImageGap;
        // The text is centred in what is right of the image, so that both stay apart.
        textArea.right = std::max(textArea.left, left + cx + kImageGap + extent.cx);
      } else if (description.format_ == LVCFMT_RIGHT) {
        // The image stands left of the right-aligned text.
        left = std::max(area.left, int(textArea.right - extent.cx - kImageGap - cx));
        // With the text's right edge at 97, a text 30 wide and an image 16 wide, the image starts
        // at 97 - 30 - 2 - 16 = 49 and the text at 67.
        textArea.left = left + cx + kImageGap;
      } else {
        textArea.left += cx + kImageGap;
      }
      const CRect imageArea(left, area.top, left + cx, area.top + cy);
      // The swatch is filled before the transparent image is drawn, so its colour shows through
      // around the picture.
      if (cell->hasColour_) dc.FillSolidRect(&imageArea, cell->colour_);
      images->Draw(&dc, image, POINT{left, area.top}, ILD_TRANSPARENT);
      // FillSolidRect leaves its colour as the background colour, which would otherwise show
      // behind the text.
      dc.SetBkColor(back);
    }
    // DT_NOPREFIX draws an ampersand as it is instead of underlining the next character.
    dc.DrawText(cell->text_.c_str(), -1, &textArea, align | DT_NOPREFIX);
  }
  if (focused && (draw->itemState & ODS_FOCUS)) dc.DrawFocusRect(&draw->rcItem);
  dc.RestoreDC(saved);
  // The device context belongs to the sender of the draw request; detaching keeps the CDC
  // destructor from deleting it.
  dc.Detach();
}

// Returns the parent's answer. Callers read non-zero as a veto for LVN_ITEMCHANGING and ignore the
// answer to LVN_ITEMCHANGED.
LRESULT CEditList::NotifyChange(UINT code, int item, int column, UINT changed) {
  NMLISTVIEW change;
  change.iItem = item;
  change.iSubItem = column;
  change.uChanged = changed;
  return vx::ui::SendNotifyToParent(m_hWnd, code, &change.hdr);
}

void CEditList::OnLButtonDown(UINT flags, CPoint point) {
  const Hit hit = HitCell(point);
  if (hit.item < 0) return;  // swallowed: the selection stays
  // Shift and Ctrl clicks extend or change the selection, so they go to the control and neither
  // edit nor toggle.
  if (flags & (MK_SHIFT | MK_CONTROL)) {
    Default();
    return;
  }
  const CEditListColumn& column = *columns_[size_t(hit.column)];
  CEditListCell* cell = GetCell(hit.item, hit.column);
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // The row must already be selected and focused, so a first click falls through to select it and
  // a later one opens the editor. In a column that is both editable and a check column, that later
  // click edits instead of toggling.
  if (column.editable_ && GetItemState(hit.item, both) == both && cell != nullptr) {
    NMLVDISPINFO info;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = hit.item;
    info.item.iSubItem = hit.column;
    info.item.pszText = const_cast<char*>(cell->text_.c_str());
    info.item.cchTextMax = 0;
    if (vx::ui::SendNotifyToParent(m_hWnd, LVN_BEGINLABELEDIT, &info.hdr) != 0) return;
    auto* edit = new CEditListEdit(hit.item, hit.column, cell->text_.c_str());
    // After a failed Make there is no window whose end would delete the editor, so it is deleted
    // here. Otherwise it frees itself in PostNcDestroy.
    if (!edit->Make(this, hit.cell)) delete edit;
    return;
  }
  if (column.checkColumn_ && cell != nullptr) {
    if (NotifyChange(LVN_ITEMCHANGING, hit.item, hit.column, kChangedCheck) != 0) return;
    cell->checked_ = !cell->checked_;
    RedrawItems(hit.item, hit.item);
    // Paints the new check image before the parent handles LVN_ITEMCHANGED, which may take a
    // while. The return below skips Default, so a toggle leaves the selection as it was.
    UpdateWindow();
    NotifyChange(LVN_ITEMCHANGED, hit.item, hit.column, kChangedCheck);
    return;
  }
  Default();
}

void CEditList::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  (void)bar;
  if (GetFocus() != this) SetFocus();  // ends an open edit
  Default();
  // Sent after Default, so the parent finds the list already scrolled.
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_VSCROLL, MAKEWPARAM(code, position), LPARAM(m_hWnd));
}

void CEditList::OnHScroll(UINT, UINT, CScrollBar*) {
  // As in OnVScroll, taking the focus closes an open editor, which would otherwise stay put while
  // the cells move.
  if (GetFocus() != this) SetFocus();
  Default();
}

// Frees the row held in the item's lParam. Returning FALSE lets the parent's handler run too, and
// it must not follow that pointer, as the row is gone by then.
BOOL CEditList::OnDeleteItem(NMHDR* header, LRESULT* result) {
  auto* removed = reinterpret_cast<NMLISTVIEW*>(header);
  delete reinterpret_cast<CEditListRow*>(removed->lParam);
  *result = 0;
  return FALSE;
}

BOOL CEditList::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  *result = 0;
  CEditListCell* cell = GetCell(info->item.iItem, info->item.iSubItem);
  if (cell == nullptr) return FALSE;
  const MString old = cell->text_;
  // The new text goes in before the parent is asked, so its LVN_ITEMCHANGING handler can read it
  // from the cell; a veto puts the old copy back. After Escape pszText is null and the text stays,
  // yet the notification is still sent.
  if (info->item.pszText != nullptr) cell->text_ = info->item.pszText;
  if (NotifyChange(LVN_ITEMCHANGING, info->item.iItem, info->item.iSubItem, kChangedText) == 0) {
    RedrawItems(info->item.iItem, info->item.iItem);
    NotifyChange(LVN_ITEMCHANGED, info->item.iItem, info->item.iSubItem, kChangedText);
  } else {
    cell->text_ = old;
  }
  return FALSE;  // the parent's own handler runs as well
}

void CEditList::OnHeaderClick(NMHDR* header, LRESULT* result) {
  auto* click = reinterpret_cast<NMHEADER*>(header);
  if (click->iButton == 0) {
    // A click on the current sort column flips the direction, and another column starts ascending.
    // As the list starts with column 0 ascending, a first click on column 0 sorts descending.
    const bool ascending = click->iItem == sortColumn_ ? !ascending_ : true;
    if (click->iItem >= 0 && size_t(click->iItem) < columns_.size())
      SetSortColumn(click->iItem, ascending);
  }
  // A copy is sent, so the header control's own notification stays as it was for later handlers.
  NMHEADER forwarded = *click;
  vx::ui::SendNotifyToParent(m_hWnd, HDN_ITEMCLICKA, &forwarded.hdr);
  *result = 0;
}

// The in-place editor.

BEGIN_MESSAGE_MAP(CEditListEdit, CEdit)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CEditListEdit::CEditListEdit(int item, int column, const char* text)
    : item_(item), column_(column), initial_(text) {}

// The editor must be a child of the list, since OnChar and OnKillFocus reach the list through
// GetParent. Selecting the whole text last lets the first typed character replace it.
BOOL CEditListEdit::Make(CEditList* list, const RECT& cell) {
  if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, list, kEditId))
    return FALSE;
  SetFont(list->GetFont());
  SetWindowText(initial_);
  SetFocus();
  SetSel(0, -1);
  return TRUE;
}

BOOL CEditListEdit::PreTranslateMessage(MSG* message) {
  // Enter, Escape, Delete and Ctrl shortcuts belong to the editor, not to the dialog.
  if (message->message == WM_KEYDOWN &&
      (message->wParam == VK_RETURN || message->wParam == VK_DELETE ||
       message->wParam == VK_ESCAPE || GetKeyState(VK_CONTROL) != 0)) {
    // TranslateMessage turns the key press into the WM_CHAR by which OnChar sees Enter and Escape.
    // Returning TRUE keeps the caller from dispatching the message again.
    TranslateMessage(message);
    DispatchMessage(message);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(message);
}

void CEditListEdit::OnChar(UINT key, UINT repeat, UINT flags) {
  CWnd* list = GetParent();
  if (key == VK_ESCAPE || key == VK_RETURN) {
    if (key == VK_ESCAPE) cancelled_ = true;
    // Moving the focus runs OnKillFocus, which destroys the window and with it this object, so no
    // member may be used afterwards. That is also why cancelled_ is set first.
    list->SetFocus();
    return;
  }
  (void)repeat;
  (void)flags;
  Default();
  if (!IsWindow()) return;
  // The editor grows with its text up to the list's right edge.
  CString text;
  GetWindowText(text);
  CClientDC dc(this);
  dc.SelectObject(list->GetFont());
  const int width = dc.GetTextExtent(text.GetString()).cx + 5;
  CRect client;
  GetClientRect(&client);
  // The editor widens but does not shrink when text is deleted.
  if (width <= client.Width()) return;
  CRect bounds;
  list->GetClientRect(&bounds);
  // MoveWindow places a child in its parent's client coordinates, so the rectangle goes through
  // screen coordinates to the list's.
  ClientToScreen(&client);
  list->ScreenToClient(&client);
  client.right = std::min(client.left + width, bounds.right);
  MoveWindow(&client, TRUE);
}

void CEditListEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  // Handling the notification or destroying the window can move the focus again; the flag keeps
  // the edit from being reported twice.
  if (ended_) return;
  ended_ = true;
  CString text;
  GetWindowText(text);
  CWnd* list = GetParent();
  NMLVDISPINFO info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item_;
  info.item.iSubItem = column_;
  info.item.pszText = cancelled_ ? nullptr : const_cast<char*>(text.GetString());
  info.item.cchTextMax = text.GetLength();
  if (list != nullptr && list->GetParent() != nullptr) {
    // The list is named as the sender although the editor sends the message, so that the parent
    // reflects it to CEditList::OnEndLabelEdit. SendMessage returns after the handlers have run,
    // so the local text outlives their use of it.
    info.hdr.hwndFrom = list->m_hWnd;
    info.hdr.idFrom = UINT_PTR(list->GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDIT;
    list->GetParent()->SendMessage(WM_NOTIFY, WPARAM(info.hdr.idFrom), LPARAM(&info));
  }
  // Must come last, as it ends in PostNcDestroy, which deletes this object.
  DestroyWindow();
}
