// The check list box: its items' checks, data and enabled flags, what clicks and Space do to
// them in each selection mode, the notifications its parent hears, and its picture.
#include "platform/ui/CCheckListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

// A dialog that records the notification codes of its controls.
class Host : public CDialog {
 public:
  Host() : CDialog(9110) {}
  std::vector<UINT> heard_;
  // The low word of wParam is the control's id and the high word the notification code. Only id
  // 700, the list under test, is recorded, and the base class still handles every command.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == 700) heard_.push_back(HIWORD(wParam));
    return CDialog::OnCommand(wParam, lParam);
  }
};

class CheckListBoxTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    vx::ui::testing::Resources().Add(
        RT_DIALOG, 9110,
        vx::ui::testing::Xrc("<object class=\"wxDialog\" name=\"9110\"><title>Checks</title>"
                             "<size>300,200</size></object>"));
    ASSERT_TRUE(host_.Create(9110));
    host_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    UiTest::TearDown();
  }
  // Four items "mask k" with data 10 + k; item 2 disabled.
  void Make(CCheckListBox& list, DWORD style) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 250, 150), &host_, 700));
    for (int k = 0; k < 4; ++k) {
      const std::string text = "mask " + std::to_string(k);
      ASSERT_EQ(list.AddString(text.c_str()), k);
      list.SetItemData(k, uintptr_t(10 + k));
    }
    list.Enable(2, FALSE);
    // Events still pending from the setup must be delivered before heard_ is cleared; in the other
    // order they could appear among the notifications a test counts.
    vx::ui::FlushEvents();
    host_.heard_.clear();
  }
  // A click on item `item`'s box or text.
  static void Click(CCheckListBox& list, int item, bool box, UINT flags = 0) {
    // Aims at the middle of the row: with a height of 16, item 3 is hit at y = 3 * 16 + 8 = 56. An
    // x of 8 lies in the box, which starts at 3 and is 13 wide; 60 lies in the text. This holds
    // only while the list is not scrolled.
    const int h = list.GetItemHeight();
    const LPARAM at = MAKELPARAM(box ? 8 : 60, item * h + h / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, at);
    list.SendMessage(WM_LBUTTONUP, flags, at);
  }
  static std::vector<int> Checks(CCheckListBox& list) {
    std::vector<int> checks;
    for (int k = 0; k < list.GetCount(); ++k) checks.push_back(list.GetCheck(k));
    return checks;
  }
  static std::vector<int> Selection(CCheckListBox& list) {
    std::vector<int> selected;
    for (int k = 0; k < list.GetCount(); ++k) selected.push_back(list.GetSel(k));
    return selected;
  }
  Host host_;
};

TEST_F(CheckListBoxTest, ItemsKeepTextDataCheckAndEnabledFlag) {
  CCheckListBox list;
  Make(list, LBS_EXTENDEDSEL);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(std::string(list.GetTextOf(3).GetString()), "mask 3");
  EXPECT_EQ(list.GetItemData(1), 11u);
  list.SetCheck(2, 1);  // the program checks a disabled item
  // Any nonzero value counts as checked and reads back as 1.
  list.SetCheck(0, 7);
  EXPECT_EQ(Checks(list), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_FALSE(list.IsEnabled(2));
  EXPECT_TRUE(list.IsEnabled(3));
  EXPECT_EQ(list.GetCheck(4), LB_ERR);
  // LB_ERR is -1, so as unsigned item data it is the largest value.
  EXPECT_EQ(list.GetItemData(-1), uintptr_t(LB_ERR));
  EXPECT_EQ(list.SetItemData(9, 1), LB_ERR);
  EXPECT_TRUE(host_.heard_.empty()) << "the program's changes send nothing";
  // Returns the number of items left. Data moves with its item: the former item 1, with data 11,
  // is now item 0.
  EXPECT_EQ(list.DeleteString(0), 3);
  EXPECT_EQ(list.GetItemData(0), 11u);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CheckListBoxTest, ClicksAndSpaceInEachSelectionMode) {
  // One action on the list. With space set, the key goes to the list as a whole and the other
  // three fields are not used.
  struct Step {
    int item;
    bool box;
    UINT flags;
    bool space;  // Space instead of a click
  };
  // The steps run in order on a fresh list; checks and selection describe its four items
  // afterwards, and heard lists the codes sent along the way.
  struct Case {
    const char* what;
    DWORD style;
    std::vector<Step> steps;
    std::vector<int> checks, selection;
    std::vector<UINT> heard;
  };
  // In the first case items 1, 3 and 1 are clicked on their boxes, so only 3 stays checked,
  // nothing is selected, and each click sends one code. Space sends a single CLBN_CHKCHANGE even
  // when it checks two items. A Shift span from 0 to 3 passes over the disabled item 2, and with
  // single selection the Control key makes no difference.
  const Case cases[] = {
      {"a box click checks, a second unchecks",
       LBS_EXTENDEDSEL,
       {{1, true, 0, false}, {3, true, 0, false}, {1, true, 0, false}},
       {0, 0, 0, 1},
       {0, 0, 0, 0},
       {CLBN_CHKCHANGE, CLBN_CHKCHANGE, CLBN_CHKCHANGE}},
      {"a disabled item takes neither check nor selection",
       LBS_EXTENDEDSEL,
       {{2, true, 0, false}, {2, false, 0, false}},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {}},
      {"Control adds to the selection, Space checks every selected item",
       LBS_EXTENDEDSEL,
       {{0, false, 0, false}, {3, false, MK_CONTROL, false}, {0, false, 0, true}},
       {1, 0, 0, 1},
       {1, 0, 0, 1},
       {LBN_SELCHANGE, LBN_SELCHANGE, CLBN_CHKCHANGE}},
      {"Shift spans the enabled items from the anchor",
       LBS_EXTENDEDSEL,
       {{0, false, 0, false}, {3, false, MK_SHIFT, false}},
       {0, 0, 0, 0},
       {1, 1, 0, 1},
       {LBN_SELCHANGE, LBN_SELCHANGE}},
      {"multiple selection: a click toggles",
       LBS_MULTIPLESEL,
       {{1, false, 0, false}, {3, false, 0, false}, {1, false, 0, false}},
       {0, 0, 0, 0},
       {0, 0, 0, 1},
       {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}},
      {"single selection: a click moves it, Space checks the one item",
       0,
       {{1, false, 0, false}, {3, false, MK_CONTROL, false}, {0, false, 0, true}},
       {0, 0, 0, 1},
       {0, 0, 0, 1},
       {LBN_SELCHANGE, LBN_SELCHANGE, CLBN_CHKCHANGE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCheckListBox list;
    Make(list, c.style);
    for (const Step& s : c.steps) {
      if (s.space) {
        list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
      } else {
        Click(list, s.item, s.box, s.flags);
      }
    }
    EXPECT_EQ(Checks(list), c.checks);
    EXPECT_EQ(Selection(list), c.selection);
    EXPECT_EQ(host_.heard_, c.heard);
    // The next case creates a list with the same id under the same dialog, so this one has to go
    // first.
    list.DestroyWindow();
  }
}

TEST_F(CheckListBoxTest, PictureShowsChecksAndTheGreyDisabledItem) {
  CCheckListBox list;
  Make(list, LBS_EXTENDEDSEL);
  list.SetCheck(0, 1);
  list.SetCheck(2, 1);
  // Has the list painted now, before the picture is saved and single pixels are read.
  list.UpdateWindow();
  vx::ui::testing::SavePicture(&host_, "check_list_box");
  const int h = list.GetItemHeight();
  const COLORREF text = vx::platform::GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF grey = vx::platform::GetSysColor(COLOR_GRAYTEXT);
  // The left edge of each item's box: the text colour, grey for the disabled item.
  for (int k = 0; k < 4; ++k) {
    // The middle of the row always crosses the box's left edge, because the box is centred in the
    // row.
    const int y = k * h + h / 2;
    EXPECT_EQ(vx::ui::testing::ScreenPixel(&list, 3, y), k == 2 ? grey : text) << "item " << k;
  }
  // The tick inside a checked box only (the box is 13 pixels from x 3, centred in its row).
  auto ticked = [&](int item) {
    // With a row height of 17 the box of item 0 starts at (17 - 13) / 2 = 2. The scan stays 2
    // pixels inside the box, x 5 to 13 and y 4 to 12, so that the border, drawn in the same
    // colour, is not taken for a tick.
    const int boxTop = item * h + (h - 13) / 2;
    for (int x = 5; x < 14; ++x)
      for (int y = boxTop + 2; y < boxTop + 11; ++y)
        if (vx::ui::testing::ScreenPixel(&list, x, y) == text) return true;
    return false;
  };
  EXPECT_TRUE(ticked(0));
  EXPECT_FALSE(ticked(1));
}

}  // namespace
