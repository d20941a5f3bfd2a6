// The point's popup menu as a view builds it through the program's registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/IVParPoint.h"
#include "objects/IVPoint.h"
#include "objects/tests/RecordingEngine.h"
#include "objects/ui/CDlgPointInfo.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::ui::testing::UiTest;

class PointUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the rest
    // would run in a skipped test.
    if (IsSkipped()) return;
    ASSERT_TRUE(menu_.CreatePopupMenu());
    const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, CDlgPointInfo::kTemplate);
    ASSERT_FALSE(layout.empty());
    // Registers the layout under the template number that CDlgPointInfo passes to CDialog, so it
    // must be in place before a test opens the dialog.
    vx::ui::testing::Resources().Add(RT_DIALOG, CDlgPointInfo::kTemplate, layout);
  }
  std::vector<float> Position() const {
    float x = 0, y = 0, z = 0;
    point_.GetPosition(x, y, z);
    return {x, y, z};
  }
  void TearDown() override {
    // The menu goes first, while the base fixture is still set up.
    menu_.DestroyMenu();
    UiTest::TearDown();
  }
  CMenu menu_;
  IVPoint point_{1, 2, 3};
  IVParPoint record_;
};

TEST_F(PointUiTest, AHitPointOffersDeleteAndProperties) {
  ASSERT_TRUE(ObjectUiRegistry::Global().AppendPopupMenu(point_, &record_, menu_, 1));
  ASSERT_EQ(menu_.GetMenuItemCount(), 2u);
  struct Item {
    UINT id;
    const char* text;
  };
  const Item expected[] = {{0x4001, "&Delete"}, {0x4002, "&Properties"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The id is read by position, which also checks the order; the text and state are then looked
    // up by that id.
    EXPECT_EQ(menu_.GetMenuItemID(i), expected[i].id);
    CString text;
    menu_.GetMenuString(expected[i].id, text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), expected[i].text);
    EXPECT_EQ(menu_.GetMenuState(expected[i].id, MF_BYCOMMAND) & MF_GRAYED, 0u);
  }
}

TEST_F(PointUiTest, NoPartHitCancelsTheMenuAndAppendsNothing) {
  EXPECT_FALSE(ObjectUiRegistry::Global().AppendPopupMenu(point_, &record_, menu_, 0));
  EXPECT_EQ(menu_.GetMenuItemCount(), 0u);
}

TEST_F(PointUiTest, PropertiesShowThePositionAndOkTakesTheTypedOne) {
  struct Case {
    const char* typed;  // into x
    std::vector<int> buttons;
    std::vector<std::string> boxes;
    // The expected answer of EditProperties, which is true only when the dialog ended with OK.
    bool changed;
    std::vector<float> position;
  };
  // In the third case OK is refused because "abc" is not a number: the message appears and the
  // dialog stays open, so the script needs the second button, Cancel, to end it.
  const Case cases[] = {
      {"7.5", {IDOK}, {}, true, {7.5f, 2, 3}},
      {"7.5", {IDCANCEL}, {}, false, {1, 2, 3}},
      {"abc", {IDOK, IDCANCEL}, {"Please enter a number."}, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The point is shared by the cases, and the first one leaves x at 7.5.
    point_.SetPosition(1, 2, 3);
    RecordingEngine engine;
    // Queued before EditProperties, which returns only after the dialog has closed; the captured
    // references stay valid because the step runs within this iteration.
    script_.Then([&](vx::ui::ModalRun& run) {
      EXPECT_EQ(run.text, "Point info");
      auto* dialog = static_cast<CDialog*>(run.window);
      EXPECT_EQ(vx::ui::testing::ItemText(dialog, 1312), "1");
      EXPECT_EQ(vx::ui::testing::ItemText(dialog, 1286), "3");
      // True for the first case alone, so one picture is saved, taken before the typing and thus
      // showing x as 1.
      if (c.buttons.size() == 1 && c.buttons[0] == IDOK)
        vx::ui::testing::SavePicture(dialog, "dialog_point_info");
      dialog->SetDlgItemText(1312, c.typed);
      for (int button : c.buttons) dialog->GetDlgItem(button)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(ObjectUiRegistry::Global().EditProperties(point_, engine, nullptr), c.changed);
    // Checked after cancelling too: y and z stay 2 and 3 throughout, and x changes only in the
    // case confirmed with a valid number.
    EXPECT_EQ(Position(), c.position);
    std::vector<std::string> boxes;
    for (const auto& box : boxes_.Boxes()) boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.boxes);
  }
}

}  // namespace
