#include "platform/ui/CCheckListBox.h"

#include <wx/window.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiText.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

using namespace vx::platform;

IMPLEMENT_DYNAMIC(CCheckListBox, CWnd)

namespace vx::ui {
namespace {

constexpr int kBoxSize = 13;
constexpr int kBoxLeft = 3;
constexpr int kTextLeft = kBoxLeft + kBoxSize + 5;

struct CheckItem {
  std::string text;
  uintptr_t data = 0;
  int check = 0;
  bool enabled = true;
  bool selected = false;
};

class CheckList : public wxWindow {
 public:
  CheckList(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style)
      : wxWindow(parent, wxID_ANY, position, size,
                 wxWANTS_CHARS | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE |
                     ((style & WS_BORDER) ? wxBORDER_THEME : wxBORDER_SUNKEN)) {}
  ~CheckList() override {
    if (HWND h = HandleOf(this)) DestroyHandle(h);
  }

  std::vector<CheckItem> items_;
  int top_ = 0;
  int caret_ = -1;
  int anchor_ = -1;

  HWND Handle() const { return HandleOf(this); }
  bool Valid(int index) const { return index >= 0 && index < int(items_.size()); }
  bool Multiple() const {
    HWND h = Handle();
    return h != nullptr && (h->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  }

  int ItemHeight() const {
    HDC dc = CreateCompatibleDC(nullptr);
    HWND h = Handle();
    CFont* font = h != nullptr && h->font != nullptr ? h->font : DialogFont();
    SelectObject(dc, static_cast<HFONT>(font->GetSafeHandle()));
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    DeleteDC(dc);
    return std::max(int(metrics.tmHeight) + 4, kBoxSize + 4);
  }
  int CountPerPage() const { return std::max(1, GetClientSize().y / ItemHeight()); }
  int HitItem(int y) const {
    const int item = top_ + y / ItemHeight();
    return y >= 0 && Valid(item) ? item : -1;
  }

  void Changed() {
    const int highest = std::max(0, int(items_.size()) - CountPerPage());
    top_ = std::clamp(top_, 0, highest);
    SetScrollbar(wxVERTICAL, top_, CountPerPage(), int(items_.size()));
    if (HWND h = Handle()) InvalidateWhole(h, false);
    Refresh(false);
  }
  void SetTop(int top) {
    top_ = top;
    Changed();
  }
  void EnsureVisible(int item) {
    if (item < top_) {
      SetTop(item);
    } else if (item >= top_ + CountPerPage()) {
      SetTop(item - CountPerPage() + 1);
    }
  }

  // The user's changes, with their notifications.
  void Notify(UINT code) {
    if (HWND h = Handle()) SendCommandToParent(h, code);
  }
  void ToggleCheck(int item) {
    std::vector<int> targets;
    if (Multiple() && items_[size_t(item)].selected) {
      for (size_t k = 0; k < items_.size(); ++k)
        if (items_[k].selected && items_[k].enabled) targets.push_back(int(k));
    } else if (items_[size_t(item)].enabled) {
      targets.push_back(item);
    }
    if (targets.empty()) return;
    const int next = items_[size_t(item)].check != 0 ? 0 : 1;
    for (int k : targets) items_[size_t(k)].check = next;
    Changed();
    Notify(CLBN_CHKCHANGE);
  }
  void Click(int item, UINT flags) {
    if (!items_[size_t(item)].enabled) return;
    HWND h = Handle();
    const DWORD style = h != nullptr ? h->style : 0;
    if (style & LBS_MULTIPLESEL) {
      items_[size_t(item)].selected = !items_[size_t(item)].selected;
    } else if ((style & LBS_EXTENDEDSEL) && (flags & MK_CONTROL)) {
      items_[size_t(item)].selected = !items_[size_t(item)].selected;
      anchor_ = item;
    } else if ((style & LBS_EXTENDEDSEL) && (flags & MK_SHIFT) && Valid(anchor_)) {
      const int low = std::min(anchor_, item), high = std::max(anchor_, item);
      for (int k = 0; k < int(items_.size()); ++k)
        items_[size_t(k)].selected = k >= low && k <= high && items_[size_t(k)].enabled;
    } else {
      for (CheckItem& other : items_) other.selected = false;
      items_[size_t(item)].selected = true;
      anchor_ = item;
    }
    caret_ = item;
    Changed();
    Notify(LBN_SELCHANGE);
  }
  void MoveCaret(UINT key) {
    const int count = int(items_.size());
    if (count == 0) return;
    int next = caret_;
    if (key == VK_UP) next = caret_ < 0 ? 0 : caret_ - 1;
    else if (key == VK_DOWN) next = caret_ + 1;
    else if (key == VK_HOME) next = 0;
    else if (key == VK_END) next = count - 1;
    else return;
    next = std::clamp(next, 0, count - 1);
    EnsureVisible(next);
    if (Multiple()) {
      caret_ = next;
      Changed();
    } else {
      Click(next, 0);
    }
  }

  void Paint(HWND h) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(h, &paint);
    if (dc == nullptr) return;
    const wxSize size = GetClientSize();
    const bool windowEnabled = IsThisEnabled();
    RECT all{0, 0, size.x, size.y};
    FillSolidRect(dc, &all, GetSysColor(windowEnabled ? COLOR_WINDOW : COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    const int height = ItemHeight();
    const bool focused = FocusWindow() == h;
    const int last = std::min(int(items_.size()), top_ + CountPerPage() + 1);
    for (int item = top_; item < last; ++item) {
      const CheckItem& data = items_[size_t(item)];
      const int y = (item - top_) * height;
      const bool enabled = windowEnabled && data.enabled;
      COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      if (data.selected && enabled) {
        RECT band{kTextLeft - 2, y, size.x, y + height};
        FillSolidRect(dc, &band, GetSysColor(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
      const int boxTop = y + (height - kBoxSize) / 2;
      RECT box{kBoxLeft, boxTop, kBoxLeft + kBoxSize, boxTop + kBoxSize};
      FillSolidRect(dc, &box, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
      HBRUSH frame = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      FrameRect(dc, &box, frame);
      DeleteObject(frame);
      if (data.check != 0) {
        HPEN pen = CreatePen(PS_SOLID, 2,
                             GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
        LineTo(dc, box.left + 5, box.top + 9);
        LineTo(dc, box.left + 10, box.top + 3);
        SelectObject(dc, old);
        DeleteObject(pen);
      }
      SetTextColor(dc, text);
      RECT textArea{kTextLeft, y, size.x - 2, y + height};
      DrawText(dc, data.text.c_str(), -1, &textArea,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (focused && item == caret_) {
        RECT focus{kTextLeft - 2, y, size.x, y + height};
        DrawFocusRect(dc, &focus);
      }
    }
    EndPaint(h, &paint);
  }
};

CheckList* ListOf(HWND h) { return IsLive(h) ? dynamic_cast<CheckList*>(h->window) : nullptr; }

LRESULT CheckListProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* list = static_cast<CheckList*>(h->window);
  switch (message) {
    case WM_PAINT:
      list->Paint(h);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      list->Changed();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (FocusWindow() != h) ::SetFocus(h);
      if (!IsLive(h)) return 0;
      const int x = GET_X_LPARAM(lParam);
      const int item = list->HitItem(GET_Y_LPARAM(lParam));
      if (item < 0) return 0;
      if (x < kTextLeft - 2) {
        list->caret_ = item;
        list->ToggleCheck(item);
      } else {
        list->Click(item, UINT(wParam));
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        if (list->Valid(list->caret_)) list->ToggleCheck(list->caret_);
      } else {
        list->MoveCaret(UINT(wParam));
      }
      return 0;
    case WM_VSCROLL: {
      const UINT code = LOWORD(wParam);
      const int page = list->CountPerPage();
      int top = list->top_;
      if (code == SB_LINEUP) --top;
      else if (code == SB_LINEDOWN) ++top;
      else if (code == SB_PAGEUP) top -= page;
      else if (code == SB_PAGEDOWN) top += page;
      else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) top = int(int16_t(HIWORD(wParam)));
      else return 0;
      list->SetTop(top);
      return 0;
    }
    case WM_MOUSEWHEEL:
      list->SetTop(list->top_ - 3 * int(int16_t(HIWORD(wParam))) / 120);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      list->Changed();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
      return DefaultProc(h, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateCheckList(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style,
                     int id) {
  auto* list = new CheckList(parent, position, size, style);
  HWND h = CreateHandle(list, WindowKind::kDrawn, CheckListProc, "ListBox", style | WS_CHILD, 0,
                        id);
  h->classBackground = COLOR_WINDOW + 1;
  if ((style & WS_VISIBLE) == 0) list->Hide();
  list->Changed();
  return h;
}

}  // namespace vx::ui

using vx::ui::CheckItem;
using vx::ui::ListOf;

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  if (parentWx == nullptr || m_hWnd != nullptr) return FALSE;
  HWND h = vx::ui::CreateCheckList(parentWx, wxPoint(rect.left, rect.top),
                                   wxSize(rect.right - rect.left, rect.bottom - rect.top), style,
                                   int(id));
  Attach(h);
  PreSubclassWindow();
  return TRUE;
}

int CCheckListBox::GetCount() const {
  auto* list = ListOf(m_hWnd);
  return list != nullptr ? int(list->items_.size()) : LB_ERR;
}

int CCheckListBox::AddString(const char* text) {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr) return LB_ERR;
  CheckItem item;
  item.text = text != nullptr ? text : "";
  list->items_.push_back(item);
  list->Changed();
  return int(list->items_.size()) - 1;
}

int CCheckListBox::DeleteString(UINT index) {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr || !list->Valid(int(index))) return LB_ERR;
  list->items_.erase(list->items_.begin() + index);
  if (list->caret_ >= int(list->items_.size())) list->caret_ = int(list->items_.size()) - 1;
  if (list->anchor_ >= int(list->items_.size())) list->anchor_ = -1;
  list->Changed();
  return int(list->items_.size());
}

void CCheckListBox::ResetContent() {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr) return;
  list->items_.clear();
  list->caret_ = list->anchor_ = -1;
  list->top_ = 0;
  list->Changed();
}

int CCheckListBox::GetText(int index, CString& text) const {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr || !list->Valid(index)) return LB_ERR;
  text = CString(list->items_[size_t(index)].text.c_str());
  return int(list->items_[size_t(index)].text.size());
}

CString CCheckListBox::GetTextOf(int index) const {
  CString text;
  GetText(index, text);
  return text;
}

uintptr_t CCheckListBox::GetItemData(int index) const {
  auto* list = ListOf(m_hWnd);
  return list != nullptr && list->Valid(index) ? list->items_[size_t(index)].data
                                               : uintptr_t(LB_ERR);
}

int CCheckListBox::SetItemData(int index, uintptr_t data) {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr || !list->Valid(index)) return LB_ERR;
  list->items_[size_t(index)].data = data;
  return 0;
}

int CCheckListBox::GetCheck(int index) const {
  auto* list = ListOf(m_hWnd);
  return list != nullptr && list->Valid(index) ? list->items_[size_t(index)].check : LB_ERR;
}

void CCheckListBox::SetCheck(int index, int check) {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr || !list->Valid(index)) return;
  list->items_[size_t(index)].check = check != 0 ? 1 : 0;
  list->Changed();
}

BOOL CCheckListBox::IsEnabled(int index) const {
  auto* list = ListOf(m_hWnd);
  return list != nullptr && list->Valid(index) && list->items_[size_t(index)].enabled;
}

void CCheckListBox::Enable(int index, BOOL enabled) {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr || !list->Valid(index)) return;
  CheckItem& item = list->items_[size_t(index)];
  item.enabled = enabled != FALSE;
  if (!item.enabled) item.selected = false;
  list->Changed();
}

int CCheckListBox::GetCurSel() const {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr) return LB_ERR;
  if (list->Multiple()) return list->caret_;
  for (size_t k = 0; k < list->items_.size(); ++k)
    if (list->items_[k].selected) return int(k);
  return LB_ERR;
}

int CCheckListBox::SetCurSel(int index) {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr || list->Multiple()) return LB_ERR;
  for (CheckItem& item : list->items_) item.selected = false;
  if (!list->Valid(index) || !list->items_[size_t(index)].enabled) {
    list->Changed();
    return LB_ERR;
  }
  list->items_[size_t(index)].selected = true;
  list->caret_ = index;
  list->EnsureVisible(index);
  list->Changed();
  return index;
}

int CCheckListBox::GetSel(int index) const {
  auto* list = ListOf(m_hWnd);
  return list != nullptr && list->Valid(index) ? (list->items_[size_t(index)].selected ? 1 : 0)
                                               : LB_ERR;
}

int CCheckListBox::SetSel(int index, BOOL select) {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr || !list->Multiple()) return LB_ERR;
  if (index == -1) {
    for (CheckItem& item : list->items_) item.selected = select != FALSE && item.enabled;
  } else {
    if (!list->Valid(index)) return LB_ERR;
    CheckItem& item = list->items_[size_t(index)];
    item.selected = select != FALSE && item.enabled;
  }
  list->Changed();
  return 0;
}

int CCheckListBox::GetSelCount() const {
  auto* list = ListOf(m_hWnd);
  if (list == nullptr) return LB_ERR;
  return int(std::count_if(list->items_.begin(), list->items_.end(),
                           [](const CheckItem& item) { return item.selected; }));
}

int CCheckListBox::GetItemHeight() const {
  auto* list = ListOf(m_hWnd);
  return list != nullptr ? list->ItemHeight() : LB_ERR;
}
