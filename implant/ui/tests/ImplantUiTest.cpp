// The window sides of the implant and the dental polyline: their popup menus through the
// program's registry; the "Implant properties" dialog from the program's own layout, preset
// from an implant, following the system and type chosen, and applied on OK; the polyline's
// settings dialog; Cancel and an inactive object leave them; the popup commands that need a
// window (Export, Reformat, Delete Reformat) run here rather than in the objects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/tests/ScratchDirectory.h"
#include "implant/IVCylImplant.h"
#include "implant/IVDentalPolyline.h"
#include "implant/IVReslice.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "implant/ui/CDlgImplantProperties.h"
#include "implant/ui/ImplantObjectUi.h"
#include "implant/ui/tests/DialogChecks.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "objects/tests/RecordingHints.h"
#include "objects/ui/ObjectUiRegistry.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CMenu.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using dialog_checks::Checked;
using dialog_checks::Click;
using dialog_checks::Entries;
using dialog_checks::Selected;
using vx::ui::ModalRun;
using vx::ui::testing::UiTest;

// Holds one implant, an engine and a document that records the hints sent through it. A modal call
// returns only once its dialog is closed, so a test queues what is to happen in the dialog with
// script_.Then before it makes the call; the checks inside such a step run while the dialog is
// open.
class ImplantUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip in the base SetUp returns from that function only, so this one has to stop by itself
    // before it needs a window.
    if (IsSkipped()) return;
    dialog_checks::AddLayouts(
        {CDlgImplantProperties::kTemplate, CDlgDentalPolylineProperties::kTemplate});
    // Registered at start-up; a second registration keeps the entry.
    ASSERT_TRUE(RegisterImplantObjectUi(ObjectUiRegistry::Global()));
    implant_ = IVCylImplant::From(object_);
    // Gives the direction only: the length stays 13, as the cancel test finds, although p2 now
    // lies at -20. The tests on the tip's direction rely on this start.
    implant_->p2[2] = -20.0f;  // pointing down
    implant_->RebuildMesh();
    // Hints sent from the engine end up in hints_, where the tests count them.
    engine_.SetDocument(&hints_);
  }

  // Selects entry `item` of the type list as the user does (the dialog hears CBN_SELCHANGE).
  static void ChooseType(CWnd& dialog, int item) {
    CWnd* list = dialog.GetDlgItem(int(CDlgImplantProperties::kTypes));
    static_cast<CComboBox*>(list)->SetCurSel(item);
    // SetCurSel sends no notification of its own, so the message that a user's choice would cause
    // is sent by hand. Without it the dialog would keep the lengths of the previous type.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgImplantProperties::kTypes, CBN_SELCHANGE),
                       LPARAM(list->m_hWnd));
  }

  MObjectRef object_{"IVCylImplant"};
  // Points into the object that object_ holds; set in SetUp, so it is null until then.
  IVCylImplant* implant_ = nullptr;
  RecordingEngine engine_;
  hint_testing::RecordingDocument hints_;
};

TEST_F(ImplantUiTest, AHitImplantOffersItsEntriesWithTheirChecks) {
  // The same record goes to the menu and to IsPopupChecked below, so both judge the check marks
  // from the same state.
  MObjectRef record = implant_->CreatePar();
  IVPar* par = IVPar::From(record.GetObject());
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // Part 0 must leave the menu empty as well as return false, since the same menu is filled by the
  // next call and its entries are counted.
  EXPECT_FALSE(ObjectUiRegistry::Global().AppendPopupMenu(*implant_, par, menu, 0));
  EXPECT_EQ(menu.GetMenuItemCount(), 0u);
  // Makes "&Visible" differ from "&Active", so that a mix-up of the two check marks would show.
  implant_->visible = false;
  ASSERT_TRUE(ObjectUiRegistry::Global().AppendPopupMenu(*implant_, par, menu,
                                                         IVCylImplant::kPartAxis));
  // The order is part of what is checked, and it does not follow the command numbers: 16388 comes
  // last, after 16392.
  const std::vector<std::pair<UINT, std::string>> expected = {
      {16385, "&Delete"}, {16386, "&Properties"}, {16387, "&Shade"},
      {16391, "&Active"}, {16392, "&Visible"},    {16388, "&Export"}};
  ASSERT_EQ(menu.GetMenuItemCount(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(menu.GetMenuItemID(int(i)), expected[i].first);
    CString text;
    menu.GetMenuString(expected[i].first, text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), expected[i].second);
    const bool checked = (menu.GetMenuState(expected[i].first, MF_BYCOMMAND) & MF_CHECKED) != 0;
    // Compares with the implant's own answer, which alone would miss an error shared by both; the
    // two fixed expectations after the loop cover that for active and visible.
    EXPECT_EQ(checked, implant_->IsPopupChecked(expected[i].first, par)) << expected[i].second;
  }
  EXPECT_TRUE(menu.GetMenuState(16391, MF_BYCOMMAND) & MF_CHECKED) << "active";
  EXPECT_FALSE(menu.GetMenuState(16392, MF_BYCOMMAND) & MF_CHECKED) << "hidden";
  menu.DestroyMenu();
}

// Two dialog runs on the same implant: the first changes just the length, the second goes through
// three systems. The second depends on the 7 mm that the first one left.
TEST_F(ImplantUiTest, ANewImplantOpensOnItsTypeAndTakesTheChoiceOnOK) {
  script_.Then([&](ModalRun& run) {
    CWnd& dialog = *run.window;
    EXPECT_EQ(run.text, "Implant properties");
    // Button 1118 stands for system 0, the one a new implant has.
    EXPECT_TRUE(Checked(dialog, 1118));
    int selected = -1;
    const std::vector<std::string> types =
        Entries(dialog, CDlgImplantProperties::kTypes, selected);
    ASSERT_EQ(types.size(), 8u);
    EXPECT_EQ(types.front(), "3.30 (MKII)");
    EXPECT_EQ(types[size_t(selected)], "3.75 (Standard)");
    EXPECT_EQ(Entries(dialog, CDlgImplantProperties::kLengths, selected),
              (std::vector<std::string>{"7", "8.5", "10", "13", "15", "18", "20"}));
    // Entry 3 counted from 0 is "13", the length of a new implant.
    EXPECT_EQ(selected, 3);
    EXPECT_FALSE(dialog.GetDlgItem(int(CDlgImplantProperties::kTypeBox))->IsWindowEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(1004)->IsWindowEnabled());
    vx::ui::testing::SavePicture(&dialog, "dialog_implant_properties");

    // 7 mm of "3.75 (Standard)".
    static_cast<CComboBox*>(dialog.GetDlgItem(int(CDlgImplantProperties::kLengths)))->SetCurSel(0);
    // The length list needs no notification, unlike the type list: its selection is read when OK
    // is pressed.
    Click(dialog, IDOK);
  });
  ASSERT_TRUE(ObjectUiRegistry::Global().EditProperties(*implant_, engine_, nullptr));
  EXPECT_FLOAT_EQ(implant_->length, 7.0f);
  EXPECT_EQ(implant_->type, 0);
  // Together with the next check this shows that OK sent exactly one hint and that it was the
  // change of the object.
  EXPECT_EQ(hints_.hints.size(), 1u);
  EXPECT_EQ(hints_.OfCode(MUpdateInfo::kObjectChanged).size(), 1u);

  script_.Then([&](ModalRun& run) {
    CWnd& dialog = *run.window;
    // The preset follows the implant as it is now, not the 13 mm it began with.
    EXPECT_EQ(Selected(dialog, CDlgImplantProperties::kLengths), "7");
    ChooseType(dialog, 0);  // "3.30 (MKII)": no 7 mm, the third length
    // The old length cannot be kept, so the list falls back to a default entry; the 13 seen here
    // comes from the new type, not from the implant.
    EXPECT_EQ(Selected(dialog, CDlgImplantProperties::kLengths), "13");
    Click(dialog, 1120);  // IMZ: "3.30 (MKII)" is none of its types, its default "3.3"
    EXPECT_TRUE(Checked(dialog, 1120));
    EXPECT_FALSE(Checked(dialog, 1118));
    EXPECT_EQ(Selected(dialog, CDlgImplantProperties::kTypes), "3.3");
    // The length does not move this time, although system and type both changed.
    EXPECT_EQ(Selected(dialog, CDlgImplantProperties::kLengths), "13");
    Click(dialog, 1119);  // 3I, then its ICE type
    // The type list was refilled by the click on the system, so entry 1 now means a type of the
    // new system.
    ChooseType(dialog, 1);
    EXPECT_EQ(Selected(dialog, CDlgImplantProperties::kTypes), "3.25 (ICE)");
    Click(dialog, IDOK);
  });
  ASSERT_TRUE(ObjectUiRegistry::Global().EditProperties(*implant_, engine_, nullptr));
  // The stored numbers are codes, not positions on the screen: button 1119 gives system 2 although
  // 1118 gives 0, and list entry 1 gives type 3.
  EXPECT_EQ(implant_->system, 2u);
  EXPECT_EQ(implant_->type, 3);
  EXPECT_FLOAT_EQ(implant_->diameter, 3.25f);
  // Half the diameter, 3.25 / 2 = 1.625; the two fields have to change together.
  EXPECT_FLOAT_EQ(implant_->radius, 1.625f);
  EXPECT_FLOAT_EQ(implant_->length, 13.0f);
  EXPECT_GT(implant_->GetMesh().GetMesh().TriangleCount(), 0u);
  // The new length is laid off along the old direction, so changing the properties must not turn
  // the implant over.
  EXPECT_LT(implant_->p2[2], implant_->p1[2]) << "still pointing down";
  // None of the choices made on the way may have raised a message.
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(ImplantUiTest, CancelAndAnInactiveImplantLeaveItAsItWas) {
  script_.Then([&](ModalRun& run) {
    // Changes the system inside the dialog only. The implant must still have system 0 afterwards,
    // because the choices are applied to it after OK and not while the dialog is open.
    Click(*run.window, 1121);  // Acromed
    Click(*run.window, IDCANCEL);
  });
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(*implant_, engine_, nullptr));
  EXPECT_EQ(implant_->system, 0u);
  EXPECT_FLOAT_EQ(implant_->length, 13.0f);
  implant_->active = false;
  // No dialog: a modal window here would have no step.
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(*implant_, engine_, nullptr));
  // Neither the cancelled dialog nor the refused call announces a change.
  EXPECT_TRUE(hints_.hints.empty());
}

// Opens the dialog directly instead of through the registry, so that the test can preset a type
// and read the dialog's length after it has closed.
TEST_F(ImplantUiTest, OkWithoutALengthIsRefusedWithTheFocusOnTheList) {
  vx::implant::ImplantProperties properties;
  properties.system = 3;
  properties.typeText = "6.5";
  CDlgImplantProperties dialog(properties);
  script_.Then([&](ModalRun&) {
    auto* lengths = static_cast<CComboBox*>(dialog.GetDlgItem(int(CDlgImplantProperties::kLengths)));
    EXPECT_EQ(lengths->GetCount(), 2);
    // Clears the selection, a state that the dialog's own presets do not leave in this test.
    lengths->SetCurSel(-1);
    Click(dialog, IDOK);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, CDlgImplantProperties::kNoLength);
    EXPECT_EQ(::GetFocus(), lengths->m_hWnd);
    // Reaching this point needs the dialog to be still open after the refused OK; choosing a
    // length then lets the same run end with IDOK.
    lengths->SetCurSel(0);
    Click(dialog, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The first of the two lengths, from the entry selected before the second OK.
  EXPECT_FLOAT_EQ(dialog.GetLength(), 13.0f);
  // The dialog wrote to the caller's own `properties`; here the diameter matches the type text
  // "6.5".
  EXPECT_FLOAT_EQ(properties.diameter, 6.5f);
}

// A menu entry: command, text and check mark.
using MenuItem = std::tuple<UINT, std::string, bool>;

// The menu's entries in their order.
std::vector<MenuItem> MenuOf(IVObjectMouse& object, uint32_t part) {
  CMenu menu;
  std::vector<MenuItem> items;
  // An empty result stands for a menu that could not be created as well as for one that got no
  // entries, so a test that expects no entries cannot tell them apart.
  if (!menu.CreatePopupMenu()) return items;
  if (ObjectUiRegistry::Global().AppendPopupMenu(object, nullptr, menu, part)) {
    for (UINT k = 0; k < menu.GetMenuItemCount(); ++k) {
      const UINT id = menu.GetMenuItemID(int(k));
      CString text;
      menu.GetMenuString(id, text, MF_BYCOMMAND);
      // Text and check mark are looked up by command, which needs command numbers that are unique
      // within the menu.
      items.emplace_back(id, std::string(text), (menu.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0);
    }
  }
  menu.DestroyMenu();
  return items;
}

TEST_F(ImplantUiTest, ThePolylinesMenuOffersAddPointOnlyOverTheLine) {
  MObjectRef object("IVDentalPolyline");
  IVDentalPolyline& line = *IVDentalPolyline::From(object);
  // Hidden but active, so that the two check marks differ.
  line.visible = false;
  const std::vector<MenuItem> all = {{16385, "&Delete", false},       {16386, "&Properties", false},
                                 {16392, "&Visible", false},      {16391, "&Active", true},
                                 {16390, "&Add Point", false},    {16389, "&Reformat", false},
                                 {16393, "&Delete Reformat", false}, {16394, "&Reslice", false},
                                 {16388, "&Export", false}};
  std::vector<MenuItem> withoutAddPoint = all;
  // Index 4 is "&Add Point": Delete, Properties, Visible and Active come before it.
  withoutAddPoint.erase(withoutAddPoint.begin() + 4);
  EXPECT_EQ(MenuOf(line, IVDentalPolyline::kPartVertex), all);
  EXPECT_EQ(MenuOf(line, IVDentalPolyline::kPartSegment), all);
  // A hit on a reslice's segment does open the menu, but there is no place on the polyline to add
  // a point to.
  EXPECT_EQ(MenuOf(line, IVDentalPolyline::kPartResliceSegment), withoutAddPoint);
  EXPECT_TRUE(MenuOf(line, 0).empty());
}

TEST_F(ImplantUiTest, AResliceOffersItsEntriesWhateverThePartHit) {
  MObjectRef object("IVReslice");
  IVReslice& reslice = *IVReslice::From(object);
  reslice.visible = false;
  const std::vector<MenuItem> all = {{16385, "&Delete", false}, {16386, "&Properties", false},
                                 {16387, "&Shade", false},  {16391, "&Active", true},
                                 {16392, "&Visible", false}, {16388, "&Export", false}};
  // Part 0 is included on purpose: it cancels the menu of an implant or a polyline, but not that
  // of a reslice.
  for (uint32_t part : {0u, IVReslice::kPartStart, IVReslice::kPartLine})
    EXPECT_EQ(MenuOf(reslice, part), all) << part;
  // There is no reslice property dialog: a modal window here would have no step.
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(reslice, engine_, nullptr));
}

// Runs OK, Cancel and the inactive case in turn on one polyline, so the value kept by the later
// steps is the 40 set by the first.
TEST_F(ImplantUiTest, ThePolylinesPropertiesSetItsSettingsOnOk) {
  MObjectRef object("IVDentalPolyline");
  IVDentalPolyline& line = *IVDentalPolyline::From(object);
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Dental Polyline and Reslice Properties");
    // The width a new polyline starts with, shown without decimals.
    EXPECT_EQ(vx::ui::testing::ItemText(run.window, CDlgDentalPolylineProperties::kWidth), "35");
    run.window->SetDlgItemText(int(CDlgDentalPolylineProperties::kWidth), "40");
    Click(*run.window, IDOK);
  });
  EXPECT_TRUE(ObjectUiRegistry::Global().EditProperties(line, engine_, nullptr));
  EXPECT_EQ(line.GetSettings().resliceWidth, 40.0f);
  script_.Then([&](ModalRun& run) {
    run.window->SetDlgItemText(int(CDlgDentalPolylineProperties::kWidth), "50");
    Click(*run.window, IDCANCEL);
  });
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(line, engine_, nullptr));
  // The 50 typed before Cancel must not have reached the polyline.
  EXPECT_EQ(line.GetSettings().resliceWidth, 40.0f);
  line.active = false;  // no dialog: a modal window here would have no step
  EXPECT_FALSE(ObjectUiRegistry::Global().EditProperties(line, engine_, nullptr));
  // Unlike an implant's properties, the accepted settings send no hint either.
  EXPECT_TRUE(hints_.hints.empty());
}

// Answers the next file dialog with `path` (empty: Cancel), checking its flags.
void AnswerFileDialog(vx::ui::ModalScript& script, const std::string& path) {
  // Takes the path by value, because the step runs later, when this function has long returned.
  script.Then([path](ModalRun& run) {
    EXPECT_EQ(run.kind, ModalRun::Kind::kFileDialog);
    EXPECT_EQ(run.style, uint32_t(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    if (path.empty()) {
      // Leaves run.paths untouched, as a cancelled dialog has no file to name.
      run.Answer(IDCANCEL);
      return;
    }
    run.paths = {path};
    run.Answer(IDOK);
  });
}

// Puts the three kinds of object through the same three outcomes: a written file, a cancel and a
// path that cannot be written. The order matters at the end, where two of the objects are made
// inactive.
TEST_F(ImplantUiTest, ThePopupExportsWriteTheChosenFileAndReportAFailureWithItsPath) {
  ScratchDirectory dir;
  ASSERT_TRUE(dir.IsValid());
  MObjectRef lineObject("IVDentalPolyline");
  IVDentalPolyline& line = *IVDentalPolyline::From(lineObject);
  line.SetPoints({{1, 2, 3}, {4.5f, 5, 6}});
  line.active = false;  // a polyline exports whether active or not
  // The implant's file is expected to hold this value with the opposite sign, as -12.500000.
  implant_->p1[1] = 12.5f;
  MObjectRef resliceObject("IVReslice");
  IVReslice& reslice = *IVReslice::From(resliceObject);
  // The expected line runs 50 to either side of this point in y, from 20 + 50 = 70 to 20 - 50 =
  // -30, while x stays 10 and z stays 0.
  reslice.InitAtPoint(10, 20, 0);
  struct Case {
    IVObjectMouse* object;
    uint32_t command;
    const char* firstLine;
    const char* values;  // of the object alone, as the objects' own tests expect them
  };
  // The first line tells the file kinds apart; the values prove that the object's own data was
  // written and not just a header.
  const Case cases[] = {
      {implant_, IVCylImplant::kExportCommand, "# Cylinder", " -12.500000 "},
      {&line, IVDentalPolyline::kExportCommand, "Polylines", "1 4.500000 5.000000 6.000000\n"},
      {&reslice, IVReslice::kExportCommand, "# Reslice",
       "Reslice  10.000000 70.000000 0.000000, 10.000000 -30.000000 0.000000\n"},
  };
  const ObjectUiRegistry& registry = ObjectUiRegistry::Global();
  for (const Case& c : cases) {
    // Names the case in a failure message, since the three share the same checks.
    SCOPED_TRACE(c.firstLine);
    ::unlink(dir.Path("plan.txt").c_str());
    // Queued before the command runs, which opens the file dialog and waits for its answer.
    AnswerFileDialog(script_, dir.Path("plan.txt"));
    EXPECT_TRUE(registry.RunPopupCommand(*c.object, c.command, nullptr, engine_, nullptr));
    const std::string text = dir.ReadFile("plan.txt");
    // rfind from position 0 can match at the very start only, so this is a test for the beginning
    // of the text.
    EXPECT_EQ(text.rfind(c.firstLine, 0), 0u) << text;
    EXPECT_NE(text.find(c.values), std::string::npos) << text;
    // Cancel writes nothing and says nothing.
    ::unlink(dir.Path("plan.txt").c_str());
    AnswerFileDialog(script_, "");
    // Still true: a cancel counts as a handled command.
    EXPECT_TRUE(registry.RunPopupCommand(*c.object, c.command, nullptr, engine_, nullptr));
    EXPECT_FALSE(dir.Exists("plan.txt"));
    // A folder that does not exist: the warning names the path.
    const std::string missing = dir.Path("missing/plan.txt");
    AnswerFileDialog(script_, missing);
    // A failed write is reported in a message box and not through the result, which stays true.
    EXPECT_TRUE(registry.RunPopupCommand(*c.object, c.command, nullptr, engine_, nullptr));
    // Stops the test here if there was no warning, because back() on an empty list is undefined.
    ASSERT_FALSE(boxes_.Boxes().empty());
    EXPECT_EQ(boxes_.Boxes().back().text, "Saving of file " + missing + " failed !");
  }
  // An inactive implant or reslice exports nothing and asks for no file.
  implant_->active = false;
  reslice.active = false;
  // No answer is queued for these two calls, so a file dialog opened here would have no step to
  // close it.
  EXPECT_FALSE(registry.RunPopupCommand(*implant_, IVCylImplant::kExportCommand, nullptr, engine_,
                                        nullptr));
  EXPECT_FALSE(registry.RunPopupCommand(reslice, IVReslice::kExportCommand, nullptr, engine_,
                                        nullptr));
  // Nine answers were queued, three for each object; none left over means that each of the nine
  // exports did ask for a file.
  EXPECT_EQ(script_.PendingSteps(), 0u);
  // Writing a file changes no object, so nothing is announced.
  EXPECT_TRUE(hints_.hints.empty());
}

// Follows the polyline through both commands and checks that the second undoes the first, in the
// reslices it holds, the hints and its active state.
TEST_F(ImplantUiTest, ThePolylinesReformatAndDeleteReformatRunFromItsMenu) {
  MObjectRef object("IVDentalPolyline");
  IVDentalPolyline& line = *IVDentalPolyline::From(object);
  line.SetPoints({{0, 0, 0}, {10, 0, 0}});
  const ObjectUiRegistry& registry = ObjectUiRegistry::Global();
  ASSERT_TRUE(registry.RunPopupCommand(line, IVDentalPolyline::kReformatCommand, nullptr, engine_,
                                       nullptr));
  const size_t made = hints_.OfCode(MUpdateInfo::kObjectCreated).size();
  // Both ends count: 10 mm / 1 mm + 1 = 11 reslices.
  EXPECT_EQ(made, 11u);  // every 1 mm along 10 mm
  // The polyline keeps track of what it made; the delete command below must remove as many as
  // this.
  EXPECT_EQ(line.GetReformatReslices().size(), made);
  // Making the reslices switches the polyline off, and deleting them switches it on again.
  EXPECT_FALSE(line.active);
  ASSERT_TRUE(registry.RunPopupCommand(line, IVDentalPolyline::kDeleteReformatCommand, nullptr,
                                       engine_, nullptr));
  // One deletion hint for each creation hint, so that whoever followed the creations is told of
  // the removals too.
  EXPECT_EQ(hints_.OfCode(MUpdateInfo::kObjectDeleted).size(), made);
  EXPECT_TRUE(line.GetReformatReslices().empty());
  EXPECT_TRUE(line.active);
}

}  // namespace
