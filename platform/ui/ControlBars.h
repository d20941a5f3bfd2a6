#pragma once
// The bars of frames: the toolbar (CToolBar: picture buttons that send their commands to the
// frame), the status bar (CStatusBar: text panes along the bottom) and dialog bars
// (CDialogBar: a dialog template on a frame's edge whose controls report to the frame).
// Each bar updates its buttons, panes or controls through the frame's command route when the
// program is idle (CFrameWnd::OnIdleUpdateCmdUI).
#include <string>
#include <vector>

#include "platform/ui/CControlBar.h"
#include "platform/ui/CImageList.h"
#include "platform/ui/StandardIds.h"

inline constexpr UINT ID_SEPARATOR = 0;

// Status bar pane styles.
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

// Toolbar button styles.
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_CHECKED = 0x0100;
inline constexpr UINT TBBS_DISABLED = 0x0400;

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)

 public:
  CToolBar() = default;
  using CWnd::Create;
  // Makes the (empty) bar on the frame `parent` → false without a live parent.
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
              UINT id = AFX_IDW_TOOLBAR);
  // The buttons of toolbar resource `id` (RT_TOOLBAR: version 1, button width and height, the
  // count, the command ids, 0 a separator) with the pictures of bitmap resource `id` (the
  // light grey of the bitmap is transparent) → false when either is missing or malformed
  // (the bar keeps its buttons).
  BOOL LoadToolBar(UINT id);
  // Buttons with the commands (ID_SEPARATOR a gap), picture k for the k-th button.
  BOOL SetButtons(const UINT* ids, int count);
  int GetCount() const { return int(buttons_.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 private:
  struct Button {
    UINT id = 0;
    UINT style = TBBS_BUTTON;
    int image = -1;
  };
  void Rebuild();

  std::vector<Button> buttons_;
  CImageList images_;
  SIZE buttonSize_{16, 15};
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)

 public:
  CStatusBar() = default;
  using CWnd::Create;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
              UINT id = AFX_IDW_STATUS_BAR);
  // One pane per id: ID_SEPARATOR a text pane of its own, other ids show their string
  // resource (and are updated through the command route).
  BOOL SetIndicators(const UINT* ids, int count);
  int GetCount() const { return int(panes_.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  // The pane's rectangle in the bar's client coordinates.
  void GetItemRect(int index, RECT* rect) const;
  // The right edges of the panes in client coordinates, one per pane, as the native status bar
  // takes them (SB_SETPARTS): pane k then spans from edge k − 1 plus the gap (the horizontal
  // border for the first) to edge k, between the vertical borders. Edges stay until the next
  // SetIndicators or SetPartEdges; without them the bar lays the panes out itself (fixed panes
  // at their widths, stretching ones sharing the rest). False when the count is not the pane
  // count.
  BOOL SetPartEdges(const int* rightEdges, int count);
  // The native bar's borders (SB_GETBORDERS): horizontal, vertical and the gap between panes.
  static void GetBorders(int& horizontal, int& vertical, int& gap);

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  // Draws the panes' frames and texts into `dc` (a bar's paint handler that adds to them calls
  // it first).
  void PaintPanes(CDC& dc);
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  struct Pane {
    UINT id = 0;
    UINT style = SBPS_NORMAL;
    int width = 0;
    std::string text;
  };
  std::vector<RECT> PaneRects() const;

  std::vector<Pane> panes_;
  std::vector<int> edges_;  // explicit right edges, or empty
};

class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)

 public:
  CDialogBar() = default;
  using CWnd::Create;
  // Makes the bar from dialog template `templateId` (laid out as a panel) on the frame
  // `parent`, on the edge of `style` (CBRS_), with control id `id` → false when the template is
  // missing or no panel, or the parent is not live.
  virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  // Updates the controls from the command route; push buttons nobody handles are disabled
  // when disableIfNoHandler.
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // Commands and notifications of the bar's controls go on to the frame.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  SIZE m_sizeDefault{0, 0};
};
