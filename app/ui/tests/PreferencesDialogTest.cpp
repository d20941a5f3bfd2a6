// The Preferences dialog from the program's layout 203: it shows the working directory of the
// settings file, OK writes both settings ("No" for a cleared box), Cancel writes nothing, Browse
// takes the chosen directory, and a settings file that cannot be written keeps the dialog open.
#include <gtest/gtest.h>

#include <string>

#include "TestPaths.h"
#include "app/ui/CDlgBrowseDirectory.h"
#include "app/ui/CDlgPreferences.h"
#include "app/ui/ShellControls.h"
#include "foundation/tests/ScratchDirectory.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;

// Gives each test its own scratch directory with a settings file, and installs the program's
// resources so that the dialog finds its layout and pictures. The tests queue steps in script_,
// which run while DoModal is waiting.
class PreferencesDialogTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    // The program's layouts and pictures.
    previous_ = vx::platform::SetProgramResources(&folder_);
    // The file starts without an Unload2D line, so a test can see whether OK adds one.
    scratch_.WriteFile("quorvand.ini", "[Vexora]\nWorkingDirectory=" + scratch_.Path() + "\n");
    ini_ = scratch_.Path("quorvand.ini");
  }

  void TearDown() override {
    // After a skip SetUp never stored the earlier resources, and restoring would install the null
    // in previous_. Otherwise they must go back before folder_ is destroyed with the fixture.
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }
  // The colour the browse button shows at its centre once it painted.
  static COLORREF BrowseCentre(CDlgPreferences& dialog) {
    // Painting is forced first and the events are flushed, because the pixel is read from the
    // window's backing store and would otherwise show an earlier state.
    CWnd* button = dialog.GetDlgItem(CDlgPreferences::kBrowse);
    RECT client;
    button->GetClientRect(&client);
    button->UpdateWindow();
    vx::ui::FlushEvents();
    return vx::platform::GetPixel(vx::ui::BackingDC(button->m_hWnd), client.right / 2,
                                  client.bottom / 2);
  }

  ScratchDirectory scratch_;
  std::string ini_;
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
};

TEST_F(PreferencesDialogTest, OkWritesBothSettingsAndCancelNothing) {
  CDlgPreferences dialog(ini_.c_str());
  // Set before DoModal so that the box opens checked, although the file says nothing about it.
  dialog.SetUnloadImageData(true);
  // The step has to be queued before DoModal, which returns only once a step has closed the
  // dialog.
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Preferences");
    EXPECT_EQ(ItemText(&dialog, CDlgPreferences::kDirectoryText), scratch_.Path());
    EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgPreferences::kUnload), UINT(BST_CHECKED));
    vx::ui::testing::SavePicture(&dialog, "dialog_preferences");
    EXPECT_EQ(BrowseCentre(dialog), RGB(230, 190, 80)) << "the closed folder of picture 204";
    dialog.CheckDlgButton(CDlgPreferences::kUnload, BST_UNCHECKED);
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(dialog.GetUnloadImageData());
  // The whole file is compared, which also shows that the existing line is kept and exactly one
  // line is added.
  EXPECT_EQ(scratch_.ReadFile("quorvand.ini"),
            "[Vexora]\nWorkingDirectory=" + scratch_.Path() + "\nUnload2D=No\n");

  CDlgPreferences cancelled(ini_.c_str());
  script_.Then([&](ModalRun&) {
    // The file now holds "No", so checking the box makes any write on Cancel visible in the
    // comparison below.
    cancelled.CheckDlgButton(CDlgPreferences::kUnload, BST_CHECKED);
    cancelled.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(scratch_.ReadFile("quorvand.ini"),
            "[Vexora]\nWorkingDirectory=" + scratch_.Path() + "\nUnload2D=No\n");
}

TEST_F(PreferencesDialogTest, BrowseTakesTheChosenDirectory) {
  std::filesystem::create_directory(scratch_.Path("scans"));
  const std::string scans = scratch_.Path("scans");
  CDlgPreferences dialog(ini_.c_str());
  // Steps nest here: the click on Browse opens a second modal dialog, so the step that answers it
  // is queued inside this one, just before each click.
  script_.Then([&](ModalRun&) {
    // The directory choice, over the dialog, starts at the shown directory; a cancelled choice
    // keeps it, a folder chosen with OK replaces it.
    script_.Then([&](ModalRun& choice) {
      EXPECT_EQ(choice.text, "Browse");
      EXPECT_EQ(BrowseCentre(dialog), RGB(250, 222, 130)) << "the open folder while choosing";
      choice.window->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    });
    // SendMessage returns only after the directory choice has closed, so the text can be checked
    // right away.
    dialog.GetDlgItem(CDlgPreferences::kBrowse)->SendMessage(BM_CLICK);
    EXPECT_EQ(ItemText(&dialog, CDlgPreferences::kDirectoryText), scratch_.Path());
    script_.Then([&](ModalRun& choice) {
      auto* tree = static_cast<CFolderTree*>(choice.window->GetDlgItem(CDlgBrowseDirectory::kTree));
      ASSERT_TRUE(tree->SelectPath(scans.c_str()));
      choice.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    dialog.GetDlgItem(CDlgPreferences::kBrowse)->SendMessage(BM_CLICK);
    EXPECT_EQ(ItemText(&dialog, CDlgPreferences::kDirectoryText), scans);
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(std::string(dialog.GetWorkingDirectory()), scans);
  // The line break in the searched text keeps a longer path that merely begins with this one from
  // matching.
  EXPECT_NE(scratch_.ReadFile("quorvand.ini").find("WorkingDirectory=" + scans + "\n"),
            std::string::npos);
}

TEST_F(PreferencesDialogTest, ASettingsFileThatCannotBeWrittenKeepsTheDialogOpen) {
  // The folder is never created, so opening the file for writing fails whatever rights the user
  // running the test has.
  const std::string unwritable = scratch_.Path("missing folder/quorvand.ini");
  CDlgPreferences dialog(unwritable.c_str());
  script_.Then([&](ModalRun&) {
    // The answer is queued before the click because the message box opens, and has to be answered,
    // within that click.
    boxes_.Answer(IDOK);
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_NE(boxes_.Boxes()[0].text.find(unwritable), std::string::npos) << boxes_.Boxes()[0].text;
    EXPECT_TRUE(dialog.IsWindowVisible()) << "still open after the failed write";
    // The failed OK left the dialog running, so the step must cancel it for DoModal to return. The
    // IDCANCEL result below confirms that OK did not end it.
    dialog.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
