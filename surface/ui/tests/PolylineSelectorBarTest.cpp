// The Polyline Selector bar from the program's layout and pictures, docked in the application's
// main frame, over a fixture project's object store with its polyline database: the lists and
// values from the project-opened hint, typed correlations, spin steps through the spin's own
// events, the choices written to the database, the close hint, and the closing document.
#include "surface/ui/CPolylineSelectorBar.h"

#include <gtest/gtest.h>

#include <wx/spinbutt.h>

#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "cad/MCadModel.h"
#include "objects/tests/RecordingHints.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPolylineSet.h"

namespace {

using hint_testing::Recorded;
using hint_testing::RecordingDocument;
using hint_testing::RecordingMainWindow;

// Resource id shared by the resources registered for the main frame and the frame opened from
// them; the two have to agree.
constexpr UINT kMainResource = 9630;

class SelectorApp : public CWinApp {
 public:
  SelectorApp() : CWinApp("Vexora Selector Test") {}
};

// The set indices behind the items, in list order; the texts are compared separately.
std::vector<uint32_t> Values(CImageCombo& combo) {
  std::vector<uint32_t> values;
  for (int k = 0; k < combo.GetCount(); ++k) values.push_back(combo.GetItemValue(k));
  return values;
}

// Fixture with an application, its main frame, the docked bar and a project store holding a
// polyline database. Hints sent by the tests go through window_ to the bar's OnUpdate. The project
// is not announced in SetUp: a test calls Open when the bar should learn of it, which lets the
// state before that be checked too.
class PolylineSelectorBarTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    vx::ui::testing::AddMainFrameResources(kMainResource);
    ASSERT_TRUE(vx::ui::testing::AddProgramResource(VX_RESOURCES, RT_DIALOG,
                                                    CPolylineSelectorBar::kTemplate));
    ASSERT_TRUE(vx::ui::testing::AddProgramResource(VX_RESOURCES, RT_BITMAP,
                                                    CPolylineSelectorBar::kPictures));
    app_ = std::make_unique<SelectorApp>();
    main_ = vx::ui::testing::OpenMainFrame(*app_, kMainResource, 1000, 240);
    ASSERT_NE(main_, nullptr);
    // The frame has to accept docking before a bar can be docked to it; the bar's own permission
    // follows once it is created.
    main_->EnableDocking(CBRS_ALIGN_ANY);
    ASSERT_TRUE(bar_.Create(main_, WS_VISIBLE | CBRS_BOTTOM));
    bar_.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    main_->DockControlBar(&bar_);
    main_->RecalcLayout();
    // Connects the recording main window to the bar: a hint sent by a test reaches the bar through
    // this receiver, as there is no other route to it here.
    window_.receivers.push_back([this](MUpdateBase& hint) { bar_.OnUpdate(hint); });

    // The fixture project: the mask sets 2 and 5 ("Skull") and the selection set 16 hold
    // polylines, 16 is the source; the store holds the database.
    ASSERT_TRUE(store_.Create());
    // base_ is a plain pointer into this object. The local reference ends with SetUp, so from then
    // on base_ relies on the store to which the database is added below.
    MObjectRef database("MLayerdBaseGlobal");
    base_ = MLayerdBaseGlobal::From(database.GetObject());
    base_->Reset();
    for (uint32_t set : {2u, 5u, 16u}) {
      ASSERT_NE(base_->GetSet(set), nullptr);
      base_->SelectSet(set);
      ASSERT_TRUE(base_->StoreSet(MPolylineSet()));
    }
    base_->SetSetName(5, "Skull");
    // The source and the selected set are two separate settings; the tests find them as the
    // selections of the source and target combos.
    base_->SelectSource(16);
    base_->SelectSet(16);
    ASSERT_TRUE(store_.GetPtr()->AddObject(database));
  }
  void TearDown() override {
    // app_ is empty when the test was skipped, and there is then no frame to close.
    if (app_) {
      vx::ui::testing::CloseApplication(*app_, main_);
      app_.reset();
    }
    UiTest::TearDown();
  }
  // Announces the project: the code tells the bar what happened, and pointer 0 carries the store
  // in which it finds the database.
  void Open() {
    MUpdateInfo opened(nullptr, &document_);
    opened.SetCode(MUpdateInfo::kProjectOpened);
    opened.SetPointer(0, store_.GetPtr());
    opened.Send();
  }
  // Replaces the whole text; the bar reacts to the edit's change, so the spin and the database
  // have followed when this returns.
  void Type(const char* text) { bar_.GetCorrelationEdit().SetWindowText(text); }
  std::string Shown() {
    return vx::ui::testing::ItemText(&bar_, CPolylineSelectorBar::kCorrelation);
  }
  // One click on the spin's up (+1) or down (-1) arrow, as the spin reports it.
  void Spin(int direction) {
    // Sent to the wx control behind the CWnd, so the test takes the path of a real click,
    // including the bar's chance to refuse the step.
    auto* spin = dynamic_cast<wxSpinButton*>(vx::ui::WxOf(bar_.GetSpin().m_hWnd));
    ASSERT_NE(spin, nullptr);
    wxSpinEvent event(direction > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->GetId());
    event.SetEventObject(spin);
    spin->ProcessWindowEvent(event);
  }
  // SetCurSel moves the selection without notifying the parent, so the message that a user's
  // choice would cause is sent by hand.
  void Select(CImageCombo& combo, int id, int item) {
    combo.SetCurSel(item);
    bar_.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo.m_hWnd));
  }

  std::unique_ptr<SelectorApp> app_;
  CMDIFrameWnd* main_ = nullptr;
  RecordingMainWindow window_;
  RecordingDocument document_;
  CPolylineSelectorBar bar_;
  MHandle<MCadModel> store_;
  MLayerdBaseGlobal* base_ = nullptr;
};

// Covers the bar from its empty state to the filled lists, then the correlation typed and spun.
// The edit, the spin position and the database's growth distance have to agree after each step.
TEST_F(PolylineSelectorBarTest, TheProjectFillsTheBarAndTheCorrelationFollowsTheEdit) {
  EXPECT_EQ(vx::ui::testing::WindowText(&bar_), "Polyline Selector");
  int low = -1, high = -1;
  bar_.GetSpin().GetRange32(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 1000);
  EXPECT_EQ(bar_.GetSourceCombo().GetCount(), 0) << "no project yet";

  Open();
  // The default names are read from the database, so the test does not fix their wording.
  MString name2, name16;
  base_->GetSetName(2, name2);
  base_->GetSetName(16, name16);
  EXPECT_EQ(vx::ui::testing::ComboTexts(bar_.GetSourceCombo()),
            (std::vector<std::string>{name2.c_str(), "Skull", name16.c_str()}));
  EXPECT_EQ(Values(bar_.GetSourceCombo()), (std::vector<uint32_t>{2, 5, 16}));
  EXPECT_EQ(vx::ui::testing::ComboTexts(bar_.GetTargetCombo()),
            (std::vector<std::string>{name16.c_str(), "New set"}));
  // The target list starts at the selection sets, so 2 and 5 are missing. "New set" carries 17,
  // the index after the last one used.
  EXPECT_EQ(Values(bar_.GetTargetCombo()), (std::vector<uint32_t>{16, 17}));
  EXPECT_EQ(bar_.GetSourceCombo().GetCurSel(), 2);
  EXPECT_EQ(bar_.GetTargetCombo().GetCurSel(), 0);
  EXPECT_EQ(Shown(), "97.000000");
  // The spin counts tenths of a percent: 97.0 becomes 970, within its range of 0 to 1000.
  EXPECT_EQ(bar_.GetSpin().GetPos(), 970);
  EXPECT_EQ(bar_.IsDlgButtonChecked(CPolylineSelectorBar::kAutoMultiSelect), BST_CHECKED);
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar_, "polyline_selector");
  // The selected source's item shows its set's colour.
  const COLORREF colour = base_->GetSetColour(16);
  wxWindow* combo = vx::ui::WxOf(bar_.GetSourceCombo().m_hWnd);
  ASSERT_NE(combo, nullptr);
  // Counts the pixels of the set's colour along the middle row of the combo's left end, where the
  // item's picture is drawn.
  int swatch = 0;
  for (int x = 2; x < 30; ++x)
    swatch += vx::ui::testing::ScreenPixel(&bar_.GetSourceCombo(), x,
                                           combo->GetClientSize().y / 2) == colour;
  EXPECT_GT(swatch, 0);

  // Input out of range is clamped and text that is no number counts as 0; the edit is then
  // rewritten and selected. Valid input stays as typed. The distances fit 10000 · (1 − c/100)²:
  // for 16.2, 0.838² = 0.702244 gives 7022.44, while 0 gives 10000 and 100 gives 0.
  struct Case {
    const char* typed;
    std::string shown;
    int32_t spin;
    bool selected;
    float distance;
  };
  const Case cases[] = {
      {"150", "100.000000", 1000, true, 0},   {"-5", "0.000000", 0, true, 10000},
      {"abc", "0.000000", 0, true, 10000},    {"", "0.000000", 0, true, 10000},
      {"16.2", "16.2", 162, false, 7022.44f}, {"100", "100", 1000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(bar_.GetSpin().GetPos(), c.spin) << "rounded from the value";
    int start = 0, end = 0;
    bar_.GetCorrelationEdit().GetSel(start, end);
    if (c.selected) {
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, int(c.shown.size())) << "the whole text selected";
    }
    EXPECT_NEAR(base_->GetGrowthDistance(), c.distance, 0.05f);
  }

  // The spin's steps, a tenth of a percent each, refused beyond 100.
  Spin(1);
  EXPECT_EQ(Shown(), "100") << "at 1000 the step up is refused";
  EXPECT_EQ(bar_.GetSpin().GetPos(), 1000);
  // A step writes the new value with six decimals, and 99.9 has no exact float, hence 99.900002.
  // The typed "100" stayed as it was because its step was refused.
  Spin(-1);
  EXPECT_EQ(Shown(), "99.900002");
  EXPECT_EQ(bar_.GetSpin().GetPos(), 999);
  EXPECT_NEAR(base_->GetCorrelation(), 99.9f, 1e-4f);
  Type("0");
  Spin(-1);
  EXPECT_EQ(Shown(), "0");
  EXPECT_EQ(bar_.GetSpin().GetPos(), 0);
  // The float value picks up small errors over many steps. The position is rounded from it;
  // cutting it off instead could fall back a step and stick there, so 162 clicks have to end at
  // exactly 162.
  for (int click = 0; click < 162; ++click) Spin(1);
  EXPECT_EQ(bar_.GetSpin().GetPos(), 162) << "the spin never stalls";
  EXPECT_EQ(Shown(), "16.200001");
  vx::ui::FlushEvents();
  vx::ui::testing::SavePicture(&bar_, "polyline_selector_spun");
}

// Sends the bar's control notifications one after another and reads the database after each,
// ending with the hint sent by the close button.
TEST_F(PolylineSelectorBarTest, ChoicesGoToTheDatabaseAndCloseEndsTheTool) {
  Open();
  Select(bar_.GetSourceCombo(), CPolylineSelectorBar::kSource, 1);
  EXPECT_EQ(base_->GetSource(), 5u);
  EXPECT_TRUE(boxes_.Boxes().empty());
  // A value the database refuses: the warning, and the database keeps what it resolved.
  bar_.GetSourceCombo().SetItemValue(0, 40);
  // Queued before the selection, because the warning is modal and needs its answer while Select is
  // still running.
  boxes_.Answer(IDOK);
  Select(bar_.GetSourceCombo(), CPolylineSelectorBar::kSource, 0);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Impossible to select set");
  EXPECT_NE(base_->GetSource(), 40u);

  // Item 1 is "New set"; the target it resolves to has to lie among the selection sets, which
  // start at 16.
  Select(bar_.GetTargetCombo(), CPolylineSelectorBar::kTarget, 1);
  EXPECT_GE(base_->ResolveTarget(), 16u) << "New set";
  EXPECT_NE(base_->ResolveTarget(), 40u);

  // Changing the check mark does not notify the bar, so the click message follows separately.
  bar_.CheckDlgButton(CPolylineSelectorBar::kAutoMultiSelect, BST_UNCHECKED);
  bar_.SendMessage(WM_COMMAND, MAKEWPARAM(CPolylineSelectorBar::kAutoMultiSelect, BN_CLICKED),
                   LPARAM(bar_.GetDlgItem(CPolylineSelectorBar::kAutoMultiSelect)->m_hWnd));
  EXPECT_EQ(base_->GetAutoMultiSelect(), 0);

  // Drops what was recorded so far, so the single hint counted below comes from the close button.
  document_.hints.clear();
  EXPECT_TRUE(bar_.GetDlgItem(CPolylineSelectorBar::kClose)->IsWindowEnabled());
  bar_.SendMessage(WM_COMMAND, MAKEWPARAM(CPolylineSelectorBar::kClose, BN_CLICKED),
                   LPARAM(bar_.GetDlgItem(CPolylineSelectorBar::kClose)->m_hWnd));
  ASSERT_EQ(document_.hints.size(), 1u);
  const Recorded& close = document_.hints[0];
  // Closing ends the tool by a mouse hint with mode 0, not temporary, naming the bar as sender and
  // the project's document.
  EXPECT_EQ(close.kind, Recorded::kMouse);
  EXPECT_EQ(close.modeId, 0u);
  EXPECT_EQ(close.temporary, 0);
  EXPECT_EQ(close.sender, &bar_);
  EXPECT_EQ(close.document, &document_);
}

// A change of the database refreshes the lists. After the closing hint the bar has let go of
// database and document, and neither a late hint nor typing may reach them.
TEST_F(PolylineSelectorBarTest, TheDatabasesChangeRefreshesAndTheClosedProjectLeavesTheLists) {
  Open();
  // A pick moved polylines into set 18: the database announces its change.
  ASSERT_NE(base_->GetSet(18), nullptr);
  base_->SelectSet(18);
  ASSERT_TRUE(base_->StoreSet(MPolylineSet()));
  MUpdateInfo changed(nullptr, &document_);
  changed.SetCode(MUpdateInfo::kObjectChanged);
  // Object 0 names what changed; the bar can compare it with the database it shows.
  changed.SetObject(0, base_);
  changed.Send();
  // Set 18 joins the list and "New set" moves on to 19. The selection follows the database's
  // selected set, 18, which is item 1.
  EXPECT_EQ(Values(bar_.GetTargetCombo()), (std::vector<uint32_t>{16, 18, 19}));
  EXPECT_EQ(bar_.GetTargetCombo().GetCurSel(), 1);

  MUpdateInfo closing(nullptr, &document_);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  closing.Send();
  EXPECT_EQ(bar_.GetModel().GetDatabase().GetObject(), nullptr);
  EXPECT_EQ(bar_.GetModel().GetDocument(), nullptr);
  EXPECT_EQ(bar_.GetTargetCombo().GetCount(), 3) << "the lists stay until a refresh";
  // Nothing of the closed project changes any more.
  const float distance = base_->GetGrowthDistance();
  changed.Send();
  Type("50");
  EXPECT_EQ(base_->GetGrowthDistance(), distance);
  // The edit and the spin keep working together without a project: 50 percent is position 500.
  EXPECT_EQ(bar_.GetSpin().GetPos(), 500);
}

}  // namespace
