#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PolylineFixtures.h"
#include "slices/hatching/HatchCrossings.h"

using slices_test::Contour;
using slices_test::FillList;
using slices_test::Square;

namespace {

// (key, crossings) for every real line of a table, in chain order.
using TableRows = std::vector<std::pair<int32_t, std::vector<int32_t>>>;

TableRows RowsOf(const MSortedIntList& table) {
  TableRows rows;
  if (table.low == nullptr) return rows;
  for (const MSortedIntLine* line = table.low->next; line != table.high; line = line->next) {
    std::vector<int32_t> crossings;
    for (const MIntNode* node = line->crossings.head; node != nullptr; node = node->next) {
      crossings.push_back(node->value);
    }
    rows.emplace_back(line->key, crossings);
  }
  return rows;
}

struct ExtraLines {
  MIntList list;
  explicit ExtraLines(std::vector<int32_t> values) {
    for (int32_t v : values) MIntList::Append(&list, v);
  }
  ~ExtraLines() { MIntList::Clear(&list); }
};

enum class Axis { X, Y };

struct HatchCase {
  const char* caption;
  std::vector<Contour> contours;
  Axis axis;
  MHatchGrid grid;
  std::vector<int32_t> extra;
  TableRows rows;
};

const std::vector<HatchCase>& Cases() {
  const MHatchGrid partGrid{3000, 1500, false};
  static const std::vector<HatchCase> cases = {
      {"square at the default spacing: lines 1500, 4500, 7500 up to maxX",
       {Square(0, 0, 10000, 10000)},
       Axis::X,
       partGrid,
       {},
       {{1500, {0, 10000}}, {4500, {0, 10000}}, {7500, {0, 10000}}}},
      {"square with a hole: the middle line crosses four times",
       {Square(0, 0, 10000, 10000), Square(4000, 4000, 6000, 6000)},
       Axis::X,
       partGrid,
       {},
       {{1500, {0, 10000}}, {4500, {0, 4000, 6000, 10000}}, {7500, {0, 10000}}}},
      {"horizontal lines carry x crossings",
       {Square(0, 0, 10000, 8000), Square(4000, 4000, 6000, 6000)},
       Axis::Y,
       partGrid,
       {},
       {{1500, {0, 10000}}, {4500, {0, 4000, 6000, 10000}}, {7500, {0, 10000}}}},
      {"lines left of the part stay empty",
       {Square(5000, 0, 8000, 100)},
       Axis::X,
       MHatchGrid{2000, 1000, false},
       {},
       {{1000, {}}, {3000, {}}, {5000, {}}, {7000, {0, 100}}}},
      {"a line through vertices where the contour passes on gets one crossing each",
       {Contour{{0, 50, 50, 0, 100, 50, 50, 100}}},
       Axis::X,
       MHatchGrid{1000, 5000, false},
       {50},
       {{50, {0, 100}}}},
      {"a line through a vertex where the contour turns back gets none",
       {Contour{{0, 50, 50, 0, 100, 50, 50, 100}}},
       Axis::X,
       MHatchGrid{1000, 5000, false},
       {0, 100},
       {{0, {}}, {100, {}}}},
      {"a line along an edge gets no crossing",
       {Square(0, 0, 100, 100)},
       Axis::Y,
       MHatchGrid{1000, 5000, false},
       {0, 50},
       {{0, {}}, {50, {0, 100}}}},
      {"slanted segments round to the nearest unit",
       {Contour{{0, 0, 10000, 3333, 0, 10000}}},
       Axis::X,
       partGrid,
       {},
       {{1500, {500, 9000}}, {4500, {1500, 7000}}, {7500, {2500, 5000}}}},
      {"an extra position gives a second line with the same crossings",
       {Square(0, 0, 10000, 10000)},
       Axis::X,
       partGrid,
       {4500, 9000},
       {{1500, {0, 10000}},
        {4500, {0, 10000}},
        {4500, {0, 10000}},
        {7500, {0, 10000}},
        {9000, {0, 10000}}}},
      {"open polylines add no crossings",
       {Square(0, 0, 10000, 10000), Contour{{0, 5000, 10000, 5000}, kPolylineOpen}},
       Axis::X,
       partGrid,
       {},
       {{1500, {0, 10000}}, {4500, {0, 10000}}, {7500, {0, 10000}}}},
      {"a negative spacing makes no lines, only the extra ones",
       {Square(0, 0, 10000, 10000)},
       Axis::X,
       MHatchGrid{-3000, 1500, false},
       {2000},
       {{2000, {0, 10000}}}},
  };
  return cases;
}

}  // namespace

TEST(HatchCrossings, TableOfLayers) {
  for (const HatchCase& c : Cases()) {
    SCOPED_TRACE(c.caption);
    MPolylineList list;
    FillList(list, c.contours);
    ExtraLines extra(c.extra);
    MSortedIntList table;
    const bool done =
        c.axis == Axis::X
            ? CollectHatchCrossingsX(list, &table, c.grid, c.extra.empty() ? nullptr : &extra.list)
            : CollectHatchCrossingsY(list, &table, c.grid, c.extra.empty() ? nullptr : &extra.list);
    ASSERT_TRUE(done);
    EXPECT_EQ(RowsOf(table), c.rows);
    EXPECT_EQ(table.count, int32_t(c.rows.size()));
  }
}

TEST(HatchCrossings, AlternatingStartFlipsOnEveryCall) {
  MPolylineList list;
  FillList(list, {Square(0, 0, 10000, 10000)});
  const MHatchGrid grid{3000, 1500, true};
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    const bool toggle = HatchStartToggleX();
    MSortedIntList table;
    ASSERT_TRUE(CollectHatchCrossingsX(list, &table, grid, nullptr));
    ASSERT_NE(table.first, nullptr);
    EXPECT_EQ(table.first->key, toggle ? 1500 : 3000);
    EXPECT_EQ(HatchStartToggleX(), !toggle);
  }
  // Without the flag the start stays at the offset and the toggle keeps its state.
  const bool toggle = HatchStartToggleX();
  const bool toggleY = HatchStartToggleY();
  MSortedIntList table;
  ASSERT_TRUE(CollectHatchCrossingsX(list, &table, MHatchGrid{3000, 1500, false}, nullptr));
  EXPECT_EQ(table.first->key, 1500);
  EXPECT_EQ(HatchStartToggleX(), toggle);
  ASSERT_TRUE(CollectHatchCrossingsY(list, &table, grid, nullptr));
  EXPECT_EQ(table.first->key, toggleY ? 1500 : 3000);
  EXPECT_EQ(HatchStartToggleY(), !toggleY);
}

TEST(HatchCrossings, EmptyListOrZeroSpacingLeavesTheTable) {
  MSortedIntList table;
  ASSERT_NE(MSortedIntList::Insert(&table, 77), nullptr);
  ASSERT_TRUE(MIntList::InsertSorted(&table.first->crossings, 5));
  const TableRows before = RowsOf(table);

  MPolylineList empty;
  EXPECT_TRUE(CollectHatchCrossingsX(empty, &table, MHatchGrid{3000, 1500, false}, nullptr));
  EXPECT_EQ(RowsOf(table), before);

  MPolylineList list;
  FillList(list, {Square(0, 0, 10000, 10000)});
  const bool toggle = HatchStartToggleX();
  EXPECT_TRUE(CollectHatchCrossingsX(list, &table, MHatchGrid{0, 1500, true}, nullptr));
  EXPECT_EQ(RowsOf(table), before);
  EXPECT_EQ(HatchStartToggleX(), toggle);
}

TEST(HatchCrossings, ARefillReplacesTheOldLines) {
  MPolylineList list;
  FillList(list, {Square(0, 0, 4000, 4000)});
  MSortedIntList table;
  ASSERT_TRUE(CollectHatchCrossingsX(list, &table, MHatchGrid{3000, 1500, false}, nullptr));
  ASSERT_TRUE(CollectHatchCrossingsX(list, &table, MHatchGrid{1000, 500, false}, nullptr));
  EXPECT_EQ(RowsOf(table),
            (TableRows{{500, {0, 4000}}, {1500, {0, 4000}}, {2500, {0, 4000}}, {3500, {0, 4000}}}));
}

TEST(HatchCrossings, SortedIntListUnlinkKeepsTheHeaderRight) {
  MSortedIntList table;
  for (int32_t key : {30, 10, 20}) ASSERT_NE(MSortedIntList::Insert(&table, key), nullptr);
  ASSERT_TRUE(MIntList::InsertSorted(&table.first->crossings, 1));
  MSortedIntList::Unlink(&table, table.first);
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(table.first->key, 20);
  MSortedIntList::Unlink(&table, table.LastLine());
  MSortedIntList::Unlink(&table, table.first);
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(table.first, table.high);
  EXPECT_EQ(table.LastLine(), nullptr);
  EXPECT_EQ(table.low->next, table.high);
  ASSERT_NE(MSortedIntList::Insert(&table, 5), nullptr);
  EXPECT_EQ(RowsOf(table), (TableRows{{5, {}}}));
  EXPECT_EQ(table.first->key, 5);
}

TEST(HatchCrossings, SortedIntListKeepsEqualKeysApartInOrder) {
  MSortedIntList table;
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(table.first, nullptr);
  const int32_t keys[] = {50, 10, 50, 70, 10, -5, 80};
  for (int32_t key : keys) ASSERT_NE(MSortedIntList::Insert(&table, key), nullptr);
  EXPECT_EQ(table.count, 7);
  std::vector<int32_t> walked;
  for (const MSortedIntLine* line = table.low; line != nullptr; line = line->next)
    walked.push_back(line->key);
  EXPECT_EQ(walked, (std::vector<int32_t>{INT32_MIN, -5, 10, 10, 50, 50, 70, 80, INT32_MAX}));
  EXPECT_EQ(table.first->key, -5);
  EXPECT_EQ(table.LastLine()->key, 80);
  MSortedIntList::Free(&table);
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(table.low, nullptr);
  EXPECT_EQ(table.LastLine(), nullptr);
}
