// The rules of the Region Growing and Cavity Fill bars without their windows: the lists from the
// mask table, the choices written into the table and announced, the exchange, Ctrl+Space only
// while shown, the multiple-layer state, and the closing document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseCavity.h"
#include "imaging/MUpdateMouseRegGrow.h"
#include "imaging/MaskToolBarModel.h"
#include "objects/tests/RecordingHints.h"

namespace {

std::vector<std::string> Texts(const std::vector<MString>& names) {
  std::vector<std::string> texts;
  for (const MString& name : names) texts.emplace_back(name.c_str());
  return texts;
}

// Both models share bar_ and table_, so what one tool writes is seen by the other. A test first
// marks masks as used and then calls TableChanged, which hands the table to a model and fills its
// lists.
class MaskToolBarModelTest : public ::testing::Test {
 protected:
  void Use(const std::vector<uint16_t>& used) {
    for (uint16_t index : used) table_.UseMask(index);
  }
  void TableChanged(MaskToolBarModel& model, hint_testing::RecordingDocument& document) {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document, MUpdateInfo::kMask, 0);
    // Slot 0 carries the table the model works on from then on. OnHint may also write to it, as
    // the repaired target in the first test shows.
    hint.SetPointer(0, &table_);
    model.OnHint(hint, true);
  }
  void Closing(MaskToolBarModel& model, hint_testing::RecordingDocument& document) {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document, MUpdateInfo::kDocumentClosing, 0);
    model.OnHint(hint, true);
  }
  MaskToolBarModel::Reaction Toggle(MaskToolBarModel& model, bool visible) {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document_, MUpdateInfo::kToolToggle, 0);
    return model.OnHint(hint, visible);
  }

  // Only its address matters: both models give it as the sender of their hints.
  int bar_ = 0;
  MaskToolBarModel growing_{&bar_, MaskToolBarModel::Tool::kRegionGrowing};
  MaskToolBarModel filling_{&bar_, MaskToolBarModel::Tool::kCavityFill};
  MSegmentation table_;
  hint_testing::RecordingDocument document_;
};

TEST_F(MaskToolBarModelTest, ListsTheMasksInUseAndANewMaskForTheFirstFreeSlot) {
  Use({0, 2, 5});
  table_.SetSource(2);
  table_.SetTarget(MMaskTable::kNoMask);
  TableChanged(growing_, document_);
  const std::string m0 = MMaskTable::DefaultName(0), m2 = MMaskTable::DefaultName(2),
                    m5 = MMaskTable::DefaultName(5);
  EXPECT_EQ(Texts(growing_.GetSourceNames()), (std::vector<std::string>{m0, m2, m5}));
  EXPECT_EQ(Texts(growing_.GetTargetNames()),
            (std::vector<std::string>{m0, m2, m5, "New Mask"}));
  // Positions in the lists are not mask indexes; this list translates them. Position 3 is "New
  // Mask" and stands for slot 1, the lowest index missing from 0, 2, 5. The source list stops one
  // entry earlier.
  EXPECT_EQ(growing_.GetIndexList(), (std::vector<uint16_t>{0, 2, 5, 1}));
  EXPECT_EQ(growing_.GetSourceSelection(), 1);
  EXPECT_EQ(growing_.GetTargetSelection(), 3) << "the repaired target: the free slot 1";
  EXPECT_EQ(table_.GetTarget(), 1);
  EXPECT_FALSE(growing_.CanExchange()) << "a new mask as target";

  // All 16 in use: no "New Mask", the repaired target is slot 15.
  MaskToolBarModel full(&bar_, MaskToolBarModel::Tool::kCavityFill);
  for (uint16_t k = 0; k < MMaskTable::kMaskCount; ++k) table_.UseMask(k);
  table_.SetTarget(MMaskTable::kNoMask);
  TableChanged(full, document_);
  EXPECT_EQ(full.GetTargetNames().size(), 16u);
  EXPECT_EQ(std::string(full.GetTargetNames().back().c_str()), MMaskTable::DefaultName(15));
  EXPECT_EQ(table_.GetTarget(), 15);
  EXPECT_EQ(full.GetTargetSelection(), 15);
}

TEST_F(MaskToolBarModelTest, ChoicesGoIntoTheTableAndAreAnnounced) {
  Use({0, 2, 5});
  TableChanged(growing_, document_);
  struct Case {
    bool source;
    int position;
    uint16_t tableSource, tableTarget;
    bool canExchange;
  };
  // The cases build on each other, since each changes one side and keeps the other. Positions go
  // through the index list 0, 2, 5, 1: position 2 makes mask 5 the source, position 3 makes slot 1
  // the target, and as slot 1 is unused there is nothing to exchange with.
  const Case cases[] = {
      {true, 2, 5, 1, false},   // source mask 5
      {false, 0, 5, 0, true},   // target mask 0: the exchange is possible
      {false, 3, 5, 1, false},  // "New Mask": not any more
      {false, 1, 5, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // Cleared for each case, so that the size check below proves one hint per choice.
    document_.hints.clear();
    EXPECT_TRUE(c.source ? growing_.SelectSource(c.position) : growing_.SelectTarget(c.position));
    EXPECT_EQ(table_.GetSource(), c.tableSource);
    EXPECT_EQ(table_.GetTarget(), c.tableTarget);
    EXPECT_EQ(growing_.CanExchange(), c.canExchange);
    ASSERT_EQ(document_.hints.size(), 1u);
    EXPECT_EQ(document_.hints[0].code, MUpdateInfo::kRegionGrowingSettings);
    EXPECT_EQ(document_.hints[0].pointers[0], &table_);
    EXPECT_EQ(document_.hints[0].sender, &bar_);
  }
  EXPECT_FALSE(growing_.SelectSource(3)) << "the source list has no \"New Mask\"";
  EXPECT_FALSE(growing_.SelectTarget(-1));

  // The exchange swaps table and selections.
  document_.hints.clear();
  // The last case left source 5 and target 2; after the swap masks 2 and 5 are found at positions
  // 1 and 2.
  ASSERT_TRUE(growing_.Exchange());
  EXPECT_EQ(table_.GetSource(), 2);
  EXPECT_EQ(table_.GetTarget(), 5);
  EXPECT_EQ(growing_.GetSourceSelection(), 1);
  EXPECT_EQ(growing_.GetTargetSelection(), 2);
  EXPECT_EQ(document_.hints.size(), 1u);

  // The cavity fill bar announces with its own code and never exchanges.
  TableChanged(filling_, document_);
  document_.hints.clear();
  EXPECT_TRUE(filling_.SelectTarget(0));
  EXPECT_EQ(document_.hints.back().code, MUpdateInfo::kCavityFillSettings);
  // Source 2 and target 0 are both in use here, so the refusal comes from the tool and not from an
  // unused mask.
  EXPECT_FALSE(filling_.Exchange());
}

// Both models work on one table, so the order of the calls shows who exchanged: 0 and 2 stay while
// the bar is hidden, become 2 and 0 on the shown Region Growing bar, and would turn back if Cavity
// Fill exchanged as well.
TEST_F(MaskToolBarModelTest, CtrlSpaceExchangesOnlyOnTheShownRegionGrowingBar) {
  Use({0, 2});
  table_.SetSource(0);
  table_.SetTarget(2);
  TableChanged(growing_, document_);
  TableChanged(filling_, document_);
  EXPECT_FALSE(Toggle(growing_, false).select) << "hidden: nothing";
  EXPECT_EQ(table_.GetSource(), 0);
  EXPECT_TRUE(Toggle(growing_, true).select);
  EXPECT_EQ(table_.GetSource(), 2);
  EXPECT_EQ(table_.GetTarget(), 0);
  EXPECT_FALSE(Toggle(filling_, true).select);
  EXPECT_EQ(table_.GetSource(), 2);
}

TEST_F(MaskToolBarModelTest, TheToolHintSelectsWithoutRefilling) {
  Use({0, 2, 5});
  TableChanged(growing_, document_);
  table_.UseMask(7);  // not listed until the next refill
  MUpdateMouseRegGrow tool(nullptr, &document_);
  // The hint carries mask indexes, which the model turns into positions in 0, 2, 5, 1: mask 5 is
  // position 2 and slot 1 is position 3. Mask 7, taken into use after the refill, has no position
  // and gives -1.
  tool.source = 5;
  tool.target = 1;
  EXPECT_TRUE(growing_.OnHint(tool, true).select);
  EXPECT_EQ(growing_.GetSourceSelection(), 2);
  EXPECT_EQ(growing_.GetTargetSelection(), 3);
  tool.source = 7;
  growing_.OnHint(tool, true);
  EXPECT_EQ(growing_.GetSourceSelection(), -1) << "a mask the last refill did not list";
  EXPECT_EQ(growing_.GetSourceNames().size(), 3u);
  MUpdateMouseCavity other(nullptr, &document_);
  EXPECT_FALSE(growing_.OnHint(other, true).select) << "the other tool's hint";
  MUpdateMouse plain(nullptr, &document_);
  EXPECT_FALSE(growing_.OnHint(plain, true).select);
}

TEST_F(MaskToolBarModelTest, TheMultipleLayerStateIsTheBarsOwn) {
  Use({0});
  TableChanged(growing_, document_);
  EXPECT_TRUE(growing_.GetMultiLayer());
  growing_.ToggleMultiLayer();
  EXPECT_FALSE(growing_.GetMultiLayer());
  // The toggle writes the flag of its own tool; the other tool's flag stays at 1.
  EXPECT_EQ(table_.GetGrowMultiLayer(), 0);
  EXPECT_EQ(table_.GetCavityMultiLayer(), 1);
  EXPECT_EQ(document_.OfCode(MUpdateInfo::kRegionGrowingSettings).size(), 1u);
  // A new project's table starts at 1; the bar keeps its 0 and does not read the table.
  MSegmentation next;
  next.UseMask(0);
  // Built by hand because TableChanged would send table_ again.
  MUpdateInfo hint;
  hint_testing::Address(hint, &document_, MUpdateInfo::kMask, 0);
  hint.SetPointer(0, &next);
  growing_.OnHint(hint, true);
  EXPECT_FALSE(growing_.GetMultiLayer());
  EXPECT_EQ(next.GetGrowMultiLayer(), 1);
}

TEST_F(MaskToolBarModelTest, TheClosingDocumentEmptiesTheLists) {
  Use({0, 2});
  TableChanged(growing_, document_);
  hint_testing::RecordingDocument other;
  Closing(growing_, other);
  EXPECT_EQ(growing_.GetSourceNames().size(), 2u) << "another document's closing";
  Closing(growing_, document_);
  EXPECT_TRUE(growing_.GetSourceNames().empty());
  EXPECT_TRUE(growing_.GetTargetNames().empty());
  EXPECT_EQ(growing_.GetSegmentation(), nullptr);
  // Without a table the calls below must neither succeed nor announce anything; clearing the
  // record first makes the final check cover just them.
  document_.hints.clear();
  EXPECT_FALSE(growing_.SelectSource(0));
  EXPECT_FALSE(growing_.Exchange());
  EXPECT_FALSE(Toggle(growing_, true).select);
  growing_.ToggleMultiLayer();
  EXPECT_TRUE(document_.hints.empty());
}

TEST_F(MaskToolBarModelTest, CloseSendsSelection) {
  Use({0});
  TableChanged(filling_, document_);
  filling_.Close();
  // The record was not cleared before, so a size of 1 also shows that filling the lists sent no
  // hint of its own.
  ASSERT_EQ(document_.hints.size(), 1u);
  EXPECT_EQ(document_.hints[0].kind, hint_testing::Recorded::kMouse);
  EXPECT_EQ(document_.hints[0].modeId, 0u);
  EXPECT_EQ(document_.hints[0].sender, &bar_);
}

}  // namespace
