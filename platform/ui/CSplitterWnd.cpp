#include "platform/ui/CSplitterWnd.h"

#include <algorithm>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

// Gives each track its ideal size from the start, the last one what remains; a track under its
// minimum is hidden. → the tracks' starts and sizes, with `bar` pixels between them.
void Distribute(std::vector<int>& starts, std::vector<int>& sizes, const std::vector<int>& ideal,
                const std::vector<int>& minimum, int total, int bar) {
  const size_t n = ideal.size();
  starts.assign(n, 0);
  sizes.assign(n, 0);
  int position = 0;
  for (size_t k = 0; k < n; ++k) {
    const bool last = k + 1 == n;
    int size = last ? total - position : std::min(ideal[k], total - position);
    if (size < minimum[k] && !last) size = 0;
    if (size < 0) size = 0;
    starts[k] = position;
    sizes[k] = size;
    position += size + (last ? 0 : bar);
  }
}

}  // namespace

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  if (rows < 1 || cols < 1 || rows > 16 || cols > 16 || parent == nullptr) return FALSE;
  m_nRows = rows;
  m_nCols = cols;
  rows_.assign(size_t(rows), Track{});
  cols_.assign(size_t(cols), Track{});
  if (style & WS_BORDER) m_cxBorder = m_cyBorder = 2;
  if (!Create(nullptr, nullptr, (style & ~WS_BORDER) | WS_CHILD | WS_CLIPCHILDREN,
              RECT{0, 0, 0, 0}, parent, id))
    return FALSE;
  // The panes cover all but the bars and borders: those are painted when the screen needs them,
  // and no picture of the client area is kept.
  m_hWnd->keepsPicture = false;
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initial,
                              CCreateContext* context) {
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || viewClass == nullptr ||
      GetPane(row, col) != nullptr)
    return FALSE;
  CObject* object = viewClass->Create();
  auto* view = dynamic_cast<CWnd*>(object);
  if (view == nullptr) {
    delete object;
    return FALSE;
  }
  rows_[size_t(row)].ideal = initial.cy;
  cols_[size_t(col)].ideal = initial.cx;
  // A view that fails ends with its window.
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, initial.cx, initial.cy},
                    this, UINT(IdFromRowCol(row, col)), context))
    return FALSE;
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (row < 0 || row >= m_nRows) return;
  rows_[size_t(row)].ideal = std::max(ideal, 0);
  rows_[size_t(row)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum) {
  if (col < 0 || col >= m_nCols) return;
  cols_[size_t(col)].ideal = std::max(ideal, 0);
  cols_[size_t(col)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
  current = minimum = 0;
  if (row < 0 || row >= m_nRows) return;
  current = rows_[size_t(row)].current;
  minimum = rows_[size_t(row)].minimum;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const {
  current = minimum = 0;
  if (col < 0 || col >= m_nCols) return;
  current = cols_[size_t(col)].current;
  minimum = cols_[size_t(col)].minimum;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (!IsWindow() || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return nullptr;
  HWND pane = nullptr;
  GetDlgItem(IdFromRowCol(row, col), &pane);
  return pane != nullptr ? CWnd::FromHandle(pane) : nullptr;
}

void CSplitterWnd::RecalcLayout() {
  if (!IsWindow()) return;
  RECT client;
  GetClientRect(&client);
  std::vector<int> ideal, minimum, rowStart, rowSize, colStart, colSize;
  for (const Track& t : rows_) ideal.push_back(t.ideal), minimum.push_back(t.minimum);
  Distribute(rowStart, rowSize, ideal, minimum, client.bottom - 2 * m_cyBorder, m_cySplitterGap);
  ideal.clear();
  minimum.clear();
  for (const Track& t : cols_) ideal.push_back(t.ideal), minimum.push_back(t.minimum);
  Distribute(colStart, colSize, ideal, minimum, client.right - 2 * m_cxBorder, m_cxSplitterGap);
  for (int r = 0; r < m_nRows; ++r) {
    rows_[size_t(r)].start = rowStart[size_t(r)] + m_cyBorder;
    rows_[size_t(r)].current = rowSize[size_t(r)];
  }
  for (int c = 0; c < m_nCols; ++c) {
    cols_[size_t(c)].start = colStart[size_t(c)] + m_cxBorder;
    cols_[size_t(c)].current = colSize[size_t(c)];
  }
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c) {
      CWnd* pane = GetPane(r, c);
      if (pane == nullptr) continue;
      const Track& row = rows_[size_t(r)];
      const Track& col = cols_[size_t(c)];
      const bool shown = row.current > 0 && col.current > 0;
      pane->ShowWindow(shown ? SW_SHOWNOACTIVATE : SW_HIDE);
      if (shown) pane->MoveWindow(col.start, row.start, col.current, row.current);
    }
  Invalidate(TRUE);
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) {
  if (dc == nullptr) {
    InvalidateRect(&rect, TRUE);
    return;
  }
  const COLORREF face = vx::platform::GetSysColor(COLOR_BTNFACE);
  if (type == splitBorder) {
    dc->Draw3dRect(&rect, vx::platform::GetSysColor(COLOR_BTNSHADOW),
                   vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT));
    return;
  }
  dc->FillSolidRect(&rect, face);
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  for (int r = 0; r + 1 < m_nRows; ++r) {
    const Track& row = rows_[size_t(r)];
    const int top = row.start + row.current;
    OnDrawSplitter(&dc, splitBar, RECT{client.left, top, client.right, top + m_cySplitterGap});
  }
  for (int c = 0; c + 1 < m_nCols; ++c) {
    const Track& col = cols_[size_t(c)];
    const int left = col.start + col.current;
    OnDrawSplitter(&dc, splitBar, RECT{left, client.top, left + m_cxSplitterGap, client.bottom});
  }
  if (m_cxBorder > 0) OnDrawSplitter(&dc, splitBorder, client);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::HitBars(CPoint point, int& rowBar, int& colBar) const {
  rowBar = colBar = 0;
  for (int r = 0; r + 1 < m_nRows; ++r) {
    const int top = rows_[size_t(r)].start + rows_[size_t(r)].current;
    if (point.y >= top && point.y < top + m_cySplitterGap) rowBar = r + 1;
  }
  for (int c = 0; c + 1 < m_nCols; ++c) {
    const int left = cols_[size_t(c)].start + cols_[size_t(c)].current;
    if (point.x >= left && point.x < left + m_cxSplitterGap) colBar = c + 1;
  }
}

void CSplitterWnd::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  HitBars(point, dragRow_, dragCol_);
  // The bar keeps the place where it was taken under the pointer.
  grabX_ = grabY_ = 0;
  if (dragRow_ != 0) {
    const Track& row = rows_[size_t(dragRow_ - 1)];
    grabY_ = int(point.y) - (row.start + row.current);
  }
  if (dragCol_ != 0) {
    const Track& col = cols_[size_t(dragCol_ - 1)];
    grabX_ = int(point.x) - (col.start + col.current);
  }
  if (dragRow_ != 0 || dragCol_ != 0) SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT flags, CPoint point) {
  (void)flags;
  if (GetCapture() != this) return;
  // The track before the bar takes the size up to the bar's new place.
  if (dragRow_ != 0) {
    Track& row = rows_[size_t(dragRow_ - 1)];
    row.ideal = std::max(0, int(point.y) - grabY_ - row.start);
  }
  if (dragCol_ != 0) {
    Track& col = cols_[size_t(dragCol_ - 1)];
    col.ideal = std::max(0, int(point.x) - grabX_ - col.start);
  }
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  if (GetCapture() == this) ReleaseCapture();
  dragRow_ = dragCol_ = 0;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  POINT point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  int rowBar = 0, colBar = 0;
  HitBars(CPoint(point.x, point.y), rowBar, colBar);
  if (window == this && (rowBar != 0 || colBar != 0)) {
    ::SetCursor(::LoadCursor(nullptr, rowBar != 0 ? uintptr_t(IDC_SIZENS) : uintptr_t(IDC_SIZEWE)));
    return TRUE;
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}
