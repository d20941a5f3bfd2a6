// The implant planning dialogs from the program's own layouts: the model's polylines listed,
// the presets shown and read back on OK, refused values keeping the dialog open with the focus
// on their field, the plain modal run of the list dialogs refused, and a picture of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/MCadModel.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "implant/IVDentalPolyline.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "implant/ui/tests/DialogChecks.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using dialog_checks::Checked;
using dialog_checks::Click;
using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::UiTest;

// Steps queued with script_.Then run while a dialog is inside its modal run, so they must be
// queued before DoModal or DoModalWith is called. Expectations inside a step look at the open
// dialog; those after the call look at what OK or Cancel left in the caller's choice or settings.
// model_ holds two named polylines, empty_ none.
class PlanningDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the set-up
    // would carry on in a test that is already skipped.
    if (IsSkipped()) return;
    // The dialogs are built from these layouts, so a test for a further dialog has to add its
    // template here.
    dialog_checks::AddLayouts({CDlgImplantsBetween::kTemplate, CDlgImplantAtDistance::kTemplate,
                               CDlgTranslateImplant::kTemplate,
                               CDlgDentalPolylineProperties::kTemplate,
                               CDlgSemiAutoPlanning::kTemplate});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both models
    // without checking them again.
    ASSERT_TRUE(model_.Create());
    ASSERT_TRUE(empty_.Create());
    // The order matters: the tests expect D1 at list index 0 and D2 at index 1.
    for (const char* name : {"D1", "D2"}) {
      MObjectRef line("IVDentalPolyline");
      IVDentalPolyline::From(line)->SetName(name);
      ASSERT_TRUE(model_.GetPtr()->AddObject(line));
    }
  }

  // Returns the entries and sets `selected` to the chosen index, -1 for none. Callers start
  // `selected` at a value other than the expected one, so a variable left untouched fails the
  // test.
  static std::vector<std::string> Listed(CWnd& dialog, int& selected) {
    return dialog_checks::Entries(dialog, CDlgPolylineChoice::kPolylines, selected);
  }
  // A refused text stays in its field, so a test has to put a valid one there before it can check
  // a later field.
  void Refused(CWnd& dialog, UINT id, const char* text, const std::string& message) {
    dialog_checks::ExpectRefused(dialog, boxes_, id, text, message);
  }

  MHandle<MCadModel> model_;
  MHandle<MCadModel> empty_;
};

TEST_F(PlanningDialogsTest, BetweenListsThePolylinesAndGivesThePresetsBackOnOK) {
  vx::implant::ImplantsBetweenChoice choice;
  CDlgImplantsBetween dialog(choice);
  // The step captures by reference; that holds because the dialog and the choice are locals that
  // outlive the modal run below.
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Automatic Planning between 2 implants");
    int selected = -1;
    EXPECT_EQ(Listed(dialog, selected), (std::vector<std::string>{"D1", "D2"}));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(ItemText(&dialog, CDlgImplantsBetween::kCount), "4");
    // Compared as a number, so the test does not depend on whether the field reads "7" or "7.0".
    EXPECT_EQ(std::stof(ItemText(&dialog, CDlgPolylineChoice::kDistance)), 7.0f);
    EXPECT_TRUE(Checked(dialog, CDlgImplantsBetween::kParallel));
    EXPECT_TRUE(Checked(dialog, CDlgImplantsBetween::kCopyParameters));
    vx::ui::testing::SavePicture(&dialog, "dialog_implants_between");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(model_), IDOK);
  // The choice was default-constructed and no control was touched, so these values are the presets
  // after a trip through the controls and back.
  EXPECT_EQ(choice.polylineIndex, 0);
  EXPECT_EQ(choice.minDistance, 7.0f);
  EXPECT_EQ(choice.implantCount, 4);
  EXPECT_EQ(choice.orientationChoice, vx::implant::kParallel);
  EXPECT_EQ(choice.parameterChoice, vx::implant::kCopyParameters);
}

TEST_F(PlanningDialogsTest, BetweenRefusesNonNumbersAndValuesOutsideTheirRange) {
  vx::implant::ImplantsBetweenChoice choice;
  CDlgImplantsBetween dialog(choice);
  script_.Then([&](ModalRun&) {
    // Two different refusals on one field: "abc" is no number at all, while "0" is a number that
    // fails the range, whose lower limit is itself excluded.
    Refused(dialog, CDlgPolylineChoice::kDistance, "abc", "Please enter a number.");
    Refused(dialog, CDlgPolylineChoice::kDistance, "0",
            "The minimal distance between implants must be above 0 mm.");
    // The distance field still holds the refused "0"; with a valid value there the next OK gets as
    // far as the count.
    dialog.SetDlgItemText(int(CDlgPolylineChoice::kDistance), "5.5");
    // One above the upper limit of 32.
    Refused(dialog, CDlgImplantsBetween::kCount, "33",
            "The number of implants must lie between 0 and 32.");
    Refused(dialog, CDlgImplantsBetween::kCount, "two", "Please enter an integer.");
    // Zero is the lower limit and is accepted, unlike the zero distance above.
    dialog.SetDlgItemText(int(CDlgImplantsBetween::kCount), "0");
    // Together with the fields set above, this moves every value off its preset: index 0 to 1,
    // distance 7 to 5.5, count 4 to 0, parallel to vertical, copied to default parameters. A value
    // that was not read back would therefore show.
    static_cast<CComboBox*>(dialog.GetDlgItem(int(CDlgPolylineChoice::kPolylines)))->SetCurSel(1);
    Click(dialog, CDlgImplantsBetween::kVertical);
    Click(dialog, CDlgImplantsBetween::kDefaultParameters);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(model_), IDOK);
  EXPECT_EQ(choice.polylineIndex, 1);
  // 5.5 has an exact binary form, so comparing floats for equality holds here.
  EXPECT_EQ(choice.minDistance, 5.5f);
  EXPECT_EQ(choice.implantCount, 0);
  EXPECT_EQ(choice.orientationChoice, vx::implant::kVertical);
  EXPECT_EQ(choice.parameterChoice, vx::implant::kDefaultParameters);
}

TEST_F(PlanningDialogsTest, AtDistanceOpenedOnVerticalDisablesParallel) {
  vx::implant::ImplantAtDistanceChoice choice;
  // Set before the dialog is constructed, because the state of the Parallel button depends on the
  // orientation the dialog opens with.
  choice.orientationChoice = vx::implant::kVertical;
  CDlgImplantAtDistance dialog(choice);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Implant at distance");
    EXPECT_FALSE(dialog.GetDlgItem(int(CDlgImplantAtDistance::kParallel))->IsWindowEnabled());
    EXPECT_TRUE(Checked(dialog, CDlgImplantAtDistance::kVertical));
    EXPECT_TRUE(Checked(dialog, CDlgImplantAtDistance::kLeft));
    vx::ui::testing::SavePicture(&dialog, "dialog_implant_at_distance");
    // The text begins with a valid number, so this checks that the whole field must be numeric and
    // not just its start.
    Refused(dialog, CDlgPolylineChoice::kDistance, "7 mm", "Please enter a number.");
    // A negative distance is accepted here, whereas the dialog for planning between implants
    // demands one above 0.
    dialog.SetDlgItemText(int(CDlgPolylineChoice::kDistance), "-2.5");
    Click(dialog, CDlgImplantAtDistance::kRight);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(model_), IDOK);
  EXPECT_EQ(choice.polylineIndex, 0);
  EXPECT_EQ(choice.distance, -2.5f);
  EXPECT_EQ(choice.side, vx::implant::kRight);
  EXPECT_EQ(choice.orientationChoice, vx::implant::kVertical);
  EXPECT_EQ(choice.parameterChoice, vx::implant::kCopyParameters);

  // Opened on Parallel, the button is there to choose.
  vx::implant::ImplantAtDistanceChoice parallel;
  // A fresh choice is needed, since the first one still says vertical and would disable the button
  // again.
  CDlgImplantAtDistance again(parallel);
  script_.Then([&](ModalRun&) {
    EXPECT_TRUE(again.GetDlgItem(int(CDlgImplantAtDistance::kParallel))->IsWindowEnabled());
    Click(again, IDCANCEL);
  });
  EXPECT_EQ(again.DoModalWith(model_), IDCANCEL);
  // -1 is the index of an untouched choice. OK would have stored 0 for the preselected D1, so this
  // shows that Cancel writes nothing back.
  EXPECT_EQ(parallel.polylineIndex, -1);
}

TEST_F(PlanningDialogsTest, TranslateWithoutPolylinesSelectsNothing) {
  vx::implant::TranslateImplantChoice choice;
  CDlgTranslateImplant dialog(choice);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Translate Implant");
    // Starts at 0, a valid index, so that the -1 expected below must come from the list itself.
    int selected = 0;
    EXPECT_TRUE(Listed(dialog, selected).empty());
    EXPECT_EQ(selected, -1);
    vx::ui::testing::SavePicture(&dialog, "dialog_translate_implant");
    dialog.SetDlgItemText(int(CDlgPolylineChoice::kDistance), "3");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(empty_), IDOK);
  // An empty list does not stop OK, so code that uses the choice after IDOK has to be ready for
  // index -1.
  EXPECT_EQ(choice.polylineIndex, -1);
  EXPECT_EQ(choice.distance, 3.0f);
  EXPECT_EQ(choice.side, vx::implant::kLeft);
}

TEST_F(PlanningDialogsTest, ThePlainModalRunOfTheListDialogsShowsNothing) {
  // No step is queued: a dialog shown here would fail the test.
  vx::implant::ImplantsBetweenChoice between;
  vx::implant::ImplantAtDistanceChoice at;
  vx::implant::TranslateImplantChoice translate;
  CDlgImplantsBetween first(between);
  CDlgImplantAtDistance second(at);
  CDlgTranslateImplant third(translate);
  // Called through CDialog pointers, so the refusal also has to reach a caller who knows only the
  // base class. The expected -1 is neither IDOK nor IDCANCEL.
  for (CDialog* dialog : std::vector<CDialog*>{&first, &second, &third}) {
    EXPECT_EQ(dialog->DoModal(), -1);
  }
  EXPECT_EQ(between.polylineIndex, -1);
  EXPECT_EQ(script_.Log().size(), 0u);
}

TEST_F(PlanningDialogsTest, PolylinePropertiesShowTheSettingsAndRefuseInvalidTexts) {
  IVDentalPolyline::Settings settings;
  // Only this value is set by hand; the width 35, the count 4 and the spacing 1 expected below are
  // the defaults of Settings.
  settings.reformatStep = 0.5f;
  CDlgDentalPolylineProperties dialog(settings);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Dental Polyline and Reslice Properties");
    EXPECT_EQ(ItemText(&dialog, CDlgDentalPolylineProperties::kReformatStep), "0.5");
    EXPECT_EQ(ItemText(&dialog, CDlgDentalPolylineProperties::kWidth), "35");
    EXPECT_EQ(ItemText(&dialog, CDlgDentalPolylineProperties::kSideCount), "4");
    EXPECT_EQ(ItemText(&dialog, CDlgDentalPolylineProperties::kSideSpacing), "1");
    vx::ui::testing::SavePicture(&dialog, "dialog_dental_polyline_properties");
    Refused(dialog, CDlgDentalPolylineProperties::kReformatStep, "abc",
            "Please enter a distance above 0 mm.");
    Refused(dialog, CDlgDentalPolylineProperties::kReformatStep, "0",
            "Please enter a distance above 0 mm.");
    dialog.SetDlgItemText(int(CDlgDentalPolylineProperties::kReformatStep), "2");
    // One above the limit of 100. The step was made valid first, because its field would otherwise
    // still hold "0".
    Refused(dialog, CDlgDentalPolylineProperties::kSideCount, "101",
            "The number of reslices must be a whole number from 0 to 100.");
    dialog.SetDlgItemText(int(CDlgDentalPolylineProperties::kSideCount), "6");
    dialog.SetDlgItemText(int(CDlgDentalPolylineProperties::kSideSpacing), "1.5");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(settings.reformatStep, 2.0f);
  // The width was never edited, so it must survive being shown as "35" and read back.
  EXPECT_EQ(settings.resliceWidth, 35.0f);
  EXPECT_EQ(settings.sideCount, 6);
  EXPECT_EQ(settings.sideSpacing, 1.5f);

  // Cancel after a refused text leaves the settings.
  CDlgDentalPolylineProperties cancelled(settings);
  script_.Then([&](ModalRun&) {
    Refused(cancelled, CDlgDentalPolylineProperties::kWidth, "-1",
            "Please enter a distance above 0 mm.");
    Click(cancelled, IDCANCEL);
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  // The refused "-1" was in the field when Cancel was clicked and must not have reached the
  // settings.
  EXPECT_EQ(settings.resliceWidth, 35.0f);
}

TEST_F(PlanningDialogsTest, SemiAutomaticPlanningHasOnlyOkAndCancel) {
  // This dialog takes no model, choice or settings, so its result code is all there is to check
  // after the run.
  CDlgSemiAutoPlanning dialog;
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Semi-Automatic Planning");
    EXPECT_NE(dialog.GetDlgItem(IDCANCEL), nullptr);
    vx::ui::testing::SavePicture(&dialog, "dialog_semi_automatic_planning");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
