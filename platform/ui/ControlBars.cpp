/*
 * Implements a toolbar, a status bar and a dialog bar that live at the edge of a frame window.
 * Each Create makes the window, splits the CBRS bits off into m_dwStyle and then joins the frame;
 * CalcFixedLayout reports the room the bar wants. To refresh command states, OnUpdateCmdUI walks
 * the bar's items, wraps each in a small CCmdUI subclass and lets DoUpdate route it to the target,
 * whose answers come back through Enable, SetCheck or SetText. Such handlers can destroy the bar,
 * so the loops check its handle after each call.
 */
#include "platform/ui/ControlBars.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>

#include "platform/ResourceModule.h"
#include "platform/gdi/GdiDrawing.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiText.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

using vx::ui::IsLive;

namespace {

// Bars made from templates; their handle ends before their members do.
class BarPanel : public wxPanel {
 public:
  // Runs before wxPanel's own destructor, so the handle is destroyed while the panel's child
  // windows still exist.
  ~BarPanel() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

// Reads a little-endian 16-bit value byte by byte, so the data needs no alignment: bytes 0x10 0x00
// give 16.
uint16_t Word(const uint8_t* data) { return uint16_t(data[0] | (data[1] << 8)); }

// The tooltip of a command: the part of its string resource after the line break.
wxString TipOf(UINT id) {
  // "Open a file\nOpen" gives "Open". A string without a line break is used whole, and a missing
  // one gives an empty tip.
  CString text;
  if (!vx::ui::LoadResourceString(id, text)) return wxString();
  const int lineBreak = text.Find('\n');
  return vx::ui::ToWx(lineBreak >= 0 ? text.Mid(lineBreak + 1) : text);
}

// Passes a handler's answers to the wxWidgets tool. The id must go through WxCommandId, as in
// CToolBar::Rebuild, or the tool is not found.
class ToolCmdUI : public CCmdUI {
 public:
  explicit ToolCmdUI(wxToolBar* bar) : bar_(bar) {}
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    bar_->EnableTool(vx::ui::WxCommandId(m_nID), on != FALSE);
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    bar_->ToggleTool(vx::ui::WxCommandId(m_nID), check != 0);
  }

 private:
  wxToolBar* bar_;
};

// Addresses its pane by m_nIndex, which must be set before DoUpdate. The setters it calls return
// early when nothing changes, so repeated updates cause no repainting.
class PaneCmdUI : public CCmdUI {
 public:
  explicit PaneCmdUI(CStatusBar* bar) : bar_(bar) {}
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    const UINT style = bar_->GetPaneStyle(int(m_nIndex));
    bar_->SetPaneStyle(int(m_nIndex), on ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
  }
  void SetText(const char* text) override {
    CCmdUI::SetText(text);
    bar_->SetPaneText(int(m_nIndex), text);
  }

 private:
  CStatusBar* bar_;
};

// Acts on the control in m_pOther, which must be set before DoUpdate because it is used without a
// null test.
class ControlCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    m_pOther->EnableWindow(on);
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    m_pOther->SendMessage(BM_SETCHECK, WPARAM(check));
  }
  void SetText(const char* text) override {
    CCmdUI::SetText(text);
    m_pOther->SetWindowText(text);
  }
};

}  // namespace

// ---- Toolbar ----

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  // A bar that already has a window refuses a second Create.
  if (parentWx == nullptr || m_hWnd != nullptr) return FALSE;
  auto* bar = new wxToolBar(parentWx, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
  HWND h = vx::ui::CreateHandle(bar, vx::ui::WindowKind::kNative, nullptr, "ToolbarWindow32",
                                (style & ~CBRS_ALL) | WS_CHILD, 0, int(id));
  Attach(h);
  m_dwStyle = style & CBRS_ALL;
  // wxWidgets creates child windows shown, so a bar without WS_VISIBLE has to be hidden
  // explicitly.
  if (!(style & WS_VISIBLE)) bar->Hide();
  JoinFrame(parent);
  return TRUE;
}

// Reads four 16-bit words (a version that must be 1, button width, button height, count) followed
// by one 16-bit id per button. The images come from a bitmap resource with the same id as the
// toolbar.
BOOL CToolBar::LoadToolBar(UINT id) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // The size is tested twice: 8 bytes before the header is read, then the whole length once the
  // count is known. Three buttons need 8 + 2 * 3 = 14 bytes.
  if (!vx::platform::FindResource(nullptr, id, RT_TOOLBAR, data, size) || size < 8 ||
      Word(data) != 1) {
    std::fprintf(stderr, "The toolbar %u is missing or malformed.\n", id);
    return FALSE;
  }
  const int width = Word(data + 2), height = Word(data + 4), count = Word(data + 6);
  if (width == 0 || height == 0 || size < 8u + 2u * uint32_t(count)) {
    std::fprintf(stderr, "The toolbar %u is malformed.\n", id);
    return FALSE;
  }
  std::vector<UINT> ids;
  for (int k = 0; k < count; ++k) ids.push_back(Word(data + 8 + 2 * k));
  images_.DeleteImageList();
  if (!images_.Create(id, width, 0, RGB(192, 192, 192))) return FALSE;
  buttonSize_ = SIZE{width, height};
  return SetButtons(ids.data(), int(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && ids == nullptr)) return FALSE;
  buttons_.clear();
  int image = 0;
  for (int k = 0; k < count; ++k) {
    Button button;
    button.id = ids[k];
    button.style = ids[k] == ID_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON;
    // Only real buttons use up an image. For the ids A, separator, B the images are 0 for A and 1
    // for B, so the picture strip has no gap for separators.
    if (ids[k] != ID_SEPARATOR) button.image = image++;
    buttons_.push_back(button);
  }
  Rebuild();
  return TRUE;
}

// Recreates all tools from buttons_. The new tools start enabled and unchecked, since those states
// are held by the wxWidgets tools; they return with SetButtonStyle or the next OnUpdateCmdUI.
void CToolBar::Rebuild() {
  auto* bar = dynamic_cast<wxToolBar*>(vx::ui::WxOf(m_hWnd));
  if (bar == nullptr) return;
  bar->ClearTools();
  bar->SetToolBitmapSize(wxSize(buttonSize_.cx, buttonSize_.cy));
  for (const Button& button : buttons_) {
    if (button.style & TBBS_SEPARATOR) {
      bar->AddSeparator();
      continue;
    }
    wxBitmap picture = vx::ui::BitmapOfImage(images_, button.image);
    // A button without a picture gets a blank one of the right size, so that it keeps its place.
    if (!picture.IsOk()) picture = wxBitmap(buttonSize_.cx, buttonSize_.cy);
    const wxString tip = TipOf(button.id);
    bar->AddTool(vx::ui::WxCommandId(button.id), tip, picture, tip,
                 (button.style & TBBS_CHECKBOX) ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  // Realize has to follow the adding of tools for them to appear. The frame is then laid out again
  // because the bar's best size may have changed.
  bar->Realize();
  if (m_pDockSite != nullptr) m_pDockSite->RecalcLayout();
}

UINT CToolBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? buttons_[size_t(index)].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
  // Separators share one id, so searching for ID_SEPARATOR gives -1 instead of an arbitrary
  // separator.
  for (size_t k = 0; k < buttons_.size(); ++k)
    if (buttons_[k].id == id && id != ID_SEPARATOR) return int(k);
  return -1;
}

// Joins the kind kept in buttons_ with the enabled and checked states read live from the tool.
// Without a window only the stored style is returned.
UINT CToolBar::GetButtonStyle(int index) const {
  if (index < 0 || index >= GetCount()) return 0;
  UINT style = buttons_[size_t(index)].style;
  auto* bar = dynamic_cast<wxToolBar*>(vx::ui::WxOf(m_hWnd));
  if (bar != nullptr && !(style & TBBS_SEPARATOR)) {
    const int id = vx::ui::WxCommandId(buttons_[size_t(index)].id);
    if (!bar->GetToolEnabled(id)) style |= TBBS_DISABLED;
    if (bar->GetToolState(id)) style |= TBBS_CHECKED;
  }
  return style;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  if (index < 0 || index >= GetCount()) return;
  Button& button = buttons_[size_t(index)];
  // Only these two bits are stored, and only a change in them needs a rebuild, because a tool's
  // kind is given when it is added. Disabled and checked are set on the live tool below.
  const UINT kind = TBBS_SEPARATOR | TBBS_CHECKBOX;
  if ((button.style & kind) != (style & kind)) {
    button.style = style & kind;
    Rebuild();
  }
  auto* bar = dynamic_cast<wxToolBar*>(vx::ui::WxOf(m_hWnd));
  if (bar == nullptr || (style & TBBS_SEPARATOR)) return;
  const int id = vx::ui::WxCommandId(button.id);
  bar->EnableTool(id, (style & TBBS_DISABLED) == 0);
  // Toggling comes after a possible Rebuild, which would otherwise discard the state.
  if (style & TBBS_CHECKBOX) bar->ToggleTool(id, (style & TBBS_CHECKED) != 0);
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  (void)stretch;
  wxWindow* bar = vx::ui::WxOf(m_hWnd);
  if (bar == nullptr) return CSize(0, 0);
  const wxSize best = bar->GetBestSize();
  // Only the thickness is measured; the long side is given as 32767, meaning as much as there is.
  // A horizontal bar 28 high asks for 32767 by 28.
  return horizontal ? CSize(32767, best.y) : CSize(best.x, 32767);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  auto* bar = dynamic_cast<wxToolBar*>(vx::ui::WxOf(m_hWnd));
  if (bar == nullptr || target == nullptr) return;
  // Counts by index and rereads the size on each turn, so a handler that replaces the buttons
  // leaves no stale iterator behind.
  for (size_t k = 0; k < buttons_.size(); ++k) {
    if (buttons_[k].style & TBBS_SEPARATOR) continue;
    ToolCmdUI state(bar);
    state.m_nID = buttons_[k].id;
    state.m_nIndex = UINT(k);
    state.m_pOther = this;
    state.DoUpdate(target, disableIfNoHandler);
    if (!IsLive(m_hWnd)) return;
  }
}

// ---- Status bar ----

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  if (parent == nullptr || !parent->IsWindow()) return FALSE;
  // The rectangle is only a starting size; CalcFixedLayout gives the height the bar really wants.
  if (!CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, RECT{0, 0, 100, 22}, parent,
                    id))
    return FALSE;
  // A system colour index plus one is the Win32 way to name a background brush by its colour.
  m_hWnd->classBackground = COLOR_BTNFACE + 1;
  m_dwStyle = style & CBRS_ALL;
  JoinFrame(parent);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && ids == nullptr)) return FALSE;
  panes_.clear();
  // Edges belong to the old set of panes. Keeping them could give PaneRects a different number of
  // rectangles than there are panes.
  edges_.clear();
  for (int k = 0; k < count; ++k) {
    Pane pane;
    pane.id = ids[k];
    if (pane.id != ID_SEPARATOR) {
      CString text;
      vx::ui::LoadResourceString(pane.id, text);
      pane.text = text.GetString();
    }
    HDC scratch = vx::platform::CreateCompatibleDC(nullptr);
    vx::platform::SelectObject(scratch, static_cast<HFONT>(vx::ui::DialogFont()->GetSafeHandle()));
    SIZE extent{0, 0};
    vx::platform::GetTextExtentPoint32(scratch, pane.text.c_str(), int32_t(pane.text.size()),
                                       &extent);
    vx::platform::DeleteDC(scratch);
    // A pane is sized to its indicator text in the dialog font plus 8 pixels: text 24 wide gives
    // 32. Separators have no text to measure and get 100.
    pane.width = pane.id == ID_SEPARATOR ? 100 : extent.cx + 8;
    // The first pane takes the free space and has no border, whatever its id.
    if (k == 0) pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
    panes_.push_back(pane);
  }
  Invalidate(TRUE);
  return TRUE;
}

UINT CStatusBar::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? panes_[size_t(index)].id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t k = 0; k < panes_.size(); ++k)
    if (panes_[k].id == id) return int(k);
  return -1;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (index < 0 || index >= GetCount()) return;
  Pane& pane = panes_[size_t(index)];
  pane.id = id;
  pane.style = style;
  pane.width = std::max(width, 0);
  Invalidate(TRUE);
}

// Clears the outputs first, so an index out of range yields zeros instead of leaving the caller's
// values.
void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  id = style = 0;
  width = 0;
  if (index < 0 || index >= GetCount()) return;
  const Pane& pane = panes_[size_t(index)];
  id = pane.id;
  style = pane.style;
  width = pane.width;
}

UINT CStatusBar::GetPaneStyle(int index) const {
  return index >= 0 && index < GetCount() ? panes_[size_t(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
  // An unchanged style returns here, which keeps the regular command updates from repainting the
  // bar.
  if (index < 0 || index >= GetCount() || panes_[size_t(index)].style == style) return;
  panes_[size_t(index)].style = style;
  Invalidate(TRUE);
}

// Null text counts as empty, and equal text succeeds without repainting. With update off the text
// is stored but shows only at the next paint.
BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
  if (index < 0 || index >= GetCount()) return FALSE;
  const std::string next = text != nullptr ? text : "";
  if (panes_[size_t(index)].text == next) return TRUE;
  panes_[size_t(index)].text = next;
  if (update && IsWindow()) {
    RECT rect;
    // The pane's rectangle does not depend on its text, so repainting this one pane is enough.
    GetItemRect(index, &rect);
    InvalidateRect(&rect, TRUE);
  }
  return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
  return index >= 0 && index < GetCount() ? CString(panes_[size_t(index)].text.c_str()) : CString();
}

namespace {

// These apply when right edges have been set with SetPartEdges, and GetBorders reports them so
// that a caller can work out matching edges.
constexpr int kHorizontalBorder = 0;
constexpr int kVerticalBorder = 2;
constexpr int kPaneGap = 2;

}  // namespace

void CStatusBar::GetBorders(int& horizontal, int& vertical, int& gap) {
  horizontal = kHorizontalBorder;
  vertical = kVerticalBorder;
  gap = kPaneGap;
}

// Fixes the panes' right edges in client pixels, overriding the widths and stretching. There must
// be one edge per pane, since PaintPanes reads a rectangle for each. A count of 0 is accepted only
// when there are no panes.
BOOL CStatusBar::SetPartEdges(const int* rightEdges, int count) {
  if (count != GetCount() || (count > 0 && rightEdges == nullptr)) return FALSE;
  std::vector<int> edges(rightEdges, rightEdges + count);
  if (edges == edges_) return TRUE;
  edges_ = std::move(edges);
  Invalidate(TRUE);
  return TRUE;
}

// Returns one rectangle per pane in pane order, either from the explicit edges or from the widths.
// Painting and GetItemRect both use it, so what is invalidated matches what is drawn.
std::vector<RECT> CStatusBar::PaneRects() const {
  RECT client{0, 0, 0, 0};
  if (IsWindow()) GetClientRect(&client);
  if (!edges_.empty()) {
    std::vector<RECT> rects;
    int left = kHorizontalBorder;
    for (int edge : edges_) {
      // Edges 100 and 150 in a client area 22 high give {0, 2, 100, 20} and {102, 2, 150, 20}. An
      // edge left of the pane's start gives a pane of zero width, never a reversed one.
      rects.push_back(RECT{left, kVerticalBorder, std::max(left, edge),
                           std::max(int(kVerticalBorder), int(client.bottom) - kVerticalBorder)});
      left = std::max(left, edge) + kPaneGap;
    }
    return rects;
  }
  constexpr int kGap = 2, kInset = 2;
  // Fixed panes from the right; the stretching ones share what is left.
  int fixed = 0, stretching = 0;
  for (const Pane& pane : panes_) {
    if (pane.style & SBPS_STRETCH) {
      ++stretching;
    } else {
      fixed += pane.width + 2 * kInset + kGap;
    }
  }
  // With a client width of 300, one stretching pane and one fixed pane of 40: fixed is 40 + 4 + 2
  // = 46, free is 300 - 46 - 2 = 252, and the stretching pane's inner width is 252 - 4 - 2 = 246.
  // The panes then run from 2 to 252 and from 254 to 298.
  const int free = std::max(0, int(client.right) - fixed - kGap);
  std::vector<RECT> rects;
  int x = kGap;
  for (const Pane& pane : panes_) {
    // Several stretching panes share the free width equally; the division drops any remainder.
    // When the bar is too narrow they shrink to an inner width of 0 while the fixed ones keep
    // theirs.
    const int inner = (pane.style & SBPS_STRETCH)
                          ? std::max(0, free / std::max(stretching, 1) - 2 * kInset - kGap)
                          : pane.width;
    rects.push_back(RECT{x, kGap, x + inner + 2 * kInset, client.bottom - 1});
    x += inner + 2 * kInset + kGap;
  }
  return rects;
}

void CStatusBar::GetItemRect(int index, RECT* rect) const {
  if (rect == nullptr) return;
  *rect = RECT{0, 0, 0, 0};
  // An index out of range leaves the empty rectangle set above.
  const std::vector<RECT> rects = PaneRects();
  if (index >= 0 && size_t(index) < rects.size()) *rect = rects[size_t(index)];
}

void CStatusBar::OnPaint() {
  CPaintDC dc(this);
  PaintPanes(dc);
}

void CStatusBar::PaintPanes(CDC& dc) {
  const std::vector<RECT> rects = PaneRects();
  dc.SelectObject(vx::ui::DialogFont());
  dc.SetBkMode(TRANSPARENT);
  for (size_t k = 0; k < panes_.size(); ++k) {
    const Pane& pane = panes_[k];
    // Relies on PaneRects returning as many entries as there are panes.
    RECT rect = rects[k];
    if (!(pane.style & SBPS_NOBORDERS)) {
      const COLORREF shadow = vx::platform::GetSysColor(COLOR_BTNSHADOW);
      const COLORREF light = vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT);
      // Light on the top left looks raised, shadow on the top left looks sunken; popped-out panes
      // therefore swap the two colours.
      if (pane.style & SBPS_POPOUT) {
        dc.Draw3dRect(&rect, light, shadow);
      } else {
        dc.Draw3dRect(&rect, shadow, light);
      }
    }
    RECT text{rect.left + 3, rect.top, rect.right - 2, rect.bottom};
    dc.SetTextColor(
        vx::platform::GetSysColor((pane.style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // DT_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
    dc.DrawText(pane.text.c_str(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void CStatusBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A new width moves the stretching pane and all panes after it, so the whole bar is repainted.
  Invalidate(TRUE);
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  (void)stretch;
  (void)horizontal;
  TEXTMETRIC metrics;
  HDC scratch = vx::platform::CreateCompatibleDC(nullptr);
  vx::platform::SelectObject(scratch, static_cast<HFONT>(vx::ui::DialogFont()->GetSafeHandle()));
  vx::platform::GetTextMetrics(scratch, &metrics);
  vx::platform::DeleteDC(scratch);
  // The height follows the dialog font, with 10 pixels for borders and padding: a font 13 high
  // gives 23. The answer is the same for either orientation.
  return CSize(32767, metrics.tmHeight + 10);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)disableIfNoHandler;
  if (target == nullptr) return;
  for (size_t k = 0; k < panes_.size(); ++k) {
    if (panes_[k].id == ID_SEPARATOR) continue;
    PaneCmdUI state(this);
    state.m_nID = panes_[k].id;
    state.m_nIndex = UINT(k);
    state.m_pOther = this;
    // A pane without an update handler keeps its text.
    state.DoUpdate(target, FALSE);
    if (!IsLive(m_hWnd)) return;
  }
}

// ---- Dialog bars ----

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  if (parentWx == nullptr || m_hWnd != nullptr) return FALSE;
  std::string message;
  const std::string rootClass = vx::ui::LoadXrcResource(RT_DIALOG, templateId, &message);
  // LoadPanel below can only build a panel, so other root classes are refused here; an empty class
  // means loading failed and message says why.
  if (rootClass != "wxPanel") {
    std::fprintf(stderr, "%s\n",
                 rootClass.empty() ? message.c_str() : "A dialog bar needs a panel layout.");
    return FALSE;
  }
  // The empty panel is made first and then filled from the layout, so that the window is a
  // BarPanel with its own destructor. Until loading succeeds no parent owns it, hence the delete
  // on failure.
  auto* panel = new BarPanel;
  if (!wxXmlResource::Get()->LoadPanel(panel, parentWx, vx::ui::XrcName(templateId))) {
    delete panel;
    return FALSE;
  }
  if (wxSizer* sizer = panel->GetSizer()) panel->SetSize(sizer->GetMinSize());
  const wxSize size = panel->GetSize();
  // Remembered because CalcFixedLayout returns this size, not the current one that the frame's
  // layout may have changed.
  m_sizeDefault = SIZE{size.x, size.y};
  HWND h = vx::ui::CreateHandle(panel, vx::ui::WindowKind::kFrame, vx::ui::DefaultProc, "#32770",
                                WS_CHILD | (style & WS_VISIBLE), 0, int(id));
  h->classBackground = COLOR_BTNFACE + 1;
  vx::ui::WrapTemplateControls(panel);
  Attach(h);
  m_dwStyle = style & CBRS_ALL;
  JoinFrame(parent);
  // Sent last, when the controls are wrapped and the bar has joined its frame, so a handler can
  // already reach them. It may also destroy the bar, so the result depends on h still being live.
  SendMessage(WM_INITDIALOG, 0, 0);
  return IsLive(h) ? TRUE : FALSE;
}

CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  (void)stretch;
  return horizontal ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  wxWindow* panel = vx::ui::WxOf(m_hWnd);
  if (panel == nullptr || target == nullptr) return;
  // Handles are gathered before any handler runs, because a handler may destroy controls and break
  // a walk through the window tree. Each one is checked again before its turn.
  std::vector<HWND> controls;
  std::vector<wxWindow*> pending(panel->GetChildren().begin(), panel->GetChildren().end());
  while (!pending.empty()) {
    wxWindow* child = pending.back();
    pending.pop_back();
    HWND h = vx::ui::HandleOf(child);
    if (h != nullptr && h->id > 0 && h->id != 0xFFFF) controls.push_back(h);
    // Only windows without a handle are searched further, so controls inside plain containers are
    // found while those inside a control with a handle are left alone.
    if (h == nullptr)
      pending.insert(pending.end(), child->GetChildren().begin(), child->GetChildren().end());
  }
  for (HWND control : controls) {
    if (!IsLive(control)) continue;
    ControlCmdUI state;
    state.m_nID = UINT(control->id);
    state.m_pOther = CWnd::FromHandle(control);
    // Only push buttons count as commands of their own.
    const DWORD type = control->style & BS_TYPEMASK;
    const bool pushButton =
        control->className == "Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    // A push button without a handler is disabled if the caller asks for it; edit fields, check
    // boxes and other controls stay usable without one.
    state.DoUpdate(target, disableIfNoHandler && pushButton);
    if (!IsLive(m_hWnd)) return;
  }
}

// The bar's own handlers come first, then the owner gets the command. It counts as handled once
// forwarded, whatever the owner answers.
BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CControlBar::OnCommand(wParam, lParam)) return TRUE;
  CWnd* owner = GetOwner();
  // Sending to itself would bring the message straight back here without end.
  if (owner == nullptr || owner == this) return FALSE;
  owner->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

// Forwards like OnCommand, but also hands the owner's answer back through result, which must not
// be null.
BOOL CDialogBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CControlBar::OnNotify(wParam, lParam, result)) return TRUE;
  CWnd* owner = GetOwner();
  if (owner == nullptr || owner == this) return FALSE;
  *result = owner->SendMessage(WM_NOTIFY, wParam, lParam);
  return TRUE;
}
