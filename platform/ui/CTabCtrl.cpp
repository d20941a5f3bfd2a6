#include "platform/ui/CTabCtrl.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/GdiDrawing.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiText.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

namespace {

constexpr char kClassName[] = "SysTabControl32";
constexpr int kTabHeight = 24;
constexpr int kTabPadding = 10;
constexpr int kImageGap = 4;

struct Tab {
  std::string text;
  int image = -1;
  LPARAM param = 0;
};

struct TabState {
  std::vector<Tab> tabs;
  int current = -1;
  CImageList* images = nullptr;
};

std::map<HWND, TabState>& States() {
  static std::map<HWND, TabState> states;
  return states;
}

// The width of a tab: its text in the dialog font, its picture, the padding.
int TabWidth(const TabState& state, const Tab& tab) {
  HDC scratch = vx::platform::CreateCompatibleDC(nullptr);
  vx::platform::SelectObject(scratch, static_cast<HFONT>(vx::ui::DialogFont()->GetSafeHandle()));
  SIZE extent{0, 0};
  vx::platform::GetTextExtentPoint32(scratch, tab.text.c_str(), int32_t(tab.text.size()), &extent);
  vx::platform::DeleteDC(scratch);
  int width = extent.cx + 2 * kTabPadding;
  int cx = 0, cy = 0;
  if (tab.image >= 0 && state.images != nullptr && state.images->GetIconSize(&cx, &cy))
    width += cx + kImageGap;
  return width;
}

// The rectangles of the tabs, left to right on one row from x = 2.
std::vector<RECT> TabRects(const TabState& state) {
  std::vector<RECT> rects;
  int x = 2;
  for (const Tab& tab : state.tabs) {
    const int width = TabWidth(state, tab);
    rects.push_back(RECT{x, 2, x + width, kTabHeight});
    x += width;
  }
  return rects;
}

void Notify(HWND h, UINT code, LRESULT* answer) {
  NMHDR header{};
  const LRESULT result = vx::ui::SendNotifyToParent(h, code, &header);
  if (answer != nullptr) *answer = result;
}

void Paint(HWND h, TabState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(h, &paint);
  using namespace vx::platform;
  RECT client;
  CWnd::FromHandle(h)->GetClientRect(&client);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF page = GetSysColor(COLOR_WINDOW);
  FillSolidRect(dc, &client, face);
  RECT area{client.left, kTabHeight - 1, client.right, client.bottom};
  FillSolidRect(dc, &area, page);
  Draw3dRect(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, shadow,
             shadow);
  HFONT previous = SelectObject(dc, static_cast<HFONT>(vx::ui::DialogFont()->GetSafeHandle()));
  SetBkMode(dc, TRANSPARENT);
  const std::vector<RECT> rects = TabRects(state);
  for (size_t k = 0; k < rects.size(); ++k) {
    const bool current = int(k) == state.current;
    RECT tab = rects[k];
    if (current) tab.top -= 2;
    const int bottom = current ? kTabHeight : kTabHeight - 1;
    RECT fill{tab.left, tab.top, tab.right, bottom};
    FillSolidRect(dc, &fill, current ? page : face);
    Draw3dRect(dc, tab.left, tab.top, tab.right - tab.left, bottom - tab.top + 1, shadow, shadow);
    if (current) {
      RECT join{tab.left + 1, kTabHeight - 1, tab.right - 1, kTabHeight};
      FillSolidRect(dc, &join, page);
    } else {
      RECT gleam{tab.left + 1, tab.top + 1, tab.right - 1, tab.top + 2};
      FillSolidRect(dc, &gleam, light);
    }
    RECT text{tab.left + kTabPadding, tab.top, tab.right - kTabPadding, bottom};
    const Tab& item = state.tabs[k];
    int cx = 0, cy = 0;
    if (item.image >= 0 && state.images != nullptr && state.images->GetIconSize(&cx, &cy)) {
      CDC view;
      view.Attach(dc);
      state.images->Draw(&view, item.image, POINT{text.left, (text.top + bottom - cy) / 2},
                         ILD_TRANSPARENT);
      view.Detach();
      text.left += cx + kImageGap;
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, item.text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, previous);
  EndPaint(h, &paint);
}

LRESULT TabProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  TabState& state = States()[h];
  auto valid = [&](WPARAM index) { return index < state.tabs.size(); };
  switch (message) {
    case WM_PAINT:
      Paint(h, state);
      return 0;
    case WM_NCDESTROY:
      States().erase(h);
      return vx::ui::DefaultProc(h, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      TCHITTESTINFO hit{POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
      const int index = int(TabProc(h, TCM_HITTEST, 0, LPARAM(&hit)));
      if (index < 0 || index == state.current) return 0;
      LRESULT refused = 0;
      Notify(h, TCN_SELCHANGING, &refused);
      if (refused != 0 || !vx::ui::IsLive(h)) return 0;
      States()[h].current = index;
      vx::ui::InvalidateWhole(h, true);
      Notify(h, TCN_SELCHANGE, nullptr);
      return 0;
    }
    case TCM_GETITEMCOUNT:
      return LRESULT(state.tabs.size());
    case TCM_INSERTITEM: {
      const auto* item = reinterpret_cast<const TCITEM*>(lParam);
      if (item == nullptr) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) tab.text = item->pszText;
      if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
      if (item->mask & TCIF_PARAM) tab.param = item->lParam;
      const size_t at = std::min<size_t>(wParam, state.tabs.size());
      state.tabs.insert(state.tabs.begin() + ptrdiff_t(at), tab);
      if (state.current < 0) {
        state.current = 0;
      } else if (int(at) <= state.current) {
        ++state.current;
      }
      vx::ui::InvalidateWhole(h, true);
      return LRESULT(at);
    }
    case TCM_GETITEM: {
      auto* item = reinterpret_cast<TCITEM*>(lParam);
      if (item == nullptr || !valid(wParam)) return FALSE;
      const Tab& tab = state.tabs[wParam];
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
        const size_t n = std::min(tab.text.size(), size_t(item->cchTextMax - 1));
        std::copy_n(tab.text.data(), n, item->pszText);
        item->pszText[n] = '\0';
      }
      if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
      if (item->mask & TCIF_PARAM) item->lParam = tab.param;
      return TRUE;
    }
    case TCM_SETITEM: {
      const auto* item = reinterpret_cast<const TCITEM*>(lParam);
      if (item == nullptr || !valid(wParam)) return FALSE;
      Tab& tab = state.tabs[wParam];
      if (item->mask & TCIF_TEXT) tab.text = item->pszText != nullptr ? item->pszText : "";
      if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
      if (item->mask & TCIF_PARAM) tab.param = item->lParam;
      vx::ui::InvalidateWhole(h, true);
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (!valid(wParam)) return FALSE;
      state.tabs.erase(state.tabs.begin() + ptrdiff_t(wParam));
      if (int(wParam) < state.current || state.current >= int(state.tabs.size())) --state.current;
      if (state.tabs.empty()) state.current = -1;
      vx::ui::InvalidateWhole(h, true);
      return TRUE;
    case TCM_DELETEALLITEMS:
      state.tabs.clear();
      state.current = -1;
      vx::ui::InvalidateWhole(h, true);
      return TRUE;
    case TCM_GETCURSEL:
      return state.current;
    case TCM_SETCURSEL: {
      if (!valid(wParam)) return -1;
      const int previous = state.current;
      state.current = int(wParam);
      vx::ui::InvalidateWhole(h, true);
      return previous;
    }
    case TCM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr || !valid(wParam)) return FALSE;
      *rect = TabRects(state)[wParam];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (hit == nullptr) return -1;
      const std::vector<RECT> rects = TabRects(state);
      for (size_t k = 0; k < rects.size(); ++k) {
        const RECT& r = rects[k];
        if (hit->pt.x >= r.left && hit->pt.x < r.right && hit->pt.y >= 0 && hit->pt.y < r.bottom)
          return LRESULT(k);
      }
      return -1;
    }
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect == nullptr) return 0;
      if (wParam != 0) {
        rect->left -= 4;
        rect->right += 4;
        rect->top -= kTabHeight + 3;
        rect->bottom += 4;
      } else {
        rect->left += 4;
        rect->right -= 4;
        rect->top += kTabHeight + 3;
        rect->bottom -= 4;
      }
      return 0;
    }
    case TCM_SETIMAGELIST: {
      CImageList* previous = state.images;
      state.images = reinterpret_cast<CImageList*>(lParam);
      vx::ui::InvalidateWhole(h, true);
      return LRESULT(previous);
    }
    default:
      return vx::ui::DefaultProc(h, message, wParam, lParam);
  }
}

}  // namespace

namespace vx::ui {

void RegisterTabControlClass() {
  if (FindWindowClass(kClassName) != nullptr) return;
  WNDCLASS windowClass;
  windowClass.lpfnWndProc = TabProc;
  windowClass.hbrBackground = COLOR_BTNFACE + 1;
  windowClass.lpszClassName = kClassName;
  ::RegisterClass(&windowClass);
}

}  // namespace vx::ui

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  vx::ui::RegisterTabControlClass();
  return CWnd::Create(kClassName, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id);
}

int CTabCtrl::InsertItem(int index, const char* text) {
  return InsertItem(TCIF_TEXT, index, text, -1, 0);
}

int CTabCtrl::InsertItem(int index, TCITEM* item) {
  if (index < 0) return -1;
  return int(SendMessage(TCM_INSERTITEM, WPARAM(index), LPARAM(item)));
}

int CTabCtrl::InsertItem(UINT mask, int index, const char* text, int image, LPARAM lParam) {
  TCITEM item;
  item.mask = mask;
  item.pszText = const_cast<char*>(text);
  item.iImage = image;
  item.lParam = lParam;
  return InsertItem(index, &item);
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
  if (index < 0) return FALSE;
  return BOOL(::SendMessage(m_hWnd, TCM_GETITEM, WPARAM(index), LPARAM(item)));
}

BOOL CTabCtrl::SetItem(int index, TCITEM* item) {
  if (index < 0) return FALSE;
  return BOOL(SendMessage(TCM_SETITEM, WPARAM(index), LPARAM(item)));
}

BOOL CTabCtrl::DeleteItem(int index) {
  if (index < 0) return FALSE;
  return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(index)));
}

BOOL CTabCtrl::DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }

int CTabCtrl::GetItemCount() const { return int(::SendMessage(m_hWnd, TCM_GETITEMCOUNT, 0, 0)); }

int CTabCtrl::GetCurSel() const {
  if (!IsWindow()) return -1;
  return int(::SendMessage(m_hWnd, TCM_GETCURSEL, 0, 0));
}

int CTabCtrl::SetCurSel(int index) {
  if (index < 0) return -1;
  return int(SendMessage(TCM_SETCURSEL, WPARAM(index)));
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
  if (index < 0) return FALSE;
  return BOOL(::SendMessage(m_hWnd, TCM_GETITEMRECT, WPARAM(index), LPARAM(rect)));
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const {
  return int(::SendMessage(m_hWnd, TCM_HITTEST, 0, LPARAM(info)));
}

void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) {
  SendMessage(TCM_ADJUSTRECT, WPARAM(larger), LPARAM(rect));
}

CImageList* CTabCtrl::SetImageList(CImageList* images) {
  return reinterpret_cast<CImageList*>(SendMessage(TCM_SETIMAGELIST, 0, LPARAM(images)));
}
