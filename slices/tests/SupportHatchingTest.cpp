#include "slices/hatching/SupportHatching.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "foundation/MessageBoxes.h"
#include "platform/FatalExit.h"
#include "platform/MessageBoxService.h"
#include "slices/tests/LayerFixtures.h"

namespace {

using namespace layer_fixtures;

using Rows = std::vector<std::pair<int32_t, std::vector<int32_t>>>;  // key, crossings

void Fill(MSortedIntList& table, const Rows& rows) {
  for (const auto& [key, crossings] : rows) {
    MSortedIntLine* line = MSortedIntList::Insert(&table, key);
    ASSERT_NE(line, nullptr);
    for (int32_t c : crossings) ASSERT_TRUE(MIntList::InsertSorted(&line->crossings, c));
  }
}

const Rows kRows = {{0, {0, 10, 20, 30}}, {100, {5, 15, 25, 35}}, {200, {}}, {300, {0, 50000}}};

TEST(SupportHatching, TableToHatchMembers) {
  using Member = bool (*)(MHatchList&, const MSortedIntList&, const MSupportHatchParams&, int8_t);
  struct Case {
    const char* caption;
    Member member;
    Values expected;
  };
  const std::vector<Case> cases = {
      {"V-forward: rows alternate, the long segment loses 1400 at its start",
       SupportTableToHatchVForward,
       {0, 0, 0, 10, 0, 20, 0, 30, 100, 35, 100, 25, 100, 15, 100, 5, 300, 1400, 300, 50000}},
      {"V-backward: the last row first",
       SupportTableToHatchVBackward,
       {300, 1400, 300, 50000, 100, 35, 100, 25, 100, 15, 100, 5, 0, 0, 0, 10, 0, 20, 0, 30}},
      {"H-forward: segments parallel to x",
       SupportTableToHatchHForward,
       {0, 0, 10, 0, 20, 0, 30, 0, 35, 100, 25, 100, 15, 100, 5, 100, 1400, 300, 50000, 300}},
      {"H-backward",
       SupportTableToHatchHBackward,
       {1400, 300, 50000, 300, 35, 100, 25, 100, 15, 100, 5, 100, 0, 0, 10, 0, 20, 0, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MSortedIntList table;
    Fill(table, kRows);
    MHatchList list;
    ASSERT_TRUE(c.member(list, table, MSupportHatchParams(), 40));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.head->kind, 40);
    EXPECT_EQ(ValuesOf(*list.head), c.expected);
  }
  MSortedIntList empty;
  MHatchList list;
  ASSERT_TRUE(SupportTableToHatchVForward(list, empty, MSupportHatchParams(), 40));
  EXPECT_EQ(list.count, 0);
}

TEST(SupportHatching, TablesToLayerRunsThroughTheEightOrders) {
  MSortedIntList vertical, horizontal;
  Fill(vertical, {{0, {0, 10}}, {10, {0, 10}}});
  Fill(horizontal, {{0, {0, 10}}, {10, {0, 10}}});
  MSupportHatchParams params;

  MSliceLayer plain;
  ASSERT_TRUE(SupportTablesToLayer(plain, params, vertical, horizontal, '*'));
  ASSERT_EQ(plain.hatches.count, 2);
  EXPECT_EQ(plain.hatches.head->kind, '&');
  EXPECT_EQ(plain.hatches.head->next->kind, ')');
  EXPECT_EQ(plain.hatches.head->values[1], 0) << "forward: the first row runs from entry to exit";

  params.alternateHatching = true;
  // (first node's kind, whether it was written backward) for counter values 0 … 7.
  const std::vector<std::pair<char, bool>> orders = {{'&', true}, {')', true},  {'&', false},
                                                     {')', true}, {'&', false}, {')', false},
                                                     {'&', true}, {')', false}};
  const std::vector<bool> secondBackward = {true, true, true, false, false, false, false, true};
  for (int call = 0; call < 8; ++call) {
    const int order = SupportLayerCounter() % 8;
    SCOPED_TRACE(order);
    MSliceLayer layer;
    ASSERT_TRUE(SupportTablesToLayer(layer, params, vertical, horizontal, '*'));
    ASSERT_EQ(layer.hatches.count, 2);
    const MHatch* first = layer.hatches.head;
    const MHatch* second = first->next;
    EXPECT_EQ(first->kind, orders[order].first);
    // A backward walk starts on the last row (key 10).
    EXPECT_EQ(first->values[first->kind == '&' ? 0 : 1] == 10, orders[order].second);
    EXPECT_EQ(second->values[second->kind == '&' ? 0 : 1] == 10, secondBackward[order]);
  }
}

TEST(SupportHatching, TablesToHatchesJoinsNearSegments) {
  struct Case {
    const char* caption;
    Values expected;
    int32_t reach;
    bool reverse;
  };
  const std::vector<Case> cases = {
      {"every gap is bridged",
       {0, 0, 0, 10, 0, 10, 10, 10, 10, 10, 10, 0, 10, 0, 20, 100, 20, 100, 20, 110},
       4000,
       false},
      {"a gap of 100.5 is not bridged at 50",
       {0, 0, 0, 10, 0, 10, 10, 10, 10, 10, 10, 0, 20, 100, 20, 110},
       50,
       false},
      {"from the last line back", {20, 100, 20, 110, 10, 10, 10, 0, 0, 0, 0, 10}, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MSortedIntList table;
    Fill(table, {{0, {0, 10}}, {10, {0, 10}}, {20, {100, 110}}});
    MSupportHatchParams params;
    params.connectionDistance = c.reach;
    MHatchList list;
    ASSERT_TRUE(SupportTablesToHatches(list, table, params, c.reverse, true, 39));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.head->kind, 39);
    EXPECT_EQ(ValuesOf(*list.head), c.expected);
    EXPECT_EQ(table.CrossingCount(), 0) << "the walk consumes the table";
  }
}

[[noreturn]] void ThrowOnFatal(int code) { throw code; }

TEST(SupportHatching, AnOddRowIsFatal) {
  vx::platform::ScriptMessageBoxSink boxes;
  vx::platform::ScopedMessageBoxSink scope(boxes);
  const auto previous = vx::platform::SetFatalExitHandler(ThrowOnFatal);
  MSortedIntList table;
  Fill(table, {{0, {0, 10, 20}}});
  MHatchList list;
  EXPECT_THROW(SupportTablesToHatches(list, table, MSupportHatchParams(), false, true, 39), int);
  vx::platform::SetFatalExitHandler(previous);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Error Reading Tabel\nOdd Number of Elements");
  EXPECT_EQ(list.count, 0);
}

TEST(SupportHatching, ColumnPathsFollowRunsOfEqualCrossingCounts) {
  MSortedIntList table;
  Fill(table, {{0, {0, 10, 20, 30}}, {10, {0, 10, 20, 30}}, {20, {5, 15}}});
  MSupportHatchParams params;
  params.pathGap = 100;
  MHatchList list;
  ASSERT_TRUE(SupportTableToColumnPaths(list, table, params, true, 37));
  EXPECT_EQ(Contents(list), (std::vector<Values>{{0, 0, 0, 10, 0, 10, 10, 0, 10, 0, 10, 10},
                                                 {0, 20, 0, 30, 0, 30, 10, 20, 10, 20, 10, 30},
                                                 {20, 5, 20, 15}}));
  EXPECT_EQ(list.head->kind, 37);
}

}  // namespace
