// Property sheets: the wizard's page order (next, back, jumps, pages that refuse to be shown
// or left), Finish, and the tabbed sheet's OK and Cancel over the pages made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageBoxStyles.h"
#include "platform/ui/CPropertySheet.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;

// The place in this array is the page's index in the sheets below. An id doubles as a jump target:
// a page that returns 9603 from OnWizardNext sends the wizard to index 2.
constexpr UINT kPages[] = {9601, 9602, 9603};
// Must equal the name of the wxTextCtrl in the layout SetUp builds, since the data exchange and
// SetDlgItemText find the edit field by this id.
constexpr int kEdit = 1200;

// Shared by the three pages, so that the order of calls across pages can be compared, not just the
// calls of one page.
std::vector<std::string> g_log;

// A page that logs each notification and whose answers the tests set through its public fields.
// The handlers log before they decide, so a refused activation still leaves its "active" entry.
class Page : public CPropertyPage {
 public:
  Page(UINT id, const char* name) : CPropertyPage(id), name_(name) {}
  BOOL OnInitDialog() override {
    g_log.push_back(name_ + " init");
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    g_log.push_back(name_ + " active");
    if (!acceptActive_) return FALSE;
    return CPropertyPage::OnSetActive();
  }
  // The base class runs the data exchange here, so a value outside the range in DoDataExchange
  // makes this return FALSE and the page stays.
  BOOL OnKillActive() override {
    g_log.push_back(name_ + " leave");
    return CPropertyPage::OnKillActive();
  }
  LRESULT OnWizardNext() override { return next_; }
  LRESULT OnWizardBack() override { return back_; }
  BOOL OnApply() override {
    g_log.push_back(name_ + " apply");
    return TRUE;
  }
  void OnReset() override { g_log.push_back(name_ + " reset"); }
  // Leaving with 5 or 100 passes; 500 fails the range check, which brings up a message box and
  // keeps the page.
  void DoDataExchange(CDataExchange* exchange) override {
    DDX_Text(exchange, kEdit, value_);
    DDV_MinMaxInt(exchange, value_, 0, 100);
  }
  std::string name_;
  // Within 0 to 100, so a page nobody has typed into can be left.
  int value_ = 5;
  // 0 lets the wizard take its ordinary step, -1 keeps the current page, and a template id jumps
  // to that page.
  LRESULT next_ = 0, back_ = 0;
  bool acceptActive_ = true;
};

// Null when the modal window is not a property sheet, so a wrong window fails a check instead of
// being misread.
CPropertySheet* SheetOf(ModalRun& run) { return dynamic_cast<CPropertySheet*>(run.window); }

// The pages are members because the sheets hold pointers to them: each sheet is a local of its
// test and is gone before the fixture.
class PropertySheetTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The skip in the base SetUp returns from that function alone, so without this check the
    // layouts would still be registered after a skip.
    if (IsSkipped()) return;
    int k = 0;
    for (UINT id : kPages) {
      // The layout's title, which the tabbed sheet shows as its tab text: the page at index 2
      // becomes "Step 3".
      const std::string name = "Step " + std::to_string(++k);
      vx::ui::testing::Resources().Add(
          RT_DIALOG, id,
          vx::ui::testing::Xrc("<object class=\"wxPanel\" name=\"" + std::to_string(id) +
                               "\"><title>" + name +
                               "</title><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
                               "<object class=\"sizeritem\"><border>8</border><flag>wxALL</flag>"
                               "<object class=\"wxStaticText\"><label>Value of " +
                               name +
                               ":</label></object></object>"
                               "<object class=\"sizeritem\"><border>8</border><flag>wxALL|"
                               "wxEXPAND</flag><object class=\"wxTextCtrl\" name=\"1200\"/>"
                               "</object></object></object>"));
    }
    g_log.clear();
  }
  void TearDown() override { UiTest::TearDown(); }
  Page one_{kPages[0], "one"}, two_{kPages[1], "two"}, three_{kPages[2], "three"};
};

TEST_F(PropertySheetTest, AWizardGoesForwardAndBackAndFinishes) {
  CPropertySheet sheet("Support Wizard");
  sheet.AddPage(&one_);
  sheet.AddPage(&two_);
  sheet.AddPage(&three_);
  sheet.SetWizardMode();
  std::vector<int> seen;
  // The step is queued before DoModal, which does not return until the sheet is closed; the
  // presses therefore have to come from inside the modal run.
  script_.Then([&](ModalRun& run) {
    CPropertySheet* s = SheetOf(run);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(run.text, "Support Wizard");
    seen.push_back(s->GetActiveIndex());
    // Leaves Back out of the set, so PressButton reports false for it and the active page does not
    // change.
    s->SetWizardButtons(PSWIZB_NEXT);
    EXPECT_FALSE(s->PressButton(PSBTN_BACK));  // disabled
    vx::ui::testing::SavePicture(s, "wizard");
    EXPECT_TRUE(s->PressButton(PSBTN_NEXT));
    seen.push_back(s->GetActiveIndex());
    s->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    EXPECT_TRUE(s->PressButton(PSBTN_BACK));
    seen.push_back(s->GetActiveIndex());
    // A jump by template id, then Finish in place of Next.
    one_.next_ = LRESULT(kPages[2]);
    // Page one now answers 9603, so the wizard goes from index 0 straight to 2 and page two gets
    // no second "active" entry.
    s->PressButton(PSBTN_NEXT);
    seen.push_back(s->GetActiveIndex());
    s->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_FALSE(s->PressButton(PSBTN_NEXT));  // hidden
    EXPECT_TRUE(s->PressButton(PSBTN_FINISH));
  });
  EXPECT_EQ(sheet.DoModal(), intptr_t(ID_WIZFINISH));
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 2}));
  // Page two is made before page one is asked to leave, and returning to page one does not
  // initialise it again. Finish adds nothing: the list ends with page three active, with no leave,
  // apply or reset after it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"one init", "one active", "two init", "one leave",
                                             "two active", "two leave", "one active", "three init",
                                             "one leave", "three active"}));
}

TEST_F(PropertySheetTest, PagesThatRefuseAreSkippedOrKept) {
  CPropertySheet sheet("Wizard");
  sheet.AddPage(&one_);
  sheet.AddPage(&two_);
  sheet.AddPage(&three_);
  sheet.SetWizardMode();
  // Set before the sheet opens, as the first press of Next already tries page two.
  two_.acceptActive_ = false;
  script_.Then([&](ModalRun& run) {
    CPropertySheet* s = SheetOf(run);
    // Page two refuses to be shown: Next goes on to three.
    s->PressButton(PSBTN_NEXT);
    EXPECT_EQ(s->GetActiveIndex(), 2);
    // -1 stays.
    three_.next_ = -1;
    s->PressButton(PSBTN_NEXT);
    EXPECT_EQ(s->GetActiveIndex(), 2);
    // A value its data exchange refuses keeps the page.
    boxes_.Answer(IDOK);
    // The answer for the message box is queued above because the box comes up while the press of
    // Back is still running.
    three_.SetDlgItemText(kEdit, "500");
    s->PressButton(PSBTN_BACK);
    EXPECT_EQ(s->GetActiveIndex(), 2);
    EXPECT_FALSE(boxes_.Boxes().empty());
    // Cancel closes the sheet although the edit field still holds the refused 500; it does not
    // depend on the data exchange.
    s->PressButton(PSBTN_CANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), intptr_t(IDCANCEL));
}

TEST_F(PropertySheetTest, TheTabbedSheetAppliesOrResetsThePagesMade) {
  // One way of closing the sheet: the button, the result DoModal gives for it, and the last log
  // entry it leaves. Page two comes last because the pages made are told in page order.
  struct Case {
    int button;
    intptr_t result;
    const char* last;
  };
  // The same three page objects go into a second sheet, so they must be usable again after the
  // first has closed.
  for (const Case& c :
       {Case{PSBTN_OK, IDOK, "two apply"}, Case{PSBTN_CANCEL, IDCANCEL, "two reset"}}) {
    g_log.clear();
    CPropertySheet sheet("Properties");
    sheet.AddPage(&one_);
    sheet.AddPage(&two_);
    sheet.AddPage(&three_);
    script_.Then([&](ModalRun& run) {
      CPropertySheet* s = SheetOf(run);
      CTabCtrl* tabs = s->GetTabControl();
      ASSERT_NE(tabs, nullptr);
      EXPECT_EQ(tabs->GetItemCount(), 3);
      TCITEM item;
      char text[32];
      // The mask asks for the text alone; the caller supplies the buffer and its size, terminator
      // included.
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 32;
      tabs->GetItem(2, &item);
      EXPECT_STREQ(text, "Step 3");
      // A click on the second tab shows its page.
      RECT second;
      tabs->GetItemRect(1, &second);
      // Five pixels inside the tab's corner, clear of its border, with x in the low half of the
      // parameter and y in the high half.
      tabs->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                        MAKELPARAM(uint32_t(second.left + 5), uint32_t(second.top + 5)));
      EXPECT_EQ(s->GetActiveIndex(), 1);
      EXPECT_TRUE(two_.IsWindowVisible());
      EXPECT_FALSE(one_.IsWindowVisible());
      if (c.button == PSBTN_OK) vx::ui::testing::SavePicture(s, "property_sheet");
      s->PressButton(c.button);
    });
    EXPECT_EQ(sheet.DoModal(), c.result);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back(), c.last);
    // Page three was never made, so it was neither applied nor reset.
    for (const std::string& entry : g_log) EXPECT_EQ(entry.find("three"), std::string::npos);
  }
}

TEST_F(PropertySheetTest, ASheetWithoutPagesDoesNotOpen) {
  // No layout is registered under 9699, so the page can be added but not made.
  Page missing(9699, "missing");
  CPropertySheet sheet("Empty");
  // Both ways of having nothing to show, no page at all and a page without a template, give -1
  // instead of a modal run, so no script step is queued.
  EXPECT_EQ(sheet.DoModal(), -1);
  sheet.AddPage(&missing);
  EXPECT_EQ(sheet.DoModal(), -1);
  EXPECT_FALSE(sheet.IsWindow());
}

}  // namespace
