// The Organize Images dialog run modally on a directory fixture (the project's two images, two
// more of the series, one of another size, a FIFO, a subdirectory and a text file): what it
// lists, the thumbnails of a page, marks by thumbnail, by check cell and by button, the
// question of the first change, and Apply with the project written afterwards read back in the
// new order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "project/MProjectData.h"
#include "project/tests/ProjectFixtures.h"
#include "project/ui/CDlgOrganizeImages.h"

#include "TestPaths.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;

class OrganizeImagesDialogTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    previous_ = vx::platform::SetProgramResources(&folder_);
    using project_test::WriteImageFile;
    // A bright disc on a dark ground, so that a thumbnail shows.
    const auto disc = [](int x, int r) -> uint16_t {
      return (x - 5) * (x - 5) + (r - 3) * (r - 3) < 9 ? 3000 : 100;
    };
    WriteImageFile(dir_.Path("p0.img"), {.position = 0.0f, .grey = disc});
    WriteImageFile(dir_.Path("p2.img"), {.position = 2.0f, .grey = disc});
    WriteImageFile(dir_.Path("d2.img"), {.position = 2.0f, .grey = disc});
    WriteImageFile(dir_.Path("d4.img"), {.position = 4.0f, .grey = disc});
    WriteImageFile(dir_.Path("big.img"), {.position = 6.0f, .rows = 8, .columns = 12});
    dir_.Write("notes.txt", "QUORVANDEEL_IMAGE_FILE but no header");
    ASSERT_EQ(::mkfifo(dir_.Path("pipe.img").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_.Path("sub"));
    project_.GetPath() = dir_.Path("p.vpj").c_str();
    ASSERT_TRUE(project_.AddImageFile(dir_.Name("p0.img")));
    ASSERT_TRUE(project_.AddImageFile(dir_.Name("p2.img")));
    ASSERT_TRUE(project_.Write());
  }
  void TearDown() override {
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }

  // The file names of the list's rows, "+" after those whose "Project" cell is set.
  static std::vector<std::string> Rows(CDlgOrganizeImages& dialog) {
    std::vector<std::string> rows;
    CEditList& list = dialog.GetList();
    for (int item = 0; item < list.GetItemCount(); ++item)
      rows.push_back(std::string(list.GetCell(item, 9)->text_.c_str()) +
                     (list.GetCell(item, CDlgOrganizeImages::kProjectColumn)->checked_ ? "+" : ""));
    return rows;
  }
  static int ItemOf(CDlgOrganizeImages& dialog, const char* name) {
    CEditList& list = dialog.GetList();
    for (int item = 0; item < list.GetItemCount(); ++item)
      if (std::string(list.GetCell(item, 9)->text_.c_str()) == name) return item;
    return -1;
  }
  // The centre of thumbnail cell `cell` in client coordinates.
  static POINT CellCentre(CDlgOrganizeImages& dialog, int cell) {
    const RECT area = dialog.PreviewRect();
    const auto layout = dialog.GetLayout();
    return POINT{area.left + (cell % layout.columns) * layout.cellWidth + layout.cellWidth / 2,
                 area.top + (cell / layout.columns) * layout.cellHeight + layout.cellHeight / 2};
  }
  // A left click there, as a message.
  static void ClickCell(CDlgOrganizeImages& dialog, int cell) {
    const POINT centre = CellCentre(dialog, cell);
    dialog.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(centre.x, centre.y));
  }
  static void Click(CDlgOrganizeImages& dialog, int id) {
    dialog.GetDlgItem(id)->SendMessage(BM_CLICK);
  }
  static void Paint(CDlgOrganizeImages& dialog) {
    dialog.Invalidate();
    dialog.UpdateWindow();
  }
  static std::vector<std::string> Names(MProjectData& project) {
    std::vector<std::string> names;
    for (const MString& name : project.ImageFiles()) names.push_back(name.c_str());
    return names;
  }

  project_test::ScratchDirectory dir_;
  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
  MProjectData project_;
};

TEST_F(OrganizeImagesDialogTest, ListsThePreviewsAndMarksByThumbnailThenAppliesTheNewOrder) {
  CDlgOrganizeImages dialog;
  dialog.SetProject(project_);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Organize Images");
    // The project's directory is scanned: its regular image files of the series alone.
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"p0.img+", "p2.img+", "d2.img", "d4.img"}))
        << "sorted by position; no FIFO, folder, text or other size";
    EXPECT_EQ(ItemText(&dialog, CDlgOrganizeImages::kStatus)
                  .rfind("2 image files in project. 2 compatible image files in ", 0),
              0u)
        << ItemText(&dialog, CDlgOrganizeImages::kStatus);
    for (int id : {CDlgOrganizeImages::kOnlyCompatible, CDlgOrganizeImages::kShowProjectImages,
                   CDlgOrganizeImages::kGrid8x4, CDlgOrganizeImages::kCt})
      EXPECT_EQ(dialog.IsDlgButtonChecked(id), UINT(BST_CHECKED)) << id;
    EXPECT_EQ(dialog.IsDlgButtonChecked(CDlgOrganizeImages::kPreview), UINT(BST_UNCHECKED));
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled()) << "nothing changed yet";
    EXPECT_FALSE(dialog.GetDlgItem(CDlgOrganizeImages::kAdd)->IsWindowEnabled());

    // The dialog opens without its preview part; the preview makes it taller (by the frame and
    // a gap) and draws one thumbnail a row.
    const auto height = [&] {
      RECT window;
      dialog.GetWindowRect(&window);
      return int(window.bottom - window.top);
    };
    const RECT frame = dialog.PreviewRect();
    const int full = 610, folded = full - (frame.bottom - frame.top + 4) - 5;
    EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return height() == folded; })) << height();
    Click(dialog, CDlgOrganizeImages::kPreview);
    EXPECT_TRUE(vx::ui::testing::FlushUntil([&] { return height() == full; })) << height();
    Paint(dialog);
    EXPECT_EQ(dialog.GetLayout().cells, 32) << "8 x 4 at first";
    EXPECT_EQ(dialog.KeptThumbnails(), 4u);

    // A click past the last row is ignored (no question); one on d4's thumbnail asks once.
    ClickCell(dialog, 20);
    EXPECT_TRUE(boxes_.Boxes().empty());
    boxes_.Answer(IDNO);
    ClickCell(dialog, ItemOf(dialog, "d4.img"));
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text,
              "This change will remove all the existing segmentations and objects from the "
              "project.\nAre you sure you want to continue ?");
    EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled()) << "declined: nothing marked";
    // Agreed, by a real click of the mouse on the thumbnail.
    boxes_.Answer(IDYES);
    POINT centre = CellCentre(dialog, ItemOf(dialog, "d4.img"));
    dialog.ClientToScreen(&centre);
    wxUIActionSimulator input;
    input.MouseMove(centre.x, centre.y);
    vx::ui::FlushEvents();
    input.MouseClick();
    EXPECT_TRUE(vx::ui::testing::FlushUntil(
        [&] { return dialog.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }));

    // d2 by its selected row and Add: it takes p2's position, p2 goes.
    CEditList& list = dialog.GetList();
    list.SetItemState(ItemOf(dialog, "d2.img"), LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(dialog.GetDlgItem(CDlgOrganizeImages::kAdd)->IsWindowEnabled());
    Click(dialog, CDlgOrganizeImages::kAdd);
    EXPECT_EQ(boxes_.Boxes().size(), 2u) << "asked once";
    std::vector<std::string> rows = Rows(dialog);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"d2.img+", "d4.img+", "p0.img+", "p2.img"}));

    // MR shows its window in the edits; a picture of the dialog with its thumbnails.
    Click(dialog, CDlgOrganizeImages::kMr);
    EXPECT_EQ(ItemText(&dialog, CDlgOrganizeImages::kMinimum), "0");
    EXPECT_EQ(ItemText(&dialog, CDlgOrganizeImages::kMaximum), "500");
    Click(dialog, CDlgOrganizeImages::kGrid4x2);
    EXPECT_EQ(dialog.GetLayout().cells, 8);
    Paint(dialog);
    vx::ui::testing::SavePicture(&dialog, "dialog_organize_images");
    // The first thumbnail's disc is white at the MR window, the ground dark.
    const RECT area = dialog.PreviewRect();
    const auto layout = dialog.GetLayout();
    const double scale = std::min(double(layout.cellWidth - 4) / 10, double(layout.cellHeight - 4) / 6);
    EXPECT_EQ(vx::ui::testing::ScreenPixel(&dialog, area.left + int(5.5 * scale),
                                           area.top + int(3.5 * scale)),
              RGB(255, 255, 255));
    EXPECT_EQ(vx::ui::testing::ScreenPixel(&dialog, area.left + int(9.5 * scale),
                                           area.top + int(0.5 * scale)),
              RGB(51, 51, 51));
    Click(dialog, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(script_.PendingSteps(), 0u);

  // The project written afterwards reads back with the images in the new order.
  ASSERT_TRUE(dialog.GetProject().Write());
  MProjectData read;
  ASSERT_TRUE(read.Read(dir_.Name("p.vpj")));
  EXPECT_EQ(Names(read), (std::vector<std::string>{"p0.img", "d2.img", "d4.img"}));
  EXPECT_EQ(Names(project_), (std::vector<std::string>{"p0.img", "p2.img"}))
      << "the caller's record is left alone";
}

TEST_F(OrganizeImagesDialogTest, CheckCellsBrowsingAndFiltersKeepTheMarks) {
  // Forty more images of the series in a directory of their own: a page of 32 thumbnails.
  project_test::ScratchDirectory many("_many");
  for (int k = 0; k < 40; ++k)
    project_test::WriteImageFile(many.Path("m" + std::to_string(10 + k) + ".img"),
                                 {.position = float(10 + k)});
  CDlgOrganizeImages dialog;
  dialog.SetProject(project_);
  script_.Then([&](ModalRun& run) {
    (void)run;
    // Without only compatible the other size is listed, but it cannot be added.
    Click(dialog, CDlgOrganizeImages::kOnlyCompatible);
    ASSERT_NE(ItemOf(dialog, "big.img"), -1);
    CEditList& list = dialog.GetList();
    RECT cell;
    const auto clickCheck = [&](const char* name) {
      const int item = ItemOf(dialog, name);
      ASSERT_TRUE(list.GetSubItemRect(item, CDlgOrganizeImages::kProjectColumn, LVIR_BOUNDS, &cell));
      list.SendMessage(WM_LBUTTONDOWN, 0,
                       MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    };
    boxes_.Answer(IDYES);
    clickCheck("big.img");
    ASSERT_EQ(boxes_.Boxes().size(), 2u) << "the question, then the refusal";
    EXPECT_EQ(boxes_.Boxes()[1].text,
              "The image file big.img cannot be added to the project.\nIt is not compatible "
              "with the images already in the project.");
    EXPECT_FALSE(list.GetCell(ItemOf(dialog, "big.img"), 1)->checked_)
        << "the cell shows the record again";
    clickCheck("p0.img");
    EXPECT_FALSE(list.GetCell(ItemOf(dialog, "p0.img"), 1)->checked_) << "p0 to be removed";
    // Only compatible again drops big; hiding the project's images keeps p0 (no longer in
    // it) and d2, d4.
    Click(dialog, CDlgOrganizeImages::kOnlyCompatible);
    EXPECT_EQ(ItemOf(dialog, "big.img"), -1);
    Click(dialog, CDlgOrganizeImages::kShowProjectImages);
    std::vector<std::string> rows = Rows(dialog);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"d2.img", "d4.img", "p0.img"}));
    Click(dialog, CDlgOrganizeImages::kShowProjectImages);

    // Browsing on drops the unmarked files of the first directory, keeps the marked p0.
    dialog.Browse(many.Directory().c_str());
    EXPECT_EQ(dialog.GetList().GetItemCount(), 42);
    EXPECT_EQ(ItemOf(dialog, "d2.img"), -1);
    Click(dialog, CDlgOrganizeImages::kPreview);
    Paint(dialog);
    EXPECT_EQ(dialog.KeptThumbnails(), 32u) << "8 x 4 thumbnails a page";
    Click(dialog, CDlgOrganizeImages::kGrid2x1);
    Paint(dialog);
    EXPECT_EQ(dialog.KeptThumbnails(), 2u);
    // The other directory's empty subdirectory: no image files.
    dialog.Browse(dir_.Path("sub").c_str());
    EXPECT_EQ(ItemText(&dialog, CDlgOrganizeImages::kStatus).rfind("2 image files in project. No compatible image files in ", 0), 0u);
    // Removing the last image is refused at Apply.
    clickCheck("p2.img");
    Click(dialog, IDOK);
    EXPECT_EQ(boxes_.Boxes().back().text, "The project must keep at least one image file.");
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(Names(dialog.GetProject()), (std::vector<std::string>{"p0.img", "p2.img"}))
      << "Cancel leaves the copy as it was";
}

}  // namespace
