#pragma once
// CControlBar: the base of the bars along a frame's edges (toolbar, status bar, dialog bars).
// A bar belongs to the frame that is its parent; the frame's layout (RecalcLayout) gives every
// visible bar its edge, in the order the bars were docked, the status bar outermost at the
// bottom, and what remains to the frame's first pane.
//
// Docking: the frame names the edges it offers (EnableDocking), the bar the edges it accepts;
// DockControlBar puts the bar on the edge of its alignment when both allow it, else on the
// first edge both allow (top, bottom, left, right). Bars are never floating.
#include "platform/ui/CWnd.h"

class CFrameWnd;

// Bar styles: the edge a bar sits on, the edges it may be docked on, its look.
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
inline constexpr DWORD CBRS_ALL = 0x0040FFFF;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  CControlBar() = default;
  ~CControlBar() override;

  // The size the bar wants: its thickness across its edge, and its length (`stretch`: the
  // frame's whole side).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  // Updates the bar's buttons or panes through `target`'s command route.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

  void EnableDocking(DWORD style) { m_dwDockStyle = style & CBRS_ALIGN_ANY; }
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style; }
  BOOL IsHorizontal() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
  BOOL IsVisible() const { return IsWindowVisible(); }

  DWORD m_dwStyle = 0;      // CBRS_ bits
  DWORD m_dwDockStyle = 0;  // the edges the bar accepts
  CFrameWnd* m_pDockSite = nullptr;

 protected:
  // Joins the frame `parent` (a CFrameWnd) after the bar's window was made.
  void JoinFrame(CWnd* parent);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
