// The main frame's status bar on a frame: the message pane stretches, the 150-pixel progress pane
// holds its progress bar over its whole inside, texts and the bar's moves repaint at once, tips
// follow the pointer's pane or the progress bar, and a double click reports the pane to the
// parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/MStatusBar.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

class StatusFrame : public CFrameWnd {
 public:
  int doubleClicks = 0;
  WPARAM clickedId = 0xFFFF;

 protected:
  LRESULT OnPaneDoubleClick(WPARAM wParam, LPARAM) {
    ++doubleClicks;
    clickedId = wParam;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(StatusFrame, CFrameWnd)
ON_MESSAGE(MStatusBar::kPaneDoubleClick, OnPaneDoubleClick)
END_MESSAGE_MAP()

class StatusBarTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    frame_ = new StatusFrame;
    ASSERT_TRUE(
        frame_->Create(nullptr, "Status", WS_OVERLAPPEDWINDOW, RECT{0, 0, 640, 200}, nullptr, 0));
    ASSERT_TRUE(bar_.Create(frame_));
    // The main frame's panes: both separators, the first stretching; the second 150 pixels
    // without borders, holding the progress bar.
    const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(bar_.SetIndicators(indicators, 2));
    bar_.SetPaneInfo(1, 0, SBPS_NOBORDERS, 150);
    ASSERT_TRUE(bar_.CreatePaneProgress(1, 0, 0, FALSE));
    frame_->ShowWindow(SW_SHOW);
    frame_->RecalcLayout();
    ASSERT_TRUE(vx::ui::testing::FlushUntil([&] {
      RECT client;
      bar_.GetClientRect(&client);
      return client.right > 400;
    }));
  }
  void TearDown() override {
    if (CFrameWnd::Exists(frame_) && frame_->IsWindow()) frame_->DestroyWindow();
    UiTest::TearDown();
  }
  RECT Item(int index) {
    RECT rect;
    bar_.GetItemRect(index, &rect);
    return rect;
  }
  RECT ProgressRect() {
    RECT rect;
    bar_.GetPaneProgress(1)->GetWindowRect(&rect);
    bar_.ScreenToClient(&rect);
    return rect;
  }

  StatusFrame* frame_ = nullptr;
  MStatusBar bar_;
};

TEST_F(StatusBarTest, TheMessagePaneStretchesAndTheProgressBarFillsItsPane) {
  RECT client;
  bar_.GetClientRect(&client);
  const RECT message = Item(0), progress = Item(1);
  EXPECT_EQ(message.left, 0);
  EXPECT_EQ(progress.right, client.right) << "the message pane took all the room left";
  EXPECT_EQ(progress.right - progress.left, 150 + 6);
  EXPECT_EQ(progress.left, message.right + 2);
  EXPECT_TRUE(CRect(ProgressRect()) == CRect(progress)) << "no borders: the whole item rectangle";

  // The bar gets another width (as when the frame is sized): the panes are laid out again.
  RECT placed;
  bar_.GetWindowRect(&placed);
  frame_->ScreenToClient(&placed);
  bar_.MoveWindow(placed.left, placed.top, 500, placed.bottom - placed.top, TRUE);
  bar_.GetClientRect(&client);
  ASSERT_EQ(client.right, 500);
  EXPECT_EQ(Item(1).right, 500);
  EXPECT_TRUE(CRect(ProgressRect()) == CRect(Item(1)));

  // A wider progress pane lays the panes out again; a text alone does not.
  bar_.SetPaneInfo(1, 0, SBPS_NOBORDERS, 200);
  EXPECT_EQ(Item(1).right - Item(1).left, 206);
  EXPECT_EQ(Item(0).right, Item(1).left - 2);
  const RECT before = Item(0);
  ASSERT_TRUE(bar_.SetPaneText(0, "Thresholding...", TRUE));
  EXPECT_TRUE(CRect(Item(0)) == CRect(before));
  EXPECT_EQ(std::string(bar_.GetPaneText(0)), "Thresholding...");

  // A range of 50 to 20 becomes 50 to 50.
  bar_.SetPaneProgressRange(1, 50, 20, TRUE);
  int low = 0, high = 0;
  bar_.GetPaneProgress(1)->GetRange(low, high);
  EXPECT_EQ(low, 50);
  EXPECT_EQ(high, 50);
  bar_.SetPaneProgressRange(1, 0, 100, TRUE);
  bar_.SetPaneProgressPos(1, 50, TRUE);
  EXPECT_EQ(bar_.GetPaneProgress(1)->GetPos(), 50);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(frame_, "status_bar_progress");
  // Half the bar filled: on some row its left quarter and its right quarter differ on the
  // screen (the theme draws the bar as a band of its own height).
  const RECT shown = ProgressRect();
  const int width = shown.right - shown.left;
  bool filledLeft = false;
  for (int y = shown.top; y < shown.bottom && !filledLeft; ++y) {
    filledLeft = vx::ui::testing::ScreenPixel(&bar_, shown.left + width / 4, y) !=
                 vx::ui::testing::ScreenPixel(&bar_, shown.right - width / 4, y);
  }
  EXPECT_TRUE(filledLeft);
}

TEST_F(StatusBarTest, AMovedProgressBarReachesTheScreenBeforeTheCallReturns) {
  // A long operation keeps the message loop waiting: every position must be on the screen when
  // it has been set, with no event handled after it. The bar starts at 0, its left quarter
  // empty; at 100 that column shows the fill on some row, back at 0 the empty bar again.
  const RECT shown = ProgressRect();
  const int x = shown.left + (shown.right - shown.left) / 4;
  std::vector<COLORREF> empty;
  for (int y = shown.top; y < shown.bottom; ++y)
    empty.push_back(vx::ui::testing::ScreenPixel(&bar_, x, y));
  for (const int position : {100, 0}) {
    bar_.SetPaneProgressPos(1, position, TRUE);
    bool filled = false;
    for (int y = shown.top; y < shown.bottom; ++y)
      filled = filled ||
               vx::ui::testing::ScreenPixel(&bar_, x, y, false) != empty[size_t(y - shown.top)];
    EXPECT_EQ(filled, position == 100) << "at position " << position;
  }
}

TEST_F(StatusBarTest, TipsFollowThePaneOrTheProgressBarAndDoubleClicksReachTheParent) {
  ASSERT_TRUE(bar_.SetPaneTip(0, "Messages"));
  ASSERT_TRUE(bar_.SetPaneTip(1, "Progress of the operation"));
  std::string tip;
  const RECT message = Item(0), progress = ProgressRect();
  EXPECT_EQ(bar_.OnToolHitTest(POINT{message.left + 5, message.top + 5}, tip), 0);
  EXPECT_EQ(tip, "Messages");
  EXPECT_EQ(bar_.OnToolHitTest(POINT{progress.left + 5, progress.top + 5}, tip), 2 + 1);
  EXPECT_EQ(tip, "Progress of the operation");
  EXPECT_EQ(std::string(bar_.GetPaneProgress(1)->GetToolTipText()), "Progress of the operation");
  bar_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(message.left + 5, message.top + 5));
  EXPECT_EQ(std::string(bar_.GetToolTipText()), "Messages");
  EXPECT_EQ(bar_.OnToolHitTest(POINT{-5, -5}, tip), -1);

  bar_.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(message.left + 5, message.top + 5));
  EXPECT_EQ(frame_->doubleClicks, 1);
  EXPECT_EQ(frame_->clickedId, 0u) << "the pane's command id";
}

}  // namespace
