// Dialogs from templates: modal runs answered by a script, the data exchange with its refusals,
// and the dialog keyboard. The controls sit in a group box of the layout (a static-box sizer),
// which frames them without being their parent.
#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/spinbutt.h>

#include <string>
#include <vector>

#include "platform/ui/CButton.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/RangeControls.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::UiTest;

// The object names are the decimal ids the code looks controls up by: 1 and 2 are IDOK and
// IDCANCEL, 1001 is the edit and 1002 the check box. No button is marked as the default.
const char* const kTemplate = R"(<object class="wxDialog" name="9001">
  <title>Numbers</title>
  <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
    <object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>10</border>
     <object class="wxStaticBoxSizer"><label>Settings</label><orient>wxVERTICAL</orient>
      <object class="sizeritem"><flag>wxALL|wxEXPAND</flag><border>4</border>
      <object class="wxFlexGridSizer"><cols>2</cols><hgap>8</hgap><vgap>8</vgap>
        <object class="sizeritem"><flag>wxALIGN_CENTER_VERTICAL</flag>
          <object class="wxStaticText"><label>Count:</label></object></object>
        <object class="sizeritem"><object class="wxTextCtrl" name="1001"><size>120,-1</size></object></object>
        <object class="spacer"/>
        <object class="sizeritem"><object class="wxCheckBox" name="1002"><label>Smooth</label></object></object>
      </object></object></object></object>
    <object class="sizeritem"><flag>wxALL|wxALIGN_RIGHT</flag><border>10</border>
      <object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>
        <object class="sizeritem"><flag>wxRIGHT</flag><border>6</border>
          <object class="wxButton" name="2"><label>Cancel</label></object></object>
        <object class="sizeritem"><object class="wxButton" name="1"><label>OK</label></object></object>
      </object></object>
  </object>
</object>)";

class NumberDialog : public CDialog {
 public:
  NumberDialog() : CDialog(9001) {}
  int count_ = 5;
  int smooth_ = 1;
  std::vector<std::string> log_;

  // The range check has to follow the exchange of its own field directly, since a refusal goes to
  // the control exchanged last. The text is already stored by then: "42" leaves count_ at 42 even
  // though 0 to 10 refuses it.
  void DoDataExchange(CDataExchange* exchange) override {
    DDX_Text(exchange, 1001, count_);
    DDV_MinMaxInt(exchange, count_, 0, 10);
    DDX_Check(exchange, 1002, smooth_);
  }
  // Logged before the base call, so that "init" stays the first entry even if filling the edit
  // there logs a "change".
  BOOL OnInitDialog() override {
    log_.push_back("init");
    return CDialog::OnInitDialog();
  }
  void OnCountChange() { log_.push_back("change"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NumberDialog, CDialog)
ON_EN_CHANGE(1001, OnCountChange)
END_MESSAGE_MAP()

class DialogTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to ask before it
    // goes on.
    if (!IsSkipped())
      vx::ui::testing::Resources().Add(RT_DIALOG, 9001, vx::ui::testing::Xrc(kTemplate));
  }
};

std::string Text(CWnd* dialog, int id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return text.GetString();
}

TEST_F(DialogTest, OkExchangesTheValuesTheUserEntered) {
  NumberDialog dialog;
  // The step runs inside DoModal, while the controls exist. Afterwards the window is gone, so the
  // results are read from the dialog's fields.
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Numbers");
    EXPECT_EQ(Text(&dialog, 1001), "5");
    EXPECT_EQ(dialog.IsDlgButtonChecked(1002), 1u);
    vx::ui::testing::SavePicture(&dialog, "dialog_numbers");
    dialog.SetDlgItemText(1001, "7");
    dialog.CheckDlgButton(1002, 0);
    // Pressing OK, rather than ending the dialog directly, is what takes the edited values through
    // DoDataExchange into count_ and smooth_.
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.count_, 7);
  EXPECT_EQ(dialog.smooth_, 0);
  EXPECT_EQ(dialog.log_.front(), "init");
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogTest, RefusedValuesKeepTheDialogOpenWithTheirMessage) {
  struct Case {
    const char* text;
    const char* message;
    int count;  // a text that was read is kept even when its range check refuses it
  };
  // "3x" is refused as a whole and not read as 3. Where no number can be read, count_ keeps its
  // initial 5.
  const Case cases[] = {
      {"42", "Please enter an integer between 0 and 10.", 42},
      {"abc", "Please enter an integer.", 5},
      {"3x", "Please enter an integer.", 5},
      {"", "Please enter an integer.", 5},
  };
  for (const Case& c : cases) {
    NumberDialog dialog;
    // The answer is queued ahead because the refusal's message box opens and closes within the
    // click on OK below. When SendMessage returns, the focus is already back on the refused edit.
    boxes_.Answer(IDOK);
    script_.Then([&](ModalRun&) {
      dialog.SetDlgItemText(1001, c.text);
      dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
      EXPECT_TRUE(dialog.IsWindowVisible()) << c.text;
      EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(1001)) << c.text;
      // The refused dialog is still open, so the step has to close it. Cancel does so without
      // another exchange, which leaves count_ as the refusal left it.
      dialog.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.text;
    EXPECT_EQ(dialog.count_, c.count) << c.text;
    ASSERT_FALSE(boxes_.Boxes().empty());
    EXPECT_EQ(boxes_.Boxes().back().text, c.message);
    EXPECT_EQ(boxes_.Boxes().back().icon, MB_ICONEXCLAMATION);
  }
  // The recorded boxes add up over the loop: one for each of the four cases, so no refusal showed
  // a second message.
  EXPECT_EQ(boxes_.Boxes().size(), 4u);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  struct Case {
    int key;
    intptr_t result;
  };
  for (const Case& c : {Case{WXK_RETURN, IDOK}, Case{WXK_ESCAPE, IDCANCEL}}) {
    NumberDialog dialog;
    script_.Then([&](ModalRun&) {
      // With the focus in the edit, the keys have to reach the buttons from another control. Enter
      // still passes the exchange, which accepts the initial 5.
      dialog.GetDlgItem(1001)->SetFocus();
      vx::ui::testing::PressKey(&dialog, c.key);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
  }
}

TEST_F(DialogTest, EditsTakeCharactersAndNotifyTheirParent) {
  NumberDialog dialog;
  script_.Then([&](ModalRun&) {
    CWnd* edit = dialog.GetDlgItem(1001);
    edit->SetWindowText("12");
    // Drops "init" and whatever the SetWindowText above logged, so that only the typed characters
    // are counted.
    dialog.log_.clear();
    vx::ui::ControlView<CEdit> view(edit->m_hWnd);
    // Selects the whole text, so the first character replaces "12": the edit goes to "4", "42"
    // and, after the backspace, "4" again, which makes three change notifications.
    view->SetSel(0, -1);
    edit->SendMessage(WM_CHAR, '4');
    edit->SendMessage(WM_CHAR, '2');
    edit->SendMessage(WM_CHAR, VK_BACK);
    EXPECT_EQ(Text(&dialog, 1001), "4");
    EXPECT_EQ(dialog.log_.size(), 3u);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(DialogTest, CaptionsSetAtRunTimeAreWhatTheButtonsShow) {
  NumberDialog dialog;
  script_.Then([&](ModalRun&) {
    // The layout's captions read back before anything was set.
    EXPECT_EQ(Text(&dialog, IDOK), "OK");
    EXPECT_EQ(Text(&dialog, 1002), "Smooth");
    for (int id : {IDOK, 1002}) {
      dialog.SetDlgItemText(id, "&Install");
      EXPECT_EQ(Text(&dialog, id), "&Install") << id;
      CWnd* button = dialog.GetDlgItem(id);
      // The ampersand counts as a character: "&Install" has 8.
      EXPECT_EQ(button->GetWindowTextLength(), 8) << id;
      // The native control draws its label: it holds the new caption.
      EXPECT_EQ(vx::ui::FromWx(vx::ui::WxOf(button->m_hWnd)->GetLabel()), "&Install") << id;
    }
    // A button created by code instead of the template must pass its caption on to the native
    // control too. The template leaves id 1003 free.
    CButton made;
    ASSERT_TRUE(made.Create("Next >", BS_PUSHBUTTON | WS_VISIBLE, CRect(0, 0, 80, 24), &dialog,
                            1003));
    made.SetWindowText("&Next");
    EXPECT_EQ(vx::ui::FromWx(vx::ui::WxOf(made.m_hWnd)->GetLabel()), "&Next");
    vx::ui::testing::SavePicture(&dialog, "dialog_runtime_captions");
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(DialogTest, AModalThatNoStepAnswersIsCancelledAndReported) {
  // Static because the handler below captures nothing and can still reach it. It outlives the
  // test, hence the clear before use when the test is repeated in one process.
  static std::vector<std::string> reports;
  reports.clear();
  // The handler is shared by the whole process, so the previous one is put back below. The checks
  // up to there are EXPECTs, since a failing ASSERT would return before that.
  auto previous = vx::ui::SetUnscriptedModalHandler(
      [](const char* description) { reports.push_back(description); });
  NumberDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  NumberDialog second;
  // This step runs but gives no answer, which is reported differently from having no step at all.
  // Both end as a cancel.
  script_.Then([](ModalRun&) {});
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  vx::ui::SetUnscriptedModalHandler(previous);
  EXPECT_EQ(reports,
            (std::vector<std::string>{"no step for the dialog \"Numbers\"",
                                      "the dialog \"Numbers\" was left open by its step"}));
}

TEST_F(DialogTest, AMissingTemplateMakesNoDialog) {
  CDialog dialog(12345);
  // A template that cannot be found gives -1, which differs from both IDOK and IDCANCEL.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(dialog.Create(12345));
}

// A spin button asks its parent before each step (UDN_DELTAPOS); the step then goes from the
// position the notification named by the delta the parent left in it, as Win32's does: a
// parent that set the position itself meanwhile (as one does through a buddy's text) is not
// stepped twice.
class SpinDialog : public CDialog {
 public:
  SpinDialog() : CDialog(9002) {}
  enum Answer { kAllow, kVeto, kSetItself, kDouble } answer_ = kAllow;
  CSpinButtonCtrl spin_;

  // Binds spin_ to the template's control, so spin_ can be used only after an exchange has run.
  void DoDataExchange(CDataExchange* exchange) override { DDX_Control(exchange, 1003, spin_); }
  void OnDelta(NMHDR* header, LRESULT* result) {
    // NMUPDOWN starts with the NMHDR, which makes the cast valid. The structure belongs to the
    // sender, so a changed iDelta is what the control reads back after the handler.
    auto* change = reinterpret_cast<NMUPDOWN*>(header);
    *result = answer_ == kVeto ? 1 : 0;
    if (answer_ == kSetItself) spin_.SetPos(change->iPos + change->iDelta);
    if (answer_ == kDouble) change->iDelta *= 2;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SpinDialog, CDialog)
ON_NOTIFY(UDN_DELTAPOS, 1003, OnDelta)
END_MESSAGE_MAP()

TEST_F(DialogTest, ASpinStepsFromThePositionItsNotificationNamed) {
  vx::ui::testing::Resources().Add(
      RT_DIALOG, 9002,
      vx::ui::testing::Xrc(R"(<object class="wxDialog" name="9002"><title>Spin</title>
        <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
          <object class="sizeritem"><object class="wxSpinButton" name="1003">
            <style>wxSP_VERTICAL</style></object></object></object></object>)"));
  SpinDialog dialog;
  ASSERT_TRUE(dialog.Create(9002));
  // Runs the exchange that binds spin_, which the calls below need.
  ASSERT_TRUE(dialog.UpdateData(FALSE));
  // Wide enough that no step from 10 is cut off at an end of the range.
  dialog.spin_.SetRange32(0, 100);
  auto* spin = dynamic_cast<wxSpinButton*>(vx::ui::WxOf(dialog.spin_.m_hWnd));
  ASSERT_NE(spin, nullptr);
  struct Case {
    SpinDialog::Answer answer;
    int position;
  };
  // Each case starts at 10 with a delta of 1. A veto leaves 10 and a doubled delta gives 12. When
  // the parent sets 11 itself, the control still computes 10 + 1 = 11; stepping from the current
  // position would give 12.
  const Case cases[] = {{SpinDialog::kAllow, 11},
                        {SpinDialog::kVeto, 10},
                        {SpinDialog::kSetItself, 11},
                        {SpinDialog::kDouble, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    dialog.spin_.SetPos(10);
    dialog.answer_ = c.answer;
    // The event goes straight to the native control and is handled before ProcessWindowEvent
    // returns, so the position can be read at once without real input.
    wxSpinEvent up(wxEVT_SPIN_UP, spin->GetId());
    up.SetEventObject(spin);
    spin->ProcessWindowEvent(up);
    EXPECT_EQ(dialog.spin_.GetPos(), c.position);
  }
  // The dialog was made with Create and has no modal run to end it, so the test destroys it
  // itself.
  dialog.DestroyWindow();
}

}  // namespace
