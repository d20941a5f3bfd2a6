// The reslice and implant location dialogs from the program's own layouts: the model's
// reslices and polylines listed (an empty list disabled), the implant's tilts and the
// reslice's turn shown and read back, refused texts keeping the dialog open with the focus on
// their field, and a picture of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "cad/MCadModel.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "implant/ui/CDlgLocationDialogs.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::UiTest;

class LocationDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    for (UINT id : {CDlgChooseResliceForImplant::kTemplate, CDlgEditImplantLocation::kTemplate,
                    CDlgEditResliceLocation::kTemplate}) {
      const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
      ASSERT_FALSE(layout.empty()) << id;
      vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
    }
    ASSERT_TRUE(model_.Create());
    MObjectRef line("IVDentalPolyline");
    IVDentalPolyline::From(line)->SetName("D1");
    ASSERT_TRUE(model_.GetPtr()->AddObject(line));
  }

  static std::vector<std::string> Listed(CWnd& dialog, UINT id, int& selected) {
    auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(int(id)));
    std::vector<std::string> texts;
    for (int k = 0; k < list->GetCount(); ++k) {
      CString text;
      list->GetLBText(k, text);
      texts.emplace_back(text.GetString());
    }
    selected = list->GetCurSel();
    return texts;
  }
  static bool Checked(CWnd& dialog, UINT id) {
    return dialog.GetDlgItem(int(id))->SendMessage(BM_GETCHECK) == BST_CHECKED;
  }
  static bool Enabled(CWnd& dialog, UINT id) {
    return dialog.GetDlgItem(int(id))->IsWindowEnabled() != FALSE;
  }
  static void Click(CWnd& dialog, UINT id) { dialog.GetDlgItem(int(id))->SendMessage(BM_CLICK); }
  void Refused(CWnd& dialog, UINT id, const char* text) {
    SCOPED_TRACE(text);
    const size_t before = boxes_.Boxes().size();
    dialog.SetDlgItemText(int(id), text);
    Click(dialog, IDOK);
    ASSERT_EQ(boxes_.Boxes().size(), before + 1);
    EXPECT_EQ(boxes_.Boxes().back().text, "Please enter a number.");
    EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(int(id))->m_hWnd);
    EXPECT_TRUE(dialog.IsWindowVisible());
  }

  MHandle<MCadModel> model_;
};

TEST_F(LocationDialogsTest, ChooseResliceWithoutReslicesDisablesTheirList) {
  vx::implant::ResliceForImplantChoice choice;
  CDlgChooseResliceForImplant dialog(choice);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Choose Reslice for Implant");
    EXPECT_TRUE(Checked(dialog, CDlgChooseResliceForImplant::kNewWithAngle));
    EXPECT_EQ(std::stof(ItemText(&dialog, CDlgChooseResliceForImplant::kAngle)), 0.0f);
    int selected = -1;
    EXPECT_TRUE(Listed(dialog, CDlgChooseResliceForImplant::kReslices, selected).empty());
    EXPECT_FALSE(Enabled(dialog, CDlgChooseResliceForImplant::kReslices));
    EXPECT_EQ(Listed(dialog, CDlgChooseResliceForImplant::kPolylines, selected),
              std::vector<std::string>{"D1"});
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(Enabled(dialog, CDlgChooseResliceForImplant::kPolylines));
    vx::ui::testing::SavePicture(&dialog, "dialog_choose_reslice_for_implant");
    Click(dialog, CDlgChooseResliceForImplant::kExisting);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(model_), IDOK);
  EXPECT_EQ(choice.choice, vx::implant::kExistingReslice);
  EXPECT_EQ(choice.resliceIndex, -1) << "nothing to take the angle from";
  EXPECT_EQ(choice.polylineIndex, 0);
}

TEST_F(LocationDialogsTest, ChooseResliceTakesTheChosenReslicesAndTheAngle) {
  for (const char* name : {"R1", "R2"}) {
    MObjectRef reslice("IVReslice");
    IVReslice::From(reslice)->SetName(name);
    ASSERT_TRUE(model_.GetPtr()->AddObject(reslice));
  }
  vx::implant::ResliceForImplantChoice choice;
  CDlgChooseResliceForImplant dialog(choice);
  script_.Then([&](ModalRun&) {
    int selected = -1;
    EXPECT_EQ(Listed(dialog, CDlgChooseResliceForImplant::kReslices, selected),
              (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(Enabled(dialog, CDlgChooseResliceForImplant::kReslices));
    Refused(dialog, CDlgChooseResliceForImplant::kAngle, "abc");
    dialog.SetDlgItemText(int(CDlgChooseResliceForImplant::kAngle), "-25.5");
    static_cast<CComboBox*>(dialog.GetDlgItem(int(CDlgChooseResliceForImplant::kReslices)))
        ->SetCurSel(1);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalWith(model_), IDOK);
  EXPECT_EQ(choice.choice, vx::implant::kNewResliceWithAngle);
  EXPECT_EQ(choice.angle, -25.5f);
  EXPECT_EQ(choice.resliceIndex, 1);
  EXPECT_EQ(choice.polylineIndex, 0);
}

TEST_F(LocationDialogsTest, EditImplantLocationShowsTheTiltsAndKeepsTheTurn) {
  IVCylImplant implant;
  implant.p2[2] = -13.0f;
  implant.resliceAngle = 30.0f;
  implant.inReslice = true;
  ASSERT_TRUE(implant.SetOrientation(30.0f, 10.0f, 5.0f));
  vx::implant::ImplantLocation location;
  ASSERT_TRUE(location.PresetFrom(implant));
  CDlgEditImplantLocation dialog(location);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Edit Location Implant");
    EXPECT_NEAR(std::stof(ItemText(&dialog, CDlgEditImplantLocation::kInPlaneTilt)), 10.0f, 1e-3f);
    EXPECT_NEAR(std::stof(ItemText(&dialog, CDlgEditImplantLocation::kCrossTilt)), 5.0f, 1e-3f);
    EXPECT_EQ(std::stof(ItemText(&dialog, CDlgEditImplantLocation::kTurn)), 30.0f);
    EXPECT_FALSE(Enabled(dialog, CDlgEditImplantLocation::kTurn));
    EXPECT_TRUE(Enabled(dialog, CDlgEditImplantLocation::kInPlaneSpin));
    vx::ui::testing::SavePicture(&dialog, "dialog_edit_location_implant");
    Refused(dialog, CDlgEditImplantLocation::kCrossTilt, "five");
    dialog.SetDlgItemText(int(CDlgEditImplantLocation::kCrossTilt), "-5");
    Refused(dialog, CDlgEditImplantLocation::kInPlaneTilt, "");
    dialog.SetDlgItemText(int(CDlgEditImplantLocation::kInPlaneTilt), "20");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(location.inPlaneTilt, 20.0f);
  EXPECT_EQ(location.crossTilt, -5.0f);
  ASSERT_TRUE(location.ApplyTo(implant));
  float inPlane = 0.0f, cross = 0.0f;
  ASSERT_TRUE(implant.GetAnglesInReslice(inPlane, cross));
  EXPECT_NEAR(inPlane, 20.0f, 1e-3f);
  EXPECT_NEAR(cross, -5.0f, 1e-3f);
  EXPECT_EQ(implant.resliceAngle, 30.0f);
  EXPECT_LT(implant.p2[2], implant.p1[2]) << "still pointing down";
}

TEST_F(LocationDialogsTest, EditResliceLocationKeepsAFractionalTurnUntilTheSpinIsUsed) {
  vx::implant::ResliceLocation location;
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
    EXPECT_EQ(spin->GetPos(), 31);
    vx::ui::testing::SavePicture(&dialog, "dialog_edit_location_reslice");
    Refused(dialog, CDlgEditResliceLocation::kTurn, "north");
    dialog.SetDlgItemText(int(CDlgEditResliceLocation::kTurn), "30.5");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(location.turn, 30.5f);
}

}  // namespace
