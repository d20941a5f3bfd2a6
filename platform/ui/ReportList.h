#pragma once
// Why drawn by the program and not wxListCtrl: on GTK wxListCtrl is wx's generic control, which
// gives neither owner-drawn rows (WM_DRAWITEM) nor per-item colours through NM_CUSTOMDRAW, and
// the tests check its rows at exact pixels, which only the raster gives.
// Inside the window layer: the window of a report list (list view) and its header. The list is
// drawn by the program: its items (an lParam, a state, an image and one text per column, texts
// and images possibly asked of the parent with LVN_GETDISPINFO) in rows under a header of
// columns; an owner-drawn list (LVS_OWNERDRAWFIXED) asks its parent to draw each row
// (WM_DRAWITEM, reflected to the list's object). Clicks and keys select and focus items as in
// Win32 (LVN_ITEMCHANGING, which the parent may veto, and LVN_ITEMCHANGED with LVIF_STATE),
// the header reports clicks and resizes to the list (HDN_ITEMCLICKA, HDN_ENDTRACKA), and a
// header click the list's object does not take becomes LVN_COLUMNCLICK to the parent.
#include <wx/headerctrl.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CommonControls.h"
#include "platform/ui/WindowSystem.h"

class CImageList;
class CHeaderCtrl;

namespace vx::ui {

struct ReportColumn {
  std::string text;
  int width = 0;
  int format = LVCFMT_LEFT;
};

struct ReportItem {
  LPARAM lParam = 0;
  UINT state = 0;
  int image = 0;
  std::vector<std::string> texts;   // by column
  std::vector<bool> callbackTexts;  // by column: LPSTR_TEXTCALLBACK
};

class ReportHeader;

class ReportList : public wxWindow {
 public:
  ReportList(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style);
  ~ReportList() override;

  std::vector<ReportColumn> columns_;
  std::vector<ReportItem> items_;
  CImageList* smallImages_ = nullptr;
  CImageList* normalImages_ = nullptr;
  int top_ = 0;      // the first visible item
  int scrollX_ = 0;  // pixels the columns are scrolled left
  int anchor_ = -1;  // where a Shift selection starts
  ReportHeader* header_ = nullptr;
  HWND headerHandle_ = nullptr;
  std::unique_ptr<CHeaderCtrl> headerObject_;

  HWND Handle() const { return HandleOf(this); }
  int HeaderHeight() const;
  int ItemHeight() const;
  int CountPerPage() const;
  int TotalWidth() const;
  // The rectangle of an item (LVIR_BOUNDS: the row across all columns) in client pixels.
  RECT ItemRect(int item) const;
  // The column's left edge in client pixels.
  int ColumnLeft(int column) const;
  // The item at a client point, or -1; `column` gets its column (-1 right of the last).
  int HitItem(POINT point, int* column) const;

  // Changes an item's state bits under `mask`, with LVN_ITEMCHANGING (veto) and
  // LVN_ITEMCHANGED → whether it changed.
  bool ChangeState(int item, UINT state, UINT mask);
  // Selects only `item` (or none for -1) and gives it the focus.
  void SelectOnly(int item);
  void EnsureVisible(int item);
  void SetTop(int top);
  void SetScrollX(int x);
  void UpdateScrollBars();
  void Arrange();
  void RefreshItems(int first, int last);
  // Deletes an item with LVN_DELETEITEM.
  bool DeleteItem(int item);
  void DeleteAll();
  // The text and image of an item, asked of the parent for callback values.
  std::string TextOf(int item, int column) const;
  int ImageOf(int item) const;
  // The header took a change of the columns: counts, widths, texts.
  void ColumnsChanged();
};

// Makes the list with its handle (class "SysListView32").
HWND CreateReportList(wxWindow* parent, const wxPoint& position, const wxSize& size, DWORD style,
                      int id);

// The list of a handle, or null.
ReportList* ReportListOf(HWND window);

}  // namespace vx::ui
