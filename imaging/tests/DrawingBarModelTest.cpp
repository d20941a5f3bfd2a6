// The Drawing bar's rules without its window: the geometry sent only when it changed, typed
// sizes refused or clamped, the same-size flag, operations and Ctrl+Space, the threshold rows
// and their edits into the current mask, hints from others, and the closing document.
#include <gtest/gtest.h>

#include <string>

#include "imaging/DrawingBarModel.h"
#include "imaging/MSegmentation.h"
#include "imaging/MUpdateMouseEdit.h"
#include "objects/tests/RecordingHints.h"

namespace {

class DrawingBarModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.UseMask(3)->SetThreshold(1250, 4095, 0, 1);  // pairs 1 (1187) and 2 (1375)
    table_.SetCurrent(3);
  }
  DrawingBarModel::Reaction StartTool(uint32_t operation) {
    MUpdateMouseEdit tool(nullptr, &document_);
    tool.modeId = 5;
    tool.mask = table_.GetMask(3);
    tool.operation = operation;
    return model_.OnHint(tool, true);
  }
  void TableChanged() {
    MUpdateInfo hint;
    hint_testing::Address(hint, &document_, MUpdateInfo::kMask, 0);
    hint.SetPointer(0, &table_);
    model_.OnHint(hint, true);
  }
  std::vector<hint_testing::Recorded> Settings() { return document_.OfCode(MUpdateInfo::kEditSettings); }
  bool Geometry(const char* width, const char* height) {
    bool corrected = false;
    return model_.SendGeometry(width, height, corrected, &error_);
  }

  int bar_ = 0;
  DrawingBarModel model_{&bar_};
  MSegmentation table_;
  hint_testing::RecordingDocument document_;
  MString error_;
};

TEST_F(DrawingBarModelTest, TheToolHintFillsTheRowsAndSendsEverythingWithTheTopRow) {
  const DrawingBarModel::Reaction reaction = StartTool(2);
  EXPECT_TRUE(reaction.fillList);
  EXPECT_TRUE(reaction.start);
  EXPECT_EQ(model_.GetOperation(), 2);
  const DrawingBarModel::Row* rows = model_.GetRows();
  EXPECT_EQ(rows[0].pair, 1u);
  EXPECT_EQ(std::string(rows[0].low.c_str()), "1187");
  EXPECT_EQ(std::string(rows[1].low.c_str()), "1250 - Default");
  EXPECT_EQ(std::string(rows[1].high.c_str()), "4095 - Default");
  EXPECT_EQ(std::string(rows[2].low.c_str()), "1375");
  EXPECT_FALSE(model_.SendStart(-1));
  EXPECT_TRUE(Settings().empty()) << "no row: nothing sent";
  EXPECT_TRUE(model_.SendStart(0));
  ASSERT_EQ(Settings().size(), 1u);
  const auto start = Settings()[0];
  EXPECT_EQ(start.subCode, 3);
  EXPECT_EQ(start.ints[0], 1);  // circle
  EXPECT_EQ(start.ints[1], 3);
  EXPECT_EQ(start.ints[2], 3);
  EXPECT_EQ(start.ints[3], 1);
  EXPECT_EQ(start.ints[4], 2);
  EXPECT_EQ(start.ints[5], 0);
  StartTool(7);
  EXPECT_EQ(model_.GetOperation(), 2) << "an unknown operation leaves it";
}

TEST_F(DrawingBarModelTest, SizesAreReadRefusedOrClampedAndSentOnlyWhenChanged) {
  StartTool(0);
  struct Case {
    const char* width;
    const char* height;
    bool accepted;
    uint32_t shownWidth, shownHeight;
    bool sent;
  };
  const Case cases[] = {
      {"3", "3", true, 3, 3, false},  // as last sent
      {"7", "5", true, 7, 5, true},
      {"7", "5", true, 7, 5, false},
      {"0", "5", true, 1, 5, true},          // 0 becomes 1
      {"5000", "5", true, 1024, 5, true},    // above the largest size
      {"99999999999", "5", true, 1024, 5, false},
      {"-3", "5", false, 1024, 5, false},    // refused
      {"abc", "5", false, 1024, 5, false},
      {"", "5", false, 1024, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    const size_t before = Settings().size();
    error_ = MString();
    EXPECT_EQ(Geometry(c.width, c.height), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(std::string(error_.c_str()), DrawingBarModel::kBadNumber);
    }
    EXPECT_EQ(model_.GetWidth(), c.shownWidth);
    EXPECT_EQ(model_.GetHeight(), c.shownHeight);
    EXPECT_EQ(Settings().size(), before + (c.sent ? 1 : 0));
  }
  const auto last = Settings().back();
  EXPECT_EQ(last.subCode, 1);
  EXPECT_EQ(last.ints[1], 1024);
  EXPECT_EQ(last.ints[2], 5);
  model_.SetShape(0);
  EXPECT_EQ(Settings().back().ints[0], 0) << "a new shape is sent";
}

TEST_F(DrawingBarModelTest, TheSameSizeFlagSendsOnlyWhenItChangesTheHeight) {
  StartTool(0);
  bool corrected = false;
  const size_t before = Settings().size();
  EXPECT_TRUE(model_.SetSameSize(false, "3", "3", corrected, &error_));
  EXPECT_TRUE(model_.SetSameSize(true, "3", "3", corrected, &error_));
  EXPECT_EQ(Settings().size(), before) << "equal sizes: nothing";
  EXPECT_TRUE(model_.SetSameSize(false, "9", "3", corrected, &error_));
  EXPECT_EQ(Settings().size(), before + 1);
  EXPECT_TRUE(model_.SetSameSize(true, "9", "3", corrected, &error_));
  EXPECT_TRUE(corrected);
  EXPECT_EQ(model_.GetHeight(), 9u);
  EXPECT_EQ(Settings().back().ints[2], 9);
  EXPECT_EQ(Settings().back().ints[3], 1);
}

TEST_F(DrawingBarModelTest, OperationsAndCtrlSpace) {
  StartTool(0);
  model_.SetOperation(1, 0);
  EXPECT_EQ(Settings().back().subCode, 2);
  EXPECT_EQ(Settings().back().ints[4], 1);
  EXPECT_EQ(Settings().back().ints[5], 0);
  EXPECT_TRUE(model_.Toggle(0));
  EXPECT_EQ(model_.GetOperation(), 0);
  EXPECT_TRUE(model_.Toggle(0));
  EXPECT_EQ(model_.GetOperation(), 1) << "twice: back to the first";
  model_.SetOperation(2, 2);
  EXPECT_FALSE(model_.Toggle(2)) << "Threshold: nothing";
  EXPECT_EQ(model_.GetOperation(), 2);
  // Ctrl+Space as a hint acts only while the bar is shown.
  model_.SetOperation(0, 0);
  MUpdateInfo toggle;
  hint_testing::Address(toggle, &document_, MUpdateInfo::kToolToggle, 0);
  EXPECT_FALSE(model_.OnHint(toggle, false).toggle);
  EXPECT_TRUE(model_.OnHint(toggle, true).toggle) << "the bar toggles with its list's top row";
  EXPECT_EQ(model_.GetOperation(), 0);
  model_.ListLostFocus(2);
  EXPECT_EQ(Settings().back().ints[4], 2);
  EXPECT_EQ(Settings().back().ints[5], 2);
}

TEST_F(DrawingBarModelTest, ThresholdEditsAreCheckedAndChangeOnlyPairsOneAndTwo) {
  TableChanged();
  StartTool(2);
  struct Case {
    int row;
    const char* low;
    const char* high;
    bool accepted;
  };
  const Case cases[] = {
      {0, "1100", "3000", true},   {2, "0", "4095", true},
      {1, "1000", "2000", false},  // the default row
      {0, "1300", "1200", false},  // low above high
      {0, "10", "65600", false},   // not 64
      {0, "10", "4096", false},    {0, "x", "200", false},  {2, "-1", "200", false},
      {3, "1", "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + ": " + c.low + " - " + c.high);
    EXPECT_EQ(model_.AcceptsEdit(c.row, c.low, c.high), c.accepted);
  }
  document_.hints.clear();
  ASSERT_TRUE(model_.TakeEdit(0, "1100", "3000"));
  const MMask* mask = table_.GetMask(3);
  EXPECT_EQ(mask->GetLow(1), 1100);
  EXPECT_EQ(mask->GetHigh(1), 3000);
  EXPECT_EQ(mask->GetLow(0), 1250) << "the default pair untouched";
  EXPECT_EQ(mask->GetLow(2), 1375);
  EXPECT_EQ(mask->GetFlag(), 1);
  const auto masks = document_.OfCode(MUpdateInfo::kMask);
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0].subCode, 2);
  EXPECT_EQ(masks[0].pointers[0], &table_);
  EXPECT_EQ(masks[0].ints[1], 3);
  EXPECT_EQ(masks[0].ints[2], -1);
  EXPECT_FALSE(model_.TakeEdit(1, "1", "2"));
  EXPECT_EQ(document_.OfCode(MUpdateInfo::kMask).size(), 1u);
}

TEST_F(DrawingBarModelTest, GeometryFromOthersIsShownButNotSentBack) {
  StartTool(0);
  MUpdateInfo hint;
  hint_testing::Address(hint, &document_, MUpdateInfo::kEditSettings, 3);
  hint.SetInt(0, 0);
  hint.SetInt(1, 15);
  hint.SetInt(2, 7);
  hint.SetInt(3, 1);
  hint.SetInt(4, 1);
  EXPECT_TRUE(model_.OnHint(hint, true).refresh);
  EXPECT_EQ(model_.GetShape(), 0);
  EXPECT_EQ(model_.GetWidth(), 15u);
  EXPECT_EQ(model_.GetHeight(), 15u) << "same size: the width";
  EXPECT_EQ(model_.GetOperation(), 1);
  hint.SetInt(1, 70000);
  hint.SetInt(3, 0);
  hint.SetInt(4, 9);
  model_.OnHint(hint, true);
  EXPECT_EQ(model_.GetWidth(), 1024u);
  EXPECT_EQ(model_.GetHeight(), 7u);
  EXPECT_EQ(model_.GetOperation(), 1);
  EXPECT_TRUE(Settings().empty());
  // The values last sent stay 3 x 3, circle: 3 x 3 goes out again for the square shown now.
  EXPECT_TRUE(Geometry("3", "3"));
  ASSERT_EQ(Settings().size(), 1u);
  EXPECT_EQ(Settings()[0].ints[0], 0);
}

TEST_F(DrawingBarModelTest, TheClosingDocumentDropsItsMasks) {
  TableChanged();
  StartTool(0);
  MUpdateInfo closing;
  hint_testing::Address(closing, &document_, MUpdateInfo::kDocumentClosing, 0);
  EXPECT_TRUE(model_.OnHint(closing, true).fillList);
  EXPECT_EQ(model_.GetDocument(), nullptr);
  EXPECT_EQ(model_.GetSegmentation(), nullptr);
  EXPECT_FALSE(model_.HasRows());
  EXPECT_FALSE(model_.TakeEdit(0, "1", "2"));
  document_.hints.clear();
  model_.Toggle(0);
  EXPECT_TRUE(document_.hints.empty()) << "the closed document hears nothing";
}

}  // namespace
