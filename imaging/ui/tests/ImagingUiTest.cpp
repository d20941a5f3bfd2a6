// The window side of the imaging objects: the cursors the objects ask for reach the window
// layer, and the orientation menu holds the six choices.
#include <gtest/gtest.h>

#include "imaging/objects/MSliceMarker.h"
#include "objects/ObjectCursor.h"
#include "imaging/ui/ImagingUi.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

class ImagingUiTest : public UiTest {};

}  // namespace

TEST_F(ImagingUiTest, ObjectsSetTheirCursorsThroughTheWindowLayer) {
  if (IsSkipped()) return;
  InstallImagingUi();
  MSliceMarker marker;
  marker.SetCentre(10, 10, 8);
  ASSERT_TRUE(marker.SetCursor(10, 10));
  ASSERT_NE(GetCursor(), nullptr);
  EXPECT_EQ(GetCursor()->id, MSliceMarker::kMarkerCursor);
  EXPECT_TRUE(object_cursor::Show(object_cursor::kCross));
  EXPECT_EQ(GetCursor()->id, 32515u);
  // A click without a window shows nothing.
  EXPECT_FALSE(marker.OnClick(nullptr, 10, 10));
  object_cursor::Install(nullptr);
  MSliceMarker::SetMenuHook(nullptr);
}

TEST_F(ImagingUiTest, TheOrientationMenu) {
  if (IsSkipped()) return;
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(FillOrientationMenu(menu));
  ASSERT_EQ(menu.GetMenuItemCount(), 8u);
  const UINT ids[8] = {32909, 32910, 0, 32911, 32912, 0, 32907, 32908};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(menu.GetMenuItemID(i), ids[i]) << i;
  CString text;
  menu.GetMenuString(32912, text, MF_BYCOMMAND);
  EXPECT_STREQ(static_cast<const char*>(text), "&Bottom");
  menu.DestroyMenu();
}
