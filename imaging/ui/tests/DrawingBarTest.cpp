// The Drawing bar from the program's layout 142 docked in the main frame: the tool hint fills
// the threshold list and sends the brush with the list's top row, sizes typed and stepped, the
// same-size box, the operations and Ctrl+Space only while shown, threshold edits in the list,
// and the closing project.
#include <gtest/gtest.h>

#include "imaging/MUpdateMouseEdit.h"
#include "imaging/ui/CDrawingBar.h"
#include "imaging/ui/tests/BarTestSupport.h"

namespace {

// Drives the docked Drawing bar with window messages and broadcast hints, and judges it by the
// state of its controls and the hints it sends back. The fixture creates and docks the bar,
// connects it to the router and announces a table whose current mask is 3, so a test starts with a
// project but no active tool. StartTool then activates the bar, and Sent() returns its answers. In
// those the tests read the width and height from ints[1] and ints[2], the same-size flag from
// ints[3], the operation from ints[4] and the threshold pair from ints[5].
class DrawingBarTest : public bar_test::BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so this check keeps the
    // lines below from using a null main_.
    if (IsSkipped() || HasFatalFailure()) return;
    AddLayout(CDrawingBar::kTemplate);
    ASSERT_TRUE(bar_.Create(main_, WS_VISIBLE | CBRS_TOP));
    Dock(bar_);
    // Connected once the bar's window exists and before the first Broadcast; any later and the bar
    // would miss the table hint below.
    router_.receivers.push_back([this](MUpdateBase& hint) { bar_.OnUpdateHint(hint); });
    table_.UseMask(3)->SetThreshold(1250, 4095, 0, 1);
    table_.SetCurrent(3);
    MUpdateInfo changed(nullptr, &document_);
    changed.SetCode(MUpdateInfo::kMask);
    changed.SetPointer(0, &table_);
    Broadcast(changed);
  }
  // The tests pass 0 for Draw and 2 for Threshold. The mask is the table's own object, so edits
  // made through the bar can be read back from table_.
  void StartTool(uint32_t operation) {
    MUpdateMouseEdit tool(nullptr, &document_);
    tool.modeId = 5;
    tool.mask = table_.GetMask(3);
    tool.operation = operation;
    Broadcast(tool);
  }
  std::vector<hint_testing::Recorded> Sent() {
    std::vector<hint_testing::Recorded> sent;
    // The document records the hints the tests broadcast as well as the bar's, so the sender
    // decides which ones are the bar's answers.
    for (const auto& seen : document_.OfCode(MUpdateInfo::kEditSettings))
      if (seen.sender == &bar_) sent.push_back(seen);
    return sent;
  }
  // Sends only the notification a click causes; the button gets no mouse input and does not change
  // its own state. What Checked() reports afterwards is therefore the bar's doing.
  void Click(int id) {
    bar_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(bar_.GetDlgItem(id)->m_hWnd));
  }
  bool Checked(int id) {
    return static_cast<CButton*>(CWnd::FromHandlePermanent(bar_.GetDlgItem(id)->m_hWnd))
               ->GetCheck() == BST_CHECKED;
  }
  // Works in two steps: setting the text lets the bar react as it does to typing, then the Enter
  // code commits the value and sends the geometry.
  void TypeSize(int id, const char* text) {
    CWnd* edit = bar_.GetDlgItem(id);
    edit->SetFocus();
    edit->SetWindowText(text);
    bar_.SendMessage(WM_COMMAND, MAKEWPARAM(id, kEditEnterCode), LPARAM(edit->m_hWnd));
  }
  std::string Text(int id) { return vx::ui::testing::ItemText(&bar_, id); }

  CDrawingBar bar_;
  MSegmentation table_;
};

TEST_F(DrawingBarTest, TheToolHintFillsTheListAndSendsTheBrushWithTheDefaultPair) {
  EXPECT_EQ(vx::ui::testing::WindowText(&bar_), "Drawing Properties");
  StartTool(2);
  CEditList& list = bar_.GetList();
  // Rows are not pair numbers: row 1 shows the default pair 0, while row 0 shows pair 1, as the
  // edit test below confirms. TopPair() answers with a pair, so 0 means that row 1 is at the top.
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(std::string(list.GetCell(0, 0)->text_.c_str()), "1187");
  EXPECT_EQ(std::string(list.GetCell(1, 0)->text_.c_str()), "1250 - Default");
  EXPECT_EQ(std::string(list.GetCell(2, 1)->text_.c_str()), "4095");
  EXPECT_GE(list.GetCountPerPage(), 1);
  EXPECT_EQ(bar_.TopPair(), 0) << "the default row at the top of the one-row list";
  EXPECT_EQ(Text(CDrawingBar::kUpdatePolylines), " &Update\nPolylines");
  // A single hint carries the whole starting state. Its subCode is 3, where a change of size alone
  // has 1 and a change of operation alone has 2.
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].subCode, 3);
  EXPECT_EQ(Sent()[0].ints[4], 2);
  EXPECT_EQ(Sent()[0].ints[5], 0);
  EXPECT_TRUE(Checked(CDrawingBar::kThreshold));
  EXPECT_TRUE(list.IsWindowEnabled());
  EXPECT_EQ(Text(CDrawingBar::kWidth), "3");
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(main_, "drawing_bar");

  Click(CDrawingBar::kDraw);
  EXPECT_FALSE(list.IsWindowEnabled()) << "the list only for Threshold";
  EXPECT_EQ(Sent().back().subCode, 2);
  EXPECT_EQ(Sent().back().ints[4], 0);
}

TEST_F(DrawingBarTest, SizesAreTypedSteppedAndRefused) {
  StartTool(0);
  // Counted from here so that hints from the tool's start do not mix with those from the sizes.
  const size_t start = Sent().size();
  TypeSize(CDrawingBar::kWidth, "9");
  EXPECT_EQ(Text(CDrawingBar::kHeight), "9") << "same size: the height follows while typing";
  ASSERT_EQ(Sent().size(), start + 1);
  EXPECT_EQ(Sent().back().subCode, 1);
  EXPECT_EQ(Sent().back().ints[1], 9);
  EXPECT_EQ(Sent().back().ints[2], 9);

  // Numbers out of range are corrected, not refused: 5000 becomes 1024 and 0 becomes 1. A lone
  // minus sign is no number, so it brings up the message and sends nothing.
  TypeSize(CDrawingBar::kWidth, "5000");
  EXPECT_EQ(Text(CDrawingBar::kWidth), "1024");
  TypeSize(CDrawingBar::kWidth, "0");
  EXPECT_EQ(Text(CDrawingBar::kWidth), "1");
  const size_t before = Sent().size();
  TypeSize(CDrawingBar::kWidth, "-");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, DrawingBarModel::kBadNumber);
  EXPECT_EQ(Sent().size(), before);

  // A spin click: its step is in the edit before the geometry goes out.
  TypeSize(CDrawingBar::kWidth, "7");
  NMUPDOWN change;
  change.hdr.hwndFrom = bar_.GetDlgItem(CDrawingBar::kWidthSpin)->m_hWnd;
  change.hdr.idFrom = CDrawingBar::kWidthSpin;
  change.hdr.code = UDN_DELTAPOS;
  change.iDelta = 1;
  bar_.SendMessage(WM_NOTIFY, CDrawingBar::kWidthSpin, LPARAM(&change));
  // 7 plus the step of 1 gives 8 in both places; a hint built before the step would still carry 7.
  EXPECT_EQ(Text(CDrawingBar::kWidth), "8");
  EXPECT_EQ(Sent().back().ints[1], 8);

  // Unchecked, the sizes are apart.
  Click(CDrawingBar::kSameSize);  // the box toggles itself on a real click; here by hand
  // The first Click finds the box still checked. Only the second, sent after the check is removed,
  // tells the bar that the sizes are apart, so a height of 3 then leaves the width at 8.
  static_cast<CButton*>(CWnd::FromHandlePermanent(bar_.GetDlgItem(CDrawingBar::kSameSize)->m_hWnd))
      ->SetCheck(BST_UNCHECKED);
  Click(CDrawingBar::kSameSize);
  TypeSize(CDrawingBar::kHeight, "3");
  EXPECT_EQ(Text(CDrawingBar::kWidth), "8");
  EXPECT_EQ(Sent().back().ints[2], 3);
  EXPECT_EQ(Sent().back().ints[3], 0);
}

TEST_F(DrawingBarTest, CtrlSpaceTogglesDrawAndEraseOnlyWhileShown) {
  StartTool(0);
  // The toggle has two ways in, this command and the kToolToggle hint. One of each is used, so
  // Draw goes to Erase and back.
  bar_.SendMessage(WM_COMMAND, MAKEWPARAM(CDrawingBar::kToggleCommand, 0), 0);
  EXPECT_TRUE(Checked(CDrawingBar::kErase));
  MUpdateInfo toggle(nullptr, &document_);
  toggle.SetCode(MUpdateInfo::kToolToggle);
  Broadcast(toggle);
  EXPECT_TRUE(Checked(CDrawingBar::kDraw)) << "twice: back to Draw";
  // The views learn the operation from the bar's hint, as from the button.
  EXPECT_EQ(Sent().back().subCode, 2);
  EXPECT_EQ(Sent().back().ints[4], 0);
  EXPECT_EQ(Sent().back().ints[5], bar_.TopPair());
  const size_t shown = Sent().size();
  main_->ShowControlBar(&bar_, FALSE, FALSE);
  vx::ui::FlushEvents();
  Broadcast(toggle);
  EXPECT_TRUE(Checked(CDrawingBar::kDraw)) << "hidden: nothing";
  EXPECT_EQ(Sent().size(), shown);
  main_->ShowControlBar(&bar_, TRUE, FALSE);
  vx::ui::FlushEvents();
  Click(CDrawingBar::kThreshold);
  Broadcast(toggle);
  EXPECT_TRUE(Checked(CDrawingBar::kThreshold)) << "Threshold: nothing";
}

TEST_F(DrawingBarTest, ThresholdEditsInTheListReachTheMaskOrAreRefused) {
  StartTool(2);
  CEditList& list = bar_.GetList();
  // The bar's answers to the list's notices of an edit (the list has taken the new text).
  struct Answer {
    int item;
    const char* low;
    const char* high;
    LRESULT refused;
  };
  // Row 0 accepts 1100 to 3000 but refuses 1300 to 1200, whose low end is above its high end. Row
  // 1 is the default pair and refuses even a well-ordered 10 to 20. 65600 is beyond 16 bits and
  // would turn into 64 if cut to them, a plausible value, so it has to be refused before any
  // narrowing.
  const Answer answers[] = {
      {0, "1100", "3000", 0}, {0, "1300", "1200", 1}, {1, "10", "20", 1}, {2, "10", "65600", 1},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.item);
    list.GetCell(a.item, 0)->text_ = a.low;
    list.GetCell(a.item, 1)->text_ = a.high;
    NMLISTVIEW change;
    change.hdr.hwndFrom = list.m_hWnd;
    change.hdr.idFrom = CDrawingBar::kList;
    change.hdr.code = LVN_ITEMCHANGING;
    change.iItem = a.item;
    change.uChanged = 1;
    // As with any list view, a nonzero answer to LVN_ITEMCHANGING vetoes the change, so a refused
    // row gets no LVN_ITEMCHANGED.
    EXPECT_EQ(bar_.SendMessage(WM_NOTIFY, CDrawingBar::kList, LPARAM(&change)), a.refused);
    if (a.refused != 0) continue;
    change.hdr.code = LVN_ITEMCHANGED;
    bar_.SendMessage(WM_NOTIFY, CDrawingBar::kList, LPARAM(&change));
  }
  EXPECT_EQ(table_.GetMask(3)->GetLow(1), 1100);
  EXPECT_EQ(table_.GetMask(3)->GetHigh(1), 3000);
  EXPECT_EQ(table_.GetMask(3)->GetLow(0), 1250);
  // SetUp's own table hint has the same code and is recorded too, so the last record is taken and
  // its sender checked.
  const auto masks = document_.OfCode(MUpdateInfo::kMask);
  ASSERT_FALSE(masks.empty());
  EXPECT_EQ(masks.back().sender, &bar_);
  EXPECT_EQ(masks.back().subCode, 2);
  EXPECT_EQ(masks.back().ints[1], 3);
  EXPECT_EQ(masks.back().ints[2], -1);
}

TEST_F(DrawingBarTest, TheClosingProjectEmptiesTheListAndCtrlSpaceReachesNoFreedDocument) {
  StartTool(0);
  MUpdateInfo closing(nullptr, &document_);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  Broadcast(closing);
  EXPECT_EQ(bar_.GetList().GetItemCount(), 0);
  EXPECT_EQ(bar_.GetModel().GetDocument(), nullptr);
  // Counted after the closing hint, which the document records as well.
  const size_t before = document_.hints.size();
  bar_.SendMessage(WM_COMMAND, MAKEWPARAM(CDrawingBar::kToggleCommand, 0), 0);
  EXPECT_EQ(document_.hints.size(), before) << "the closed project hears nothing";
}

}  // namespace
