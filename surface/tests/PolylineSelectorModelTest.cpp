// The rules of the Polyline Selector bar: the lists of sets from the database, the correlation
// in percent with its text and spin, the source the database refuses, and the hints.
#include "surface/polylines/PolylineSelectorModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/MUpdateMouse.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/polylines/MPolylineSet.h"

namespace {

// A document that does nothing with hints, so the model under test can be tied to a document and
// compared against it by address.
class Document : public MHintDocument {
 public:
  // Drops every hint, so the hints the model receives here are just those a test passes to OnHint
  // itself.
  void SendUpdate(MUpdateBase&) override {}
};

// Stands for the bar as a sender of hints. Its address is what counts: the model is built with it,
// and a hint carrying the same address is the bar's own.
const int kBar = 0;

// A reset database whose sets `used` received (empty) polyline sets: used, though still free for
// the database's search of an empty set.
MObjectRef Database(const std::vector<uint32_t>& used) {
  // The caller has to keep the returned reference: the tests work through a plain C++ reference to
  // the object behind it.
  MObjectRef ref("MLayerdBaseGlobal");
  MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(ref.GetObject());
  base.Reset();
  for (uint32_t set : used) {
    // StoreSet takes no set number and stores into the selected set, so each set is fetched, then
    // selected, then stored.
    EXPECT_NE(base.GetSet(set), nullptr);
    base.SelectSet(set);
    EXPECT_TRUE(base.StoreSet(MPolylineSet()));
  }
  return ref;
}

// Reduces the items to their set numbers, in list order, so one comparison checks both content and
// order.
std::vector<uint32_t> Values(const std::vector<PolylineSelectorModel::Item>& items) {
  std::vector<uint32_t> values;
  for (const auto& item : items) values.push_back(item.value);
  return values;
}

TEST(PolylineSelectorModelTest, TheListsHoldTheSetsInUseAndNewSetAfterTheLastSetExamined) {
  struct Case {
    const char* caption;
    std::vector<uint32_t> used;
    uint32_t source, target;
    std::vector<uint32_t> sources, targets;
    int32_t sourceItem, targetItem;
  };
  // The item fields are places in the lists, not set numbers: in the first case source 5 stands
  // second in {2, 5}, hence item 1. New set carries the number after the last set examined, so
  // with sets up to 18 it is 19, even where 18 itself is not in use and is left out of the list.
  const std::vector<Case> cases = {
      {"no selection sets: the to list holds only New set (the target resolved to set 16)",
       {2, 5},
       5,
       MLayerdBaseGlobal::kNone,
       {2, 5},
       {17},
       1,
       0},
      {"selection sets 16 and 18 of 19; target 18",
       {3, 16, 18},
       16,
       18,
       {3, 16, 18},
       {16, 18, 19},
       1,
       1},
      {"a target that is no listed set (set 18 of 19, not in use): New set",
       {3, 16},
       3,
       18,
       {3, 16},
       {16, 19},
       0,
       1},
      {"a source not in use: the first item", {3, 16}, 7, 16, {3, 16}, {16, 17}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const MObjectRef database = Database(c.used);
    MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(database.GetObject());
    // Fetching set 18 makes it count as examined: the third case expects New set 19, while the
    // fourth, with the same sets in use and target 16, expects 17.
    if (c.target != MLayerdBaseGlobal::kNone) {
      EXPECT_NE(base.GetSet(c.target), nullptr);
    }
    // Source and target go straight into the database before the model opens it, so Refresh has to
    // read them from there. In the last case source 7 is not in use; the bar shows the first item,
    // and the database's source has become 3 to match.
    base.SelectSource(c.source);
    base.SelectSet(c.target);
    Document document;
    PolylineSelectorModel model(&kBar);
    model.OpenProject(&document, database);
    PolylineSelectorModel::Shown shown;
    // Starts as true, so the false expected below proves that Refresh wrote it.
    bool refused = true;
    ASSERT_TRUE(model.Refresh(shown, refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ(Values(shown.sources), c.sources);
    EXPECT_EQ(Values(shown.targets), c.targets);
    EXPECT_EQ(shown.sourceItem, c.sourceItem);
    EXPECT_EQ(shown.targetItem, c.targetItem);
    EXPECT_EQ(shown.targets.back().name, MString("New set"));
    EXPECT_FALSE(shown.targets.back().hasColour);
    EXPECT_EQ(shown.sources[0].colour, base.GetSetColour(c.sources[0]));
    EXPECT_EQ(shown.correlationText, MString("97.000000")) << "the reset distance 9";
    EXPECT_TRUE(shown.autoMultiSelect);
    // The database holds what the bar shows.
    EXPECT_EQ(base.GetSource(), c.sources[size_t(c.sourceItem)]);
    EXPECT_FLOAT_EQ(base.GetGrowthDistance(), 9.0f);
  }
}

// The growth distance is the square of what the percent lacks to 100: 12 gives 88² = 7744, and 97
// gives 3² = 9. The spin position is ten times the percent.
TEST(PolylineSelectorModelTest, TypedCorrelationsAreClampedSelectedWhenChangedAndSetThePercent) {
  const MObjectRef database = Database({});
  MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(database.GetObject());
  PolylineSelectorModel model(&kBar);
  // No document is given: typing and stepping need just the database.
  model.OpenProject(nullptr, database);
  struct Case {
    const char* text;
    float value;
    int32_t spin;
    bool replace;
    float distance;
  };
  // Text outside 0 to 100 is clamped and replaced, and text that is no number counts as 0. "inf"
  // also becomes 0, while the finite "1e40" is clamped to 100. "12." and " 50 " are left as typed,
  // since their values are in range.
  const Case cases[] = {
      {"100", 100, 1000, false, 0},       {"0", 0, 0, false, 10000},
      {"150", 100, 1000, true, 0},        {"-5", 0, 0, true, 10000},
      {"", 0, 0, true, 10000},            {"abc", 0, 0, true, 10000},
      {"12.", 12, 120, false, 7744},      {"16.2", 16.2f, 162, false, 7022.44f},
      {" 50 ", 50, 500, false, 2500},     {"nan", 0, 0, true, 10000},
      {"inf", 0, 0, true, 10000},         {"1e40", 100, 1000, true, 0},
      {"0.3", 0.3f, 3, false, 9940.09f},  {"97.000000", 97, 970, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PolylineSelectorModel::Typed typed = model.TypeCorrelation(c.text);
    EXPECT_FLOAT_EQ(typed.value, c.value);
    EXPECT_EQ(typed.spinPosition, c.spin) << "rounded, not truncated";
    EXPECT_EQ(typed.replace, c.replace);
    // The replacement text has six decimals, so "150" turns into "100.000000". Where nothing is
    // replaced, the text is not checked.
    if (c.replace) {
      MString expected;
      expected.Format("%f", double(c.value));
      EXPECT_EQ(typed.text, expected);
    }
    EXPECT_NEAR(base.GetGrowthDistance(), c.distance, 0.05f);
    EXPECT_NEAR(base.GetCorrelation(), c.value, 1e-3f);
  }
}

TEST(PolylineSelectorModelTest, TheSpinStepsATenthOfAPercentToBothEndsWithoutStalling) {
  const MObjectRef database = Database({});
  MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(database.GetObject());
  PolylineSelectorModel model(&kBar);
  model.OpenProject(nullptr, database);
  MString text;
  // A step beyond either end is refused, so the position stays within 0 to 1000.
  EXPECT_FALSE(model.StepSpin(0, -1, text));
  EXPECT_FALSE(model.StepSpin(1000, 1, text));
  // A thousand clicks up from 0, each through the edit as the bar does: the text the spin
  // writes gives the position back.
  int32_t position = 0;
  // The position is taken from the written text each time, not counted along. If a tenth came back
  // rounded down to the position before it, the loop would stall and never reach 1000.
  for (int click = 0; click < 1000; ++click) {
    ASSERT_TRUE(model.StepSpin(position, 1, text));
    position = model.TypeCorrelation(text.c_str()).spinPosition;
  }
  EXPECT_EQ(position, 1000);
  EXPECT_EQ(text, MString("100.000000"));
  EXPECT_FLOAT_EQ(base.GetGrowthDistance(), 0.0f);
  for (int click = 0; click < 1000; ++click) {
    ASSERT_TRUE(model.StepSpin(position, -1, text));
    position = model.TypeCorrelation(text.c_str()).spinPosition;
  }
  EXPECT_EQ(position, 0);
  EXPECT_FLOAT_EQ(base.GetGrowthDistance(), 10000.0f);
}

TEST(PolylineSelectorModelTest, ARefusedSourceTheFlagAndTheCloseHint) {
  const MObjectRef database = Database({3, 16});
  MLayerdBaseGlobal& base = *MLayerdBaseGlobal::From(database.GetObject());
  Document document;
  PolylineSelectorModel model(&kBar);
  EXPECT_TRUE(model.ChooseSource(40)) << "without a database nothing is refused";
  model.OpenProject(&document, database);
  EXPECT_TRUE(model.ChooseSource(16));
  EXPECT_EQ(base.GetSource(), 16u);
  EXPECT_FALSE(model.ChooseSource(40)) << "beyond the sets: the database takes a free one";
  EXPECT_NE(base.GetSource(), 40u);
  // 100 is no existing set, so it stands for New set. Set 16 received an empty polyline set and
  // may be found as free again, so the check asks for 16 or above rather than for 17.
  model.ChooseTarget(100);
  EXPECT_GE(base.ResolveTarget(), 16u) << "New set: a free selection set";
  model.SetAutoMultiSelect(false);
  EXPECT_EQ(base.GetAutoMultiSelect(), 0);

  MUpdateMouse close;
  // Both fields start nonzero, so the zeros expected below show that MakeCloseHint clears them.
  close.modeId = 19;
  close.temporaryFlag = 1;
  model.MakeCloseHint(close);
  EXPECT_EQ(close.modeId, 0u);
  EXPECT_EQ(close.temporaryFlag, 0);
  EXPECT_TRUE(close.IsSentBy(&kBar));
  EXPECT_EQ(close.GetDocument(), &document);
}

TEST(PolylineSelectorModelTest, HintsRefreshForTheDatabaseAndTheClosingDocumentDropsIt) {
  const MObjectRef database = Database({3});
  Document document, other;
  PolylineSelectorModel model(&kBar);
  model.OpenProject(&document, database);
  // A null sender means the change comes from somewhere other than the bar.
  MUpdateInfo changed(nullptr, &document);
  changed.SetCode(MUpdateInfo::kObjectChanged);
  changed.SetObject(0, database.GetObject());
  EXPECT_TRUE(model.OnHint(changed));
  // The same change sent by the bar itself asks for no refresh; otherwise the bar would answer its
  // own edits.
  MUpdateInfo own(&kBar, &document);
  own.SetCode(MUpdateInfo::kObjectChanged);
  own.SetObject(0, database.GetObject());
  EXPECT_FALSE(model.OnHint(own));
  // Same document and code, but the changed object is not the database the model holds.
  const MObjectRef another = Database({});
  changed.SetObject(0, another.GetObject());
  EXPECT_FALSE(model.OnHint(changed));
  MUpdateMouse mouse(nullptr, &document);
  EXPECT_FALSE(model.OnHint(mouse));

  MUpdateInfo closing(nullptr, &other);
  closing.SetCode(MUpdateInfo::kDocumentClosing);
  model.OnHint(closing);
  EXPECT_EQ(model.GetDatabase().GetObject(), database.GetObject()) << "another document";
  // The same hint now names the model's own document. The model lets go of both document and
  // database, yet returns false, as there is nothing left to refresh from.
  closing.SetSource(nullptr, &document);
  EXPECT_FALSE(model.OnHint(closing));
  EXPECT_EQ(model.GetDatabase().GetObject(), nullptr);
  EXPECT_EQ(model.GetDocument(), nullptr);
  PolylineSelectorModel::Shown shown;
  // A marker value, to show that a failed Refresh leaves the caller's structure untouched.
  shown.sourceItem = 7;
  bool refused = false;
  EXPECT_FALSE(model.Refresh(shown, refused));
  EXPECT_EQ(shown.sourceItem, 7) << "nothing to refresh from: the lists stay";

  // The reference holds an object of another class, so the model must check the type and not just
  // for null.
  model.OpenProject(&document, MObjectRef("IVLayerdBaseGlobalPar"));
  EXPECT_EQ(model.GetDatabase().GetObject(), nullptr) << "another object is no database";
}

}  // namespace
