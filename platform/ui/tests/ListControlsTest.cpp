// Report lists and trees in a dialog: their items, what clicks and keys do to them, and the
// notifications their parent hears and may veto.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListCtrl.h"
#include "platform/ui/CTreeCtrl.h"
#include "platform/ui/UiDrawing.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

// A dialog that records the notifications of its controls and answers those it is told to veto.
class Host : public CDialog {
 public:
  Host() : CDialog(9100) {}
  struct Heard {
    UINT code;
    int item;
    UINT newState;
    UINT oldState;
    std::string text = {};  // a label edit's text; "(null)" for none
  };
  std::vector<Heard> heard_;
  std::vector<UINT> vetoes_;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    Heard heard{header->code, -2, 0, 0};
    if (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED ||
        header->code == LVN_DELETEITEM || header->code == LVN_INSERTITEM ||
        header->code == LVN_COLUMNCLICK || header->code == LVN_DELETEALLITEMS) {
      auto* list = reinterpret_cast<NMLISTVIEW*>(lParam);
      heard = Heard{header->code, header->code == LVN_COLUMNCLICK ? list->iSubItem : list->iItem,
                    list->uNewState, list->uOldState};
    } else if (header->code == LVN_GETDISPINFO) {
      auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
      if (info->item.mask & LVIF_TEXT)
        std::snprintf(info->item.pszText, size_t(info->item.cchTextMax), "asked %d.%d",
                      info->item.iItem, info->item.iSubItem);
      *result = 0;
      return TRUE;
    } else if (header->code == TVN_ITEMEXPANDING || header->code == TVN_SELCHANGING ||
               header->code == TVN_SELCHANGED || header->code == TVN_DELETEITEM ||
               header->code == TVN_ITEMEXPANDED) {
      auto* tree = reinterpret_cast<NMTREEVIEW*>(lParam);
      const TVITEM& item = header->code == TVN_DELETEITEM ? tree->itemOld : tree->itemNew;
      heard = Heard{header->code, int(item.lParam), item.state, tree->action};
    } else if (header->code == TVN_BEGINLABELEDIT || header->code == TVN_ENDLABELEDIT) {
      auto* info = reinterpret_cast<NMTVDISPINFO*>(lParam);
      heard = Heard{header->code, int(info->item.lParam), 0, 0,
                    info->item.pszText != nullptr ? info->item.pszText : "(null)"};
    }
    heard_.push_back(heard);
    *result = 0;
    for (UINT veto : vetoes_)
      if (veto == header->code) *result = 1;
    (void)wParam;
    return TRUE;
  }
  std::vector<UINT> Codes(bool withoutFocus = true) const {
    std::vector<UINT> codes;
    for (const Heard& h : heard_)
      if (!withoutFocus || (h.code != NM_SETFOCUS && h.code != NM_KILLFOCUS))
        codes.push_back(h.code);
    return codes;
  }
};

const char* const kHostTemplate =
    "<object class=\"wxDialog\" name=\"9100\"><title>Lists</title><size>420,300</size></object>";

class ListControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    vx::ui::testing::Resources().Add(RT_DIALOG, 9100, vx::ui::testing::Xrc(kHostTemplate));
    ASSERT_TRUE(host_.Create(9100));
    host_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    UiTest::TearDown();
  }
  // A list of three columns and `rows` items "row k" with lParam 100 + k.
  void MakeList(CListCtrl& list, int rows, DWORD style = 0) {
    ASSERT_TRUE(
        list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | style,
                    CRect(10, 10, 400, 200), &host_, 500));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "Size", LVCFMT_RIGHT, 80);
    list.InsertColumn(2, "Kind", LVCFMT_CENTER, 100);
    for (int k = 0; k < rows; ++k) {
      const std::string text = "row " + std::to_string(k);
      list.InsertItem(LVIF_TEXT | LVIF_PARAM, k, text.c_str(), 0, 0, 0, 100 + k);
      list.SetItemText(k, 1, std::to_string(10 * k).c_str());
      list.SetItemText(k, 2, k % 2 ? "odd" : "even");
    }
    vx::ui::FlushEvents();
    host_.heard_.clear();
  }
  // The client point in the middle of an item's column.
  static LPARAM At(CListCtrl& list, int item, int column) {
    RECT r;
    EXPECT_TRUE(list.GetSubItemRect(item, column, LVIR_BOUNDS, &r));
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static std::vector<int> Selected(CListCtrl& list) {
    std::vector<int> items;
    POSITION at = list.GetFirstSelectedItemPosition();
    while (at != nullptr) items.push_back(list.GetNextSelectedItem(at));
    return items;
  }
  Host host_;
};

TEST_F(ListControlsTest, ReportListHoldsColumnsItemsAndTexts) {
  CListCtrl list;
  MakeList(list, 4);
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
  EXPECT_EQ(std::string(list.GetItemText(2, 0)), "row 2");
  EXPECT_EQ(std::string(list.GetItemText(2, 1)), "20");
  EXPECT_EQ(list.GetItemData(3), 103u);
  EXPECT_EQ(list.GetColumnWidth(1), 80);
  char heading[8] = {};
  LVCOLUMN column;
  column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
  column.pszText = heading;
  column.cchTextMax = 3;  // the text is cut to fit
  ASSERT_TRUE(list.GetColumn(1, &column));
  EXPECT_EQ(std::string(heading), "Si");
  EXPECT_EQ(column.fmt, LVCFMT_RIGHT);

  // Missing items, columns and sub-items are refused without change.
  EXPECT_FALSE(list.SetItemText(4, 0, "x"));
  EXPECT_FALSE(list.SetItemText(0, 3, "x"));
  EXPECT_FALSE(list.SetItemText(0, -1, "x"));
  EXPECT_FALSE(list.DeleteColumn(3));
  EXPECT_EQ(std::string(list.GetItemText(9, 0)), "");
  EXPECT_EQ(list.GetItemData(-1), 0u);

  // Texts asked of the parent.
  list.SetItemText(1, 2, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(std::string(list.GetItemText(1, 2)), "asked 1.2");

  // Inserting a column moves the texts right of it.
  list.InsertColumn(1, "Date", LVCFMT_LEFT, 60);
  EXPECT_EQ(std::string(list.GetItemText(2, 2)), "20");
  EXPECT_EQ(std::string(list.GetItemText(2, 1)), "");
  ASSERT_TRUE(list.DeleteColumn(1));
  EXPECT_EQ(std::string(list.GetItemText(2, 1)), "20");
}

TEST_F(ListControlsTest, ClicksSelectItemsAsThePlainListDoes) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, UINT>> clicks;  // item (-1: below the rows), key flags
    std::vector<int> selected;
    int focused;
  };
  const Case cases[] = {
      {"one click", {{2, 0}}, {2}, 2},
      {"another click moves the selection", {{2, 0}, {0, 0}}, {0}, 0},
      {"Ctrl adds", {{1, 0}, {3, MK_CONTROL}}, {1, 3}, 3},
      {"Ctrl takes away", {{1, 0}, {3, MK_CONTROL}, {1, MK_CONTROL}}, {3}, 1},
      {"Shift spans from the anchor", {{1, 0}, {4, MK_SHIFT}}, {1, 2, 3, 4}, 4},
      {"below the rows clears", {{2, 0}, {-1, 0}}, {}, -1},
      {"Ctrl below the rows keeps", {{2, 0}, {-1, MK_CONTROL}}, {2}, 2},
  };
  for (const Case& c : cases) {
    CListCtrl list;
    MakeList(list, 5);
    for (auto [item, flags] : c.clicks) {
      const LPARAM point = item >= 0 ? At(list, item, 1) : MAKELPARAM(50, 185);
      list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, point);
      list.SendMessage(WM_LBUTTONUP, flags, point);
    }
    EXPECT_EQ(Selected(list), c.selected) << c.what;
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.focused) << c.what;
    EXPECT_EQ(list.GetSelectedCount(), UINT(c.selected.size())) << c.what;
    list.DestroyWindow();
  }
}

TEST_F(ListControlsTest, StateChangesAreOfferedToTheParentFirst) {
  CListCtrl list;
  MakeList(list, 3);
  ASSERT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
  ASSERT_EQ(host_.heard_.size(), 2u);
  EXPECT_EQ(host_.heard_[0].code, LVN_ITEMCHANGING);
  EXPECT_EQ(host_.heard_[1].code, LVN_ITEMCHANGED);
  EXPECT_EQ(host_.heard_[1].item, 1);
  EXPECT_EQ(host_.heard_[1].newState, LVIS_SELECTED);
  EXPECT_EQ(host_.heard_[1].oldState, 0u);

  // The parent vetoes: the click changes nothing and only the question is heard.
  host_.heard_.clear();
  host_.vetoes_ = {LVN_ITEMCHANGING};
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(list, 2, 0));
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), UINT(LVIS_SELECTED));
  for (UINT code : host_.Codes()) EXPECT_NE(code, LVN_ITEMCHANGED);

  // Setting the state it has already is no change.
  host_.vetoes_.clear();
  host_.heard_.clear();
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(host_.heard_.empty());
}

TEST_F(ListControlsTest, KeysMoveTheSelection) {
  struct Case {
    std::vector<UINT> keys;
    int selected;
  };
  const Case cases[] = {
      {{VK_DOWN}, 1}, {{VK_DOWN, VK_DOWN, VK_UP}, 1}, {{VK_END}, 29}, {{VK_END, VK_HOME}, 0},
      {{VK_UP}, 0},   {{VK_END, VK_DOWN}, 29},
  };
  for (const Case& c : cases) {
    CListCtrl list;
    MakeList(list, 30);
    list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (UINT key : c.keys) list.SendMessage(WM_KEYDOWN, key, 0);
    EXPECT_EQ(Selected(list), std::vector<int>{c.selected});
    // The selected item is scrolled into view.
    const int top = list.GetTopIndex();
    EXPECT_LE(top, c.selected);
    EXPECT_LT(c.selected, top + list.GetCountPerPage());
    list.DestroyWindow();
  }
}

TEST_F(ListControlsTest, DeletedItemsAreAnnouncedOneByOne) {
  CListCtrl list;
  MakeList(list, 3);
  ASSERT_TRUE(list.DeleteItem(1));
  EXPECT_FALSE(list.DeleteItem(2));
  ASSERT_EQ(host_.heard_.size(), 1u);
  EXPECT_EQ(host_.heard_[0].code, LVN_DELETEITEM);
  EXPECT_EQ(host_.heard_[0].item, 1);
  EXPECT_EQ(list.GetItemData(1), 102u);
  host_.heard_.clear();
  list.DestroyWindow();
  EXPECT_EQ(host_.Codes(), (std::vector<UINT>{LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM}));
}

TEST_F(ListControlsTest, SortingMovesItemsWithTheirStates) {
  CListCtrl list;
  MakeList(list, 4);
  list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return int(b - a); }, 0));
  EXPECT_EQ(list.GetItemData(0), 103u);
  EXPECT_EQ(std::string(list.GetItemText(0, 0)), "row 3");
  EXPECT_EQ(Selected(list), std::vector<int>{0});
}

TEST_F(ListControlsTest, HeaderClicksBecomeColumnClicks) {
  CListCtrl list;
  MakeList(list, 2);
  NMHEADER click;
  click.iItem = 2;
  vx::ui::SendNotifyToParent(list.GetHeaderCtrl()->m_hWnd, HDN_ITEMCLICKA, &click.hdr);
  ASSERT_EQ(host_.heard_.size(), 1u);
  EXPECT_EQ(host_.heard_[0].code, LVN_COLUMNCLICK);
  EXPECT_EQ(host_.heard_[0].item, 2);
  RECT r;
  ASSERT_TRUE(list.GetHeaderCtrl()->GetItemRect(1, &r));
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.right, 200);
}

// An owner-drawn list: the parent's WM_DRAWITEM comes back to the list's object.
class DrawnList : public CListCtrl {
 public:
  std::vector<std::string> drawn_;
  void DrawItem(LPDRAWITEMSTRUCT draw) override {
    CDC dc;
    dc.Attach(draw->hDC);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    dc.FillSolidRect(&draw->rcItem, selected ? RGB(0, 0, 160) : RGB(240, 240, 200));
    dc.SetTextColor(selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    RECT text = draw->rcItem;
    text.left += 6;
    const CString label = GetItemText(int(draw->itemID), 0);
    dc.DrawText(label.GetString(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    drawn_.push_back(std::to_string(draw->itemID) + (selected ? "s" : ""));
    dc.Detach();
  }
};

TEST_F(ListControlsTest, OwnerDrawnRowsAreDrawnByTheListsObject) {
  DrawnList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED,
                          CRect(10, 10, 400, 200), &host_, 501));
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
  for (int k = 0; k < 3; ++k) list.InsertItem(k, ("row " + std::to_string(k)).c_str());
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.drawn_.clear();
  list.Invalidate();
  list.UpdateWindow();
  EXPECT_EQ(list.drawn_, (std::vector<std::string>{"0", "1s", "2"}));
  vx::ui::testing::SavePicture(&host_, "report_list_owner_drawn");
}

TEST_F(ListControlsTest, PictureOfAReportListWithIcons) {
  CListCtrl list;
  MakeList(list, 6);
  list.SetImageList(vx::ui::SystemImageList(true), LVSIL_SMALL);
  for (int k = 0; k < 6; ++k) {
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = k;
    item.iImage = k % 2 ? vx::ui::kIconFile : vx::ui::kIconFolder;
    list.SetItem(&item);
  }
  list.SetFocus();
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.UpdateWindow();
  vx::ui::testing::SavePicture(&host_, "report_list");
  // Right of the columns up to the list's edge a row is the list's background on the screen
  // (GTK's scroll glow left a grey shade there).
  RECT client, row;
  list.GetClientRect(&client);
  ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
  const COLORREF background = vx::platform::GetSysColor(COLOR_WINDOW);
  for (int x = row.right + 4; x < client.right; x += 8)
    EXPECT_EQ(vx::ui::testing::ScreenPixel(&list, x, (row.top + row.bottom) / 2), background)
        << "x " << x;
}

// Trees.
class TreeTest : public ListControlsTest {
 protected:
  HTREEITEM Add(CTreeCtrl& tree, const char* text, LPARAM data, HTREEITEM parent = TVI_ROOT,
                int children = 0) {
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = data;
    insert.item.cChildren = children;
    return tree.InsertItem(&insert);
  }
  void MakeTree(CTreeCtrl& tree) {
    ASSERT_TRUE(tree.Create(
        WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
        CRect(10, 10, 300, 250), &host_, 600));
    home_ = Add(tree, "home", 1, TVI_ROOT, 1);
    Add(tree, "root", 2);
    vx::ui::FlushEvents();
    host_.heard_.clear();
  }
  HTREEITEM home_ = nullptr;
};

TEST_F(TreeTest, ABranchIsFilledWhenFirstExpandedUnlessTheParentVetoes) {
  CTreeCtrl tree;
  MakeTree(tree);
  EXPECT_TRUE(tree.ItemHasChildren(home_));
  EXPECT_EQ(tree.GetChildItem(home_), nullptr);

  host_.vetoes_ = {TVN_ITEMEXPANDING};
  tree.Expand(home_, TVE_EXPAND);
  EXPECT_EQ(tree.GetItemState(home_, TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);
  ASSERT_FALSE(host_.heard_.empty());
  EXPECT_EQ(host_.heard_.back().code, TVN_ITEMEXPANDING);

  host_.vetoes_.clear();
  host_.heard_.clear();
  Add(tree, "documents", 3, home_);
  Add(tree, "pictures", 4, home_);
  tree.Expand(home_, TVE_EXPAND);
  EXPECT_EQ(host_.Codes(), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
  EXPECT_EQ(host_.heard_[0].item, 1);
  EXPECT_EQ(host_.heard_[0].oldState, UINT(TVE_EXPAND));  // the action
  EXPECT_EQ(tree.GetItemState(home_, TVIS_EXPANDED | TVIS_EXPANDEDONCE),
            UINT(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  tree.Expand(home_, TVE_TOGGLE);
  EXPECT_EQ(tree.GetItemState(home_, TVIS_EXPANDED | TVIS_EXPANDEDONCE), UINT(TVIS_EXPANDEDONCE));
}

TEST_F(TreeTest, LabelEditsAreOfferedToTheParentAtBothEnds) {
  CTreeCtrl plain;
  MakeTree(plain);
  EXPECT_FALSE(plain.EditLabel(home_)) << "a tree without TVS_EDITLABELS edits no label";
  plain.DestroyWindow();

  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_EDITLABELS,
                          CRect(10, 10, 300, 250), &host_, 601));
  HTREEITEM first = Add(tree, "first", 7);
  HTREEITEM second = Add(tree, "second", 8);
  vx::ui::FlushEvents();
  host_.heard_.clear();
  // The parent refuses the edit of the first item.
  host_.vetoes_ = {TVN_BEGINLABELEDIT};
  EXPECT_FALSE(tree.EditLabel(first));
  EXPECT_FALSE(tree.IsEditingLabel());
  ASSERT_EQ(host_.Codes(), std::vector<UINT>{TVN_BEGINLABELEDIT});
  EXPECT_EQ(host_.heard_[0].item, 7);
  EXPECT_EQ(host_.heard_[0].text, "first");
  EXPECT_FALSE(tree.EndEditLabelNow(FALSE)) << "no edit is open";

  // A non-zero answer at the end takes the text typed; zero keeps the label; a cancelled edit
  // reports no text.
  const struct {
    bool accept;
    bool cancel;
    const char* heardText;
    const char* label;
  } cases[] = {{true, false, "renamed", "renamed"},
               {false, false, "refused", "renamed"},
               {true, true, "(null)", "renamed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heardText);
    host_.vetoes_ = c.accept ? std::vector<UINT>{TVN_ENDLABELEDIT} : std::vector<UINT>{};
    host_.heard_.clear();
    ASSERT_TRUE(tree.EditLabel(second));
    EXPECT_TRUE(tree.IsEditingLabel());
    EXPECT_EQ(std::string(tree.GetEditLabelText()), std::string(tree.GetItemText(second)));
    ASSERT_TRUE(tree.SetEditLabelText(c.cancel ? "dropped" : c.heardText));
    ASSERT_TRUE(tree.EndEditLabelNow(c.cancel));
    vx::ui::FlushEvents();
    EXPECT_FALSE(tree.IsEditingLabel());
    ASSERT_EQ(host_.Codes(), (std::vector<UINT>{TVN_BEGINLABELEDIT, TVN_ENDLABELEDIT}));
    EXPECT_EQ(host_.heard_[1].item, 8);
    EXPECT_EQ(host_.heard_[1].text, c.heardText);
    EXPECT_EQ(std::string(tree.GetItemText(second)), c.label);
  }
}

TEST_F(TreeTest, SelectionChangesAreOfferedToTheParent) {
  CTreeCtrl tree;
  MakeTree(tree);
  HTREEITEM root = tree.GetNextSiblingItem(home_);
  ASSERT_TRUE(tree.SelectItem(root));
  EXPECT_EQ(tree.GetSelectedItem(), root);
  EXPECT_EQ(host_.Codes(), (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
  EXPECT_EQ(host_.heard_[1].item, 2);
  EXPECT_EQ(host_.heard_[1].oldState, UINT(TVC_UNKNOWN));

  host_.vetoes_ = {TVN_SELCHANGING};
  host_.heard_.clear();
  tree.SelectItem(home_);
  EXPECT_EQ(tree.GetSelectedItem(), root);
  EXPECT_EQ(host_.Codes(), std::vector<UINT>{TVN_SELCHANGING});
}

TEST_F(TreeTest, ItemsKeepTheirDataAndAreAnnouncedWhenDeleted) {
  CTreeCtrl tree;
  MakeTree(tree);
  HTREEITEM documents = Add(tree, "documents", 3, home_);
  Add(tree, "letters", 5, documents);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_EQ(tree.GetParentItem(documents), home_);
  EXPECT_EQ(tree.GetParentItem(home_), nullptr);
  EXPECT_EQ(tree.GetItemData(documents), 3u);
  EXPECT_EQ(std::string(tree.GetItemText(documents)), "documents");
  ASSERT_TRUE(tree.SetItemText(documents, "papers"));
  EXPECT_EQ(std::string(tree.GetItemText(documents)), "papers");
  EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_NEXT), nullptr);
  EXPECT_FALSE(tree.Expand(nullptr, TVE_EXPAND));

  host_.heard_.clear();
  ASSERT_TRUE(tree.DeleteItem(home_));
  std::vector<int> deleted;
  for (const Host::Heard& h : host_.heard_)
    if (h.code == TVN_DELETEITEM) deleted.push_back(h.item);
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(tree.GetCount(), 1u);
  host_.heard_.clear();
  tree.DestroyWindow();
  ASSERT_EQ(host_.heard_.size(), 1u);
  EXPECT_EQ(host_.heard_[0].item, 2);
}

TEST_F(TreeTest, ChildrenAreSortedByTextOrByTheCallback) {
  CTreeCtrl tree;
  MakeTree(tree);
  for (auto [text, data] : {std::pair{"b", 30}, std::pair{"c", 10}, std::pair{"a", 20}})
    Add(tree, text, data, home_);
  auto order = [&] {
    std::string texts;
    for (HTREEITEM k = tree.GetChildItem(home_); k != nullptr; k = tree.GetNextSiblingItem(k))
      texts += tree.GetItemText(k).GetString();
    return texts;
  };
  ASSERT_TRUE(tree.SortChildren(home_));
  EXPECT_EQ(order(), "abc");
  TVSORTCB sort;
  sort.hParent = home_;
  sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM) { return int(a - b); };
  ASSERT_TRUE(tree.SortChildrenCB(&sort));
  EXPECT_EQ(order(), "cab");
}

TEST_F(TreeTest, PictureOfATreeWithIcons) {
  CTreeCtrl tree;
  MakeTree(tree);
  tree.SetImageList(vx::ui::SystemImageList(true), TVSIL_NORMAL);
  TVITEM item;
  item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = home_;
  item.iImage = item.iSelectedImage = vx::ui::kIconHome;
  tree.SetItem(&item);
  for (const char* name : {"documents", "pictures", "projects"}) {
    HTREEITEM child = tree.InsertItem(name, vx::ui::kIconFolder, vx::ui::kIconFolderOpen, home_);
    ASSERT_NE(child, nullptr);
  }
  tree.InsertItem("scan.vxp", vx::ui::kIconFile, vx::ui::kIconFile, home_);
  tree.Expand(home_, TVE_EXPAND);
  tree.SelectItem(tree.GetChildItem(home_));
  vx::ui::testing::SavePicture(&host_, "tree");
}

}  // namespace
