// The folder tree and the file list over a folder made for the test: lazy branches, paths
// selected through the tree, the filter of the linked list, link emblems and a picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/ShellControls.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using vx::ui::testing::UiTest;

// Parent of both controls. It records the path the tree reports at the moment of each selection
// notice, which shows whether GetPath is already up to date when the parent hears of the change.
class Host : public CDialog {
 public:
  Host() : CDialog(9410) {}
  std::vector<std::string> selected_;  // the tree's path when the parent heard TVN_SELCHANGED
  CFolderTree* tree_ = nullptr;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // A notice the base class handles ends here and is not recorded.
    if (CDialog::OnNotify(wParam, lParam, result)) return TRUE;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // tree_ stays null until SetUp has created both controls, so notices sent before that are
    // ignored.
    if (header->code == TVN_SELCHANGED && tree_ != nullptr)
      selected_.push_back(tree_->GetPath().c_str());
    return FALSE;
  }
};

// Builds a small folder of its own, named after the process id so that parallel runs don't
// collide, and shows tree and list side by side in one host dialog. The tests select in the tree
// and read the result from the tree, the list or the host.
class ShellControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    root_ = fs::temp_directory_path() / ("vx_shell_" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, which would add unexpected
    // names to the listings.
    fs::remove_all(root_);
    // The names differ in case to test the sorting, one starts with a dot to be left out, and the
    // nested ones give branches to open.
    for (const char* folder : {"alpha/inner", "Beta", ".hidden/deep"})
      fs::create_directories(root_ / folder);
    // The extensions are the same, longer, shorter, missing or different compared with ".3dd", and
    // one is upper case; the filter cases depend on this mix.
    for (const char* file : {"a.3dd", "B.3DD", "c.3ddx", "d.3d", "noext", "e.txt", "alpha/x.3dd"})
      std::ofstream(root_ / file) << "x";
    fs::create_symlink(root_ / "a.3dd", root_ / "link.3dd");
    // The fixture is the home folder: the tree finds it first, and "/" stays closed.
    home_ = std::make_unique<vx::ui::testing::ScopedEnvironment>("HOME", root_.string());

    vx::ui::testing::Resources().Add(
        RT_DIALOG, 9410,
        vx::ui::testing::Xrc("<object class=\"wxDialog\" name=\"9410\"><title>Choose files</title>"
                             "<size>520,300</size></object>"));
    ASSERT_TRUE(host_.Create(9410));
    host_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(
        tree_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 250, 290), &host_, 801));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT,
                             CRect(260, 10, 510, 290), &host_, 802));
    // Set before the Init calls, so a selection made during Init is recorded as well.
    host_.tree_ = &tree_;
    ASSERT_TRUE(list_.Init());
    ASSERT_TRUE(tree_.Init());
    // From here on the tree's selection decides which folder the list shows.
    ASSERT_TRUE(tree_.SetFileList(&list_));
  }
  void TearDown() override {
    // The handle is null if SetUp stopped before creating the host, and then there is no window to
    // destroy.
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    std::error_code error;
    // The overload with an error code does not throw, so the rest of the teardown still runs if
    // removal fails.
    fs::remove_all(root_, error);
    home_.reset();
    UiTest::TearDown();
  }
  // Joins the rows in list order with commas; an empty list gives "". GetItemPath is expected to
  // give the bare file name here, such as "x.3dd", without its folder.
  std::string Files() {
    std::string names;
    for (int k = 0; k < list_.GetItemCount(); ++k) {
      MString name;
      EXPECT_TRUE(list_.GetItemPath(k, name));
      names += (names.empty() ? "" : ",") + std::string(name.c_str());
    }
    return names;
  }
  // Walks the items the tree holds now, not the disk: a branch that has not been filled gives "".
  std::string Children(HTREEITEM item) {
    std::string names;
    for (HTREEITEM k = tree_.GetChildItem(item); k != nullptr; k = tree_.GetNextSiblingItem(k))
      names += (names.empty() ? "" : ",") + std::string(tree_.GetItemText(k).GetString());
    return names;
  }

  fs::path root_;
  // Held by pointer because the value, root_, is known only once SetUp runs.
  std::unique_ptr<vx::ui::testing::ScopedEnvironment> home_;
  Host host_;
  CFolderTree tree_;
  CFileList list_;
};

TEST_F(ShellControlsTest, TheTopLevelIsHomeThenTheRootAndBranchesFillWhenExpanded) {
  HTREEITEM first = tree_.GetRootItem();
  ASSERT_NE(first, nullptr);
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::is_directory(home)) {
    EXPECT_EQ(std::string(tree_.GetItemText(first).GetString()),
              fs::path(home).filename().string());
    first = tree_.GetNextSiblingItem(first);
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(tree_.GetItemText(first).GetString()), "/");
  EXPECT_EQ(tree_.GetNextSiblingItem(first), nullptr);
  // The item claims children while it holds none, which lets it be expanded; expanding then reads
  // the folder.
  EXPECT_TRUE(tree_.ItemHasChildren(first));
  EXPECT_EQ(tree_.GetChildItem(first), nullptr);  // not filled yet
  tree_.Expand(first, TVE_EXPAND);
  // The root's folders differ between machines, so one expected name is looked for instead of
  // comparing the whole list.
  EXPECT_NE(Children(first).find("tmp"), std::string::npos);
}

TEST_F(ShellControlsTest, PathsAreSelectedThroughTheTree) {
  const std::string inner = (root_ / "alpha" / "inner").string();
  struct Case {
    std::string path;
    BOOL found;
    std::string selected;  // the tree's path afterwards
  };
  // The order matters: each case starts from the selection the previous one left. The second
  // selects Beta, and the three failing paths after it expect Beta still to be there. It also
  // shows that a trailing "/" is dropped from the path.
  const Case cases[] = {
      {inner, TRUE, inner},
      {(root_ / "Beta").string() + "/", TRUE, (root_ / "Beta").string()},
      {(root_ / "missing").string(), FALSE, (root_ / "Beta").string()},  // nothing selected
      {(root_ / "a.3dd").string(), FALSE, (root_ / "Beta").string()},    // a file: the fallback
      {(root_ / ".hidden").string(), FALSE, (root_ / "Beta").string()},  // hidden: the fallback
      {root_.string(), TRUE, root_.string()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tree_.SelectPath(c.path.c_str()), c.found) << c.path;
    EXPECT_EQ(std::string(tree_.GetPath().c_str()), c.selected) << c.path;
  }
  // The folders of a branch, hidden ones left out, by name ignoring case; no files.
  tree_.SelectPath(root_.string().c_str());
  HTREEITEM folder = tree_.GetSelectedItem();
  tree_.Expand(folder, TVE_EXPAND);
  // A plain byte comparison would put "Beta" first, as capitals sort before small letters.
  EXPECT_EQ(Children(folder), "alpha,Beta");
  EXPECT_EQ(host_.selected_.back(), root_.string());
  // A null path is refused with FALSE.
  EXPECT_FALSE(tree_.SelectPath(nullptr));
}

TEST_F(ShellControlsTest, TheLinkedListShowsTheFilesTheFilterLets) {
  ASSERT_TRUE(tree_.SelectPath(root_.string().c_str()));
  struct Case {
    const char* filter;
    const char* files;
  };
  // Name endings are compared up to the shorter of the two: ".3ddx" matches ".3dd" in four
  // characters and ".3d" in three. "?" stands for one character, so ".t?t" takes ".txt". "noext"
  // has no extension and passes ".*" alone.
  const Case cases[] = {
      {".*", "a.3dd,B.3DD,c.3ddx,d.3d,e.txt,link.3dd,noext"},
      {".3dd", "a.3dd,B.3DD,c.3ddx,d.3d,link.3dd"},  // over the shorter length, any case
      {".t?t", "e.txt"},
      {".x", ""},
  };
  for (const Case& c : cases) {
    // Setting the filter refills the list at once; no new selection in the tree is needed.
    list_.SetFilter(c.filter);
    EXPECT_EQ(Files(), c.files) << c.filter;
  }
  // The last case left the list empty, so the rows are brought back for the checks below.
  list_.SetFilter(".*");
  // The text and icon are asked of the list; the link carries the emblem.
  EXPECT_EQ(std::string(list_.GetItemText(0, 0)), "a.3dd");
  int link = -1;
  for (int k = 0; k < list_.GetItemCount(); ++k)
    if (std::string(list_.GetItemText(k, 0)) == "link.3dd") link = k;
  ASSERT_GE(link, 0);
  // The link carries overlay image 2, while row 0, the plain file it points to, carries none.
  EXPECT_EQ(list_.GetItemState(link, LVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(2));
  EXPECT_EQ(list_.GetItemState(0, LVIS_OVERLAYMASK), 0u);
  MString name;
  // Row 99 is past the seven rows, so the call fails.
  EXPECT_FALSE(list_.GetItemPath(99, name));
  // Another folder refills the list.
  ASSERT_TRUE(tree_.SelectPath((root_ / "alpha").string().c_str()));
  // The subfolder "inner" is not listed: the list shows files.
  EXPECT_EQ(Files(), "x.3dd");
}

TEST_F(ShellControlsTest, PictureOfTreeAndList) {
  // Reaching alpha needs its item in the tree, so this opens the home branch; the next call moves
  // the selection back, and the list shows the fixture's own files.
  ASSERT_TRUE(tree_.SelectPath((root_ / "alpha").string().c_str()));
  ASSERT_TRUE(tree_.SelectPath(root_.string().c_str()));
  tree_.SetFocus();
  // Only the fixture is open: the root's branch, the machine's own folders, stays closed.
  HTREEITEM machine = tree_.GetNextSiblingItem(tree_.GetRootItem());
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(std::string(tree_.GetItemText(machine).GetString()), "/");
  // The state is masked because the returned value may carry other bits.
  EXPECT_EQ(tree_.GetItemState(machine, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
  vx::ui::testing::SavePicture(&host_, "folder_tree_and_file_list");
}

}  // namespace
