#include "platform/ui/ReportList.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiText.h"
#include "platform/ui/CImageList.h"
#include "platform/ui/CListCtrl.h"
#include "platform/ui/WindowDC.h"

using namespace vx::platform;

namespace vx::ui {

class ReportHeader : public wxHeaderCtrl {
 public:
  ReportHeader(ReportList* list)
      : wxHeaderCtrl(list, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxHD_DEFAULT_STYLE & ~wxHD_ALLOW_REORDER),
        list_(list) {}
  ~ReportHeader() override {
    if (HWND h = HandleOf(this)) DestroyHandle(h);
  }

  const wxHeaderColumn& GetColumn(unsigned int index) const override { return columns_[index]; }

  void Refill() {
    columns_.clear();
    for (const ReportColumn& c : list_->columns_) {
      const wxAlignment align = c.format == LVCFMT_RIGHT    ? wxALIGN_RIGHT
                                : c.format == LVCFMT_CENTER ? wxALIGN_CENTRE
                                                            : wxALIGN_LEFT;
      columns_.emplace_back(ToWx(c.text.c_str()), std::max(c.width, 0), align,
                            wxCOL_RESIZABLE | wxCOL_SORTABLE);
    }
    SetColumnCount(unsigned(columns_.size()));
    for (unsigned k = 0; k < columns_.size(); ++k) UpdateColumn(k);
  }

 private:
  ReportList* list_;
  std::vector<wxHeaderColumnSimple> columns_;
};

namespace {

HDC MeasureDC(HWND h) {
  HDC dc = CreateCompatibleDC(nullptr);
  CFont* font = h != nullptr && h->font != nullptr ? h->font : DialogFont();
  SelectObject(dc, static_cast<HFONT>(font->GetSafeHandle()));
  return dc;
}

void SendNotify(ReportList* list, UINT code, NMHDR* header) {
  if (HWND h = list->Handle()) SendNotifyToParent(h, code, header);
}

void DrawDefaultItem(ReportList* list, HWND h, HDC dc, int item, const RECT& bounds) {
  const ReportItem& data = list->items_[size_t(item)];
  const bool focused = FocusWindow() == h;
  const bool enabled = h->window->IsThisEnabled();
  COLORREF back = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  if (!enabled) {
    text = GetSysColor(COLOR_GRAYTEXT);
  } else if (data.state & LVIS_SELECTED) {
    if (focused) {
      back = GetSysColor(COLOR_HIGHLIGHT);
      text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (h->style & LVS_SHOWSELALWAYS) {
      back = GetSysColor(COLOR_BTNFACE);
      text = GetSysColor(COLOR_BTNTEXT);
    }
  }
  FillSolidRect(dc, &bounds, back);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  for (size_t column = 0; column < list->columns_.size(); ++column) {
    RECT cell{list->ColumnLeft(int(column)), bounds.top,
              list->ColumnLeft(int(column)) + list->columns_[column].width, bounds.bottom};
    int left = cell.left + 4;
    if (column == 0 && list->smallImages_ != nullptr) {
      const int image = list->ImageOf(item);
      int cx = 0, cy = 0;
      list->smallImages_->GetIconSize(&cx, &cy);
      if (image >= 0) {
        CDC target;
        target.Attach(dc);
        list->smallImages_->Draw(&target, image,
                                 POINT{left, cell.top + (cell.bottom - cell.top - cy) / 2},
                                 ILD_TRANSPARENT | (data.state & LVIS_OVERLAYMASK));
        target.Detach();
      }
      left += cx + 4;
    }
    RECT textArea{left, cell.top, cell.right - 4, cell.bottom};
    if (textArea.right <= textArea.left) continue;
    const std::string value = list->TextOf(item, int(column));
    const int format = list->columns_[column].format;
    const UINT align = format == LVCFMT_RIGHT    ? DT_RIGHT
                       : format == LVCFMT_CENTER ? DT_CENTER
                                                 : DT_LEFT;
    DrawText(dc, value.c_str(), -1, &textArea, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (focused && (data.state & LVIS_FOCUSED)) DrawFocusRect(dc, &bounds);
}

void Paint(ReportList* list, HWND h) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(h, &paint);
  if (dc == nullptr) return;
  const wxSize size = list->GetClientSize();
  const int headerHeight = list->HeaderHeight();
  RECT body{0, headerHeight, size.x, size.y};
  FillSolidRect(dc, &body, GetSysColor(h->window->IsThisEnabled() ? COLOR_WINDOW : COLOR_BTNFACE));
  IntersectClipRect(dc, 0, headerHeight, size.x, size.y);
  const int last = std::min(int(list->items_.size()), list->top_ + list->CountPerPage() + 1);
  const bool ownerDrawn = (h->style & LVS_OWNERDRAWFIXED) != 0;
  for (int item = list->top_; item < last; ++item) {
    const RECT bounds = list->ItemRect(item);
    if (!ownerDrawn) {
      DrawDefaultItem(list, h, dc, item, bounds);
      continue;
    }
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_LISTVIEW;
    draw.CtlID = UINT(h->id);
    draw.itemID = UINT(item);
    draw.itemAction = ODA_DRAWENTIRE;
    const UINT state = list->items_[size_t(item)].state;
    if (state & LVIS_SELECTED) draw.itemState |= ODS_SELECTED;
    if ((state & LVIS_FOCUSED) && FocusWindow() == h) draw.itemState |= ODS_FOCUS;
    if (!h->window->IsThisEnabled()) draw.itemState |= ODS_DISABLED;
    draw.hwndItem = h;
    draw.hDC = dc;
    draw.rcItem = bounds;
    draw.itemData = uintptr_t(list->items_[size_t(item)].lParam);
    if (HWND parent = ParentOf(h)) Deliver(parent, WM_DRAWITEM, WPARAM(h->id), LPARAM(&draw));
    if (!IsLive(h)) return;
  }
  EndPaint(h, &paint);
}

void ClickItem(ReportList* list, HWND h, UINT flags, POINT point, bool right) {
  int column = 0;
  const int item = list->HitItem(point, &column);
  const bool single = (h->style & LVS_SINGLESEL) != 0;
  if (item < 0) {
    if (!(flags & (MK_CONTROL | MK_SHIFT)) || single) list->SelectOnly(-1);
    return;
  }
  if (right) {
    if (!(list->items_[size_t(item)].state & LVIS_SELECTED)) list->SelectOnly(item);
    return;
  }
  if (!single && (flags & MK_CONTROL)) {
    list->ChangeState(item, list->items_[size_t(item)].state ^ LVIS_SELECTED, LVIS_SELECTED);
    for (size_t k = 0; k < list->items_.size(); ++k)
      if (int(k) != item) list->ChangeState(int(k), 0, LVIS_FOCUSED);
    list->ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    list->anchor_ = item;
  } else if (!single && (flags & MK_SHIFT) && list->anchor_ >= 0) {
    const int low = std::min(list->anchor_, item), high = std::max(list->anchor_, item);
    for (size_t k = 0; k < list->items_.size(); ++k)
      list->ChangeState(int(k), int(k) >= low && int(k) <= high ? LVIS_SELECTED : 0, LVIS_SELECTED);
    for (size_t k = 0; k < list->items_.size(); ++k)
      if (int(k) != item) list->ChangeState(int(k), 0, LVIS_FOCUSED);
    list->ChangeState(item, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    list->SelectOnly(item);
    list->anchor_ = item;
  }
}

void MoveByKey(ReportList* list, UINT key) {
  const int count = int(list->items_.size());
  if (count == 0) return;
  int focus = -1;
  for (int k = 0; k < count; ++k)
    if (list->items_[size_t(k)].state & LVIS_FOCUSED) focus = k;
  int next = focus;
  const int page = std::max(1, list->CountPerPage() - 1);
  switch (key) {
    case VK_UP:
      next = focus < 0 ? 0 : focus - 1;
      break;
    case VK_DOWN:
      next = focus + 1;
      break;
    case VK_PRIOR:
      next = focus - page;
      break;
    case VK_NEXT:
      next = focus + page;
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = count - 1;
      break;
    default:
      return;
  }
  next = std::clamp(next, 0, count - 1);
  list->SelectOnly(next);
  list->anchor_ = next;
  list->EnsureVisible(next);
}

void Scroll(ReportList* list, bool vertical, UINT code, int position) {
  if (vertical) {
    const int page = std::max(1, list->CountPerPage());
    int top = list->top_;
    switch (code) {
      case SB_LINEUP:
        --top;
        break;
      case SB_LINEDOWN:
        ++top;
        break;
      case SB_PAGEUP:
        top -= page;
        break;
      case SB_PAGEDOWN:
        top += page;
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        top = position;
        break;
      case SB_TOP:
        top = 0;
        break;
      case SB_BOTTOM:
        top = int(list->items_.size());
        break;
      default:
        return;
    }
    list->SetTop(top);
  } else {
    int x = list->scrollX_;
    const int width = list->GetClientSize().x;
    switch (code) {
      case SB_LINELEFT:
        x -= 16;
        break;
      case SB_LINERIGHT:
        x += 16;
        break;
      case SB_PAGELEFT:
        x -= width;
        break;
      case SB_PAGERIGHT:
        x += width;
        break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        x = position;
        break;
      default:
        return;
    }
    list->SetScrollX(x);
  }
}

LRESULT ReportListProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* list = static_cast<ReportList*>(h->window);
  switch (message) {
    case WM_PAINT:
      Paint(list, h);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      list->Arrange();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
      if (FocusWindow() != h) ::SetFocus(h);
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClickItem(list, h, UINT(wParam), point, message == WM_RBUTTONDOWN);
      if (!IsLive(h)) return 0;
      NMHDR header;
      SendNotify(list,
                 message == WM_LBUTTONDOWN   ? NM_CLICK
                 : message == WM_RBUTTONDOWN ? NM_RCLICK
                                             : NM_DBLCLK,
                 &header);
      return 0;
    }
    case WM_KEYDOWN:
      MoveByKey(list, UINT(wParam));
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(list, message == WM_VSCROLL, LOWORD(wParam), int(int16_t(HIWORD(wParam))));
      return 0;
    case WM_MOUSEWHEEL:
      list->SetTop(list->top_ - 3 * int(int16_t(HIWORD(wParam))) / 120);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      list->RefreshItems(0, int(list->items_.size()) - 1);
      NMHDR header;
      SendNotify(list, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &header);
      return 0;
    }
    case WM_ENABLE:
      InvalidateWhole(h, false);
      list->Refresh(false);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_STYLECHANGED:
    case WM_SETFONT:
      DefaultProc(h, message, wParam, lParam);
      list->Arrange();
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHEADER*>(lParam);
      if (header->hdr.code == HDN_ITEMCLICKA || header->hdr.code == HDN_ITEMCLICKW) {
        NMLISTVIEW click;
        click.iItem = -1;
        click.iSubItem = header->iItem;
        SendNotify(list, LVN_COLUMNCLICK, &click.hdr);
      }
      return 0;
    }
    case WM_DESTROY: {
      NMLISTVIEW all;
      all.iItem = -1;
      SendNotify(list, LVN_DELETEALLITEMS, &all.hdr);
      while (!list->items_.empty() && IsLive(h)) list->DeleteItem(int(list->items_.size()) - 1);
      return 0;
    }
    default:
      return DefaultProc(h, message, wParam, lParam);
  }
}

}  // namespace

ReportList::ReportList(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style)
    : wxWindow(parent, wxID_ANY, position, size,
               wxWANTS_CHARS | wxVSCROLL | wxHSCROLL | wxALWAYS_SHOW_SB |
                   ((style & WS_BORDER) ? wxBORDER_THEME : wxBORDER_NONE)) {
  // A list view's scroll bars stand beside its rows (GTK's overlay scroll bars hide until the
  // pointer comes near), and its edges get no glow when scrolled to the end (GTK's overshoot
  // left a grey shade at the list's right edge).
  auto* widget = static_cast<GtkWidget*>(GetHandle());
  if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget)) {
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    static GtkCssProvider* const noGlow = [] {
      GtkCssProvider* css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(
          css, "scrolledwindow overshoot, scrolledwindow undershoot { background: none; }", -1,
          nullptr);
      return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(noGlow),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  header_ = new ReportHeader(this);
}

ReportList::~ReportList() {
  if (HWND h = HandleOf(this)) DestroyHandle(h);
}

int ReportList::HeaderHeight() const {
  HWND h = Handle();
  if (h != nullptr && (h->style & LVS_NOCOLUMNHEADER)) return 0;
  return header_->GetBestSize().y;
}

int ReportList::ItemHeight() const {
  HDC dc = MeasureDC(Handle());
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  DeleteDC(dc);
  int cx = 0, cy = 0;
  if (smallImages_ != nullptr) smallImages_->GetIconSize(&cx, &cy);
  return std::max(metrics.tmHeight + 8, cy + 4);
}

int ReportList::CountPerPage() const {
  const int body = GetClientSize().y - HeaderHeight();
  return std::max(0, body / std::max(1, ItemHeight()));
}

int ReportList::TotalWidth() const {
  int width = 0;
  for (const ReportColumn& c : columns_) width += c.width;
  return width;
}

int ReportList::ColumnLeft(int column) const {
  int left = -scrollX_;
  for (int k = 0; k < column && k < int(columns_.size()); ++k) left += columns_[size_t(k)].width;
  return left;
}

RECT ReportList::ItemRect(int item) const {
  const int height = ItemHeight();
  const int top = HeaderHeight() + (item - top_) * height;
  return RECT{-scrollX_, top, -scrollX_ + TotalWidth(), top + height};
}

int ReportList::HitItem(POINT point, int* column) const {
  if (column != nullptr) *column = -1;
  const int last = std::min(int(items_.size()), top_ + CountPerPage());
  for (int item = top_; item < last; ++item) {
    const RECT r = ItemRect(item);
    if (point.y < r.top || point.y >= r.bottom || point.x < r.left || point.x >= r.right) continue;
    if (column != nullptr) {
      for (size_t c = 0; c < columns_.size(); ++c) {
        const int left = ColumnLeft(int(c));
        if (point.x >= left && point.x < left + columns_[c].width) *column = int(c);
      }
    }
    return item;
  }
  return -1;
}

bool ReportList::ChangeState(int item, UINT state, UINT mask) {
  if (item < 0 || item >= int(items_.size())) return false;
  const UINT old = items_[size_t(item)].state;
  const UINT next = (old & ~mask) | (state & mask);
  if (next == old) return false;
  NMLISTVIEW change;
  change.iItem = item;
  change.uNewState = next;
  change.uOldState = old;
  change.uChanged = LVIF_STATE;
  change.lParam = items_[size_t(item)].lParam;
  HWND h = Handle();
  if (h != nullptr && SendNotifyToParent(h, LVN_ITEMCHANGING, &change.hdr) != 0) return false;
  if (!IsLive(h) || item >= int(items_.size())) return false;
  items_[size_t(item)].state = next;
  RefreshItems(item, item);
  NMLISTVIEW changed = change;
  SendNotifyToParent(h, LVN_ITEMCHANGED, &changed.hdr);
  return true;
}

void ReportList::SelectOnly(int item) {
  for (size_t k = 0; k < items_.size(); ++k)
    if (int(k) != item) ChangeState(int(k), 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (item >= 0) ChangeState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ReportList::EnsureVisible(int item) {
  if (item < top_) {
    SetTop(item);
  } else if (item >= top_ + CountPerPage()) {
    SetTop(item - CountPerPage() + 1);
  }
}

void ReportList::SetTop(int top) {
  const int highest = std::max(0, int(items_.size()) - CountPerPage());
  top = std::clamp(top, 0, highest);
  if (top == top_) return;
  top_ = top;
  UpdateScrollBars();
  RefreshItems(0, int(items_.size()) - 1);
}

void ReportList::SetScrollX(int x) {
  const int highest = std::max(0, TotalWidth() - GetClientSize().x);
  x = std::clamp(x, 0, highest);
  if (x == scrollX_) return;
  header_->ScrollWindow(scrollX_ - x, 0);
  scrollX_ = x;
  UpdateScrollBars();
  RefreshItems(0, int(items_.size()) - 1);
}

void ReportList::UpdateScrollBars() {
  SetScrollbar(wxVERTICAL, top_, CountPerPage(), int(items_.size()));
  SetScrollbar(wxHORIZONTAL, scrollX_, GetClientSize().x, TotalWidth());
}

void ReportList::Arrange() {
  const wxSize size = GetClientSize();
  const int headerHeight = HeaderHeight();
  header_->Show(headerHeight > 0);
  header_->SetSize(0, 0, std::max(size.x, TotalWidth()), std::max(headerHeight, 1));
  SetTop(top_);
  UpdateScrollBars();
  if (HWND h = Handle()) InvalidateWhole(h, false);
  Refresh(false);
}

void ReportList::RefreshItems(int first, int last) {
  HWND h = Handle();
  if (h == nullptr || first > last) return;
  const wxSize size = GetClientSize();
  const RECT a = ItemRect(std::max(first, top_));
  const RECT b = ItemRect(std::min(last, top_ + CountPerPage() + 1));
  CRect area(0, std::max(a.top, HeaderHeight()), size.x, std::min<int>(b.bottom, size.y));
  if (area.IsRectEmpty()) return;
  CWnd::FromHandle(h)->InvalidateRect(&area, FALSE);
}

bool ReportList::DeleteItem(int item) {
  if (item < 0 || item >= int(items_.size())) return false;
  NMLISTVIEW removed;
  removed.iItem = item;
  removed.lParam = items_[size_t(item)].lParam;
  SendNotify(this, LVN_DELETEITEM, &removed.hdr);
  if (item >= int(items_.size())) return false;
  items_.erase(items_.begin() + item);
  if (anchor_ >= int(items_.size())) anchor_ = -1;
  SetTop(top_);
  UpdateScrollBars();
  RefreshItems(0, int(items_.size()));
  return true;
}

void ReportList::DeleteAll() {
  NMLISTVIEW all;
  all.iItem = -1;
  SendNotify(this, LVN_DELETEALLITEMS, &all.hdr);
  while (!items_.empty()) DeleteItem(int(items_.size()) - 1);
  top_ = 0;
  anchor_ = -1;
  UpdateScrollBars();
}

std::string ReportList::TextOf(int item, int column) const {
  const ReportItem& data = items_[size_t(item)];
  const bool callback =
      size_t(column) < data.callbackTexts.size() && data.callbackTexts[size_t(column)];
  if (!callback)
    return size_t(column) < data.texts.size() ? data.texts[size_t(column)] : std::string();
  char buffer[264] = {};
  NMLVDISPINFO info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = column;
  info.item.pszText = buffer;
  info.item.cchTextMax = int(sizeof buffer);
  info.item.lParam = data.lParam;
  if (HWND h = Handle()) SendNotifyToParent(h, LVN_GETDISPINFO, &info.hdr);
  buffer[sizeof buffer - 1] = 0;
  return info.item.pszText != nullptr ? std::string(info.item.pszText) : std::string();
}

int ReportList::ImageOf(int item) const {
  const ReportItem& data = items_[size_t(item)];
  if (data.image != I_IMAGECALLBACK) return data.image;
  NMLVDISPINFO info;
  info.item.mask = LVIF_IMAGE;
  info.item.iItem = item;
  info.item.iImage = -1;
  info.item.lParam = data.lParam;
  if (HWND h = Handle()) SendNotifyToParent(h, LVN_GETDISPINFO, &info.hdr);
  return info.item.iImage;
}

void ReportList::ColumnsChanged() {
  header_->Refill();
  Arrange();
}

HWND CreateReportList(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style,
                      int id) {
  auto* list = new ReportList(parent, position, size, style);
  HWND h = CreateHandle(list, WindowKind::kDrawn, ReportListProc, "SysListView32", style | WS_CHILD,
                        0, id);
  h->classBackground = COLOR_WINDOW + 1;
  list->headerHandle_ = CreateHandle(list->header_, WindowKind::kNative, NativeProc, "SysHeader32",
                                     WS_CHILD | WS_VISIBLE, 0, 0);
  list->header_->Bind(wxEVT_HEADER_CLICK, [list](wxHeaderCtrlEvent& event) {
    HWND handle = HandleOf(list->header_);
    if (handle == nullptr) return;
    NMHEADER click;
    click.iItem = event.GetColumn();
    click.iButton = 0;
    SendNotifyToParent(handle, HDN_ITEMCLICKA, &click.hdr);
  });
  list->header_->Bind(wxEVT_HEADER_RIGHT_CLICK, [list](wxHeaderCtrlEvent& event) {
    HWND handle = HandleOf(list->header_);
    if (handle == nullptr) return;
    NMHEADER click;
    click.iItem = event.GetColumn();
    click.iButton = 1;
    SendNotifyToParent(handle, HDN_ITEMCLICKA, &click.hdr);
  });
  list->header_->Bind(wxEVT_HEADER_END_RESIZE, [list](wxHeaderCtrlEvent& event) {
    const int column = event.GetColumn();
    if (column < 0 || column >= int(list->columns_.size())) return;
    list->columns_[size_t(column)].width = event.GetWidth();
    list->ColumnsChanged();
    HWND handle = HandleOf(list->header_);
    if (handle == nullptr) return;
    HDITEM item;
    item.mask = HDI_WIDTH;
    item.cxy = event.GetWidth();
    NMHEADER track;
    track.iItem = column;
    track.pitem = &item;
    SendNotifyToParent(handle, HDN_ENDTRACKA, &track.hdr);
  });
  if ((style & WS_VISIBLE) == 0) list->Hide();
  list->Arrange();
  return h;
}

ReportList* ReportListOf(HWND window) {
  return IsLive(window) ? dynamic_cast<ReportList*>(window->window) : nullptr;
}

}  // namespace vx::ui
