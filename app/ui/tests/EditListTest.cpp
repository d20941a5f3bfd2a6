// The editable report list in a dialog: sorting by each kind and by header clicks, check cells,
// in-place editing with the parent's vetoes, clicks that behave as in a plain list, the
// selection helpers and a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/ui/CEditList.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

// Drives an editable report list inside a dialog and compares the notifications that reach its
// parent with what the list then holds. The fixture builds four rows and four columns. The tests
// act on them through mouse messages and header notifications, and the parent dialog logs what
// passes its OnNotify and can refuse it. The log and the list of refusals last for a whole test,
// so a test clears or resets them before the step it wants to judge.
struct Heard {
  UINT code;
  int item;
  int column;
  // The uChanged mask of an item change: the tests expect 1 (LVIF_TEXT) for an edited text and 2
  // (LVIF_IMAGE) for a toggled check cell. It stays 0 for label edits and header clicks.
  UINT changed;
  std::string text;  // LVN_*LABELEDIT: the text, "(null)" for none
};

// Parent of the list. It logs the notifications the tests care about and answers them, so a test
// can both read the order of events and refuse one of them.
class Host : public CDialog {
 public:
  Host() : CDialog(9400) {}
  std::vector<Heard> heard_;
  // Notification codes that are answered with 1. They stay in force until a test assigns or clears
  // the vector.
  std::vector<UINT> vetoes_;

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // The list's own handlers see its notifications first (reflection).
    if (CDialog::OnNotify(wParam, lParam, result)) return TRUE;
    // Only notifications that the base class did not consume get this far, so heard_ shows what a
    // parent's own handler would see.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // 700 is the id the fixture gives the list. A header click therefore counts only when it
    // arrives under the list's id, not the header's.
    if (header->idFrom != 700) return FALSE;
    Heard heard{header->code, -1, -1, 0, ""};
    if (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED) {
      auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
      heard = Heard{header->code, change->iItem, change->iSubItem, change->uChanged, ""};
    } else if (header->code == LVN_BEGINLABELEDIT || header->code == LVN_ENDLABELEDIT) {
      auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
      // A null text is logged as "(null)", which keeps a cancelled edit apart from one that ended
      // with an empty text.
      heard = Heard{header->code, info->item.iItem, info->item.iSubItem, 0,
                    info->item.pszText != nullptr ? info->item.pszText : "(null)"};
    } else if (header->code == HDN_ITEMCLICKA) {
      heard.column = reinterpret_cast<NMHEADER*>(lParam)->iItem;
    } else {
      return FALSE;
    }
    // The list's own header clicks and state changes of the plain list are left out.
    if ((header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED) &&
        heard.changed == LVIF_STATE)
      return TRUE;
    // Logging comes before the veto is looked up, so a refused notification still appears in
    // heard_.
    heard_.push_back(heard);
    *result = 0;
    // For LVN_ITEMCHANGING and LVN_BEGINLABELEDIT a result of 1 refuses the step; a code that is
    // not listed keeps the 0 set above.
    for (UINT veto : vetoes_)
      if (veto == header->code) *result = 1;
    return TRUE;
  }
};

// Pictures of 16 x 16: 0 an empty box, 1 a ticked box, 2 a swatch (mask colour inside a frame).
HBITMAP CheckPictures() {
  // One strip holds the three cells side by side, so cell k starts at x = 16 * k. The caller owns
  // the returned bitmap and has to delete it.
  HBITMAP bitmap = vx::platform::GdiBitmap::Make(48, 16, 32, true, true);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HBITMAP previous = vx::platform::SelectObject(dc.GetSafeHdc(), bitmap);
  dc.FillSolidRect(0, 0, 48, 16, RGB(255, 0, 255));
  for (int k = 0; k < 3; ++k) {
    // A dark 12 x 12 square with a 10 x 10 square on top leaves a frame one pixel wide. For k = 1
    // the frame runs from x = 18 to 29 and the inside from 19 to 28.
    dc.FillSolidRect(16 * k + 2, 2, 12, 12, RGB(80, 80, 80));
    dc.FillSolidRect(16 * k + 3, 3, 10, 10, k == 2 ? RGB(255, 0, 255) : RGB(255, 255, 255));
  }
  for (int k = 0; k < 5; ++k) {  // the tick
    // Two strokes of 2 x 2 dots meet at (23, 9): this one falls from (21, 7), the next one rises
    // to (27, 5). Both stay inside the second box.
    dc.FillSolidRect(16 + 5 + k / 2, 7 + k / 2, 2, 2, RGB(0, 0, 0));
    dc.FillSolidRect(16 + 7 + k, 9 - k, 2, 2, RGB(0, 0, 0));
  }
  // The bitmap has to leave the device context before that is destroyed, because it is handed on
  // to the caller.
  vx::platform::SelectObject(dc.GetSafeHdc(), previous);
  return bitmap;
}

class EditListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp only ends that function, so this one has to leave by itself before
    // it creates windows.
    if (IsSkipped()) return;
    // The template has to be registered before Create looks for dialog 9400.
    vx::ui::testing::Resources().Add(
        RT_DIALOG, 9400,
        vx::ui::testing::Xrc("<object class=\"wxDialog\" name=\"9400\"><title>Outputs</title>"
                             "<size>440,240</size></object>"));
    ASSERT_TRUE(host_.Create(9400));
    host_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(images_.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0));
    HBITMAP pictures = CheckPictures();
    // The colour key is the magenta that CheckPictures leaves around the frames and inside the
    // swatch, so those parts become transparent.
    images_.Add(pictures, RGB(255, 0, 255));
    vx::platform::DeleteObject(pictures);
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                             CRect(10, 10, 430, 230), &host_, 700));
    list_.SetReportStyle(&images_);
    list_.InsertColumn("File", 170, true);
    // 0 and 1 are the empty and the ticked box of images_.
    list_.InsertCheckColumn("Use", 50, true, 0, 1, LVCFMT_CENTER);
    list_.InsertColumn("Size", 80, false, LVCFMT_RIGHT)->sortKind_ = kSortFloat;
    list_.InsertColumn("Colour", 110, false);
    const char* const names[] = {"skull.stl", "jaw.stl", "teeth.stl", "canal.stl"};
    // Chosen so that text and number order differ: as text they run 10, 120.5, 9, 9.5, as numbers
    // 9, 9.5, 10, 120.5.
    const char* const sizes[] = {"10", "9", "120.5", "9.5"};
    const COLORREF colours[] = {RGB(230, 200, 150), RGB(200, 60, 60), RGB(240, 240, 240),
                                RGB(60, 120, 220)};
    for (int k = 0; k < 4; ++k) {
      // The row data 100 to 103 names a row independently of its position, so tests can recognise
      // it after sorting, selecting or deleting.
      CEditListRow* row = list_.InsertRow(uint32_t(100 + k));
      row->AddCell(names[k]);
      // Only row 1, jaw.stl, starts cleared.
      row->AddCheckCell(k != 1);
      row->AddCell(sizes[k]);
      // Picture 2 is the swatch, whose transparent inside gives the cell colour a place to show.
      CEditList::SetCellColor(row->AddCell("material", 2), colours[k]);
    }
    vx::ui::FlushEvents();
  }
  void TearDown() override {
    // The handle is null when SetUp was skipped or failed early. The window goes while the host,
    // image list and list objects all still exist.
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    UiTest::TearDown();
  }
  // Presses and releases the left button in the middle of a cell. The flags carry MK_CONTROL or
  // MK_SHIFT. A failed assertion in here leaves only this helper, not the calling test.
  void Click(int item, int column, UINT flags = 0) {
    RECT r;
    // The bounds of sub-item 0 are the whole row's; its label is the first column.
    ASSERT_TRUE(list_.GetSubItemRect(item, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, at);
    list_.SendMessage(WM_LBUTTONUP, flags, at);
  }
  // Joins the texts of one column from top to bottom, so a single string comparison checks the
  // whole order of the rows.
  std::string Column(int column) {
    std::string texts;
    for (int k = 0; k < list_.GetItemCount(); ++k) {
      if (!texts.empty()) texts += ",";
      texts += list_.GetCell(k, column)->text_.c_str();
    }
    return texts;
  }
  void HeaderClick(int column, int button = 0) {
    NMHEADER click;
    click.iItem = column;
    click.iButton = button;
    // Sent in the name of the header control, so it goes to the header's parent, the list, which
    // sorts and lets the dialog hear of it.
    vx::ui::SendNotifyToParent(list_.GetHeaderCtrl()->m_hWnd, HDN_ITEMCLICKA, &click.hdr);
  }
  // The in-place editor is looked up as the list's child with id 10; null means that no edit is
  // running.
  CWnd* EditWindow() { return list_.GetDlgItem(10); }

  Host host_;
  CImageList images_;
  CEditList list_;
};

// The cases share one list, so each sort starts from the order the previous case left behind.
TEST_F(EditListTest, SortKindsCompareTheirOwnWay) {
  struct Case {
    int column;
    int32_t kind;
    bool ascending;
    const char* names;
  };
  // The last case uses a kind that is none of the named ones and expects the names in descending
  // text order.
  const Case cases[] = {
      {2, kSortFloat, true, "jaw.stl,canal.stl,skull.stl,teeth.stl"},
      {2, kSortText, true, "skull.stl,teeth.stl,jaw.stl,canal.stl"},  // "10" before "9"
      {2, kSortInteger, true, "jaw.stl,canal.stl,skull.stl,teeth.stl"},
      {2, kSortFloat, false, "teeth.stl,skull.stl,canal.stl,jaw.stl"},
      {0, kSortText, true, "canal.stl,jaw.stl,skull.stl,teeth.stl"},
      {1, kSortCheck, true, "jaw.stl,"},  // cleared first; the equal ones keep no order
      {0, 99, false, "teeth.stl,skull.stl,jaw.stl,canal.stl"},
  };
  for (const Case& c : cases) {
    // The kind is set first because SetSortColumn is the call that sorts; the order is read
    // straight after it.
    list_.Column(c.column)->sortKind_ = c.kind;
    list_.SetSortColumn(c.column, c.ascending);
    const std::string names = Column(0);
    // Only the beginning is compared. That lets the check case name just jaw.stl, the single
    // cleared row, and leave the three ticked ones open.
    EXPECT_EQ(names.substr(0, std::strlen(c.names)), c.names) << c.column << " " << c.kind;
  }
  // The last case puts teeth.stl on top, which was inserted as k = 2 and so carries 102.
  EXPECT_EQ(list_.GetRow(0)->GetData(), 102u);  // the rows move with their data
}

TEST_F(EditListTest, HeaderClicksSortAndReverseAndReachTheParent) {
  // Column 0 ascending is the state before any click, although the rows still stand in the order
  // they were inserted.
  EXPECT_EQ(list_.GetSortColumn(), 0);
  EXPECT_TRUE(list_.IsAscending());
  HeaderClick(0);  // the sort column at first: descending
  EXPECT_EQ(Column(0), "teeth.stl,skull.stl,jaw.stl,canal.stl");
  // Row 0 is teeth.stl at this point. Its size of 120.5 is the largest, so the next ascending sort
  // moves it to row 3.
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  HeaderClick(2);  // another column: ascending
  EXPECT_EQ(Column(2), "9,9.5,10,120.5");
  EXPECT_EQ(list_.GetSingleSelection(), 3);  // the selection followed teeth.stl
  EXPECT_EQ(std::string(list_.GetCell(3, 0)->text_.c_str()), "teeth.stl");
  HeaderClick(2);
  EXPECT_EQ(Column(2), "120.5,10,9.5,9");
  HeaderClick(0, 1);  // the right button does not sort
  EXPECT_EQ(Column(2), "120.5,10,9.5,9");
  std::vector<int> clicked;
  for (const Heard& h : host_.heard_)
    if (h.code == HDN_ITEMCLICKA) clicked.push_back(h.column);
  // Four clicks are logged, including the right-button one: it sorts nothing but still reaches the
  // parent.
  EXPECT_EQ(clicked, (std::vector<int>{0, 2, 2, 0}));
}

// Row 0 starts ticked and row 1 cleared, so the first click clears a box and the vetoed one would
// have ticked it.
TEST_F(EditListTest, CheckCellsToggleUnlessTheParentVetoes) {
  Click(0, 1);
  EXPECT_FALSE(list_.GetCell(0, 1)->checked_);
  // One toggle makes a pair, LVN_ITEMCHANGING and then LVN_ITEMCHANGED. Pure state changes would
  // not show here because Host leaves them out.
  ASSERT_EQ(host_.heard_.size(), 2u);
  EXPECT_EQ(host_.heard_[0].code, LVN_ITEMCHANGING);
  EXPECT_EQ(host_.heard_[0].changed, 2u);
  EXPECT_EQ(host_.heard_[0].column, 1);
  EXPECT_EQ(host_.heard_[1].code, LVN_ITEMCHANGED);
  EXPECT_EQ(list_.GetSelectedCount(), 0u);  // a check click selects nothing

  host_.heard_.clear();
  host_.vetoes_ = {LVN_ITEMCHANGING};
  Click(1, 1);
  EXPECT_FALSE(list_.GetCell(1, 1)->checked_);
  // After the refusal there is no LVN_ITEMCHANGED, only the question itself.
  ASSERT_EQ(host_.heard_.size(), 1u);

  // A check column without images shows no box and still toggles.
  host_.vetoes_.clear();
  // -1 stands for no picture in both states.
  list_.Column(1)->checkedImage_ = list_.Column(1)->uncheckedImage_ = -1;
  Click(1, 1);
  EXPECT_TRUE(list_.GetCell(1, 1)->checked_);
}

TEST_F(EditListTest, AClickOnTheSelectedRowEditsTheCell) {
  Click(2, 0);
  EXPECT_EQ(EditWindow(), nullptr);  // the first click selects
  EXPECT_EQ(list_.GetSingleSelection(), 2);
  // Clears the log between the selecting click and the editing one, so the single entry expected
  // below belongs to the edit.
  host_.heard_.clear();
  Click(2, 0);
  ASSERT_NE(EditWindow(), nullptr);
  ASSERT_EQ(host_.heard_.size(), 1u);
  EXPECT_EQ(host_.heard_[0].code, LVN_BEGINLABELEDIT);
  EXPECT_EQ(host_.heard_[0].text, "teeth.stl");
  CString shown;
  EditWindow()->GetWindowText(shown);
  EXPECT_EQ(std::string(shown), "teeth.stl");
  EditWindow()->SetWindowText("molars.stl");
  host_.heard_.clear();
  list_.SetFocus();  // the editor loses the focus and ends
  // Pending events are handled before the test looks for the editor again.
  vx::ui::FlushEvents();
  EXPECT_EQ(EditWindow(), nullptr);
  EXPECT_EQ(std::string(list_.GetCell(2, 0)->text_.c_str()), "molars.stl");
  // The list takes the new text before the parent's own handler hears of the edit's end.
  std::vector<UINT> codes;
  for (const Heard& h : host_.heard_) codes.push_back(h.code);
  ASSERT_EQ(codes, (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ENDLABELEDIT}));
  EXPECT_EQ(host_.heard_[0].changed, 1u);
  EXPECT_EQ(host_.heard_[0].column, 0);
  EXPECT_EQ(host_.heard_[2].text, "molars.stl");
}

// Each case tries to edit jaw.stl in row 1 and expects the old text afterwards, whichever way the
// edit is stopped. They differ in the notifications heard and in the text that the last one
// carries.
TEST_F(EditListTest, VetoedOrCancelledEditsKeepTheText) {
  struct Case {
    const char* what;
    std::vector<UINT> vetoes;
    bool escape;
    bool editor;
    std::vector<UINT> codes;
    const char* endText;
  };
  // With the change refused, LVN_ENDLABELEDIT still comes and carries the typed text. After Escape
  // it carries a null text, and the pair of change notifications is expected as well.
  const Case cases[] = {
      {"no edit", {LVN_BEGINLABELEDIT}, false, false, {LVN_BEGINLABELEDIT}, nullptr},
      {"change refused",
       {LVN_ITEMCHANGING},
       false,
       true,
       {LVN_BEGINLABELEDIT, LVN_ITEMCHANGING, LVN_ENDLABELEDIT},
       "changed"},
      {"Escape",
       {},
       true,
       true,
       {LVN_BEGINLABELEDIT, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ENDLABELEDIT},
       "(null)"},
  };
  for (const Case& c : cases) {
    // The row is selected beforehand, so the single click below already counts as a click on the
    // selected row and asks for the editor.
    list_.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    host_.heard_.clear();
    host_.vetoes_ = c.vetoes;
    Click(1, 0);
    ASSERT_EQ(EditWindow() != nullptr, c.editor) << c.what;
    if (c.editor) {
      EditWindow()->SetWindowText("changed");
      if (c.escape) {
        EditWindow()->SendMessage(WM_CHAR, VK_ESCAPE, 0);
      } else {
        list_.SetFocus();
      }
      vx::ui::FlushEvents();
      EXPECT_EQ(EditWindow(), nullptr) << c.what;
    }
    std::vector<UINT> codes;
    for (const Heard& h : host_.heard_) codes.push_back(h.code);
    EXPECT_EQ(codes, c.codes) << c.what;
    // A null endText marks the case where no edit began and so none could end.
    if (c.endText != nullptr && !host_.heard_.empty()) {
      EXPECT_EQ(host_.heard_.back().text, c.endText) << c.what;
    }
    EXPECT_EQ(std::string(list_.GetCell(1, 0)->text_.c_str()), "jaw.stl") << c.what;
  }
}

TEST_F(EditListTest, ModifiedAndMissedClicksActAsInAPlainList) {
  Click(0, 0);
  // Row 2 joins row 0 in the selection here. The Ctrl click two lines below lands on the same row
  // and takes it out again.
  Click(2, 1, MK_CONTROL);  // a check cell with Ctrl: selection, no toggle
  EXPECT_TRUE(list_.GetCell(2, 1)->checked_);
  Click(2, 0, MK_CONTROL);  // an editable selected cell with Ctrl: no editor
  EXPECT_EQ(EditWindow(), nullptr);
  // Ctrl took row 2 out again; Shift spans from it, the anchor, to row 3.
  EXPECT_EQ(list_.GetSingleSelection(), 0);
  Click(3, 0, MK_SHIFT);
  std::vector<uint32_t> data;
  // The return value is the number of selected rows; the vector is replaced by their data, so it
  // can be reused for the next call.
  EXPECT_EQ(list_.GetSelectedData(data), 2);
  EXPECT_EQ(data, (std::vector<uint32_t>{102, 103}));
  // -1 is the answer for several selected rows as well as for none.
  EXPECT_EQ(list_.GetSingleSelection(), -1);  // several
  // Below the last row: nothing changes.
  list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 200));
  EXPECT_EQ(list_.GetSelectedData(data), 2);
  for (const Heard& h : host_.heard_) EXPECT_NE(h.code, LVN_BEGINLABELEDIT);
}

// Valid indexes are 0 to 3 for rows and columns here, so each of the three lookups is off in one
// direction and gives null.
TEST_F(EditListTest, CellsOutsideTheColumnsAndAnEmptyList) {
  EXPECT_EQ(list_.GetCell(0, 4), nullptr);
  EXPECT_EQ(list_.GetCell(0, -1), nullptr);
  EXPECT_EQ(list_.GetCell(9, 0), nullptr);
  EXPECT_EQ(list_.GetColumnFormat(2), LVCFMT_RIGHT);
  ASSERT_TRUE(list_.DeleteColumn(3));
  EXPECT_EQ(list_.GetColumnCount(), 3);
  // Column 3 was the last one, so the same index no longer exists.
  EXPECT_FALSE(list_.DeleteColumn(3));
  ASSERT_TRUE(list_.DeleteItem(0));  // its row is freed with it
  // Nothing has sorted the list in this test, so jaw.stl with 101 moves up to row 0.
  EXPECT_EQ(list_.GetRow(0)->GetData(), 101u);
  list_.DeleteAllItems();
  EXPECT_EQ(list_.GetSingleSelection(), -1);
  // Sorting without rows has to be harmless.
  list_.SortItems();
  // The 7 is there to show that the vector is emptied even when nothing is selected.
  std::vector<uint32_t> data{7};
  EXPECT_EQ(list_.GetSelectedData(data), 0);
  EXPECT_TRUE(data.empty());
}

// Has no expectation of its own. It gives the list the focus and one selected row, then hands the
// dialog to SavePicture.
TEST_F(EditListTest, PictureOfTheListWithSwatchesAndChecks) {
  list_.SetFocus();
  list_.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  vx::ui::testing::SavePicture(&host_, "edit_list");
}

}  // namespace
