// The reslice and implant location dialogs from the program's own layouts: the model's
// reslices and polylines listed (an empty list disabled), the implant's tilts and the
// reslice's turn shown and read back, refused texts keeping the dialog open with the focus on
// their field, and a picture of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/MCadModel.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "implant/ui/CDlgLocationDialogs.h"
#include "implant/ui/tests/DialogChecks.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using dialog_checks::Checked;
using dialog_checks::Click;
using dialog_checks::Enabled;
using dialog_checks::Entries;
using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::UiTest;

// Gives the dialogs a model with one polyline, "D1", and no reslice; a test that needs reslices
// adds them itself. The dialogs are driven by steps queued in script_ before the modal call.
class LocationDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The base class can skip the test, but its return does not end this function.
    if (IsSkipped()) return;
    dialog_checks::AddLayouts({CDlgChooseResliceForImplant::kTemplate,
                               CDlgEditImplantLocation::kTemplate,
                               CDlgEditResliceLocation::kTemplate});
    ASSERT_TRUE(model_.Create());
    MObjectRef line("IVDentalPolyline");
    IVDentalPolyline::From(line)->SetName("D1");
    // The local reference ends with SetUp, yet the tests still find "D1", so the model keeps the
    // object itself.
    ASSERT_TRUE(model_.GetPtr()->AddObject(line));
  }

  // The dialog stays open afterwards with the refused text still in its field, so a test has to
  // type a valid one before its final OK.
  void Refused(CWnd& dialog, UINT id, const char* text) {
    dialog_checks::ExpectRefused(dialog, boxes_, id, text, "Please enter a number.");
  }

  MHandle<MCadModel> model_;
};

TEST_F(LocationDialogsTest, ChooseResliceWithoutReslicesDisablesTheirList) {
  vx::implant::ResliceForImplantChoice choice;
  CDlgChooseResliceForImplant dialog(choice);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Choose Reslice for Implant");
    // The preselected choice. The next test leaves it alone and gets kNewResliceWithAngle back.
    EXPECT_TRUE(Checked(dialog, CDlgChooseResliceForImplant::kNewWithAngle));
    // Compared as a number, so that the way the zero is written does not matter.
    EXPECT_EQ(std::stof(ItemText(&dialog, CDlgChooseResliceForImplant::kAngle)), 0.0f);
    int selected = -1;
    EXPECT_TRUE(Entries(dialog, CDlgChooseResliceForImplant::kReslices, selected).empty());
    EXPECT_FALSE(Enabled(dialog, CDlgChooseResliceForImplant::kReslices));
    EXPECT_EQ(Entries(dialog, CDlgChooseResliceForImplant::kPolylines, selected),
              std::vector<std::string>{"D1"});
    // The first polyline is selected without any action, which is why index 0 comes back at the
    // end.
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(Enabled(dialog, CDlgChooseResliceForImplant::kPolylines));
    vx::ui::testing::SavePicture(&dialog, "dialog_choose_reslice_for_implant");
    // An existing reslice can be chosen although there is none; OK accepts it and the index tells
    // the caller.
    Click(dialog, CDlgChooseResliceForImplant::kExisting);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(model_), IDOK);
  EXPECT_EQ(choice.choice, vx::implant::kExistingReslice);
  // -1 is the answer for a list without a selection, so a caller has to check it before using it
  // as an index.
  EXPECT_EQ(choice.resliceIndex, -1) << "nothing to take the angle from";
  EXPECT_EQ(choice.polylineIndex, 0);
}

TEST_F(LocationDialogsTest, ChooseResliceTakesTheChosenReslicesAndTheAngle) {
  // The names come back in the order in which the objects are added here.
  for (const char* name : {"R1", "R2"}) {
    MObjectRef reslice("IVReslice");
    IVReslice::From(reslice)->SetName(name);
    ASSERT_TRUE(model_.GetPtr()->AddObject(reslice));
  }
  vx::implant::ResliceForImplantChoice choice;
  CDlgChooseResliceForImplant dialog(choice);
  script_.Then([&](ModalRun&) {
    int selected = -1;
    EXPECT_EQ(Entries(dialog, CDlgChooseResliceForImplant::kReslices, selected),
              (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(Enabled(dialog, CDlgChooseResliceForImplant::kReslices));
    // Leaves "abc" in the angle field; the next line replaces it so that OK can pass.
    Refused(dialog, CDlgChooseResliceForImplant::kAngle, "abc");
    dialog.SetDlgItemText(int(CDlgChooseResliceForImplant::kAngle), "-25.5");
    static_cast<CComboBox*>(dialog.GetDlgItem(int(CDlgChooseResliceForImplant::kReslices)))
        ->SetCurSel(1);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(model_), IDOK);
  EXPECT_EQ(choice.choice, vx::implant::kNewResliceWithAngle);
  // An exact comparison is possible because 25.5 has an exact binary form.
  EXPECT_EQ(choice.angle, -25.5f);
  // The index counts reslices alone: "R2" is the third object of the model, after "D1" and "R1",
  // but entry 1 of its list.
  EXPECT_EQ(choice.resliceIndex, 1);
  EXPECT_EQ(choice.polylineIndex, 0);
}

TEST_F(LocationDialogsTest, EditImplantLocationShowsTheTiltsAndKeepsTheTurn) {
  IVCylImplant implant;
  // Points the implant down, which the last check expects to survive the edit.
  implant.p2[2] = -13.0f;
  implant.resliceAngle = 30.0f;
  implant.inReslice = true;
  // Turn 30, tilt in the plane 10 and tilt across it 5; the dialog must show the same three
  // values.
  ASSERT_TRUE(implant.SetOrientation(30.0f, 10.0f, 5.0f));
  vx::implant::ImplantLocation location;
  ASSERT_TRUE(location.PresetFrom(implant));
  CDlgEditImplantLocation dialog(location);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Edit Location Implant");
    // The tilts come back with a small rounding error, hence the tolerance; the turn is compared
    // exactly.
    EXPECT_NEAR(std::stof(ItemText(&dialog, CDlgEditImplantLocation::kInPlaneTilt)), 10.0f, 1e-3f);
    EXPECT_NEAR(std::stof(ItemText(&dialog, CDlgEditImplantLocation::kCrossTilt)), 5.0f, 1e-3f);
    EXPECT_EQ(std::stof(ItemText(&dialog, CDlgEditImplantLocation::kTurn)), 30.0f);
    // The turn is for information here: its field is disabled, and the implant's 30 is unchanged
    // at the end.
    EXPECT_FALSE(Enabled(dialog, CDlgEditImplantLocation::kTurn));
    EXPECT_TRUE(Enabled(dialog, CDlgEditImplantLocation::kInPlaneSpin));
    vx::ui::testing::SavePicture(&dialog, "dialog_edit_location_implant");
    Refused(dialog, CDlgEditImplantLocation::kCrossTilt, "five");
    // Cures the first field before the second is broken, so that the next refusal can come from
    // the in-plane tilt alone.
    dialog.SetDlgItemText(int(CDlgEditImplantLocation::kCrossTilt), "-5");
    // An empty field is refused like a word; it is not read as zero.
    Refused(dialog, CDlgEditImplantLocation::kInPlaneTilt, "");
    dialog.SetDlgItemText(int(CDlgEditImplantLocation::kInPlaneTilt), "20");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(location.inPlaneTilt, 20.0f);
  EXPECT_EQ(location.crossTilt, -5.0f);
  // Up to here only `location` has changed; this carries the tilts over to the implant.
  ASSERT_TRUE(location.ApplyTo(implant));
  float inPlane = 0.0f, cross = 0.0f;
  // Reads the angles back from the implant itself, which shows that the axis really moved and
  // agrees with the numbers typed.
  ASSERT_TRUE(implant.GetAnglesInReslice(inPlane, cross));
  EXPECT_NEAR(inPlane, 20.0f, 1e-3f);
  EXPECT_NEAR(cross, -5.0f, 1e-3f);
  EXPECT_EQ(implant.resliceAngle, 30.0f);
  EXPECT_LT(implant.p2[2], implant.p1[2]) << "still pointing down";
}

TEST_F(LocationDialogsTest, EditResliceLocationKeepsAFractionalTurnUntilTheSpinIsUsed) {
  vx::implant::ResliceLocation location;
  // A half degree, which the whole-number spin cannot hold; the test turns on this difference.
  location.turn = 30.5f;
  CDlgEditResliceLocation dialog(location);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Edit Location Reslice");
    EXPECT_EQ(std::stof(ItemText(&dialog, CDlgEditResliceLocation::kTurn)), 30.5f);
    auto* spin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(int(CDlgEditResliceLocation::kSpin)));
    int low = 0, high = 0;
    spin->GetRange32(low, high);
    EXPECT_EQ(low, -90);
    EXPECT_EQ(high, 90);
    // The spin stands at 30.5 rounded up to 31, while the field keeps 30.5. Setting the position
    // must therefore not write back into the field.
    EXPECT_EQ(spin->GetPos(), 31);
    vx::ui::testing::SavePicture(&dialog, "dialog_edit_location_reslice");
    Refused(dialog, CDlgEditResliceLocation::kTurn, "north");
    // The refused word replaced the old text, so the number is typed anew.
    dialog.SetDlgItemText(int(CDlgEditResliceLocation::kTurn), "30.5");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The result comes from the field; taken from the spin it would be 31.
  EXPECT_EQ(location.turn, 30.5f);
}

}  // namespace
