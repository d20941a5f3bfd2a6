// The label's window side: its popup menu through the program's registry, and its "Label
// Properties" dialog from the program's own layout, preset from a label and applied to it on
// OK, unchanged on Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "foundation/MObjectRef.h"
#include "imaging/MMaskTable.h"
#include "objects/tests/RecordingEngine.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "surface/labels/MLabelFont.h"
#include "surface/objects/IVLabel.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSrf.h"
#include "surface/tests/LabelFixtures.h"
#include "surface/ui/CDlgLabelProperties.h"
#include "surface/ui/LabelUi.h"
#include "surface/ui/SurfaceObjectUi.h"

namespace {

using label_fixtures::FontBesideProgram;
using vx::ui::ModalRun;
using vx::ui::testing::UiTest;

// Fixture holding one placed label, a mask table with three masks in use and the font the label is
// built from. The font file, the drawing parameters and the mask table of LabelEntry are shared
// beyond a single test, so SetUp sets them each time, and TearDown puts back the font and detaches
// the table. Tests reach the label's window side through the global registry, as the program does.
class LabelUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    const std::string layout =
        vx::ui::testing::DialogLayout(VX_RESOURCES, CDlgLabelProperties::kTemplate);
    ASSERT_FALSE(layout.empty());
    vx::ui::testing::Resources().Add(RT_DIALOG, CDlgLabelProperties::kTemplate, layout);
    // Registered at start-up; a second registration keeps the entry.
    ASSERT_TRUE(RegisterSurfaceObjectUi(ObjectUiRegistry::Global()));
    // The font has to be in place before the label is placed below, since the label's text mesh is
    // built from its glyphs.
    ASSERT_TRUE(font_.IsReady());
    ASSERT_TRUE(IVLabel::SetFontFile(font_.Name()));
    IVLabel::SetDrawParams(200, 100, 50, 0, 0.5f, 0);
    // "aa" 4 mm high, 2 mm thick, of mask 3, from (10, 20, 5).
    label_ = IVLabel::From(object_);
    ASSERT_TRUE(label_->SetMask(3));
    ASSERT_TRUE(label_fixtures::PlaceCubeLabel(*label_));
    // The dialog lists the masks in use in index order, so masks 0, 3 and 7 become items 0, 1 and
    // 2. The tests below select by these positions.
    for (uint16_t i : {0, 3, 7}) masks_.UseMask(i);
    masks_.GetMask(3)->SetName("Bone");
    // The shared entry keeps a pointer to this fixture's table.
    LabelEntry().SetMaskTable(&masks_);
  }
  void TearDown() override {
    // The entry outlives the fixture, so the pointer has to go before masks_ is destroyed;
    // otherwise the next dialog would read a dead table.
    LabelEntry().SetMaskTable(nullptr);
    // A freshly built MLabelFont carries the default font file, which undoes the change of SetUp
    // and of the test that names a font that does not exist.
    IVLabel::SetFontFile(MLabelFont().fontFile);
    UiTest::TearDown();
  }

  // The texts of a list and its selection.
  static std::vector<std::string> Entries(CWnd& dialog, UINT id, int& selected) {
    auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(int(id)));
    selected = list->GetCurSel();
    return vx::ui::testing::ComboTexts(*list);
  }
  static bool Checked(CWnd& dialog, UINT id) {
    return dialog.GetDlgItem(int(id))->SendMessage(BM_GETCHECK) == BST_CHECKED;
  }

  FontBesideProgram font_{label_fixtures::CubeGlyphFont()};
  MObjectRef object_{"IVLabel"};
  IVLabel* label_ = nullptr;
  MMaskTable masks_;
  RecordingEngine engine_;
};

// The menu entries depend on the record of the hit: without one the label adds nothing and the
// call returns false, with one it adds two entries and returns true.
TEST_F(LabelUiTest, AHitLabelOffersDeleteAndProperties) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // Stands for the record that a hit on the label would deliver; the label creates the kind that
  // belongs to it.
  MObjectRef record = label_->CreatePar();
  EXPECT_FALSE(ObjectUiRegistry::Global().AppendPopupMenu(*label_, nullptr, menu, 0));
  EXPECT_EQ(menu.GetMenuItemCount(), 0u);
  ASSERT_TRUE(ObjectUiRegistry::Global().AppendPopupMenu(*label_, IVPar::From(record.GetObject()),
                                                         menu, IVLabel::kKeepZ));
  ASSERT_EQ(menu.GetMenuItemCount(), 2u);
  // The ids are written as numbers, so a shift in the command ids shows up here. The texts are
  // then fetched by command id, which ties each text to its id and not just to its position.
  const std::pair<UINT, const char*> expected[] = {{16385, "&Delete"}, {16386, "&Properties"}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(menu.GetMenuItemID(i), expected[i].first);
    CString text;
    menu.GetMenuString(expected[i].first, text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), expected[i].second);
  }
  menu.DestroyMenu();
  // The mesh objects have no entry of their own.
  EXPECT_EQ(ObjectUiRegistry::Global().Find(&IVSrf::classIVSrf), nullptr);
  EXPECT_EQ(ObjectUiRegistry::Global().Find(&IVSTLLink::classIVSTLLink), nullptr);
}

// Opens the dialog through the registry, checks that each control shows the label's present state,
// changes everything but the size, and checks the label after OK.
TEST_F(LabelUiTest, ThePresetDialogAndTheLabelChangedOnOK) {
  // Copied beforehand because OK changes the label in place; the copy is compared with the new
  // centre at the end.
  const float centre[2] = {label_->centre[0], label_->centre[1]};
  script_.Then([&](ModalRun& run) {
    CWnd& dialog = *run.window;
    EXPECT_EQ(run.text, "Label Properties");
    EXPECT_EQ(vx::ui::testing::ItemText(&dialog, CDlgLabelProperties::kText), "aa");
    int selected = -1;
    EXPECT_EQ(Entries(dialog, CDlgLabelProperties::kMask, selected),
              (std::vector<std::string>{"Green", "Bone", "Army Green"}));
    EXPECT_EQ(selected, 1);
    const std::vector<std::string> sizes = Entries(dialog, CDlgLabelProperties::kSize, selected);
    // Half millimetre steps from 1.0 to 10.0 give 9 / 0.5 + 1 = 19 entries; 4.0, the label's size,
    // is entry 6.
    ASSERT_EQ(sizes.size(), 19u);
    EXPECT_EQ(sizes.front(), "1.0");
    EXPECT_EQ(sizes.back(), "10.0");
    EXPECT_EQ(sizes[size_t(selected)], "4.0");
    const std::vector<std::string> depths = Entries(dialog, CDlgLabelProperties::kDepth, selected);
    // Whole millimetres up to 15.0 give 15 entries, so the entry at position n reads n + 1.
    ASSERT_EQ(depths.size(), 15u);
    EXPECT_EQ(depths.back(), "15.0");
    EXPECT_EQ(depths[size_t(selected)], "2.0");
    EXPECT_TRUE(Checked(dialog, CDlgLabelProperties::kHorizontal));
    EXPECT_FALSE(Checked(dialog, CDlgLabelProperties::kVertical));
    EXPECT_TRUE(Checked(dialog, CDlgLabelProperties::kFromTop));
    EXPECT_FALSE(Checked(dialog, CDlgLabelProperties::kFromBottom));

    // The text (selected on opening) shows at the edit's start on its light ground, which the
    // rest of the edit keeps.
    CWnd* edit = dialog.GetDlgItem(CDlgLabelProperties::kText);
    CRect client;
    edit->GetClientRect(&client);
    // The ground colour is sampled 20 pixels from the right edge at mid height, where the short
    // text does not reach.
    const COLORREF ground =
        vx::ui::testing::ScreenPixel(edit, client.right - 20, client.bottom / 2);
    // White would sum to 765, so more than 600 means a light ground without fixing the exact
    // colour.
    EXPECT_GT(GetRValue(ground) + GetGValue(ground) + GetBValue(ground), 600);
    // Counts the pixels that differ from the ground along the middle row of the first 40 columns.
    // The text or its selection mark has to show there, whatever the exact glyph shapes.
    int marked = 0;
    for (int x = 0; x < 40; ++x)
      marked += vx::ui::testing::ScreenPixel(edit, x, client.bottom / 2) != ground;
    EXPECT_GT(marked, 5);
    // A second sample further left shows that the selection mark ends with the text and does not
    // run across the edit.
    EXPECT_EQ(vx::ui::testing::ScreenPixel(edit, client.right - 60, client.bottom / 2), ground);
    vx::ui::testing::SavePicture(&dialog, "dialog_label_properties");

    // Vertical, seen from the bottom, 3 mm deep, "aaa", mask 7.
    dialog.SetDlgItemText(CDlgLabelProperties::kText, "aaa");
    dialog.GetDlgItem(CDlgLabelProperties::kVertical)->SendMessage(BM_CLICK);
    dialog.GetDlgItem(CDlgLabelProperties::kFromBottom)->SendMessage(BM_CLICK);
    // Position 2 is the entry 3.0, checked below as depth 3.0f.
    static_cast<CComboBox*>(dialog.GetDlgItem(CDlgLabelProperties::kDepth))->SetCurSel(2);
    // Position 2 is mask 7, the third mask in use.
    static_cast<CComboBox*>(dialog.GetDlgItem(CDlgLabelProperties::kMask))->SetCurSel(2);
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  // The call opens the dialog, which runs the script queued above, and returns after the dialog
  // has closed. True means that the label was changed.
  EXPECT_TRUE(ObjectUiRegistry::Global().EditProperties(*label_, engine_, nullptr));
  EXPECT_STREQ(label_->GetText().c_str(), "aaa");
  EXPECT_EQ(label_->GetMask(), 7);
  EXPECT_EQ(label_->depth, 3.0f);
  EXPECT_EQ(label_->size, 4.0f);
  EXPECT_EQ(label_->viewFromTop, 0);
  // A vertical label runs along y, so its start and end share the same x.
  EXPECT_EQ(label_->end[0], label_->start[0]);
  // Each glyph of the fixture's font is a cube of 12 triangles, so three letters give 36.
  EXPECT_EQ(label_->GetTextMesh().GetMesh().TriangleCount(), 36);
  // The label turns and grows about its centre: start and end move, the centre stays within a
  // hundredth of a millimetre.
  EXPECT_NEAR(label_->centre[0], centre[0], 1e-2f);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Text and direction are both changed before Cancel, so a dialog that wrote to the label while
// editing would be caught by the values checked afterwards.
TEST_F(LabelUiTest, CancelLeavesTheLabel) {
  script_.Then([&](ModalRun& run) {
    CWnd& dialog = *run.window;
    dialog.SetDlgItemText(CDlgLabelProperties::kText, "zz");
    dialog.GetDlgItem(CDlgLabelProperties::kVertical)->SendMessage(BM_CLICK);
    dialog.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(*label_, engine_, nullptr));
  EXPECT_STREQ(label_->GetText().c_str(), "aa");
  EXPECT_EQ(label_->GetMask(), 3);
  // The start point from SetUp; turning the label to vertical would have moved it.
  EXPECT_EQ(label_->start[0], 10.0f);
  EXPECT_EQ(label_->start[1], 20.0f);
  EXPECT_EQ(label_->viewFromTop, 1);
}

// OK with a font that cannot be loaded: the call returns false, a message box names the text, and
// the label keeps its mask and its mesh.
TEST_F(LabelUiTest, ALabelWhoseTextCannotBeBuiltSaysSo) {
  // Changed after SetUp has built the label, so there is an earlier mesh whose survival can be
  // checked.
  ASSERT_TRUE(IVLabel::SetFontFile("no_such_font.fnx"));
  // Without a mask table nothing is listed and the mask stays.
  LabelEntry().SetMaskTable(nullptr);
  script_.Then([&](ModalRun& run) {
    int selected = 0;
    EXPECT_TRUE(Entries(*run.window, CDlgLabelProperties::kMask, selected).empty());
    run.window->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(*label_, engine_, nullptr));
  EXPECT_EQ(label_->GetMask(), 3);
  // Two cubes of 12 triangles: the mesh of "aa" built in SetUp is still there after the failed
  // rebuild.
  EXPECT_EQ(label_->GetTextMesh().GetMesh().TriangleCount(), 24);
  ASSERT_FALSE(boxes_.Boxes().empty());
  // The text is searched for together with its quotes, so the message has to quote the label's
  // text; the wording around it is left open.
  EXPECT_NE(boxes_.Boxes().back().text.find("\"aa\""), std::string::npos);
}

}  // namespace
