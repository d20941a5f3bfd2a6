#pragma once
// Why drawn by the program and not wxSplitterWindow: MFC's static splitters hold a grid of panes
// sized by the rows' and columns' ideal sizes and minimums that the Parts set (SetColumnInfo),
// nested splitters share one frame's panes, and wxSplitterWindow has two panes and its own rules.
// CSplitterWnd: a static splitter, a grid of panes (rows by columns) fixed at creation, with
// split bars between them that the user drags. Each row and column has an ideal size and a
// minimum: the panes take their ideal sizes from the top left, the last row and column the
// rest; a pane that would be smaller than its minimum is hidden (its size goes to the bars).
// Panes are child windows with the ids IdFromRowCol(row, col); a pane may be another
// splitter (created with this one as parent and the pane's id).
//
// Drawing of the bars and borders goes through OnDrawSplitter, which derived splitters change.
// A splitter keeps no picture of its client area (WindowDC.h): it paints the bars and borders
// its panes leave uncovered when the screen needs them.
#include <vector>

#include "platform/ui/CWnd.h"

struct CCreateContext;

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)

 public:
  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

  CSplitterWnd() = default;

  // → false when the grid is empty or larger than 16 by 16, or the window cannot be made.
  BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = 0xE900);
  // Makes the pane's view (a CWnd of a creatable class) showing the context's document, with
  // `initial` as the pane's ideal size → false when the class cannot be made or its window not.
  virtual BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initial,
                          CCreateContext* context);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  void SetRowInfo(int row, int ideal, int minimum);
  void SetColumnInfo(int col, int ideal, int minimum);
  void GetRowInfo(int row, int& current, int& minimum) const;
  void GetColumnInfo(int col, int& current, int& minimum) const;
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return 0xE900 + row * 16 + col; }

  // Places the panes and bars in the client area (on every WM_SIZE).
  virtual void RecalcLayout();
  // Draws a bar, an intersection or a pane border; without a device context it only marks
  // the rectangle for repainting.
  virtual void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect);

  int m_cxSplitter = 6, m_cySplitter = 6;
  int m_cxSplitterGap = 6, m_cySplitterGap = 6;
  int m_cxBorder = 0, m_cyBorder = 0;
  int m_nRows = 0, m_nCols = 0;

 protected:
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  struct Track {
    int ideal = 0;
    int minimum = 0;
    int current = 0;
    int start = 0;
  };
  // Which bar is under the point: the row bar (> 0: below row n-1) and the column bar.
  void HitBars(CPoint point, int& rowBar, int& colBar) const;

  std::vector<Track> rows_, cols_;
  int dragRow_ = 0, dragCol_ = 0;
  int grabX_ = 0, grabY_ = 0;  // where the pointer took the dragged bar, from its start
};
