// The progress reporter's "Processing..." dialog, from the program's own layout, opened and fed
// by the reporter.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/ui/CDlgProcessing.h"
#include "app/MProgress.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::ui::testing::ItemText;
using vx::ui::testing::WindowText;
std::string Layout(UINT id) { return vx::ui::testing::DialogLayout(VX_RESOURCES, id); }

// Null comes back when the item is missing or is no CProgressCtrl. The first test asserts against
// that; the other two dereference the result directly.
CProgressCtrl* Bar(CWnd* dialog) {
  return dynamic_cast<CProgressCtrl*>(dialog->GetDlgItem(int(CDlgProcessing::kBar)));
}

// The program's factory, keeping a look at the dialog it opened last.
class WatchedFactory : public ProgressDialogFactory {
 public:
  // The caller owns the returned dialog. last_ merely points at it, so it dangles once the owner
  // lets the dialog go and must not be used after that.
  std::unique_ptr<ProgressDialog> Open() override {
    std::unique_ptr<ProgressDialog> dialog = factory_.Open();
    // The cast is unchecked: it relies on ProcessingDialogFactory handing out a CDlgProcessing.
    last_ = static_cast<CDlgProcessing*>(dialog.get());
    ++opened_;
    return dialog;
  }
  CDlgProcessing* last_ = nullptr;
  int opened_ = 0;

 private:
  ProcessingDialogFactory factory_;
};

class ProgressDialogsTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so the derived one has to stop by
    // itself.
    if (IsSkipped()) return;
    const std::string layout = Layout(CDlgProcessing::kTemplate);
    ASSERT_FALSE(layout.empty());
    // The layout has to be registered before a test opens a dialog, since the dialog is built from
    // the template of this id.
    vx::ui::testing::Resources().Add(RT_DIALOG, CDlgProcessing::kTemplate, layout);
    progress_.SetDialogFactory(&factory_);
  }
  void TearDown() override {
    // Runs after a skipped or failed SetUp too; taking the factory back is harmless if none was
    // set.
    progress_.SetDialogFactory(nullptr);
    UiTest::TearDown();
  }

  // Declared before progress_, so it is destroyed after the reporter that holds a pointer to it.
  WatchedFactory factory_;
  MProgress progress_;
};

// Uses the factory directly, without the reporter, so the dialog's own start values and clamping
// are seen alone.
TEST_F(ProgressDialogsTest, OpensShownWithAnEmptyMessageAndTheBarAtZero) {
  std::unique_ptr<ProgressDialog> opened = factory_.Open();
  ASSERT_NE(opened, nullptr);
  CDlgProcessing* dialog = factory_.last_;
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(WindowText(dialog), "Processing...");
  EXPECT_EQ(ItemText(dialog, CDlgProcessing::kText), "");
  ASSERT_NE(Bar(dialog), nullptr);
  // Starting at -1 makes the checks fail if GetRange writes nothing.
  int low = -1, high = -1;
  Bar(dialog)->GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100);
  EXPECT_EQ(Bar(dialog)->GetPos(), 0);
  EXPECT_NE(dialog->GetDlgItem(IDCANCEL), nullptr);

  dialog->SetText("Scanning for SCSI devices");
  dialog->SetPosition(40);
  EXPECT_EQ(ItemText(dialog, CDlgProcessing::kText), "Scanning for SCSI devices");
  EXPECT_EQ(Bar(dialog)->GetPos(), 40);
  // A position past the end (a step set beyond its range) shows a full bar.
  dialog->SetPosition(120);
  EXPECT_EQ(Bar(dialog)->GetPos(), 100);
  // Clamping the old position 100 into 10..20 would give 20; the expected 10 shows that a new
  // range puts the bar at its low end.
  dialog->SetRange(10, 20);
  EXPECT_EQ(Bar(dialog)->GetPos(), 10);
  opened.reset();
}

TEST_F(ProgressDialogsTest, ShowsTheRunsTextAndStepWithoutAMainWindow) {
  // No display attached: the run needs the reporter's own dialog.
  progress_.Begin("Re-Initialising 2D Mode", false);
  ASSERT_TRUE(progress_.IsDialogOpen());
  ASSERT_EQ(factory_.opened_, 1);
  CDlgProcessing* dialog = factory_.last_;
  EXPECT_EQ(ItemText(dialog, CDlgProcessing::kText), "Re-Initialising 2D Mode");
  EXPECT_EQ(Bar(dialog)->GetPos(), 0);

  // The step's text is formatted printf-style and put in brackets behind the run's text, which
  // stays.
  progress_.BeginStep(0.0, 50.0, "slice %d of %d", 12, 40);
  EXPECT_EQ(ItemText(dialog, CDlgProcessing::kText), "Re-Initialising 2D Mode (slice 12 of 40)");
  // The bar shows the share of the step's range: 30 of 0..50 is 60 percent.
  progress_.Advance(30.0);
  EXPECT_EQ(Bar(dialog)->GetPos(), 60);
  vx::ui::testing::SavePicture(dialog, "dialog_processing");
  // Ending the step fills the bar although the step stopped at 30 of 50.
  progress_.EndStep();
  EXPECT_EQ(Bar(dialog)->GetPos(), 100);

  // A nested run shares the open dialog.
  progress_.Begin("Inner", true);
  EXPECT_EQ(factory_.opened_, 1);
  EXPECT_EQ(ItemText(dialog, CDlgProcessing::kText), "Inner");
  progress_.End();
  ASSERT_TRUE(progress_.IsDialogOpen());
  // The inner run's end shows the end text ("Ready.") in the outer run's dialog.
  EXPECT_EQ(ItemText(dialog, CDlgProcessing::kText), progress_.GetStatusText());

  // Each Begin needs its End: the first End closed the inner run, and this one, pairing with the
  // outer Begin, closes the dialog.
  progress_.End();
  EXPECT_FALSE(progress_.IsDialogOpen());
}

TEST_F(ProgressDialogsTest, NothingTheUserDoesClosesIt) {
  progress_.Begin("Scanning for SCSI devices", true);
  ASSERT_TRUE(progress_.IsDialogOpen());
  CDlgProcessing* dialog = factory_.last_;
  const char* const actions[] = {"Cancel button", "Escape key", "close box"};
  for (const char* action : actions) {
    const std::string name = action;
    if (name == "Cancel button") {
      // SendMessage returns after the click is handled, so the checks below see its effect.
      dialog->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    } else if (name == "Escape key") {
      // Focus goes into the dialog first, so that the key press lands there.
      dialog->GetDlgItem(IDCANCEL)->SetFocus();
      vx::ui::testing::PressKey(dialog, WXK_ESCAPE);
    } else {
      dialog->SendMessage(WM_CLOSE);
    }
    EXPECT_TRUE(dialog->IsWindowVisible()) << action;
    EXPECT_EQ(ItemText(dialog, CDlgProcessing::kText), "Scanning for SCSI devices") << action;
  }
  // The run goes on reporting into it.
  progress_.BeginStep(0.0, 4.0, nullptr);
  progress_.Advance(1.0);
  EXPECT_EQ(Bar(dialog)->GetPos(), 25);
  progress_.EndStep();
  progress_.End();
  EXPECT_FALSE(progress_.IsDialogOpen());
}

}  // namespace
