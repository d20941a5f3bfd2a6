// The point's popup menu as a view builds it through the program's registry.
#include <gtest/gtest.h>

#include <string>

#include "objects/IVParPoint.h"
#include "objects/IVPoint.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

class PointUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(menu_.CreatePopupMenu());
  }
  void TearDown() override {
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

}  // namespace
