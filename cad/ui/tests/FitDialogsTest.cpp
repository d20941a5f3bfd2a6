// The fit parameter dialogs over a polyline database, from the program's own layouts: the sets
// listed and preselected, the Remarks and proposals of the chosen set, the values OK refuses,
// and a picture of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/CImageCombo.h"
#include "cad/tests/PolylineSetFixture.h"
#include "cad/ui/CDlgCurveFitParameters.h"
#include "cad/ui/CDlgSelectPolylineSet.h"
#include "cad/ui/CDlgSurfaceFitParameters.h"
#include "foundation/MObjectRef.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "TestPaths.h"

namespace {

using fit_fixture::StoreCounts;
using fit_fixture::Uniform;
using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::UiTest;

class FitDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    for (UINT id : {CDlgSelectPolylineSet::kTemplate, CDlgCurveFitParameters::kTemplate,
                    CDlgSurfaceFitParameters::kTemplate}) {
      const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
      ASSERT_FALSE(layout.empty()) << id;
      resources.Add(RT_DIALOG, id, layout);
    }
    const vx::ui::ResourceFolder folder(VX_RESOURCES);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(folder.Find(RT_BITMAP, 201, data, size));
    resources.Add(RT_BITMAP, 201, std::string(reinterpret_cast<const char*>(data), size));
  }
  // Sets 0 (12 polylines of 40 points) and 2 (3 polylines, the shortest 12 points) hold
  // polylines, set 1 none; the current set is `current`.
  static MObjectRef Database(uint32_t current) {
    MObjectRef ref("MLayerdBaseGlobal");
    MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(ref.GetObject());
    StoreCounts(base, 0, Uniform(12, 40));
    StoreCounts(base, 2, {{12}, {30}, {20}});
    base.SetCurrentSet(current);
    return ref;
  }
  static CImageCombo* Combo(CWnd* dialog) {
    return static_cast<CImageCombo*>(dialog->GetDlgItem(1122));
  }
  static std::vector<uint32_t> Listed(CWnd* dialog) {
    std::vector<uint32_t> sets;
    for (int k = 0; k < Combo(dialog)->GetCount(); ++k) sets.push_back(Combo(dialog)->GetItemValue(k));
    return sets;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.Boxes()) texts.push_back(box.text);
    return texts;
  }
};

void Click(CWnd* dialog, UINT id) { dialog->GetDlgItem(int(id))->SendMessage(BM_CLICK); }

// Selects item `item` of the combo as the user does (the dialog hears CBN_SELCHANGE).
void Choose(CWnd* dialog, int item) {
  CWnd* combo = dialog->GetDlgItem(1122);
  static_cast<CImageCombo*>(combo)->SetCurSel(item);
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1122, CBN_SELCHANGE), LPARAM(combo->m_hWnd));
}

TEST_F(FitDialogsTest, SelectPolylineSetPreselectsTheCurrentSetAndRefusesAnEmptyList) {
  const MObjectRef database = Database(2);
  CDlgSelectPolylineSet dialog;
  dialog.SetDatabase(database);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Select Polyline-set");
    EXPECT_EQ(Listed(&dialog), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(Combo(&dialog)->GetCurSel(), 1);
    vx::ui::testing::SavePicture(&dialog, "dialog_select_polyline_set");
    Click(&dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetChosenSet(), 2);

  CDlgSelectPolylineSet empty;
  empty.SetDatabase(MObjectRef("MLayerdBaseGlobal"));
  script_.Then([&](ModalRun&) {
    EXPECT_TRUE(Listed(&empty).empty());
    Click(&empty, IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CDlgSelectPolylineSet::kNothingListed});
    Click(&empty, IDCANCEL);
  });
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
  EXPECT_EQ(empty.GetChosenSet(), CDlgSelectPolylineSet::kNoSet);
}

TEST_F(FitDialogsTest, CurveFitProposesFromTheShortestPolylineAndRefusesTooFewControlPoints) {
  const MObjectRef database = Database(2);
  CDlgCurveFitParameters dialog;
  dialog.SetDatabase(database);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Curve Fit Parameters");
    EXPECT_EQ(Combo(&dialog)->GetCurSel(), 1) << "the current set 2";
    EXPECT_EQ(ItemText(&dialog, CDlgCurveFitParameters::kRemarks), "Set OK.");
    EXPECT_EQ(ItemText(&dialog, CDlgCurveFitParameters::kOrder), "4");
    EXPECT_EQ(ItemText(&dialog, CDlgCurveFitParameters::kControlPoints), "5");
    int low = 0, high = 0;
    static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(CDlgCurveFitParameters::kControlPointsSpin))
        ->GetRange32(low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 10);
    vx::ui::testing::SavePicture(&dialog, "dialog_curve_fit_parameters");
    // Closed with order 4 needs 7 control points.
    dialog.SetDlgItemText(int(CDlgCurveFitParameters::kControlPoints), "6");
    Click(&dialog, IDOK);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text.rfind("The number of control points should at least be "
                                           "twice the order minus one",
                                           0),
              0u);
    EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(CDlgCurveFitParameters::kControlPoints)->m_hWnd);
    dialog.SetDlgItemText(int(CDlgCurveFitParameters::kControlPoints), "abc");
    Click(&dialog, IDOK);
    EXPECT_EQ(boxes_.Boxes().back().text, "Please enter an integer.");
    dialog.SetDlgItemText(int(CDlgCurveFitParameters::kControlPoints), "7");
    Click(&dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetChosenSet(), 2);
  EXPECT_EQ(dialog.GetParameters().controlPoints, 7);
  EXPECT_EQ(dialog.GetParameters().order, 4);
  EXPECT_EQ(dialog.GetParameters().closed, 1);
}

TEST_F(FitDialogsTest, CurveFitOnNothingListedIsRefused) {
  CDlgCurveFitParameters dialog;
  dialog.SetDatabase(MObjectRef("MLayerdBaseGlobal"));
  script_.Then([&](ModalRun&) {
    EXPECT_EQ(ItemText(&dialog, CDlgCurveFitParameters::kRemarks),
              CurveFitParameters::kRemarkTooFewPoints);
    Click(&dialog, IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Not enough measurement points. At least 5 "
                                                   "points required for each polyline"});
    Click(&dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetChosenSet(), -1);
}

TEST_F(FitDialogsTest, SurfaceFitFollowsTheChosenSet) {
  const MObjectRef database = Database(0);
  CDlgSurfaceFitParameters dialog;
  dialog.SetDatabase(database);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Surface Fit Parameters");
    EXPECT_EQ(Combo(&dialog)->GetCurSel(), 0);
    EXPECT_EQ(ItemText(&dialog, CDlgSurfaceFitParameters::kRemarks), "Set OK.");
    EXPECT_EQ(ItemText(&dialog, CDlgSurfaceFitParameters::kUOrder), "4");
    EXPECT_EQ(ItemText(&dialog, CDlgSurfaceFitParameters::kUControlPoints), "5");
    EXPECT_EQ(ItemText(&dialog, CDlgSurfaceFitParameters::kVOrder), "4");
    EXPECT_EQ(ItemText(&dialog, CDlgSurfaceFitParameters::kVControlPoints), "12");
    vx::ui::testing::SavePicture(&dialog, "dialog_surface_fit_parameters");
    Choose(&dialog, 1);  // set 2: its shortest polyline has 12 points, 3 polylines
    EXPECT_EQ(MLayerdBaseGlobal::From(database.GetObject())->GetCurrentSet(), 2u);
    EXPECT_EQ(ItemText(&dialog, CDlgSurfaceFitParameters::kUOrder), "2");
    EXPECT_EQ(ItemText(&dialog, CDlgSurfaceFitParameters::kVControlPoints), "5");
    // Closed in v with order 4 needs 7 control points: refused until v is open.
    Click(&dialog, IDOK);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text.rfind("The number of control points should at least be "
                                           "twice the order minus one, if the surface",
                                           0),
              0u);
    EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(CDlgSurfaceFitParameters::kVControlPoints)->m_hWnd);
    Click(&dialog, CDlgSurfaceFitParameters::kVClosed);
    Click(&dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetChosenSet(), 2);
  EXPECT_EQ(dialog.GetParameters().vClosed, 0);
  EXPECT_EQ(dialog.GetParameters().uClosed, 0);
}

}  // namespace
