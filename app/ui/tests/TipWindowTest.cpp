// The tip window: placed at points of its owner, moved while shown, never active or focused.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/MTipWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

class TipWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    vx::ui::testing::Resources().Add(
        RT_DIALOG, 9450,
        vx::ui::testing::Xrc("<object class=\"wxDialog\" name=\"9450\"><title>View</title>"
                             "<size>300,200</size></object>"));
    ASSERT_TRUE(owner_.Create(9450));
    owner_.CenterWindow();
    owner_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(
        edit_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 150, 200, 175), &owner_, 960));
    // On a display without a window manager the keyboard goes to the window under the pointer,
    // and the tip's hand-back races with it: the pointer stands off the owner and its tips.
    GetCursorPos(&pointer_);
    CPoint away(-100, -100);
    owner_.ClientToScreen(&away);
    SetCursorPos(away.x, away.y);
    vx::ui::FlushEvents();
  }
  void TearDown() override {
    if (owner_.m_hWnd != nullptr) owner_.DestroyWindow();
    if (!IsSkipped()) {
      SetCursorPos(pointer_.x, pointer_.y);
      vx::ui::FlushEvents();
    }
    UiTest::TearDown();
  }
  // Where the tip should stand for `text` at (x, y) of the owner.
  CRect Expected(MTipWnd& tip, int x, int y, const char* text) {
    CClientDC dc(&tip);
    dc.SelectObject(tip.GetFont());
    const CSize extent = dc.GetTextExtent(text);
    CRect area(x, y, x + extent.cx, y + extent.cy);
    area.InflateRect(4, 2);
    owner_.ClientToScreen(&area);
    return area;
  }
  CDialog owner_{9450};
  CEdit edit_;
  POINT pointer_{};
};

TEST_F(TipWindowTest, TheTipStandsAtThePointAndFollowsIt) {
  MTipWnd tip;
  EXPECT_FALSE(tip.Create(nullptr));
  ASSERT_TRUE(tip.Create(&owner_));
  EXPECT_FALSE(tip.IsWindowVisible());
  edit_.SetFocus();
  tip.ShowAt(40, 30, " 12.50 mm");
  EXPECT_TRUE(tip.IsWindowVisible());
  CRect placed;
  tip.GetWindowRect(&placed);
  EXPECT_EQ(placed, Expected(tip, 40, 30, " 12.50 mm"));
  EXPECT_EQ(CWnd::GetFocus(), &edit_);
  tip.ShowAt(120, 60, "123.25 mm");
  tip.GetWindowRect(&placed);
  EXPECT_EQ(placed, Expected(tip, 120, 60, "123.25 mm"));
  EXPECT_EQ(std::string(tip.GetText().c_str()), "123.25 mm");
  // Clicked or given the focus, the tip hands it back.
  tip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  tip.SetFocus();
  vx::ui::FlushEvents();
  EXPECT_EQ(CWnd::GetFocus(), &edit_);
  // Painted in the tooltip colours.
  tip.UpdateWindow();
  EXPECT_EQ(vx::platform::GetPixel(vx::ui::BackingDC(tip.m_hWnd), 1, 1),
            vx::platform::GetSysColor(COLOR_INFOBK));
  vx::ui::testing::SavePicture(&tip, "tip_window");
  tip.Show(FALSE);
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.Show(TRUE);
  EXPECT_TRUE(tip.IsWindowVisible());
  tip.DestroyWindow();
}

}  // namespace
