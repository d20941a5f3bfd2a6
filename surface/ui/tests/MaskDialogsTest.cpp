// The mask dialogs (Create Polylines, Calculate 3D with its 3D Generation Parameters) and STL
// Properties, from the program's own layouts: run modally, answered by the modal scripts, the
// calls into the document recorded, the settings file read back, and a picture of each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/MMaskTable.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/CCheckListBox.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "surface/calculation/C3DQualitySettings.h"
#include "surface/calculation/IMaskCommands.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MaskTableFixture.h"
#include "surface/ui/CDlg3DGenerationParameters.h"
#include "surface/ui/CDlgCalculate3D.h"
#include "surface/ui/CDlgCreatePolylines.h"
#include "surface/ui/CDlgStlProperties.h"
#include "TestPaths.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;
using vx::ui::testing::UiTest;
using vx::ui::testing::WindowText;

// The document's side: every call recorded.
class RecordingDocument : public IMaskCommands {
 public:
  // Mask index and quality of each call, in call order, so the tests check the sequence as well as
  // the contents.
  std::vector<std::pair<uint16_t, uint8_t>> surfaces;
  std::vector<uint16_t> polylines;
  // Reports success, so the dialog goes on to the next checked mask and closes as it would after a
  // finished calculation.
  bool Calculate3D(uint16_t mask, uint8_t quality) override {
    surfaces.emplace_back(mask, quality);
    return true;
  }
  bool CalculatePolylinesForMask(uint16_t mask) override {
    polylines.push_back(mask);
    return true;
  }
};

using mask_fixture::FourMasks;

// FromHandlePermanent gives the C++ object attached to the window. GetDlgItem may return a
// temporary CWnd wrapper, and casting that to CCheckListBox would be invalid. The list has the id
// 1292 in both dialogs that use this helper.
CCheckListBox* ListIn(CWnd* dialog) {
  return static_cast<CCheckListBox*>(CWnd::FromHandlePermanent(
      dialog->GetDlgItem(1292)->m_hWnd));
}

// The check list as one comparable value. The item data holds the mask index, which differs from
// the item position once unused masks lie in between.
struct Listed {
  std::vector<std::string> names;
  std::vector<uintptr_t> masks;
  std::vector<int> checks;
  bool operator==(const Listed&) const = default;
};

Listed ListOf(CWnd* dialog) {
  Listed listed;
  CCheckListBox* list = ListIn(dialog);
  for (int k = 0; k < list->GetCount(); ++k) {
    listed.names.push_back(list->GetTextOf(k).GetString());
    listed.masks.push_back(list->GetItemData(k));
    listed.checks.push_back(list->GetCheck(k));
  }
  return listed;
}

// SendMessage returns after the button's handler has run, so a check on the next line already sees
// its effect, including any message box or nested dialog it opened.
void Click(CWnd* dialog, UINT id) { dialog->GetDlgItem(int(id))->SendMessage(BM_CLICK); }
bool Checked(CWnd* dialog, UINT id) {
  return dialog->IsDlgButtonChecked(int(id)) == BST_CHECKED;
}

// Fixture for the four dialogs. It registers their layouts and gives each test a new temporary
// folder for the settings file, so no test sees settings written by another.
class MaskDialogsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    for (UINT id : {CDlgCreatePolylines::kTemplate, CDlgCalculate3D::kTemplate,
                    CDlg3DGenerationParameters::kTemplate, CDlgStlProperties::kTemplate}) {
      const std::string layout = vx::ui::testing::DialogLayout(VX_RESOURCES, id);
      ASSERT_FALSE(layout.empty()) << id;
      vx::ui::testing::Resources().Add(RT_DIALOG, id, layout);
    }
    // A writable array, since mkdtemp replaces the six X in place with the name of the folder it
    // creates.
    char pattern[] = "/tmp/vx_mask_dialogs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set after mkdtemp has succeeded, so TearDown, which tests for an empty name, removes nothing
    // when the folder was not made or the test was skipped.
    folder_ = pattern;
    // Just the path: the file does not exist until a dialog or a test writes it, and one test
    // checks that Cancel leaves it missing.
    settings_ = folder_ + "/quorvand.ini";
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    UiTest::TearDown();
  }
  // Loads the level from the file into a new record, so the result shows what was written and not
  // what a dialog still holds in memory.
  C3DQualitySettings Read(uint32_t level) const {
    C3DQualitySettings record(level);
    record.Load(settings_.c_str());
    return record;
  }
  // The texts of the message boxes since the test began, oldest first.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.Boxes()) texts.push_back(box.text);
    return texts;
  }
  std::string folder_, settings_;
};

// Items 0, 1 and 2 stand for masks 1, 3 and 6, with the first and third checked. "Mask 7" is the
// default name of index 6, counted from one.
const Listed kThreeMasks = {{"Bone", "Skin", "Mask 7"}, {1, 3, 6}, {1, 0, 1}};

// Toggles items, presses a button and compares the masks the document was asked for. They arrive
// in list order, whatever the order in which the user checked them.
TEST_F(MaskDialogsTest, CreatePolylinesComputesTheCheckedMasksInOrder) {
  struct Case {
    const char* what;
    // Toggling items 1 and 2 checks mask 3 and clears mask 6; with mask 1 still checked, masks 1
    // and 3 are computed.
    std::vector<int> check;  // items checked by the user (toggled)
    int button;
    std::vector<uint16_t> computed;
  };
  const Case cases[] = {
      {"masks 3 and 1: 1 first", {1, 2}, IDOK, {1, 3}},
      {"the check marks alone", {}, IDOK, {1, 6}},
      {"Cancel computes nothing", {1, 2}, IDCANCEL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each case, so calls from an earlier case cannot count.
    RecordingDocument document;
    const MMaskTable masks = FourMasks();
    CDlgCreatePolylines dialog;
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.text, "Create Polylines");
      EXPECT_EQ(ListOf(&dialog), kThreeMasks);
      // Subtracting from 1 flips the state: 0 becomes 1 and 1 becomes 0.
      for (int item : c.check) ListIn(&dialog)->SetCheck(item, 1 - ListIn(&dialog)->GetCheck(item));
      Click(&dialog, UINT(c.button));
    });
    EXPECT_EQ(dialog.DoModalFor(document, masks), c.button);
    EXPECT_EQ(document.polylines, c.computed);
    // The first case checked mask 3 in the list, yet its flag in the table stays 0: the table
    // gives the opening state and gets nothing back.
    EXPECT_EQ(masks.GetMask(3)->GetCheckFlag(), 0) << "check marks are only read";
  }
}

// A table without masks in use gives an empty list, and OK then has nothing to compute: it warns
// and returns to the dialog.
TEST_F(MaskDialogsTest, CreatePolylinesWithNoMaskInUseWarnsAndStaysOpen) {
  RecordingDocument document;
  const MMaskTable none;
  CDlgCreatePolylines dialog;
  script_.Then([&](ModalRun&) {
    EXPECT_EQ(ListOf(&dialog), Listed{});
    Click(&dialog, IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select some masks first."});
    EXPECT_EQ(boxes_.Boxes().back().icon, uint32_t(MB_ICONEXCLAMATION));
    EXPECT_TRUE(dialog.IsWindowVisible()) << "still open";
    vx::ui::testing::SavePicture(&dialog, "dialog_create_polylines_empty");
    // After the refused OK the dialog is still running, so the script has to end it; DoModalFor
    // would not return otherwise.
    Click(&dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModalFor(document, none), IDCANCEL);
  EXPECT_TRUE(document.polylines.empty());
}

// Besides saving both pictures, this checks the drawn check marks by their pixels and the STL
// numbers by their rounding.
TEST_F(MaskDialogsTest, PicturesOfCreatePolylinesAndStlProperties) {
  RecordingDocument document;
  const MMaskTable masks = FourMasks();
  CDlgCreatePolylines polylines;
  script_.Then([&](ModalRun&) {
    CCheckListBox* list = ListIn(&polylines);
    // Paints what is pending, since the pixels are read from the screen right afterwards.
    list->UpdateWindow();
    vx::ui::testing::SavePicture(&polylines, "dialog_create_polylines");
    // The first item's box is ticked, the second's is not.
    const int h = list->GetItemHeight();
    const COLORREF text = vx::platform::GetSysColor(COLOR_WINDOWTEXT);
    auto ticked = [&](int item) {
      // The check box is 13 pixels high and centred in its row. With a row height of 17, item 1
      // starts at 17 and its box at 17 + 2 = 19.
      const int top = item * h + (h - 13) / 2;
      // Scans from two pixels below the box's top edge to two above its bottom edge, so the tick
      // is found and the horizontal lines of the frame are not.
      for (int x = 5; x < 14; ++x)
        for (int y = top + 2; y < top + 11; ++y)
          if (vx::ui::testing::ScreenPixel(list, x, y) == text) return true;
      return false;
    };
    EXPECT_TRUE(ticked(0));
    EXPECT_FALSE(ticked(1));
    Click(&polylines, IDCANCEL);
  });
  EXPECT_EQ(polylines.DoModalFor(document, masks), IDCANCEL);

  // The float format is shared by the whole process. A setting unlike the dialog's two decimals
  // shows both that the dialog uses its own and that it puts this one back.
  MString::SetDefaultFormat(MString::kFloatFormat, "%.4f");
  MTriangleMesh mesh;
  // The mesh counts 10000 units to the millimetre. The box is centred, so x runs from -86728 to
  // 86728; the shift by -36728 makes that -123456 to 50000, shown as -12.35 and 5.00.
  ASSERT_TRUE(mesh.MakeBox(173456, 20000, 40000));
  ASSERT_TRUE(mesh.Translate(-36728, 0, 0));
  CDlgStlProperties stl;
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "STL Properties");
    EXPECT_EQ(ItemText(&stl, CDlgStlProperties::kName), "skull.stl");
    EXPECT_EQ(ItemText(&stl, CDlgStlProperties::kTriangles), "12");
    // The three minima come first, then the three maxima, in the order x, y, z. A box has 6 faces
    // of 2 triangles, hence the 12 above.
    const char* box[6] = {"-12.35", "-1.00", "-2.00", "5.00", "1.00", "2.00"};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ItemText(&stl, CDlgStlProperties::kBox[k]), box[k]);
    vx::ui::testing::SavePicture(&stl, "dialog_stl_properties");
    Click(&stl, IDOK);
  });
  EXPECT_EQ(stl.DoModalFor(mesh, "skull.stl"), IDOK);
  EXPECT_STREQ(MString(0.5f).c_str(), "0.5000") << "the float format restored";
  // Sets the shared format to "%f" for the tests that follow in the same process.
  MString::SetDefaultFormat(MString::kFloatFormat, "%f");
}

// Opening the dialog clears the saved reduction of each level. The Filtered box then sets it for
// the level selected, and OK calculates the checked masks at that level.
TEST_F(MaskDialogsTest, Calculate3DOpensUnfilteredAndCalculatesTheCheckedMasks) {
  // Every level saved with reduction on.
  for (uint32_t level = 0; level < 3; ++level) {
    C3DQualitySettings record(level);
    record.SetReduction(true);
    ASSERT_TRUE(record.SaveLevel(settings_.c_str()));
  }
  RecordingDocument document;
  const MMaskTable masks = FourMasks();
  CDlgCalculate3D dialog;
  dialog.SetSettingsFile(settings_.c_str());
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Calculate 3D");
    EXPECT_EQ(ListOf(&dialog), kThreeMasks);
    EXPECT_TRUE(Checked(&dialog, CDlgCalculate3D::kLow));
    EXPECT_FALSE(Checked(&dialog, CDlgCalculate3D::kFiltered));
    // Read from the file while the dialog is still open, so the flags were written on opening and
    // not by OK.
    for (uint32_t level = 0; level < 3; ++level)
      EXPECT_FALSE(Read(level).GetReduction()) << "written FALSE at opening";
    // The level is selected before Filtered is clicked, because the box acts on the level selected
    // at that moment: Medium ends up with reduction while Low stays without.
    Click(&dialog, CDlgCalculate3D::kMedium);
    Click(&dialog, CDlgCalculate3D::kFiltered);
    // Item 2 is already checked; SetCheck sets a state and does not toggle, so mask 6 is still
    // calculated.
    ListIn(&dialog)->SetCheck(2, 1);
    ListIn(&dialog)->UpdateWindow();
    vx::ui::testing::SavePicture(&dialog, "dialog_calculate_3d");
    EXPECT_EQ(ItemText(&dialog, CDlgCalculate3D::kOptions), "&Options...");
    Click(&dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModalFor(document, masks), IDOK);
  // Masks 1 and 6, each with quality 1, the number of the Medium level.
  EXPECT_EQ(document.surfaces, (std::vector<std::pair<uint16_t, uint8_t>>{{1, 1}, {6, 1}}));
  EXPECT_TRUE(Read(C3DQualitySettings::kMedium).GetReduction());
  EXPECT_FALSE(Read(C3DQualitySettings::kLow).GetReduction());
}

TEST_F(MaskDialogsTest, Calculate3DWithNothingCheckedWarnsAndStaysOpen) {
  RecordingDocument document;
  const MMaskTable masks = FourMasks();
  CDlgCalculate3D dialog;
  dialog.SetSettingsFile(settings_.c_str());
  script_.Then([&](ModalRun&) {
    // Items 0 and 2 are the two checked on opening, so clearing them leaves nothing selected.
    ListIn(&dialog)->SetCheck(0, 0);
    ListIn(&dialog)->SetCheck(2, 0);
    Click(&dialog, IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please select some masks first."});
    Click(&dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModalFor(document, masks), IDCANCEL);
  EXPECT_TRUE(document.surfaces.empty());
}

// Follows a level from the options dialog back into Calculate 3D: High with reduction is taken
// over, reduction is switched off again, and the file has to hold the last state.
TEST_F(MaskDialogsTest, HighChosenInOptionsIsSelectedWithItsReduction) {
  RecordingDocument document;
  const MMaskTable masks = FourMasks();
  CDlgCalculate3D dialog;
  dialog.SetSettingsFile(settings_.c_str());
  script_.Then([&](ModalRun&) {
    // Opens the nested dialog, which takes the second script queued below. The click returns after
    // that dialog has closed, so the next lines see the level chosen in it.
    Click(&dialog, CDlgCalculate3D::kOptions);
    EXPECT_TRUE(Checked(&dialog, CDlgCalculate3D::kHigh));
    EXPECT_FALSE(Checked(&dialog, CDlgCalculate3D::kLow));
    EXPECT_TRUE(Checked(&dialog, CDlgCalculate3D::kFiltered)) << "High's reduction";
    Click(&dialog, CDlgCalculate3D::kFiltered);  // High's flag off again
    Click(&dialog, IDOK);
  });
  // Scripts are taken in the order in which they are queued, one per modal dialog: the first
  // belongs to Calculate 3D, this one to the options opened from it.
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "3D Generation Parameters");
    auto* options = static_cast<CDialog*>(run.window);
    EXPECT_TRUE(Checked(options, CDlg3DGenerationParameters::kLow)) << "the selected level";
    // High is selected before the edits, since reduction and resolution belong to the level that
    // is showing.
    Click(options, CDlg3DGenerationParameters::kHigh);
    Click(options, CDlg3DGenerationParameters::kReduction);
    options->SetDlgItemText(int(CDlg3DGenerationParameters::kXyResolution), "4");
    Click(options, IDOK);
  });
  EXPECT_EQ(dialog.DoModalFor(document, masks), IDOK);
  EXPECT_EQ(dialog.GetLevel(), C3DQualitySettings::kHigh);
  EXPECT_EQ(document.surfaces, (std::vector<std::pair<uint16_t, uint8_t>>{{1, 2}, {6, 2}}));
  const C3DQualitySettings high = Read(C3DQualitySettings::kHigh);
  EXPECT_FALSE(high.GetReduction());
  // The resolution typed in the options survives the later click on Filtered, so that click
  // changes the reduction flag and leaves the level's other values alone.
  EXPECT_EQ(high.GetXyResolution(), 4);
}

// A wrong entry blocks both ways out of it that would store the value, changing the level and
// pressing OK, while Cancel still closes the dialog.
TEST_F(MaskDialogsTest, GenerationParametersRefuseValuesOutOfRangeAndKeepTheLevel) {
  struct Case {
    UINT edit;
    const char* typed;
    // For iterations and buffer size the expected text stops before the upper bound, so the test
    // does not depend on those limits.
    const char* prompt;  // the start of the message
  };
  const Case cases[] = {
      {CDlg3DGenerationParameters::kXyResolution, "0", "Please enter an integer between 1 and 100"},
      {CDlg3DGenerationParameters::kZResolution, "101", "Please enter an integer between 1 and 100"},
      {CDlg3DGenerationParameters::kAngle, "181", "Please enter an integer between 1 and 180"},
      {CDlg3DGenerationParameters::kIterations, "0", "Please enter an integer between 1 and"},
      {CDlg3DGenerationParameters::kBufferSize, "-3", "Please enter an integer between 1 and"},
      {CDlg3DGenerationParameters::kTolerance, "0", "Please enter a tolerance greater than 0."},
      {CDlg3DGenerationParameters::kTolerance, "nan", "Please enter a number."},
      {CDlg3DGenerationParameters::kXyResolution, "abc", "Please enter an integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CDlg3DGenerationParameters dialog;
    dialog.SetSettingsFile(settings_.c_str());
    script_.Then([&](ModalRun&) {
      dialog.SetDlgItemText(int(c.edit), c.typed);
      // The recorded boxes add up over the loop, so each case counts from where the previous one
      // ended.
      const size_t before = boxes_.Boxes().size();
      Click(&dialog, CDlg3DGenerationParameters::kHigh);
      EXPECT_TRUE(Checked(&dialog, CDlg3DGenerationParameters::kLow)) << "the level stays";
      EXPECT_FALSE(Checked(&dialog, CDlg3DGenerationParameters::kHigh));
      Click(&dialog, IDOK);
      ASSERT_EQ(boxes_.Boxes().size(), before + 2) << "the level change and OK are refused";
      // rfind with start position 0 can match at the very beginning alone, which makes it a prefix
      // test.
      for (size_t k = before; k < before + 2; ++k)
        EXPECT_EQ(boxes_.Boxes()[k].text.rfind(c.prompt, 0), 0u) << boxes_.Boxes()[k].text;
      Click(&dialog, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The folder is shared by the cases, so this also shows that none of the earlier ones wrote
    // the file.
    EXPECT_FALSE(std::filesystem::exists(settings_)) << "Cancel writes nothing";
  }
}

// Each level keeps its own values while the user moves between levels, and OK writes the edited
// ones to the file. The reduction edits are enabled according to the level showing.
TEST_F(MaskDialogsTest, GenerationParametersStoreEachLevelAndEnableTheReductionEdits) {
  CDlg3DGenerationParameters dialog;
  dialog.SetSettingsFile(settings_.c_str());
  // Set before DoModal, which decides the level shown on opening.
  dialog.SetLevel(C3DQualitySettings::kMedium);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "3D Generation Parameters");
    EXPECT_TRUE(Checked(&dialog, CDlg3DGenerationParameters::kMedium));
    EXPECT_EQ(ItemText(&dialog, CDlg3DGenerationParameters::kXyResolution), "2");
    EXPECT_EQ(ItemText(&dialog, CDlg3DGenerationParameters::kTolerance), "0.666667");
    auto enabled = [&](UINT id) { return dialog.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; };
    // These four edits matter just with reduction on, so they start disabled; the resolution edits
    // do not depend on it.
    for (UINT id : {CDlg3DGenerationParameters::kTolerance, CDlg3DGenerationParameters::kIterations,
                    CDlg3DGenerationParameters::kAngle, CDlg3DGenerationParameters::kBufferSize})
      EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(CDlg3DGenerationParameters::kXyResolution));
    Click(&dialog, CDlg3DGenerationParameters::kReduction);
    EXPECT_TRUE(enabled(CDlg3DGenerationParameters::kAngle));
    dialog.SetDlgItemText(int(CDlg3DGenerationParameters::kAngle), "90");
    vx::ui::testing::SavePicture(&dialog, "dialog_3d_generation_parameters");
    // Switching first takes Medium's edits into its record and then shows Low, whose reduction is
    // off, so the edits are disabled again.
    Click(&dialog, CDlg3DGenerationParameters::kLow);
    EXPECT_EQ(ItemText(&dialog, CDlg3DGenerationParameters::kXyResolution), "3");
    EXPECT_FALSE(enabled(CDlg3DGenerationParameters::kAngle)) << "Low's reduction is off";
    dialog.SetDlgItemText(int(CDlg3DGenerationParameters::kZResolution), "2");
    // Going back stores Low's new Z resolution in the same way and shows Medium's record, where
    // the typed 90 has to reappear.
    Click(&dialog, CDlg3DGenerationParameters::kMedium);
    EXPECT_EQ(ItemText(&dialog, CDlg3DGenerationParameters::kAngle), "90") << "kept for Medium";
    Click(&dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetLevel(), C3DQualitySettings::kMedium);
  const C3DQualitySettings medium = Read(C3DQualitySettings::kMedium);
  EXPECT_TRUE(medium.GetReduction());
  EXPECT_EQ(medium.GetAngle(), 90);
  // Low was not showing when OK was pressed, yet its change is in the file: OK saves more than the
  // current level.
  EXPECT_EQ(Read(C3DQualitySettings::kLow).GetZResolution(), 2);
  // High was not visited and still reads 1, so the edits of the other levels did not leak into it.
  EXPECT_EQ(Read(C3DQualitySettings::kHigh).GetXyResolution(), 1);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
