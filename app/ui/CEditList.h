#pragma once
// CEditList: the program's own report list. Its items are rows of cells that the list draws
// itself (owner-drawn report view): a text, an image of the small image list with an optional
// colour swatch behind it, or a check box drawn as one of two images of its column. Cells of
// editable columns are edited in place (a click on the focused, selected row), cells of check
// columns toggle on a click, and a click on a column header sorts the rows by that column.
//
// Every change the user makes is offered to the parent first (WM_NOTIFY from the list):
//   LVN_BEGINLABELEDIT  before an edit starts (NMLVDISPINFO; non-zero: no edit)
//   LVN_ENDLABELEDIT    when an edit ends (pszText null when cancelled); the list takes the
//                       new text first and the parent's own handler sees it as well
//   LVN_ITEMCHANGING    before a check toggles (uChanged 2) or an edited text is kept
//                       (uChanged 1); non-zero undoes the change
//   LVN_ITEMCHANGED     after the change, with the same fields
//   HDN_ITEMCLICKA      a header click, after any re-sort, with the list as sender
//   WM_VSCROLL          the list scrolled (the code in the low word, the position in the high)
//
// The list owns its rows (freed with their items). Owners call SetReportStyle once, insert
// the columns, then add every cell of a row right after InsertRow: a row holds one cell per
// column before it is drawn, sorted, clicked or edited.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/MString.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CListCtrl.h"

// How a column's cells compare when the rows are sorted by it.
enum EditListSort : int32_t {
  kSortText = 0,     // bytes as unsigned, a prefix before the longer text (also any other value)
  kSortCheck = 1,    // set after cleared
  kSortFloat = 2,    // atof of the texts, as floats
  kSortImage = 3,    // image indices
  kSortInteger = 4,  // atol of the texts, as 32-bit integers
};

class CEditListColumn {
 public:
  void SetEditable(bool editable) { editable_ = editable; }

  int32_t sortKind_ = kSortText;
  bool editable_ = false;
  bool checkColumn_ = false;
  int32_t checkedImage_ = -1;
  int32_t uncheckedImage_ = -1;
  int32_t format_ = LVCFMT_LEFT;  // also the alignment of the cells' content
};

class CEditListCell {
 public:
  bool hasColour_ = false;
  COLORREF colour_ = 0;
  int32_t image_ = -1;
  MString text_;
  bool checked_ = false;
};

class CEditListRow {
 public:
  explicit CEditListRow(uint32_t data) : data_(data) {}
  // Appends a cell (text null: empty; image -1: none), unchecked and without colour.
  CEditListCell* AddCell(const char* text, int32_t image = -1);
  CEditListCell* AddCheckCell(bool checked);
  CEditListCell* AddTextCheckCell(const char* text, bool checked);
  uint32_t GetData() const { return data_; }
  // The cell of a column, or null beyond the row's cells.
  CEditListCell* Cell(int column);

 private:
  uint32_t data_;
  std::vector<std::unique_ptr<CEditListCell>> cells_;
};

class CEditList : public CListCtrl {
  DECLARE_DYNAMIC(CEditList)

 public:
  CEditList() = default;
  ~CEditList() override;

  // Owner-drawn report view with `images` (if any) as the small image list; forgets the
  // column descriptors (the list's own columns stay). Always true.
  BOOL SetReportStyle(CImageList* images);
  // Appends a column and its descriptor → the descriptor (the list keeps it).
  CEditListColumn* InsertColumnEx(const char* text, int width, bool editable, bool checkColumn,
                                  int32_t uncheckedImage, int32_t checkedImage,
                                  int32_t format = LVCFMT_LEFT);
  CEditListColumn* InsertColumn(const char* text, int width, bool editable,
                                int32_t format = LVCFMT_LEFT);
  CEditListColumn* InsertCheckColumn(const char* text, int width, bool checkColumn,
                                     int32_t uncheckedImage, int32_t checkedImage,
                                     int32_t format = LVCFMT_CENTER);
  // Removes a column with its descriptor → false when the list has no such column.
  BOOL DeleteColumn(int column);
  int32_t GetColumnFormat(int column) const;
  CEditListColumn* Column(int column);
  int GetColumnCount() const { return int(columns_.size()); }

  // Appends a row without cells as the last item → the row (the list owns it).
  CEditListRow* InsertRow(uint32_t data);
  CEditListRow* GetRow(int item) const;
  // The cell, or null for a column beyond the columns or an item without a row.
  CEditListCell* GetCell(int item, int column) const;
  static void SetCellColor(CEditListCell* cell, COLORREF colour);

  // Sorts by `column` (which must exist) in that direction.
  void SetSortColumn(int column, bool ascending);
  // Sorts every row by the sort column and redraws them.
  void SortItems();
  int GetSortColumn() const { return sortColumn_; }
  bool IsAscending() const { return ascending_; }

  // The only selected item; -1 for none or several.
  int GetSingleSelection() const;
  // The data words of the selected rows, in item order → their count.
  int GetSelectedData(std::vector<uint32_t>& data) const;

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

 protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  BOOL OnDeleteItem(NMHDR* header, LRESULT* result);
  BOOL OnEndLabelEdit(NMHDR* header, LRESULT* result);
  void OnHeaderClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  struct Hit {
    int item = -1;
    int column = -1;
    CRect cell;
  };
  Hit HitCell(POINT point) const;
  // The cell rectangles of an item's row from its bounds, one per column.
  std::vector<CRect> CellRects(const RECT& bounds) const;
  int CompareCells(const CEditListCell& a, const CEditListCell& b) const;
  void Sort(int low, int high);
  void SwapItems(int first, int second);
  LRESULT NotifyChange(UINT code, int item, int column, UINT changed);

  std::vector<std::unique_ptr<CEditListColumn>> columns_;
  int sortColumn_ = 0;
  bool ascending_ = true;
};

// The in-place editor of one cell: a child of the list over the cell that reports its text
// to the list's parent (LVN_ENDLABELEDIT) when it loses the focus and then deletes itself.
class CEditListEdit : public CEdit {
 public:
  CEditListEdit(int item, int column, const char* text);
  BOOL Make(CEditList* list, const RECT& cell);
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  void OnChar(UINT key, UINT repeat, UINT flags);
  void OnKillFocus(CWnd* next);
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()

 private:
  int item_;
  int column_;
  CString initial_;
  bool cancelled_ = false;
  bool ended_ = false;
};
