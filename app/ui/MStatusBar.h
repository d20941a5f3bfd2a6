#pragma once
// MStatusBar: the main frame's status bar. Besides the text panes of CStatusBar each pane may
// hold a progress bar (a progress pane, style bit SBPS_PROGRESS), an image drawn at its top-left
// corner, and a tooltip text; a text change can repaint the bar at once, so that long operations
// that never return to the message loop still show their status. The main frame uses pane 0
// (stretching, the message pane) and pane 1 (a fixed-width progress pane).
//
// Pane indices passed to the pane operations must be below the pane count; other indices are
// ignored (false where a result is given).
//
// A double click on a pane sends kPaneDoubleClick to the parent with the pane's command id as
// wParam and 0 as lParam.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ControlBars.h"
#include "platform/ui/RangeControls.h"

// The extras of one pane of MStatusBar.
struct MStatusPane {
  COLORREF background;                      // the button face colour when made
  std::unique_ptr<CImageList> images;       // image 0 drawn in the pane; null until one is set
  std::unique_ptr<CProgressCtrl> progress;  // a child of the bar, only in a progress pane
  std::string tip;                          // tooltip text
  bool showPercentage = false;              // room for "100" left of the progress bar
  RECT progressRect{0, 0, 0, 0};            // where the progress bar sits, bar client coordinates
  uint16_t shownPosition = 0;
  bool updateText = false;  // the text is set again at the next text refresh

  MStatusPane();
};

class MStatusBar : public CStatusBar {
 public:
  // The program's own pane style bit: the pane holds a progress bar.
  static constexpr UINT SBPS_PROGRESS = 0x02000000;
  static constexpr UINT kPaneDoubleClick = WM_USER + 555;

  MStatusBar() = default;
  ~MStatusBar() override;

  // One pane extra per pane (kept when there were as many already), then the base's panes.
  BOOL SetIndicators(const UINT* ids, int count);
  // As the base; a style change that keeps the stretch bit marks the text for the next refresh
  // and repaints the pane; a change of the stretch bit or of the width lays all panes out again.
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void SetPaneStyle(int index, UINT style);
  // On a change, lays all panes out again.
  void SetPaneWidth(int index, int width);
  // The base's text; with `update` the whole bar is invalidated, erased and painted at once.
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  BOOL SetPaneTip(int index, const char* text);
  // Makes the pane a progress pane: its text emptied and painted at once, a progress bar
  // (control id = the pane index, range 0..100, position 0) placed at the next layout; the two
  // integers are not used → false when the progress bar cannot be made.
  BOOL CreatePaneProgress(int index, int unused1, int unused2, BOOL showPercentage);
  void SetPaneProgressPos(int index, int position, BOOL redraw);
  // A high value below the low value is raised to it.
  void SetPaneProgressRange(int index, int low, int high, BOOL redraw);
  // The pane's image list becomes one made from bitmap `bitmapId` (images `imageWidth` wide,
  // `mask` transparent), the panes are laid out and, with `redraw`, the pane repainted → false
  // when the bitmap cannot be read (the pane keeps its images).
  BOOL SetPaneImageList(int index, UINT bitmapId, int imageWidth, COLORREF mask, BOOL redraw);
  // Layout (the panes' right edges from their widths and the bar's width, the progress bars
  // moved to their panes' insides) and/or the texts marked for refresh set again.
  void UpdateAllPanes(BOOL updateRectangles, BOOL updateTexts);
  BOOL EnableToolTips(BOOL enable);

  // The tool under `point` (bar client coordinates) and its tip: a progress bar → pane count +
  // its pane's index; else the pane whose rectangle holds the point → its index; else −1.
  int OnToolHitTest(POINT point, std::string& tip) const;
  CProgressCtrl* GetPaneProgress(int index) const;
  const MStatusPane* GetPaneExtra(int index) const;

 protected:
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDblClk(UINT flags, CPoint point);
  // Shows the tip of the pane under the pointer.
  void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  MStatusPane* Extra(int index) const;
  bool InnerRect(int index, RECT& inner) const;
  void RefreshTexts(bool paintNow);

  std::vector<std::unique_ptr<MStatusPane>> extras_;
  bool toolTips_ = true;
};
