#pragma once
// Why drawn by the program and not wxNotebook: a tab control of Win32 holds no pages (the
// program places its windows over the display area and hides them itself), while wxNotebook
// owns and sizes its pages; the tabs alone are what the Parts use.
// CTabCtrl: a strip of tabs above a display area, drawn by the window layer in the theme's
// colours. Windows inside the display area are the program's (pages of a dialog bar or of a
// property sheet are its children); the control only tells its parent about a change of tab:
// a click on another tab sends TCN_SELCHANGING first (a non-zero answer keeps the tab), then
// makes it current and sends TCN_SELCHANGE. SetCurSel changes the tab without notifying.
//
// The control is the window class "SysTabControl32" (templates name it with vxCustom), and
// answers the TCM_ messages, so a dialog's tab control works through its handle as well.
#include "platform/ui/CImageList.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/CommonControls.h"

inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
inline constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
inline constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;

struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  CTabCtrl() = default;
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // → the index of the new tab (at most the count), -1 on failure.
  int InsertItem(int index, const char* text);
  int InsertItem(int index, TCITEM* item);
  int InsertItem(UINT mask, int index, const char* text, int image, LPARAM lParam);
  BOOL GetItem(int index, TCITEM* item) const;
  BOOL SetItem(int index, TCITEM* item);
  using CWnd::DeleteItem;  // the owner-drawn item's, beside the strip's own
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  // The current tab, -1 with none; SetCurSel → the previous one, -1 for an index outside.
  int GetCurSel() const;
  int SetCurSel(int index);
  BOOL GetItemRect(int index, RECT* rect) const;
  int HitTest(TCHITTESTINFO* info) const;
  // larger: the window rectangle around a display area; otherwise the display area inside a
  // window rectangle (both in the same coordinates).
  void AdjustRect(BOOL larger, RECT* rect);
  CImageList* SetImageList(CImageList* images);
};

namespace vx::ui {
// Registers the window class of tab controls (once).
void RegisterTabControlClass();
}  // namespace vx::ui
