// The Backup Project and Project Information dialogs on a project written in code: the backup's
// name and where it goes, the refusals that keep the dialog open, and the summary's texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/ResourceFolder.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/MProjectData.h"
#include "project/tests/ProjectFixtures.h"
#include "project/ui/CDlgBackupProject.h"
#include "project/ui/CDlgDuplicateImages.h"
#include "project/ui/CDlgProjectInfo.h"
#include "project/ui/CDlgRemoveProjectFiles.h"
#include "project/ui/ProjectQuestionDialogs.h"

#include "TestPaths.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;

// Runs the project dialogs against a small project that is built in a scratch folder and saved as
// head.vpj before each test. A test queues a step with `script_` before it opens a dialog or reads
// a project, because the modal call returns only after that step has pressed a button that ends
// the dialog. Message boxes collect in `boxes_`, so a step can check a refusal while the dialog is
// still open. After the call, the tests compare the return value, the project record and the files
// in `dir_` with what the pressed button should have caused.
class ProjectDialogsTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested again here.
    // TearDown makes the same test, so `previous_` is put back only if it was taken.
    if (IsSkipped()) return;
    previous_ = vx::platform::SetProgramResources(&folder_);
    // Positions 0 and 2 differ, so neither image counts as a duplicate of the other.
    for (int k = 0; k < 2; ++k)
      project_test::WriteImageFile(dir_.Path("s" + std::to_string(k) + ".img"),
                                   {.position = float(2 * k)});
    project_.GetPath() = dir_.Path("head.vpj").c_str();
    for (int k = 0; k < 2; ++k)
      ASSERT_TRUE(project_.AddImageFile(dir_.Name("s" + std::to_string(k) + ".img")));
    ASSERT_TRUE(project_.ReadImages());
    ASSERT_TRUE(project_.Write());
    // Taken after Write, so that a later comparison shows whether a dialog has touched the project
    // file.
    original_ = dir_.Read("head.vpj");
  }
  void TearDown() override {
    // `folder_` is a member and still exists here; the earlier resources must be back before it is
    // destroyed with the fixture.
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }
  // Types the name and presses Yes.
  static void Yes(CDialog& dialog, const char* name) {
    dialog.SetDlgItemText(CDlgBackupProject::kFileName, name);
    // SendMessage returns after the click has been handled, so callers can check `boxes_` and the
    // files on the next line.
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  }

  project_test::ScratchDirectory dir_;
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
  MProjectData project_;
  std::string original_;
};

TEST_F(ProjectDialogsTest, BackupWritesACopyThatOpensAsTheSameProject) {
  CDlgBackupProject dialog;
  dialog.SetProject(&project_);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Backup Project ?");
    // The proposed name is built from the project's file name without its extension: head.vpj
    // gives "Backup of head".
    EXPECT_EQ(ItemText(&dialog, CDlgBackupProject::kFileName), "Backup of head");
    vx::ui::testing::SavePicture(&dialog, "dialog_backup_project");
    // Another extension gives way to ".vpj".
    Yes(dialog, "saved.txt");
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(boxes_.Boxes().empty());
  EXPECT_EQ(dir_.Read("head.vpj"), original_) << "the original is untouched";
  MProjectData copy;
  ASSERT_TRUE(copy.Read(dir_.Name("saved.vpj")));
  EXPECT_EQ(copy.ImageFiles().size(), 2u);
  EXPECT_STREQ(copy.PatientName().c_str(), project_.PatientName().c_str());
  EXPECT_STREQ(project_.GetPath().GetPath(), dir_.Path("head.vpj").c_str())
      << "the record keeps its own path";
}

TEST_F(ProjectDialogsTest, RefusedNamesKeepTheDialogOpen) {
  // This text is no project, so any overwrite would show when the file is read back.
  dir_.Write("old.vpj", "kept");
  CDlgBackupProject dialog;
  dialog.SetProject(&project_);
  const std::string warning =
      "Could not make a backup to the given filename.\nPlease specify a new filename.";
  script_.Then([&](ModalRun& run) {
    // The name is typed without an extension and still has to be recognised as head.vpj.
    Yes(dialog, "head");  // the project file itself
    Yes(dialog, "");      // no name
    Yes(dialog, ".vpj");  // no name before the extension
    ASSERT_EQ(boxes_.Boxes().size(), 3u);
    for (const auto& box : boxes_.Boxes()) EXPECT_EQ(box.text, warning);
    // An existing file is replaced only when the user agrees.
    boxes_.Answer(IDNO);
    Yes(dialog, "old");
    ASSERT_EQ(boxes_.Boxes().size(), 4u);
    // Index 3 is the question, since the three refusals above filled 0 to 2.
    EXPECT_EQ(boxes_.Boxes()[3].text, "The file '" + dir_.Path("old.vpj") +
                                          "' already exists.\nDo you want to replace it ?");
    EXPECT_EQ(dir_.Read("old.vpj"), "kept");
    // No leaves without writing.
    dialog.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    (void)run;
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dir_.Read("head.vpj"), original_);
  // The whole folder is compared, so a stray file left by one of the refused names would fail the
  // test too.
  EXPECT_EQ(dir_.Listing(), (std::vector<std::string>{"head.vpj", "old.vpj", "s0.img", "s1.img"}));
}

TEST_F(ProjectDialogsTest, ProjectInformationShowsTheSeries) {
  // `width` is compared only in the case without a volume; the empty text of the first case is not
  // used.
  struct Case {
    bool withVolume;
    const char* width;
    const char* slices;
  };
  for (const Case& c : {Case{true, "", "2"}, Case{false, "0", "0"}}) {
    MProjectData empty;
    empty.GetPath() = dir_.Path("empty.vpj").c_str();
    MProjectData& project = c.withVolume ? project_ : empty;
    CDlgProjectInfo dialog;
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.text, "Project Information");
      if (c.withVolume) {
        EXPECT_NE(ItemText(&dialog, CDlgProjectInfo::kWidth), "0");
        EXPECT_EQ(ItemText(&dialog, CDlgProjectInfo::kPatientName),
                  std::string(project_.PatientName().c_str()));
        // The point and two digits must end the text: in "0.50" the point is at 1, and 1 + 3 is
        // the length 4.
        EXPECT_EQ(ItemText(&dialog, CDlgProjectInfo::kPixelSize).find('.') + 3,
                  ItemText(&dialog, CDlgProjectInfo::kPixelSize).size())
            << "two decimals";
        vx::ui::testing::SavePicture(&dialog, "dialog_project_information");
      } else {
        EXPECT_EQ(ItemText(&dialog, CDlgProjectInfo::kWidth), c.width);
        EXPECT_EQ(ItemText(&dialog, CDlgProjectInfo::kHeight), "0");
      }
      EXPECT_EQ(ItemText(&dialog, CDlgProjectInfo::kSlices), c.slices);
      EXPECT_LE(ItemText(&dialog, CDlgProjectInfo::kPath).size(), 60u);
      dialog.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(dialog.DoModalWithProject(project), IDCANCEL);
  }
}

TEST_F(ProjectDialogsTest, DuplicateImagesListsTheDroppedFilesWithTheirPositions) {
  ProjectQuestionDialogs dialogs;
  // `dialogs` is a local object, so the previous handler must be put back before the test returns.
  ProjectQuestions* previous = SetProjectQuestions(&dialogs);
  project_test::WriteImageFile(dir_.Path("a.img"), {.position = 12.5f});
  project_test::WriteImageFile(dir_.Path("b.img"), {.position = 12.5f});
  MProjectData project;
  project.GetPath() = dir_.Path("dup.vpj").c_str();
  // Listed as a project file lists them (adding one would replace the other).
  project.ImageFiles().push_back("a.img");
  project.ImageFiles().push_back("b.img");
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Duplicate Images");
    auto* dialog = static_cast<CDlgDuplicateImages*>(run.window);
    CEditList& list = dialog->GetList();
    // Of the two files at 12.5 the first listed, a.img, stays, and only b.img gets a row: its
    // position in column 0, its name in column 1.
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_STREQ(list.GetCell(0, 0)->text_.c_str(), "12.500000");
    EXPECT_STREQ(list.GetCell(0, 1)->text_.c_str(), "b.img");
    vx::ui::testing::SavePicture(dialog, "dialog_duplicate_images");
    dialog->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_TRUE(project.ReadImages());
  EXPECT_EQ(project.ImageFiles().size(), 1u);
  SetProjectQuestions(previous);
}

TEST_F(ProjectDialogsTest, RemoveFilesListsTheMissingNamesInOrderAndYesOpens) {
  ProjectQuestionDialogs dialogs;
  ProjectQuestions* previous = SetProjectQuestions(&dialogs);
  MProjectData project;
  project.GetPath() = dir_.Path("gaps.vpj").c_str();
  const char* const names[] = {"k.img", "m1.img", "m2.img", "m3.img"};
  for (int k = 0; k < 4; ++k) {
    project_test::WriteImageFile(dir_.Path(names[k]), {.position = float(k)});
    ASSERT_TRUE(project.AddImageFile(dir_.Name(names[k])));
  }
  ASSERT_TRUE(project.ReadImages());
  ASSERT_TRUE(project.Write());
  // Skips k.img, the one file that stays on disk. The names come from the project's own list, so
  // the dialog is compared with the names and order held there.
  std::vector<std::string> listed(project.ImageFiles().begin() + 1, project.ImageFiles().end());
  // Removed only after Write, so gaps.vpj still lists all four images when it is read below.
  for (int k = 1; k < 4; ++k) std::filesystem::remove(dir_.Path(names[k]));
  // Cancel comes first and must leave gaps.vpj as it is, because the second pass expects the same
  // three rows again.
  for (int answer : {IDCANCEL, IDOK}) {
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.text, "Remove Files From Project ?");
      auto* dialog = static_cast<CDlgRemoveProjectFiles*>(run.window);
      ASSERT_EQ(dialog->GetList().GetCount(), 3);
      for (int k = 0; k < 3; ++k) {
        CString text;
        dialog->GetList().GetText(k, text);
        EXPECT_EQ(std::string(text.GetString()), listed[size_t(k)]);
      }
      if (answer == IDOK) vx::ui::testing::SavePicture(dialog, "dialog_remove_project_files");
      dialog->GetDlgItem(answer)->SendMessage(BM_CLICK);
    });
    MProjectData read;
    // Cancel makes the read fail and leaves the record without images; OK drops the three missing
    // names, so 4 - 3 = 1 remains.
    EXPECT_EQ(read.Read(dir_.Name("gaps.vpj")), answer == IDOK);
    EXPECT_EQ(read.ImageFiles().size(), answer == IDOK ? 1u : 0u);
  }
  SetProjectQuestions(previous);
}

}  // namespace
