// The set choice's rows and rules, without a window.
#include "surface/polylines/SetChoiceModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPolylineSet.h"

namespace {

// A database whose sets 2, 5 ("Skull") and 16 hold polylines, with `current` as its current set.
MObjectRef Database(uint32_t current) {
  MObjectRef ref(MLayerdBaseGlobal::kClassName);
  MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(ref.GetObject());
  for (uint32_t set : {2u, 5u, 16u}) {
    // StoreSet takes no set number, so the set has to be selected first.
    base.SelectSet(set);
    EXPECT_TRUE(base.StoreSet(MPolylineSet()));
  }
  base.SetSetName(5, "Skull");
  // Done after the loop, so the current set is the one asked for whatever the selections above
  // did. With kNone the call is left out.
  if (current != MLayerdBaseGlobal::kNone) base.SetCurrentSet(current);
  return ref;
}

TEST(SetChoiceModelTest, TheUsedSetsInTheirOrderWithNameAndColour) {
  MObjectRef database = Database(16);
  SetChoiceModel model;
  model.Load(database.GetObject());
  const MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(database.GetObject());
  std::vector<uint32_t> sets;
  std::vector<std::string> names;
  for (const SetChoiceModel::Row& row : model.Rows()) {
    sets.push_back(row.set);
    names.push_back(row.name.c_str());
    EXPECT_EQ(row.colour, base.GetSetColour(row.set));
  }
  EXPECT_EQ(sets, (std::vector<uint32_t>{2, 5, 16}));
  // An unnamed set gets a made-up name: set 2 shows as "Set 3", one more than its number, and set
  // 16 as "Selection 1". Set 5 shows its stored name.
  EXPECT_EQ(names, (std::vector<std::string>{"Set 3", "Skull", "Selection 1"}));
  EXPECT_EQ(model.SetOfRow(0), 2);
  EXPECT_EQ(model.SetOfRow(2), 16);
  // The valid rows are 0..2. Both one past the end and -1, the value SelectedRow gives when there
  // are no rows, map to kNoSet.
  EXPECT_EQ(model.SetOfRow(3), SetChoiceModel::kNoSet);
  EXPECT_EQ(model.SetOfRow(-1), SetChoiceModel::kNoSet);
}

TEST(SetChoiceModelTest, TheSelectedRow) {
  struct Case {
    const char* what;
    uint32_t current;
    int32_t selected;
  };
  // Sets 2, 5 and 16 fill rows 0, 1 and 2. Sets 3 and 0 have no row, so the selection falls back
  // to row 0.
  const Case cases[] = {
      {"the current set's row", 5, 1},
      {"the last set", 16, 2},
      {"a current set that holds nothing: the first row", 3, 0},
      {"no current set counts as set 0, which holds nothing", MLayerdBaseGlobal::kNone, 0},
  };
  for (const Case& c : cases) {
    MObjectRef database = Database(c.current);
    SetChoiceModel model;
    model.Load(database.GetObject());
    EXPECT_EQ(model.SelectedRow(), c.selected) << c.what;
  }
}

TEST(SetChoiceModelTest, NoDatabaseOrAnotherObjectGivesNoRows) {
  SetChoiceModel model;
  // A model that has not loaded anything has no selected row.
  EXPECT_EQ(model.SelectedRow(), -1);
  MObjectRef database = Database(5);
  model.Load(database.GetObject());
  // The rows must be there first, or finding them gone after the next load would prove nothing.
  ASSERT_EQ(model.Rows().size(), 3u);
  // A new load replaces the rows.
  model.Load(nullptr);
  EXPECT_TRUE(model.Rows().empty());
  EXPECT_EQ(model.SelectedRow(), -1);
  EXPECT_EQ(model.SetOfRow(0), SetChoiceModel::kNoSet);
  // An object of another class is treated like a null pointer: no rows and no failure.
  MObjectRef other("IVLayerdBaseGlobalPar");
  model.Load(other.GetObject());
  EXPECT_TRUE(model.Rows().empty());
}

}  // namespace
