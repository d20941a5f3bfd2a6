// The worker progress window, from the program's own layout, pictures and icon: folding its
// history in and out, what the user cannot close, and the progress reporter's updates.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include <string>

#include "app/ui/CDlgWorkerProgress.h"
#include "app/MProgress.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::ui::testing::ItemText;
using vx::ui::testing::WindowText;
// Drives the worker progress window through opening, folding, attempts to close it and a full run
// of the progress reporter. The fixture installs the program's resource folder before opening the
// window, since the layout and pictures come from there, and undoes this in reverse order. Small
// helpers read the geometry and controls afresh on each call, so the tests can poll them while
// events are handled. The reporter is attached to the window only in the last test, which follows
// one operation from Begin to End.
class WorkerProgressDialogTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    // The program's resource folder, as the program finds it beside itself.
    previous_ = vx::platform::SetProgramResources(&folder_);
    ASSERT_TRUE(dialog_.Open("Lyr"));
    dialog_.CenterWindow();
    // Handles events until the window has its folded-in height, so that no test measures it
    // halfway through the resize.
    vx::ui::testing::FlushUntil([&] { return Height() == dialog_.GetCollapsedHeight(); });
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The reporter lets go of the window before it is destroyed, and the resources are put back
      // only once the window is gone.
      progress_.SetDisplay(nullptr);
      if (dialog_.m_hWnd != nullptr) dialog_.DestroyWindow();
      vx::platform::SetProgramResources(previous_);
    }
    UiTest::TearDown();
  }
  // The cast is unchecked: it relies on the layout giving this id to a list box.
  CListBox& History() { return *static_cast<CListBox*>(dialog_.GetDlgItem(kHistory)); }
  CProgressCtrl& Bar() {
    return *static_cast<CProgressCtrl*>(dialog_.GetDlgItem(int(CDlgWorkerProgress::kBar)));
  }
  int Height() {
    CRect rect;
    dialog_.GetWindowRect(&rect);
    return rect.Height();
  }
  int ListHeight() {
    CRect rect;
    dialog_.GetDlgItem(kHistory)->GetWindowRect(&rect);
    return rect.Height();
  }
  int Top() {
    CRect rect;
    dialog_.GetWindowRect(&rect);
    return rect.top;
  }

  static constexpr int kHistory = int(CDlgWorkerProgress::kHistory);
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
  // Declared after folder_, so it is destroyed before the resources it was opened from.
  CDlgWorkerProgress dialog_;
  MProgress progress_;
};

TEST_F(WorkerProgressDialogTest, OpensFoldedInWithItsPicturesIconAndAnimation) {
  EXPECT_TRUE(dialog_.IsWindowVisible());
  EXPECT_TRUE(dialog_.IsShowing());
  EXPECT_EQ(WindowText(&dialog_), "Processing...");  // the title follows the first percentage
  EXPECT_FALSE(dialog_.IsExpanded());
  EXPECT_FALSE(dialog_.GetDlgItem(kHistory)->IsWindowVisible());
  EXPECT_EQ(History().GetCount(), 0);
  EXPECT_EQ(ItemText(&dialog_, int(CDlgWorkerProgress::kMoreLess)), "More");
  EXPECT_EQ(Height(), dialog_.GetCollapsedHeight());
  EXPECT_NE(dialog_.GetIcon(TRUE), nullptr);
  // Starting from -1 shows that GetRange really wrote the lower bound of 0.
  int low = -1, high = -1;
  Bar().GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100);
  EXPECT_EQ(Bar().GetPos(), 0);
  // Four 16-pixel pictures, eight 60 x 40 frames.
  EXPECT_EQ(dialog_.GetMoreLessButton().GetImageList().GetImageCount(), 4);
  EXPECT_TRUE(dialog_.GetAnimation().IsRunning());
  int cx = 0, cy = 0;
  ASSERT_TRUE(dialog_.GetMoreLessButton().GetImageList().GetIconSize(&cx, &cy));
  EXPECT_EQ(cx, 16);
  vx::ui::testing::SavePicture(&dialog_, "dialog_worker_progress");
}

TEST_F(WorkerProgressDialogTest, TheUsersActions) {
  const int top = Top();
  struct Action {
    const char* what;
    bool expanded;  // afterwards
    const char* button;
  };
  // The rows run in order on one window, each starting from the state the row before left. The
  // three attempts to close come while the history is open and must change nothing; the last two
  // rows fold it in and out once more.
  const Action actions[] = {
      {"More", true, "Less"},      {"Cancel button", true, "Less"}, {"Escape key", true, "Less"},
      {"close box", true, "Less"}, {"Less", false, "More"},         {"More", true, "Less"},
  };
  for (const Action& a : actions) {
    const std::string what = a.what;
    if (what == "More" || what == "Less") {
      dialog_.GetDlgItem(int(CDlgWorkerProgress::kMoreLess))->SendMessage(BM_CLICK);
    } else if (what == "Cancel button") {
      dialog_.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    } else if (what == "Escape key") {
      dialog_.GetDlgItem(IDCANCEL)->SetFocus();
      vx::ui::testing::PressKey(&dialog_, WXK_ESCAPE);
    } else {
      dialog_.SendMessage(WM_CLOSE);
    }
    const int height = a.expanded ? dialog_.GetFullHeight() : dialog_.GetCollapsedHeight();
    // Waits for the list's own height as well as the window's, because the gap check below
    // subtracts it. A destroyed window ends the wait at once, so the assertion after it reports
    // the action instead of Height being asked about a window that is gone.
    vx::ui::testing::FlushUntil([&] {
      return dialog_.m_hWnd == nullptr || (Height() == height && (!a.expanded || ListHeight() > 0));
    });
    ASSERT_NE(dialog_.m_hWnd, nullptr) << what;
    EXPECT_TRUE(dialog_.IsWindowVisible()) << what;
    EXPECT_EQ(dialog_.IsExpanded(), a.expanded) << what;
    EXPECT_EQ(dialog_.GetDlgItem(kHistory)->IsWindowVisible() != FALSE, a.expanded) << what;
    EXPECT_EQ(ItemText(&dialog_, int(CDlgWorkerProgress::kMoreLess)), a.button) << what;
    EXPECT_EQ(Height(), height) << what;
    // Folding may move only the bottom edge; the top stays where it was before the first action.
    EXPECT_EQ(Top(), top) << what;
    if (a.expanded) {
      // Folded in, the window loses the history's height and the gap above it.
      EXPECT_EQ(dialog_.GetCollapsedHeight(), dialog_.GetFullHeight() - ListHeight() - 5);
    }
  }
}

TEST_F(WorkerProgressDialogTest, FollowsTheReportersRunAndKeepsItsHistory) {
  progress_.SetDisplay(&dialog_);
  progress_.Begin("Converting to Cli", false);
  EXPECT_FALSE(progress_.IsDialogOpen());  // the window is in front: no dialog of its own
  EXPECT_EQ(ItemText(&dialog_, int(CDlgWorkerProgress::kText)), "Converting to Cli");
  // Begin has already reported to the window, so the title has changed from "Processing..." to the
  // name given to Open.
  EXPECT_EQ(WindowText(&dialog_), "Lyr");
  progress_.BeginStep(0.0, 40.0, "layer %d", 7);
  progress_.Advance(10.0);
  EXPECT_EQ(ItemText(&dialog_, int(CDlgWorkerProgress::kText)), "Converting to Cli (layer 7)");
  // 10 of the step's 40 units make 25 percent; the second Advance adds to the first, so 20 of 40
  // make 50.
  EXPECT_EQ(Bar().GetPos(), 25);
  // Messages waiting for the window run within the update.
  ::PostMessage(dialog_.m_hWnd, WM_USER + 7, 0, 0);
  progress_.Advance(10.0);
  EXPECT_EQ(Bar().GetPos(), 50);
  MSG left;
  // The peek removes nothing, so finding no message means that Advance itself handled the one
  // posted above.
  EXPECT_FALSE(::PeekMessage(&left, dialog_.m_hWnd, 0, 0, PM_NOREMOVE));
  progress_.EndStep();
  // Only 20 of the 40 units were reported, yet ending the step fills the bar.
  EXPECT_EQ(Bar().GetPos(), 100);
  dialog_.OnMoreLess();
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&dialog_, "dialog_worker_progress_history");
  progress_.End();
  // One line for each new text: the operation, its step and the closing status. The two Advance
  // calls repeated the step's text and added none.
  ASSERT_EQ(History().GetCount(), 3);
  EXPECT_EQ(std::string(History().GetTextOf(0).GetString()), "Converting to Cli");
  EXPECT_EQ(std::string(History().GetTextOf(1).GetString()), "Converting to Cli (layer 7)");
  EXPECT_EQ(std::string(History().GetTextOf(2).GetString()), progress_.GetStatusText());
  EXPECT_EQ(Bar().GetPos(), 0);
  // The operations nothing in the program calls yet.
  dialog_.AddLine("by hand");
  EXPECT_EQ(History().GetCount(), 4);
  // AddLine writes to the history only; the current text stays as End left it.
  EXPECT_EQ(ItemText(&dialog_, int(CDlgWorkerProgress::kText)), progress_.GetStatusText());
  dialog_.SetRange(10, 20);
  // The bar stood at 0, below the new range, so it moves up to the lower bound.
  EXPECT_EQ(Bar().GetPos(), 10);
}

}  // namespace
