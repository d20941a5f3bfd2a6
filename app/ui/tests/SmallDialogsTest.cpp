// The directory browse dialog and the creation read-out, from the program's own layouts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/MUpdateCreate.h"
#include "app/ui/CDlgBrowseDirectory.h"
#include "app/ui/CDlgCreationInfo.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::ui::testing::ItemText;
namespace fs = std::filesystem;
using vx::ui::ModalRun;
using vx::ui::testing::UiTest;

std::string Layout(UINT id) { return vx::ui::testing::DialogLayout(VX_RESOURCES, id); }

class SmallDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    // Both layouts are registered for each test, since a dialog is built from the template of its
    // id.
    for (UINT id : {CDlgBrowseDirectory::kTemplate, CDlgCreationInfo::kTemplate}) {
      const std::string layout = Layout(id);
      ASSERT_FALSE(layout.empty()) << id;
      vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
    }
    // A folder deep enough for a shortened path.
    root_ = fs::temp_directory_path() / ("vx_browse_" + std::to_string(getpid()));
    // These four folders alone take 40 characters; with the fixture's folder in front the path
    // passes the 45 that the label may show.
    deep_ = root_ / "patients" / "cranio-maxillofacial" / "2026" / "scans";
    fs::create_directories(deep_);
    // The fixture is the home folder, so the folder tree opens no folder of the machine.
    home_ = std::make_unique<vx::ui::testing::ScopedEnvironment>("HOME", root_.string());
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(root_, error);
    home_.reset();
    UiTest::TearDown();
  }
  fs::path root_, deep_;
  std::unique_ptr<vx::ui::testing::ScopedEnvironment> home_;
};

TEST_F(SmallDialogsTest, BrowseShowsTheSelectedPathShortened) {
  CDlgBrowseDirectory dialog(deep_.string().c_str());
  // The step is queued before DoModal, which does not return until the step clicks a button.
  // Capturing by reference works because the dialog outlives the call.
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Browse");
    const std::string shown = ItemText(&dialog, CDlgBrowseDirectory::kPathText);
    EXPECT_LE(shown.size(), 45u);
    // The middle of the path is replaced by "..." while the last folder stays readable.
    EXPECT_NE(shown.find("/..."), std::string::npos) << shown;
    EXPECT_NE(shown.find("scans"), std::string::npos) << shown;
    vx::ui::testing::SavePicture(&dialog, "dialog_browse_directory");
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The shortening affects the label alone; callers get the full path.
  EXPECT_EQ(std::string(dialog.GetPath()), deep_.string());  // whole
}

// A missing folder selects nothing, so the label is empty, yet after Cancel GetPath still returns
// the path the dialog was given.
TEST_F(SmallDialogsTest, BrowseKeepsAStartingPathThatDoesNotExist) {
  const std::string missing = (root_ / "nowhere").string();
  CDlgBrowseDirectory dialog(missing.c_str());
  script_.Then([&](ModalRun&) {
    EXPECT_EQ(ItemText(&dialog, CDlgBrowseDirectory::kPathText), "");
    dialog.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(std::string(dialog.GetPath()), missing);
}

TEST_F(SmallDialogsTest, CreationInfoShowsPositionsAndClears) {
  CDlgCreationInfo info;
  // Created without DoModal, so the test can call the dialog directly and needs no script.
  ASSERT_TRUE(info.Create(CDlgCreationInfo::kTemplate));
  // The dialog's start puts the empty texts over the layout's.
  EXPECT_EQ(ItemText(&info, CDlgCreationInfo::kX), "");
  EXPECT_EQ(ItemText(&info, CDlgCreationInfo::kHint), "");
  // The three numbers are exact in a float, so the six printed decimals show no rounding.
  info.SetPosition(1.5f, -2.25f, 100.0f);
  EXPECT_EQ(ItemText(&info, CDlgCreationInfo::kX), "1.500000");
  EXPECT_EQ(ItemText(&info, CDlgCreationInfo::kY), "-2.250000");
  EXPECT_EQ(ItemText(&info, CDlgCreationInfo::kZ), "100.000000");
  info.SetHint(MString("Click the second point"));
  EXPECT_EQ(ItemText(&info, CDlgCreationInfo::kHint), "Click the second point");
  info.ShowWindow(SW_SHOW);
  vx::ui::testing::SavePicture(&info, "dialog_creation_info");
  info.Clear();
  // Cleared coordinates read "xxx", unlike the empty texts of a newly created dialog.
  for (UINT id : {CDlgCreationInfo::kX, CDlgCreationInfo::kY, CDlgCreationInfo::kZ})
    EXPECT_EQ(ItemText(&info, int(id)), "xxx");
  // The window goes before the local object that wraps it.
  info.DestroyWindow();
}

// Two creation modes get the same function for making the read-out and share one dialog through
// it. The inner block ends both modes, and with them the read-out, so info must not be used after
// it.
TEST_F(SmallDialogsTest, CreationInfoIsTheHiddenReadOutOfTheCreationModes) {
  {
    MUpdateCreate point(20, &CDlgCreationInfo::MakeShared);
    MUpdateCreate line(21, &CDlgCreationInfo::MakeShared);
    // GetReadout gives a more general type; the cast reaches the dialog behind it and gives null
    // if it is something else.
    auto* info = dynamic_cast<CDlgCreationInfo*>(MUpdateCreate::GetReadout());
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->m_hWnd, nullptr);
    EXPECT_FALSE(info->IsWindowVisible());
    // Positions are written while the window is still hidden, so it shows current values when it
    // appears.
    MUpdateCreate::GetReadout()->SetPosition(1, 2, 3);
    EXPECT_EQ(ItemText(info, CDlgCreationInfo::kZ), "3.000000");
    // The argument 0 does not mean hide: the window is expected to be visible afterwards.
    line.ShowCreationInfo(0);
    EXPECT_TRUE(info->IsWindowVisible());
  }
  // With both modes destroyed, the shared pointer has gone back to null and does not dangle.
  EXPECT_EQ(MUpdateCreate::GetReadout(), nullptr);
}

}  // namespace
