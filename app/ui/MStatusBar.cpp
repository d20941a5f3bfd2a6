/*
 * Adds tips, images, progress bars and deferred text updates to the panes of the base status bar.
 * SetIndicators gives the panes a MStatusPane each in extras_, beside the base's own pane data,
 * and the methods reach it through Extra. UpdateAllPanes sets the part edges first and then places
 * the progress windows inside them. A text marked with updateText waits for RefreshTexts, which
 * runs from there or from OnPaint.
 */
#include "app/ui/MStatusBar.h"

#include "app/StatusPaneLayout.h"
#include "platform/gdi/GdiDrawing.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

namespace {

StatusBorders Borders() {
  StatusBorders borders;
  CStatusBar::GetBorders(borders.horizontal, borders.vertical, borders.gap);
  return borders;
}

bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

}  // namespace

MStatusPane::MStatusPane() : background(vx::platform::GetSysColor(COLOR_BTNFACE)) {}

BEGIN_MESSAGE_MAP(MStatusBar, CStatusBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

MStatusBar::~MStatusBar() {
  // The progress bars are children of the bar: they go before it does.
  for (auto& extra : extras_)
    if (extra->progress != nullptr && extra->progress->IsWindow()) extra->progress->DestroyWindow();
}

MStatusPane* MStatusBar::Extra(int index) const {
  // extras_ can be longer than the pane count, so both limits are tested. The objects are held by
  // pointer and keep their address when the vector grows.
  return index >= 0 && size_t(index) < extras_.size() && index < GetCount()
             ? extras_[size_t(index)].get()
             : nullptr;
}

const MStatusPane* MStatusBar::GetPaneExtra(int index) const { return Extra(index); }

CProgressCtrl* MStatusBar::GetPaneProgress(int index) const {
  MStatusPane* extra = Extra(index);
  return extra != nullptr ? extra->progress.get() : nullptr;
}

BOOL MStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 0) return FALSE;
  while (extras_.size() < size_t(count)) extras_.push_back(std::make_unique<MStatusPane>());
  // The extras are in place before the base sets the panes. They only grow: going from 5 panes to
  // 3 keeps 2 extras that Extra answers null for.
  return CStatusBar::SetIndicators(ids, count);
}

void MStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  MStatusPane* extra = Extra(index);
  if (extra == nullptr) return;
  UINT oldId = 0, oldStyle = 0;
  int oldWidth = 0;
  GetPaneInfo(index, oldId, oldStyle, oldWidth);
  CStatusBar::SetPaneInfo(index, id, style, width);
  // A new width or a change of the stretch bit can move the other panes' edges, so the whole bar
  // is laid out; a change of another style bit just repaints this pane.
  const bool relayout = ((oldStyle ^ style) & SBPS_STRETCH) != 0 || oldWidth != width;
  if (relayout) {
    UpdateAllPanes(TRUE, FALSE);
  } else if (oldStyle != style) {
    extra->updateText = true;
    RECT rect;
    GetItemRect(index, &rect);
    InvalidateRect(&rect, TRUE);
  }
}

void MStatusBar::SetPaneStyle(int index, UINT style) {
  UINT id = 0, oldStyle = 0;
  int width = 0;
  GetPaneInfo(index, id, oldStyle, width);
  SetPaneInfo(index, id, style, width);
}

void MStatusBar::SetPaneWidth(int index, int width) {
  UINT id = 0, style = 0;
  int oldWidth = 0;
  GetPaneInfo(index, id, style, oldWidth);
  if (oldWidth != width) SetPaneInfo(index, id, style, width);
}

BOOL MStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (Extra(index) == nullptr) return FALSE;
  if (!CStatusBar::SetPaneText(index, text, FALSE)) return FALSE;
  if (update && IsWindow())
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return TRUE;
}

BOOL MStatusBar::SetPaneTip(int index, const char* text) {
  MStatusPane* extra = Extra(index);
  if (extra == nullptr) return FALSE;
  extra->tip = text != nullptr ? text : "";
  // The progress window covers part of its pane and receives the mouse there, so it needs the tip
  // as well.
  if (extra->progress != nullptr && toolTips_) extra->progress->SetToolTipText(extra->tip.c_str());
  return TRUE;
}

BOOL MStatusBar::CreatePaneProgress(int index, int unused1, int unused2, BOOL showPercentage) {
  (void)unused1;
  (void)unused2;
  MStatusPane* extra = Extra(index);
  if (extra == nullptr) return FALSE;
  UINT id = 0, style = 0;
  int width = 0;
  GetPaneInfo(index, id, style, width);
  // The base's SetPaneInfo is called directly, so no layout runs yet: the progress window starts
  // with a 1 by 1 rectangle and gets its place at the next UpdateAllPanes.
  CStatusBar::SetPaneInfo(index, id, style | SBPS_PROGRESS, width);
  extra->showPercentage = showPercentage != FALSE;
  SetPaneText(index, "", TRUE);
  extra->shownPosition = 0;
  extra->progressRect = RECT{0, 0, 1, 1};
  auto progress = std::make_unique<CProgressCtrl>();
  if (!progress->Create(WS_CHILD | WS_VISIBLE, extra->progressRect, this, UINT(index)))
    return FALSE;
  progress->SetPos(0);
  progress->SetRange32(0, 100);
  if (toolTips_ && !extra->tip.empty()) progress->SetToolTipText(extra->tip.c_str());
  extra->progress = std::move(progress);
  return TRUE;
}

void MStatusBar::SetPaneProgressPos(int index, int position, BOOL redraw) {
  (void)redraw;
  if (CProgressCtrl* progress = GetPaneProgress(index)) progress->SetPos(position);
}

void MStatusBar::SetPaneProgressRange(int index, int low, int high, BOOL redraw) {
  (void)redraw;
  // A high below low is raised to it: 50 and 20 give the range 50 .. 50.
  if (CProgressCtrl* progress = GetPaneProgress(index))
    progress->SetRange32(low, high < low ? low : high);
}

BOOL MStatusBar::SetPaneImageList(int index, UINT bitmapId, int imageWidth, COLORREF mask,
                                  BOOL redraw) {
  MStatusPane* extra = Extra(index);
  if (extra == nullptr) return FALSE;
  auto images = std::make_unique<CImageList>();
  if (!images->Create(bitmapId, imageWidth, 0, mask)) return FALSE;
  // Replaced only after the new list was made, so a failed load keeps the old images.
  extra->images = std::move(images);
  UpdateAllPanes(TRUE, FALSE);
  if (redraw) {
    RECT rect;
    GetItemRect(index, &rect);
    InvalidateRect(&rect, TRUE);
  }
  return TRUE;
}

bool MStatusBar::InnerRect(int index, RECT& inner) const {
  RECT item;
  GetItemRect(index, &item);
  StatusRect result;
  // On false `inner` is left untouched, so callers must skip the pane.
  if (!StatusPaneInner({item.left, item.top, item.right, item.bottom},
                       (GetPaneStyle(index) & SBPS_NOBORDERS) != 0, Borders(), result)) {
    return false;
  }
  inner = RECT{result.left, result.top, result.right, result.bottom};
  return true;
}

void MStatusBar::UpdateAllPanes(BOOL updateRectangles, BOOL updateTexts) {
  if (updateRectangles && IsWindow()) {
    RECT client;
    GetClientRect(&client);
    std::vector<StatusPane> panes;
    for (int k = 0; k < GetCount(); ++k) {
      UINT id = 0, style = 0;
      int width = 0;
      GetPaneInfo(k, id, style, width);
      panes.push_back({width, (style & SBPS_STRETCH) != 0, (style & SBPS_NOBORDERS) != 0});
    }
    const std::vector<int32_t> edges =
        StatusPaneEdges(panes, int32_t(client.right - client.left), Borders());
    // The edges must be set before the loop below, because InnerRect reads them back through
    // GetItemRect.
    SetPartEdges(edges.data(), int(edges.size()));
    CClientDC dc(this);
    dc.SelectObject(vx::ui::DialogFont());
    // Measured in the dialog font to leave room for the percentage beside the progress window:
    // with a text width of 24, an inner rectangle from 200 to 300 leaves the window 224 to 300.
    const CSize percent = dc.GetTextExtent("100", 3);
    for (int k = 0; k < GetCount(); ++k) {
      MStatusPane* extra = Extra(k);
      if (extra == nullptr || extra->progress == nullptr || !extra->progress->IsWindow()) continue;
      RECT inner;
      if (!InnerRect(k, inner)) continue;
      if (extra->showPercentage) inner.left += percent.cx;
      extra->progressRect = inner;
      extra->progress->SetWindowPos(nullptr, inner.left, inner.top, inner.right - inner.left,
                                    inner.bottom - inner.top,
                                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
  if (updateTexts) RefreshTexts(true);
}

void MStatusBar::RefreshTexts(bool paintNow) {
  for (int k = 0; k < GetCount(); ++k) {
    MStatusPane* extra = Extra(k);
    if (extra == nullptr || !extra->updateText) continue;
    // Cleared before the text is set: with paintNow, SetPaneText repaints at once, OnPaint calls
    // RefreshTexts again, and a flag still set would make that nested call handle the same pane.
    extra->updateText = false;
    const CString text = GetPaneText(k);
    if (paintNow) {
      SetPaneText(k, text, TRUE);
    } else {
      CStatusBar::SetPaneText(k, text, FALSE);
    }
  }
}

BOOL MStatusBar::EnableToolTips(BOOL enable) {
  toolTips_ = enable != FALSE;
  // The texts stay in extra->tip, so turning tips on again brings them back; panes without a
  // progress bar get theirs at the next mouse move.
  for (auto& extra : extras_)
    if (extra->progress != nullptr)
      extra->progress->SetToolTipText(toolTips_ ? extra->tip.c_str() : "");
  if (!toolTips_) SetToolTipText("");
  return TRUE;
}

int MStatusBar::OnToolHitTest(POINT point, std::string& tip) const {
  // Progress bars are tested first because they lie inside their panes. They answer GetCount() +
  // k, so with 4 panes the progress bar in pane 2 gives 6 and the pane itself 2; -1 means nothing
  // was hit.
  for (int k = 0; k < GetCount(); ++k) {
    const MStatusPane* extra = Extra(k);
    if (extra == nullptr || extra->progress == nullptr || !extra->progress->IsWindowVisible())
      continue;
    if (Contains(extra->progressRect, point)) {
      tip = extra->tip;
      return GetCount() + k;
    }
  }
  for (int k = 0; k < GetCount(); ++k) {
    RECT item;
    GetItemRect(k, &item);
    if (Contains(item, point)) {
      tip = Extra(k) != nullptr ? Extra(k)->tip : std::string();
      return k;
    }
  }
  return -1;
}

void MStatusBar::OnPaint() {
  CPaintDC dc(this);
  // The texts are painted right here: no nested paint.
  RefreshTexts(false);
  // Texts are refreshed before the panes are painted, and images come last so that the pane
  // painting does not cover them.
  PaintPanes(dc);
  for (int k = 0; k < GetCount(); ++k) {
    const MStatusPane* extra = Extra(k);
    if (extra == nullptr || extra->images == nullptr || (GetPaneStyle(k) & SBPS_DISABLED)) continue;
    RECT inner;
    if (InnerRect(k, inner))
      extra->images->Draw(&dc, 0, POINT{inner.left, inner.top}, ILD_TRANSPARENT);
  }
}

void MStatusBar::OnSize(UINT type, int cx, int cy) {
  CStatusBar::OnSize(type, cx, cy);
  if (GetCount() > 0) UpdateAllPanes(TRUE, TRUE);
}

void MStatusBar::OnLButtonDblClk(UINT flags, CPoint point) {
  (void)flags;
  for (int k = 0; k < GetCount(); ++k) {
    RECT item;
    GetItemRect(k, &item);
    if (!Contains(item, point)) continue;
    // The parent gets the pane's item ID, not its index, and a point outside the panes sends
    // nothing.
    if (CWnd* parent = GetParent()) parent->SendMessage(kPaneDoubleClick, WPARAM(GetItemID(k)), 0);
    return;
  }
}

void MStatusBar::OnMouseMove(UINT flags, CPoint point) {
  (void)flags;
  if (!toolTips_) return;
  std::string tip;
  const int tool = OnToolHitTest(point, tip);
  // A hit on a progress bar clears the status bar's own tip, since the progress window has a tip
  // of its own.
  SetToolTipText(tool >= 0 && tool < GetCount() ? tip.c_str() : "");
}
