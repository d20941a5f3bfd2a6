// The Region Growing and Cavity Fill bars from the program's layouts 152 and 183 docked in the
// main frame: the table's masks in their lists, choices written into the table and announced,
// the exchange button's state, Ctrl+Space only while shown, Close, and the closing document.
#include <gtest/gtest.h>

#include "imaging/MUpdateMouseRegGrow.h"
#include "imaging/ui/CCavityFillBar.h"
#include "imaging/ui/CRegionGrowingBar.h"
#include "imaging/ui/tests/BarTestSupport.h"
#include "platform/ui/CComboBox.h"

namespace {

// Runs two bars side by side on one mask table, to show what they share and what each keeps to
// itself. SetUp puts masks 0, 2 and 5 in use but announces nothing, so the lists stay empty until
// a test calls TableChanged. Choose and Click then imitate the user by sending notifications to a
// bar, and the results are read from the table, the lists and the document's recorded hints. List
// positions are not mask numbers: positions 0, 1 and 2 stand for masks 0, 2 and 5, and position 3
// of the target list is "New Mask".
class MaskToolBarsTest : public bar_test::BarTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddLayout(CRegionGrowingBar::kTemplate);
    AddLayout(CCavityFillBar::kTemplate);
    ASSERT_TRUE(growing_.Create(main_, WS_VISIBLE | CBRS_TOP));
    ASSERT_TRUE(filling_.Create(main_, WS_VISIBLE | CBRS_TOP));
    Dock(growing_);
    Dock(filling_);
    // Both bars hear every broadcast, so each test also shows how the bar it is not aimed at
    // reacts.
    router_.receivers.push_back([this](MUpdateBase& hint) { growing_.OnUpdateHint(hint); });
    router_.receivers.push_back([this](MUpdateBase& hint) { filling_.OnUpdateHint(hint); });
    bar_test::UseMasks(table_, {0, 2, 5});
    table_.GetMask(2)->SetName("Bone");
    table_.GetMask(5)->SetName("Bone");  // two masks may share a name
  }
  // The hint carries the table's address, not its contents, so changes to source or target must be
  // made before this call for the lists to show them.
  void TableChanged(hint_testing::RecordingDocument& document) {
    MUpdateInfo hint(nullptr, &document);
    hint.SetCode(MUpdateInfo::kMask);
    hint.SetPointer(0, &table_);
    Broadcast(hint);
  }
  static CComboBox& List(CWnd& bar, int id) {
    return *static_cast<CComboBox*>(CWnd::FromHandlePermanent(bar.GetDlgItem(id)->m_hWnd));
  }
  static std::vector<std::string> Items(CWnd& bar, int id) {
    return vx::ui::testing::ComboTexts(List(bar, id));
  }
  // The user's choice in a list: the selection and its notification.
  static void Choose(CWnd& bar, int id, int position) {
    // SetCurSel does not send CBN_SELCHANGE by itself, so the notification has to follow by hand.
    CComboBox& list = List(bar, id);
    list.SetCurSel(position);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list.m_hWnd));
  }
  static void Click(CWnd& bar, int id) {
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(bar.GetDlgItem(id)->m_hWnd));
  }
  bool ExchangeEnabled() {
    return growing_.GetDlgItem(CMaskToolBar::kExchange)->IsWindowEnabled() != FALSE;
  }

  CRegionGrowingBar growing_;
  CCavityFillBar filling_;
  MSegmentation table_;
};

TEST_F(MaskToolBarsTest, TheListsShowTheMasksInUseAndNewMaskStandsForTheFreeSlot) {
  EXPECT_EQ(vx::ui::testing::WindowText(&growing_), "Region Growing Properties");
  EXPECT_EQ(vx::ui::testing::WindowText(&filling_), "Cavity Fill Properties");
  EXPECT_TRUE(Items(growing_, CMaskToolBar::kSource).empty()) << "no project yet";
  // Set before the announcement so that the first filling already has a source to select.
  table_.SetSource(5);
  TableChanged(document_);
  const std::string m0 = MMaskTable::DefaultName(0);
  for (CMaskToolBar* bar :
       {static_cast<CMaskToolBar*>(&growing_), static_cast<CMaskToolBar*>(&filling_)}) {
    EXPECT_EQ(Items(*bar, CMaskToolBar::kSource), (std::vector<std::string>{m0, "Bone", "Bone"}));
    EXPECT_EQ(Items(*bar, CMaskToolBar::kTarget),
              (std::vector<std::string>{m0, "Bone", "Bone", "New Mask"}));
    EXPECT_EQ(List(*bar, CMaskToolBar::kSource).GetCurSel(), 2) << "mask 5 by its place";
    EXPECT_EQ(List(*bar, CMaskToolBar::kTarget).GetCurSel(), 3);
    EXPECT_EQ(static_cast<CButton*>(bar->GetDlgItem(CMaskToolBar::kMultiLayer))->GetCheck(),
              BST_CHECKED);
  }
  EXPECT_FALSE(ExchangeEnabled()) << "a new mask as target";
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(main_, "mask_tool_bars");

  // Position 1 is mask 2. With a mask in use as the target there is something to swap, so the
  // button becomes enabled.
  Choose(growing_, CMaskToolBar::kTarget, 1);
  EXPECT_EQ(table_.GetTarget(), 2);
  EXPECT_TRUE(ExchangeEnabled());
  const auto settings = document_.OfCode(MUpdateInfo::kRegionGrowingSettings);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0].pointers[0], &table_);
  // The other bar refills from the settings of the first only for its own code.
  EXPECT_EQ(List(filling_, CMaskToolBar::kTarget).GetCurSel(), 3);

  // Source 5 and target 2 change places. The lists must follow by position: mask 2 is at 1 and
  // mask 5 at 2. With two masks called "Bone", a lookup by name could not tell them apart.
  Click(growing_, CMaskToolBar::kExchange);
  EXPECT_EQ(table_.GetSource(), 2);
  EXPECT_EQ(table_.GetTarget(), 5);
  EXPECT_EQ(List(growing_, CMaskToolBar::kSource).GetCurSel(), 1);
  EXPECT_EQ(List(growing_, CMaskToolBar::kTarget).GetCurSel(), 2);

  // "New Mask" resolves to a real slot number at once: with 0, 2 and 5 in use, the first free one
  // is 1.
  Choose(growing_, CMaskToolBar::kTarget, 3);
  EXPECT_FALSE(ExchangeEnabled()) << "\"New Mask\" disables the exchange";
  EXPECT_EQ(table_.GetTarget(), 1);

  // The table holds a separate multi-layer flag for each tool, so the Cavity Fill bar clears its
  // own and leaves the Region Growing one at 1. Click does not toggle the box, so the new value
  // comes from the bar's handling of the message.
  Click(filling_, CMaskToolBar::kMultiLayer);
  EXPECT_EQ(table_.GetCavityMultiLayer(), 0);
  EXPECT_EQ(table_.GetGrowMultiLayer(), 1);
  EXPECT_EQ(document_.OfCode(MUpdateInfo::kCavityFillSettings).size(), 1u);
}

TEST_F(MaskToolBarsTest, CtrlSpaceExchangesOnlyWhileTheBarIsShown) {
  table_.SetSource(0);
  table_.SetTarget(2);
  TableChanged(document_);
  MUpdateInfo toggle(nullptr, &document_);
  toggle.SetCode(MUpdateInfo::kToolToggle);
  // Only the Region Growing bar is hidden; the Cavity Fill bar stays connected and receives the
  // same toggle.
  main_->ShowControlBar(&growing_, FALSE, FALSE);
  vx::ui::FlushEvents();
  Broadcast(toggle);
  EXPECT_EQ(table_.GetSource(), 0) << "hidden: Ctrl+Space is another bar's";
  main_->ShowControlBar(&growing_, TRUE, FALSE);
  vx::ui::FlushEvents();
  // Exactly one swap may happen: 0 and 2 become 2 and 0, and a second one would restore the old
  // pair.
  Broadcast(toggle);
  EXPECT_EQ(table_.GetSource(), 2);
  EXPECT_EQ(table_.GetTarget(), 0);
  EXPECT_EQ(List(growing_, CMaskToolBar::kSource).GetCurSel(), 1);
}

TEST_F(MaskToolBarsTest, TheClosingDocumentEmptiesBothListsAndCloseReturnsToSelection) {
  TableChanged(document_);
  Click(growing_, CMaskToolBar::kClose);
  ASSERT_FALSE(document_.hints.empty());
  // Close is announced as a mouse-tool hint with mode 0, sent by the bar itself.
  EXPECT_EQ(document_.hints.back().kind, hint_testing::Recorded::kMouse);
  EXPECT_EQ(document_.hints.back().modeId, 0u);
  EXPECT_EQ(document_.hints.back().sender, &growing_);

  MUpdateInfo closing(nullptr, &document_);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  Broadcast(closing);
  for (CMaskToolBar* bar :
       {static_cast<CMaskToolBar*>(&growing_), static_cast<CMaskToolBar*>(&filling_)}) {
    EXPECT_TRUE(Items(*bar, CMaskToolBar::kSource).empty());
    EXPECT_TRUE(Items(*bar, CMaskToolBar::kTarget).empty());
  }
  const size_t sent = document_.hints.size();
  // The list is empty now, so SetCurSel selects nothing, yet the notification still arrives. The
  // bar has to cope with having neither a selection nor a document.
  Choose(growing_, CMaskToolBar::kSource, 0);
  Click(growing_, CMaskToolBar::kExchange);
  EXPECT_EQ(document_.hints.size(), sent) << "a closed project hears nothing";
}

}  // namespace
