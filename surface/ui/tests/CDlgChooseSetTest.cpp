// The set choice dialog over a polyline database, from the program's own layout and pictures.
#include "surface/ui/CDlgChooseSet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPolylineSet.h"
#include "TestPaths.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::UiTest;

// Fixture for the dialog's two tests. SetUp puts the dialog template and the picture bitmap into
// the test resources, so the dialog under test opens with the real layout; Database then builds
// what the dialog lists. A test queues its user actions on script_ before it calls DoModal.
class ChooseSetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A skip raised in the base's SetUp returns from that function alone, so this override has to
    // stop by itself before it touches resources.
    if (IsSkipped()) return;
    // A fatal failure in SetUp keeps the test body from running, so no dialog is opened without
    // its template or pictures.
    ASSERT_TRUE(
        vx::ui::testing::AddProgramResource(VX_RESOURCES, RT_DIALOG, CDlgChooseSet::kTemplate));
    ASSERT_TRUE(
        vx::ui::testing::AddProgramResource(VX_RESOURCES, RT_BITMAP, CDlgChooseSet::kPictures));
  }

  // A database whose sets 2, 5 ("Skull") and 16 hold polylines (stored empty sets count as used).
  static MObjectRef Database(uint32_t current) {
    // `base` refers into the object that `ref` holds. Tests that need the database again get it
    // from the returned reference through From(GetObject()).
    MObjectRef ref("MLayerdBaseGlobal");
    MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(ref.GetObject());
    for (uint32_t set : {2u, 5u, 16u}) {
      // StoreSet takes no index and writes to the selected set, so each set has to be selected
      // first.
      base.SelectSet(set);
      EXPECT_TRUE(base.StoreSet(MPolylineSet()));
    }
    // Sets 2 and 16 keep their default names, which the first test expects as "Set 3" and
    // "Selection 1": mask sets count from one, and index 16 is the first selection set.
    base.SetSetName(5, "Skull");
    if (current != MLayerdBaseGlobal::kNone) base.SetCurrentSet(current);
    return ref;
  }
};

// What the combo shows, as one comparable value: the texts, the set index behind each item, and
// the selected position, -1 for none. The defaulted comparison lets a single EXPECT_EQ check the
// whole list.
struct Listed {
  std::vector<std::string> names;
  std::vector<uint32_t> values;
  int selected;
  bool operator==(const Listed&) const = default;
};

// Reads the combo while the dialog is open. The control exists as a window just during DoModal, so
// this is called from inside a script.
Listed ListOf(CDlgChooseSet& dialog) {
  auto* combo = static_cast<CImageCombo*>(dialog.GetDlgItem(CDlgChooseSet::kSets));
  Listed listed{{}, {}, combo->GetCurSel()};
  for (int k = 0; k < combo->GetCount(); ++k) {
    CString text;
    combo->GetLBText(k, text);
    listed.names.push_back(text.GetString());
    listed.values.push_back(combo->GetItemValue(k));
  }
  return listed;
}

// Runs one dialog per table row: checks the list on opening, makes the user's selection, presses
// the button, then compares the result of DoModal and the set chosen.
TEST_F(ChooseSetTest, UserActionsAndTheSetChosen) {
  const std::vector<std::string> used = {"Set 3", "Skull", "Selection 1"};
  const std::vector<uint32_t> indices = {2, 5, 16};
  struct Case {
    const char* caption;
    // A function rather than a finished object, so that each database is built in its own loop
    // pass and a failure while building it is reported under that case's caption.
    std::function<MObjectRef()> database;
    Listed shown;  // when the dialog opens
    int select;    // the item the user selects, -1: none
    int button;    // IDOK or IDCANCEL
    int32_t chosen;
  };
  const std::vector<Case> cases = {
      {"the current set is selected; OK keeps it",
       [] { return Database(5); },
       {used, indices, 1},
       -1,
       IDOK,
       5},
      {"another set selected, then OK",
       [] { return Database(5); },
       {used, indices, 1},
       2,
       IDOK,
       16},
      {"Cancel chooses nothing",
       [] { return Database(5); },
       {used, indices, 1},
       0,
       IDCANCEL,
       CDlgChooseSet::kNoSet},
      {"a current set that holds nothing: the first set listed",
       [] { return Database(3); },
       {used, indices, 0},
       -1,
       IDOK,
       2},
      {"no current set counts as set 0, which holds nothing",
       [] { return Database(MLayerdBaseGlobal::kNone); },
       {used, indices, 0},
       -1,
       IDOK,
       2},
      {"no database: nothing listed, OK chooses nothing",
       [] { return MObjectRef(); },
       {{}, {}, -1},
       -1,
       IDOK,
       CDlgChooseSet::kNoSet},
      {"another object lists nothing",
       [] { return MObjectRef("IVLayerdBaseGlobalPar"); },
       {{}, {}, -1},
       -1,
       IDOK,
       CDlgChooseSet::kNoSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const MObjectRef database = c.database();
    CDlgChooseSet dialog;
    EXPECT_EQ(dialog.GetChosenSet(), CDlgChooseSet::kNoSet);
    dialog.SetDatabase(database);
    // DoModal blocks until the dialog ends, so the script is queued beforehand and runs while the
    // dialog is open. Capturing by reference works because DoModal returns within the same loop
    // pass.
    script_.Then([&](ModalRun& run) {
      EXPECT_EQ(run.text, "Choose Set");
      EXPECT_EQ(ListOf(dialog), c.shown);
      auto* combo = static_cast<CImageCombo*>(dialog.GetDlgItem(CDlgChooseSet::kSets));
      // With -1 the opening selection stands: in the first case item 1 stays selected and OK
      // yields set 5.
      if (c.select >= 0) combo->SetCurSel(c.select);
      dialog.GetDlgItem(c.button)->SendMessage(BM_CLICK);
    });
    EXPECT_EQ(dialog.DoModal(), c.button);
    // The result is a set index and not a list position: selecting item 2 gives indices[2], which
    // is 16.
    EXPECT_EQ(dialog.GetChosenSet(), c.chosen);
  }
}

// Checks the records behind the combo's items rather than their texts: colour, picture and value,
// with one set recoloured beforehand to tell it from the defaults.
TEST_F(ChooseSetTest, ItemsCarryTheSetColourAndPictureAndTheDialogIsDrawn) {
  const MObjectRef database = Database(16);
  MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(database.GetObject());
  base.SetSetColour(MColor(230, 200, 150), 5);
  CDlgChooseSet dialog;
  dialog.SetDatabase(database);
  script_.Then([&](ModalRun&) {
    auto* combo = static_cast<CImageCombo*>(dialog.GetDlgItem(CDlgChooseSet::kSets));
    int w = 0, h = 0;
    ASSERT_TRUE(combo->GetImageList().GetIconSize(&w, &h));
    EXPECT_EQ(w, CDlgChooseSet::kPictureWidth);
    // Twelve pictures make index 11, the set picture, the last valid one. A bitmap cut at another
    // width would give another count.
    EXPECT_EQ(combo->GetImageList().GetImageCount(), 12);
    for (int k = 0; k < combo->GetCount(); ++k) {
      const ImageComboItem* record = combo->GetItemRecord(k);
      ASSERT_NE(record, nullptr);
      EXPECT_TRUE(record->hasColour);
      // The colour is looked up by the item's value, the set index. The item position would give
      // the colour of a different set.
      EXPECT_EQ(record->colour, base.GetSetColour(record->value));
      EXPECT_EQ(record->image, CDlgChooseSet::kSetPicture);
    }
    // Item 1 is set 5. The literal colour checks the value independently of GetSetColour, which
    // the loop above relied on.
    EXPECT_EQ(combo->GetItemRecord(1)->colour, RGB(230, 200, 150));
    vx::ui::testing::SavePicture(&dialog, "dialog_choose_set");
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Set 16 was the current one and nothing else was selected, so OK hands it back.
  EXPECT_EQ(dialog.GetChosenSet(), 16);
}

}  // namespace
