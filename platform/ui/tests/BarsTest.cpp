// The bars of frames (toolbar, status bar, dialog bars), static splitters and the tab strip:
// layout along the frame's edges, commands and updates through the route, clicks and drags.
#include <gtest/gtest.h>

#include <wx/toolbar.h>

#include <string>
#include <vector>

#include "platform/ui/CButton.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CSplitterWnd.h"
#include "platform/ui/CTabCtrl.h"
#include "platform/ui/CView.h"
#include "platform/ui/ControlBars.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

constexpr UINT kToolbar = 9500;
constexpr UINT kBarTemplate = 9501;
// BarFrame has no map entry for kCmdNone, so its toolbar button must end up disabled.
constexpr UINT kCmdOpen = 33101, kCmdSave = 33102, kCmdRun = 33103, kCmdNone = 33104;
constexpr UINT kBarButton = 1101, kBarOther = 1102;

// BarFrame's handlers append their command ids here in the order they run. It outlives a single
// test, so SetUp clears it.
std::vector<UINT> g_commands;

// A 24-bit packed DIB of `count` pictures side by side, each a square of its own colour on
// the toolbars' light grey.
std::string ToolPictures(int count, int width, int height) {
  std::string out;
  // Writes the low byte first, as a DIB needs: 40 becomes 28 00 00 00 in hex.
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(char(v >> (8 * k)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(char(v));
    out.push_back(char(v >> 8));
  };
  const int total = count * width;
  // A BITMAPINFOHEADER, field by field: its own size, the width, the height, one plane and 24 bits
  // per pixel. The order and widths of these writes are the format.
  u32(40);
  u32(uint32_t(total));
  u32(uint32_t(height));
  u16(1);
  u16(24);
  // The remaining six header fields; zero in the first of them means uncompressed pixels.
  for (int k = 0; k < 6; ++k) u32(0);
  // Each DIB row is padded to a multiple of 4 bytes. Four pictures of 16 pixels need 64 * 3 = 192
  // bytes and no padding; a row of 5 pixels would need 15 and take 16.
  const uint32_t stride = (uint32_t(total) * 3 + 3) & ~3u;
  const uint8_t colours[3][3] = {{200, 60, 40}, {40, 140, 60}, {40, 80, 190}};
  for (int y = 0; y < height; ++y) {
    std::string row(stride, char(0));
    for (int x = 0; x < total; ++x) {
      const int picture = x / width, inside = x % width;
      // Leaves a margin of 3 pixels: in a 16 by 15 picture the mark covers x 3 to 12 and y 3 to
      // 11. It is symmetric from top to bottom, so the bottom-up row order of a DIB does not
      // matter.
      const bool mark = inside >= 3 && inside < width - 3 && y >= 3 && y < height - 3;
      const uint8_t* c = colours[picture % 3];
      // DIB pixels are stored blue, green, red, while the colour table above is red first, hence
      // c[2] before c[0].
      row[size_t(x) * 3 + 0] = char(mark ? c[2] : 192);
      row[size_t(x) * 3 + 1] = char(mark ? c[1] : 192);
      row[size_t(x) * 3 + 2] = char(mark ? c[0] : 192);
    }
    out += row;
  }
  return out;
}

// Builds a toolbar resource of 16-bit words: version, button width, button height, count, then the
// ids, with 0 standing for a separator. The header takes 8 bytes and each id 2, so one id makes 10
// bytes. The version is a parameter so that a test can make a table that must be refused.
std::string ToolbarTable(std::vector<uint16_t> ids, uint16_t version = 1) {
  std::string out;
  auto u16 = [&](uint16_t v) {
    out.push_back(char(v));
    out.push_back(char(v >> 8));
  };
  u16(version);
  u16(16);
  u16(15);
  u16(uint16_t(ids.size()));
  for (uint16_t id : ids) u16(id);
  return out;
}

// The frame at the end of the command route. Its handlers only record what reached them, and
// saveEnabled_ lets a test switch the state that the update handler reports for kCmdSave.
class BarFrame : public CFrameWnd {
 public:
  bool saveEnabled_ = false;

 protected:
  void OnOpen() { g_commands.push_back(kCmdOpen); }
  void OnSave() { g_commands.push_back(kCmdSave); }
  void OnUpdateSave(CCmdUI* cmdUI) { cmdUI->Enable(saveEnabled_); }
  void OnBarButton() { g_commands.push_back(kBarButton); }
  // Serves both the status pane and the toolbar button with the id kCmdRun. It sets a text and
  // never calls Enable, so the button counts as handled and stays enabled.
  void OnUpdatePane(CCmdUI* cmdUI) { cmdUI->SetText("Routed"); }
  DECLARE_MESSAGE_MAP()
};
// The gaps matter as much as the entries: kCmdRun has an update handler but no command handler,
// kCmdOpen the reverse, and kCmdNone and kBarOther have neither.
BEGIN_MESSAGE_MAP(BarFrame, CFrameWnd)
ON_COMMAND(kCmdOpen, OnOpen)
ON_COMMAND(kCmdSave, OnSave)
ON_UPDATE_COMMAND_UI(kCmdSave, OnUpdateSave)
ON_COMMAND(kBarButton, OnBarButton)
ON_UPDATE_COMMAND_UI(kCmdRun, OnUpdatePane)
END_MESSAGE_MAP()

class PaneView : public CView {
  // The splitter test passes this class to CreateView as a RUNTIME_CLASS, which needs dynamic
  // creation.
  DECLARE_DYNCREATE(PaneView)

 public:
  void OnDraw(CDC* dc) override {
    RECT client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
  }
};
IMPLEMENT_DYNCREATE(PaneView, CView)

class BarsTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked before any
    // window is made.
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    // Five entries but four pictures: the 0 is a separator and uses no picture.
    resources.Add(RT_TOOLBAR, kToolbar,
                  ToolbarTable({uint16_t(kCmdOpen), 0, uint16_t(kCmdSave), uint16_t(kCmdRun),
                                uint16_t(kCmdNone)}));
    resources.Add(RT_BITMAP, kToolbar, ToolPictures(4, 16, 15));
    // The part after the line break is the tool's short help, which a test reads back as "Open".
    resources.Add(RT_STRING, kCmdOpen, "Opens a project\nOpen");
    resources.Add(RT_STRING, kCmdRun, "RUN");
    resources.Add(RT_DIALOG, kBarTemplate, vx::ui::testing::Xrc(R"(
<object class="wxPanel" name="9501">
  <object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>
    <object class="sizeritem"><border>6</border><flag>wxALL</flag>
      <object class="wxButton" name="1101"><label>Handled</label></object></object>
    <object class="sizeritem"><border>6</border><flag>wxALL</flag>
      <object class="wxButton" name="1102"><label>Nobody</label></object></object>
  </object>
</object>)"));
    g_commands.clear();
    frame_ = new BarFrame;
    ASSERT_TRUE(
        frame_->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 420}, nullptr, 0));
    frame_->ShowWindow(SW_SHOW);
    // A window manager gives the frame its size when it has framed it.
    ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
      RECT client;
      frame_->GetClientRect(&client);
      // The test goes on only when the client area is higher than 300 of the 420 pixels asked for;
      // layout checks made earlier could measure a frame that has not got its size yet.
      return client.bottom > 300;
    }));
  }
  void TearDown() override {
    // Exists is asked before the pointer is used: frame_ is still null when SetUp was skipped.
    if (CFrameWnd::Exists(frame_) && frame_->IsWindow()) frame_->DestroyWindow();
    UiTest::TearDown();
  }
  // Converts a window's screen rectangle to the frame's client coordinates, so the edges of
  // different children can be compared directly.
  RECT RectIn(CWnd* window) {
    RECT rect;
    window->GetWindowRect(&rect);
    frame_->ScreenToClient(&rect);
    return rect;
  }

  BarFrame* frame_ = nullptr;
};

TEST_F(BarsTest, BarsTakeTheEdgesAndThePaneTheRest) {
  CToolBar toolbar;
  CStatusBar status;
  CDialogBar bar;
  ASSERT_TRUE(toolbar.Create(frame_));
  ASSERT_TRUE(toolbar.LoadToolBar(kToolbar));
  ASSERT_TRUE(status.Create(frame_));
  const UINT indicators[] = {ID_SEPARATOR, kCmdRun};
  ASSERT_TRUE(status.SetIndicators(indicators, 2));
  ASSERT_TRUE(bar.Create(frame_, kBarTemplate, WS_VISIBLE | CBRS_RIGHT, 0xE810));
  CWnd pane;
  // The id AFX_IDW_PANE_FIRST marks this child as the one that fills what the bars leave; its own
  // 1 by 1 rectangle is replaced by the layout.
  ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, frame_,
                          AFX_IDW_PANE_FIRST));
  frame_->EnableDocking(CBRS_ALIGN_ANY);
  toolbar.EnableDocking(CBRS_ALIGN_ANY);
  bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
  frame_->DockControlBar(&toolbar);
  frame_->DockControlBar(&bar);
  vx::ui::FlushEvents();
  RECT client;
  frame_->GetClientRect(&client);
  const RECT top = RectIn(&toolbar), bottom = RectIn(&status), right = RectIn(&bar),
             rest = RectIn(&pane);
  EXPECT_EQ(top.top, 0);
  EXPECT_EQ(top.right, client.right);
  EXPECT_EQ(bottom.bottom, client.bottom);
  EXPECT_EQ(bottom.left, 0);
  EXPECT_EQ(right.right, client.right);
  // The toolbar and status bar span the full width, so the bar on the right gets only the height
  // between them, and the pane must fit exactly into the remaining rectangle.
  EXPECT_EQ(right.top, top.bottom);
  EXPECT_EQ(right.bottom, bottom.top);
  EXPECT_TRUE(CRect(rest) == CRect(0, top.bottom, right.left, bottom.top));
  vx::ui::testing::SavePicture(frame_, "frame_bars");
  // A hidden bar gives its edge back.
  frame_->ShowControlBar(&bar, FALSE, FALSE);
  frame_->GetClientRect(&client);  // a window manager may have sized the frame meanwhile
  // No RecalcLayout is called here: with the last argument of ShowControlBar FALSE the layout is
  // not delayed.
  EXPECT_EQ(RectIn(&pane).right, client.right);
  // Hiding keeps a bar in the frame's list; only destroying its window takes it out.
  EXPECT_EQ(frame_->ControlBars().size(), 3u);
  bar.DestroyWindow();
  EXPECT_EQ(frame_->ControlBars().size(), 2u);
}

TEST_F(BarsTest, ToolbarButtonsSendTheirCommandsAndFollowTheRoute) {
  CToolBar toolbar;
  ASSERT_TRUE(toolbar.Create(frame_));
  ASSERT_TRUE(toolbar.LoadToolBar(kToolbar));
  EXPECT_EQ(toolbar.GetCount(), 5);
  EXPECT_EQ(toolbar.GetItemID(1), ID_SEPARATOR);
  EXPECT_EQ(toolbar.CommandToIndex(kCmdSave), 2);
  auto* bar = dynamic_cast<wxToolBar*>(vx::ui::WxOf(toolbar.m_hWnd));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetToolShortHelp(vx::ui::WxCommandId(kCmdOpen)), "Open");
  // A TRUE wParam asks for items without any handler to be disabled. The calls below check one
  // button for each combination of handlers.
  frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  // kCmdOpen has no update handler, but its command handler is enough to keep the button enabled.
  EXPECT_EQ(toolbar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
  EXPECT_EQ(toolbar.GetButtonStyle(2) & TBBS_DISABLED, TBBS_DISABLED);  // its handler says so
  EXPECT_EQ(toolbar.GetButtonStyle(3) & TBBS_DISABLED, 0u);             // its handler leaves it
  EXPECT_EQ(toolbar.GetButtonStyle(4) & TBBS_DISABLED, TBBS_DISABLED);  // nobody runs it
  frame_->saveEnabled_ = true;
  // Button states change only in an update pass, so the new flag needs a second one to show.
  frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(toolbar.GetButtonStyle(2) & TBBS_DISABLED, 0u);
  // A click on a button reaches the frame as its command.
  for (UINT id : {kCmdOpen, kCmdSave}) {
    // Stands in for the mouse: the event carries the wx id made from the command id, and the frame
    // must still receive the original command id.
    wxCommandEvent click(wxEVT_TOOL, vx::ui::WxCommandId(id));
    click.SetEventObject(bar);
    bar->ProcessWindowEvent(click);
  }
  EXPECT_EQ(g_commands, (std::vector<UINT>{kCmdOpen, kCmdSave}));
  vx::ui::testing::SavePicture(&toolbar, "toolbar");
}

TEST_F(BarsTest, MalformedToolbarResourcesAreRefused) {
  struct Case {
    const char* what;
    std::string table;
  };
  const Case cases[] = {
      {"too short", std::string("\x01\x00\x10", 3)},
      {"version 2", ToolbarTable({uint16_t(kCmdOpen)}, 2)},
      {"more ids than bytes", ToolbarTable({uint16_t(kCmdOpen)}).substr(0, 9)},
  };
  for (const Case& c : cases) {
    vx::ui::testing::Resources().Add(RT_TOOLBAR, kToolbar + 1, c.table);
    // The bitmap is valid, so a refusal can only come from the table.
    vx::ui::testing::Resources().Add(RT_BITMAP, kToolbar + 1, ToolPictures(1, 16, 15));
    CToolBar toolbar;
    ASSERT_TRUE(toolbar.Create(frame_));
    EXPECT_FALSE(toolbar.LoadToolBar(kToolbar + 1)) << c.what;
    EXPECT_EQ(toolbar.GetCount(), 0) << c.what;
  }
  CToolBar noPictures;
  ASSERT_TRUE(noPictures.Create(frame_));
  vx::ui::testing::Resources().Add(RT_TOOLBAR, kToolbar + 2, ToolbarTable({uint16_t(kCmdOpen)}));
  // Here the table is good but no bitmap was added under this id, and loading must fail for that
  // alone.
  EXPECT_FALSE(noPictures.LoadToolBar(kToolbar + 2));
}

TEST_F(BarsTest, StatusPanesStretchAndShowTheirTexts) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame_));
  const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, kCmdRun};
  ASSERT_TRUE(status.SetIndicators(indicators, 3));
  status.SetPaneInfo(0, 0, SBPS_STRETCH, 0);
  status.SetPaneInfo(1, 0, SBPS_NOBORDERS, 150);
  EXPECT_TRUE(status.SetPaneText(0, "Ready."));
  // Three panes have the indices 0 to 2, so 3 is the first invalid one.
  EXPECT_FALSE(status.SetPaneText(3, "none"));
  EXPECT_EQ(status.GetPaneText(0), "Ready.");
  // Until an update pass runs, a pane with a command id shows the string resource of that id.
  EXPECT_EQ(status.GetPaneText(2), "RUN");
  // The pane widths were changed above, so the layout is renewed before the rectangles are read.
  frame_->RecalcLayout();
  RECT pane1, pane2, client;
  status.GetItemRect(1, &pane1);
  status.GetItemRect(2, &pane2);
  status.GetClientRect(&client);
  // The width given to SetPaneInfo is that of the inside; the item's rectangle is 4 pixels wider.
  EXPECT_EQ(pane1.right - pane1.left, 150 + 4);
  EXPECT_LT(pane2.right, client.right);
  // Pane 0 stretches over the free width and pushes the last pane to the right, to within 6 pixels
  // of the client edge.
  EXPECT_GT(pane2.right, client.right - 6);
  // Starts at 1 so that the 0 expected below proves GetPaneInfo wrote it.
  UINT id = 1, style = 0;
  int width = 0;
  status.GetPaneInfo(1, id, style, width);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(style, SBPS_NOBORDERS);
  EXPECT_EQ(width, 150);
  // Panes with a command id take their text from the route.
  frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(status.GetPaneText(2), "Routed");
  vx::ui::testing::SavePicture(&status, "status_bar");
}

TEST_F(BarsTest, DialogBarControlsReportToTheFrame) {
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(frame_, kBarTemplate, WS_VISIBLE | CBRS_TOP, 0xE811));
  EXPECT_GT(bar.m_sizeDefault.cx, 0);
  frame_->RecalcLayout();
  // A bar docked at the top takes its height from the size that Create worked out from the
  // template.
  EXPECT_EQ(RectIn(&bar).bottom - RectIn(&bar).top, bar.m_sizeDefault.cy);
  CWnd* handled = bar.GetDlgItem(int(kBarButton));
  CWnd* other = bar.GetDlgItem(int(kBarOther));
  ASSERT_NE(handled, nullptr);
  ASSERT_NE(other, nullptr);
  // The click goes from the button through the dialog bar to the frame's ON_COMMAND entry.
  handled->SendMessage(BM_CLICK);
  EXPECT_EQ(g_commands, std::vector<UINT>{kBarButton});
  frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(handled->IsWindowEnabled());
  // Controls in the bar follow the update route as toolbar buttons do: nobody handles kBarOther,
  // so it is disabled.
  EXPECT_FALSE(other->IsWindowEnabled());
  CDialogBar missing;
  // No dialog resource has this id, so Create must report failure.
  EXPECT_FALSE(missing.Create(frame_, 9599, CBRS_TOP, 0xE812));
}

TEST_F(BarsTest, StaticSplittersShareTheirPanes) {
  CSplitterWnd outer, right;
  ASSERT_TRUE(outer.CreateStatic(frame_, 1, 2));
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(PaneView);
  // The arguments are the column, its ideal width and its minimum width, here 200 and 50.
  outer.SetColumnInfo(0, 200, 50);
  outer.SetColumnInfo(1, 200, 50);
  ASSERT_TRUE(outer.CreateView(0, 0, RUNTIME_CLASS(PaneView), SIZE{200, 300}, &context));
  // The inner splitter takes the place of a view: it is a child of the outer one and has the id of
  // cell (0, 1), by which GetPane finds it below.
  ASSERT_TRUE(right.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER,
                                 UINT(outer.IdFromRowCol(0, 1))));
  ASSERT_TRUE(right.CreateView(0, 0, RUNTIME_CLASS(PaneView), SIZE{200, 150}, &context));
  ASSERT_TRUE(right.CreateView(1, 0, RUNTIME_CLASS(PaneView), SIZE{200, 150}, &context));
  // Refused because the cell already has a view; the next call is refused because rows 0 and 1 are
  // the only ones.
  EXPECT_FALSE(right.CreateView(1, 0, RUNTIME_CLASS(PaneView), SIZE{200, 150}, &context));
  EXPECT_FALSE(right.CreateView(2, 0, RUNTIME_CLASS(PaneView), SIZE{200, 150}, &context));
  frame_->RecalcLayout();
  vx::ui::FlushEvents();
  RECT client;
  frame_->GetClientRect(&client);
  int current = 0, minimum = 0;
  outer.GetColumnInfo(0, current, minimum);
  EXPECT_EQ(current, 200);
  EXPECT_EQ(minimum, 50);
  outer.GetColumnInfo(1, current, minimum);
  // The last column ignores its ideal width of 200 and takes what the first column and the gap
  // leave.
  EXPECT_EQ(current, client.right - 200 - outer.m_cxSplitterGap);
  EXPECT_EQ(outer.GetPane(0, 1), static_cast<CWnd*>(&right));
  ASSERT_NE(right.GetPane(1, 0), nullptr);
  vx::ui::testing::SavePicture(frame_, "splitter");
  // Dragging the bar (taken 2 pixels into it) moves it by as much as the pointer moved; a
  // column under its minimum is hidden.
  outer.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(202, 20));
  outer.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(302, 20));
  outer.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(302, 20));
  // The pointer went from 202 to 302, so the width is 200 + 100 = 300. Setting it to the pointer's
  // position would give 302.
  outer.GetColumnInfo(0, current, minimum);
  EXPECT_EQ(current, 300);
  outer.SetColumnInfo(0, 30, 50);
  outer.RecalcLayout();
  EXPECT_FALSE(outer.GetPane(0, 0)->IsWindowVisible());
  // A splitter needs at least one row and one column.
  EXPECT_FALSE(outer.CreateStatic(frame_, 0, 2));
}

// The parent of the tab strip. It records the notifications in order, and refuse decides whether
// it vetoes the next change.
class TabHost : public CWnd {
 public:
  std::vector<std::string> seen;
  bool refuse = false;

 protected:
  // A nonzero result for TCN_SELCHANGING keeps the old tab current, and no TCN_SELCHANGE follows.
  void OnChanging(NMHDR*, LRESULT* result) {
    seen.push_back("changing");
    *result = refuse ? TRUE : FALSE;
  }
  void OnChange(NMHDR*, LRESULT*) { seen.push_back("change"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TabHost, CWnd)
ON_NOTIFY(TCN_SELCHANGING, 77, OnChanging)
ON_NOTIFY(TCN_SELCHANGE, 77, OnChange)
END_MESSAGE_MAP()

TEST_F(BarsTest, TabsNotifyTheirParentOfAChangeOfTab) {
  TabHost host;
  ASSERT_TRUE(
      host.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{10, 10, 410, 210}, frame_, 5));
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, RECT{0, 0, 380, 190}, &host, 77));
  EXPECT_EQ(tabs.GetCurSel(), -1);
  EXPECT_EQ(tabs.InsertItem(0, "Masks"), 0);
  // An index past the end appends, so 5 becomes 1.
  EXPECT_EQ(tabs.InsertItem(5, "Polylines"), 1);
  // Goes in front of "Polylines", which moves to index 2; 33 is the item's own data, read back
  // below.
  EXPECT_EQ(tabs.InsertItem(TCIF_TEXT | TCIF_PARAM, 1, "3D", -1, 33), 1);
  EXPECT_EQ(tabs.GetItemCount(), 3);
  // The first tab inserted became current, and later insertions behind it did not change that.
  EXPECT_EQ(tabs.GetCurSel(), 0);
  TCITEM item;
  char text[16];
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = text;
  // Just enough for "3D" and its terminating zero.
  item.cchTextMax = 3;
  ASSERT_TRUE(tabs.GetItem(1, &item));
  EXPECT_STREQ(text, "3D");
  EXPECT_EQ(item.lParam, 33);
  EXPECT_FALSE(tabs.GetItem(3, &item));
  RECT second;
  ASSERT_TRUE(tabs.GetItemRect(2, &second));
  // A point 4 pixels inside the tab "Polylines", used for the refused and the accepted click.
  const LPARAM at = MAKELPARAM(uint32_t(second.left + 4), uint32_t(second.top + 4));
  host.refuse = true;
  tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(tabs.GetCurSel(), 0);
  host.refuse = false;
  tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(tabs.GetCurSel(), 2);
  // The refused click gives one "changing"; the accepted one gives "changing" and "change".
  EXPECT_EQ(host.seen, (std::vector<std::string>{"changing", "changing", "change"}));
  // SetCurSel tells nobody; deleting a tab before the current one keeps it current.
  EXPECT_EQ(tabs.SetCurSel(1), 2);
  // An invalid index returns -1 and leaves tab 1 current, which is why deleting tab 0 next makes
  // the current index 0.
  EXPECT_EQ(tabs.SetCurSel(9), -1);
  EXPECT_TRUE(tabs.DeleteItem(0));
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_EQ(host.seen.size(), 3u);
  RECT area{0, 0, 380, 190};
  // FALSE turns a window rectangle into the display area below the tabs and TRUE does the reverse,
  // so both in turn must give back the start.
  tabs.AdjustRect(FALSE, &area);
  RECT back = area;
  tabs.AdjustRect(TRUE, &back);
  EXPECT_TRUE(CRect(back) == CRect(0, 0, 380, 190));
  vx::ui::testing::SavePicture(&tabs, "tab_control");
  EXPECT_TRUE(tabs.DeleteAllItems());
  EXPECT_EQ(tabs.GetCurSel(), -1);
}

}  // namespace
