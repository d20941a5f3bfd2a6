// The file and colour dialogs as the program sees them: filters, default extensions, the
// chosen files and colours, and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageBoxStyles.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::UiTest;

// The filter ends in an extra bar or two, which the wildcard drops while the pairs of description
// and pattern stay as they are: "Text|*.txt|" becomes "Text|*.txt". A null filter gives the same
// empty string as an empty one.
TEST(FileDialogFilter, BecomesAWildcard) {
  struct Case {
    const char* filter;
    const char* wildcard;
  };
  const Case cases[] = {
      {"Vexora Project Files (*.vpj)|*.vpj|Old Vexora Project Files (*.vxr)|*.vxr|All Files "
       "(*.*)|*.*||",
       "Vexora Project Files (*.vpj)|*.vpj|Old Vexora Project Files (*.vxr)|*.vxr|All Files "
       "(*.*)|*.*"},
      {"Images|*.bmp;*.png||", "Images|*.bmp;*.png"},
      {"Text|*.txt|", "Text|*.txt"},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CFileDialog::WildcardOf(c.filter), c.wildcard);
}

class CommonDialogsTest : public UiTest {};

TEST_F(CommonDialogsTest, TheChosenFileTakesTheDefaultExtension) {
  struct Case {
    std::string chosen;
    std::string path, name, ext, title, folder;
  };
  // A name without an extension gets the default one, whose leading dot is not doubled:
  // "/data/head" with ".vpj" gives "/data/head.vpj". The second name brings its own extension and
  // keeps it, although the filter lists only *.vpj.
  const Case cases[] = {
      {"/data/head", "/data/head.vpj", "head.vpj", "vpj", "head", "/data"},
      {"/data/head.vxr", "/data/head.vxr", "head.vxr", "vxr", "head", "/data"},
  };
  for (const Case& c : cases) {
    CFileDialog dialog(FALSE, ".vpj", "head", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Projects|*.vpj||");
    // The step has to be queued before DoModal, which returns only once the dialog is answered.
    // Its captured references stay valid because DoModal is called in the same pass of the loop.
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.kind, ModalRun::Kind::kFileDialog);
      // The constructor's first argument is FALSE and no title is set, so the save dialog shows
      // its default title.
      EXPECT_EQ(run.text, "Save As");
      EXPECT_EQ(run.style, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
      run.paths = {c.chosen};
      run.Answer(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), c.path.c_str());
    EXPECT_EQ(dialog.GetFileName(), c.name.c_str());
    EXPECT_EQ(dialog.GetFileExt(), c.ext.c_str());
    EXPECT_EQ(dialog.GetFileTitle(), c.title.c_str());
    EXPECT_EQ(dialog.GetFolderPath(), c.folder.c_str());
  }
}

TEST_F(CommonDialogsTest, SeveralFilesAreListedInOrder) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  dialog.m_ofn.lpstrTitle = "Add Images";
  script_.Then([](ModalRun& run) {
    EXPECT_EQ(run.text, "Add Images");
    run.paths = {"/a/1.dcm", "/a/2.dcm", "/a/3.dcm"};
    run.Answer(IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  std::vector<std::string> listed;
  // GetNextPathName moves the position on and leaves it null after the last file, so the loop
  // needs no step of its own.
  for (POSITION at = dialog.GetStartPosition(); at != nullptr;)
    listed.emplace_back(dialog.GetNextPathName(at).GetString());
  EXPECT_EQ(listed, (std::vector<std::string>{"/a/1.dcm", "/a/2.dcm", "/a/3.dcm"}));
}

TEST_F(CommonDialogsTest, CancellingChoosesNothing) {
  CFileDialog dialog(TRUE);
  script_.Then([](ModalRun& run) { run.Answer(IDCANCEL); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(dialog.GetPathName().IsEmpty());
  EXPECT_EQ(dialog.GetStartPosition(), nullptr);
  CColorDialog colours(RGB(1, 2, 3), CC_RGBINIT);
  script_.Then([](ModalRun& run) { run.Answer(IDCANCEL); });
  EXPECT_EQ(colours.DoModal(), IDCANCEL);
  // A cancelled colour dialog still reports the colour it was given.
  EXPECT_EQ(colours.GetColor(), RGB(1, 2, 3));
}

TEST_F(CommonDialogsTest, TheColourDialogStartsAtTheInitialColour) {
  struct Case {
    DWORD flags;
    COLORREF start;
  };
  // The constructor's colour counts only with CC_RGBINIT: without that flag the same RGB(10, 20,
  // 30) is passed over and the dialog opens at black.
  for (const Case& c : {Case{CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR, RGB(10, 20, 30)},
                        Case{CC_FULLOPEN, RGB(0, 0, 0)}}) {
    // The dialog's structure holds just a pointer to the 16 custom colours, so the array must
    // outlive DoModal.
    COLORREF custom[16] = {};
    CColorDialog dialog(RGB(10, 20, 30), c.flags);
    dialog.m_cc.lpCustColors = custom;
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.kind, ModalRun::Kind::kColorDialog);
      EXPECT_EQ(run.colour, c.start);
      EXPECT_EQ(run.style, c.flags);
      run.colour = RGB(200, 100, 50);
      run.Answer(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), RGB(200, 100, 50));
  }
}

}  // namespace
