#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <vector>

#include "PolylineFixtures.h"
#include "foundation/tests/FatalTrap.h"
#include "platform/MessageBoxService.h"
#include "slices/hatching/HatchCrossings.h"
#include "slices/hatching/PointTable.h"

using slices_test::FillList;
using slices_test::Square;

namespace {

// A line of `key` whose crossings stand exactly in the order given (not sorted).
MSortedIntLine* AddLine(MSortedIntList* table, int32_t key, const std::vector<int32_t>& values) {
  MSortedIntLine* line = MSortedIntList::Insert(table, key);
  for (int32_t v : values) MIntList::Append(&line->crossings, v);
  return line;
}

std::vector<int32_t> ValuesOf(const MSortedIntLine* line) {
  std::vector<int32_t> values;
  for (const MIntNode* node = line->crossings.head; node != nullptr; node = node->next)
    values.push_back(node->value);
  return values;
}

MIntNode* NodeAt(MSortedIntLine* line, int index) {
  MIntNode* node = line->crossings.head;
  while (index-- > 0) node = node->next;
  return node;
}

// Unlinks the pair that starts at `first` from the line's list and frees both nodes.
void RemovePair(MSortedIntLine* line, MIntNode* first) {
  MIntNode** link = &line->crossings.head;
  while (*link != first) link = &(*link)->next;
  MIntNode* second = first->next;
  *link = second->next;
  std::free(first);
  std::free(second);
  line->crossings.count -= 2;
}

using Segment = std::tuple<int32_t, int32_t, int32_t>;  // line key, from, to

using Search = MIntNode* (*)(MSortedIntList*, MSortedIntLine*, MSortedIntLine**, MIntNode*);

// The walk of the older hatch writers: take a segment, search the next from its end, remove it.
std::vector<Segment> Walk(MSortedIntList* table, MSortedIntLine* line, Search search) {
  std::vector<Segment> walked;
  MIntNode* cur = line->crossings.head;
  while (cur != nullptr) {
    walked.emplace_back(line->key, cur->value, cur->next->value);
    MSortedIntLine* next = line;
    MIntNode* found = search(table, line, &next, cur);
    RemovePair(line, cur);
    line = next;
    cur = found;
  }
  return walked;
}

}  // namespace

TEST(PointTable, NearestSearchTakesTheNearerEndOnTheCurrentLine) {
  struct Case {
    const char* caption;
    std::vector<int32_t> values;  // the first pair is the current segment
    int resultIndex;
    std::vector<int32_t> after;
  };
  const Case cases[] = {
      {"nearest start, no exchange", {0, 10, 30, 40, 12, 20}, 4, {0, 10, 30, 40, 12, 20}},
      {"nearer second end is exchanged in", {0, 10, 20, 12}, 2, {0, 10, 12, 20}},
      {"an exchange stays when a later pair wins",
       {0, 10, 40, 25, 11, 30},
       4,
       {0, 10, 25, 40, 11, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MSortedIntList table;
    MSortedIntLine* line = AddLine(&table, 100, c.values);
    MSortedIntLine* out = line;
    MIntNode* expected = NodeAt(line, c.resultIndex);
    EXPECT_EQ(FindNearestSegmentForward(&table, line, &out, line->crossings.head), expected);
    EXPECT_EQ(out, line);
    EXPECT_EQ(ValuesOf(line), c.after);
  }
}

TEST(PointTable, NearestSearchPrefersTheCurrentLineOnATie) {
  MSortedIntList table;
  MSortedIntLine* current = AddLine(&table, 0, {0, 10, 15, 30});
  MSortedIntLine* adjacent = AddLine(&table, 3, {14, 50});  // sqrt(4^2 + 3^2) = 5, as 15 - 10
  MSortedIntLine* out = current;
  EXPECT_EQ(FindNearestSegmentForward(&table, current, &out, current->crossings.head),
            NodeAt(current, 2));
  EXPECT_EQ(out, current);

  // One unit nearer across, the adjacent line wins and its second end is exchanged in.
  MSortedIntList table2;
  MSortedIntLine* current2 = AddLine(&table2, 0, {0, 10, 15, 30});
  MSortedIntLine* adjacent2 = AddLine(&table2, 3, {50, 11});
  out = current2;
  EXPECT_EQ(FindNearestSegmentForward(&table2, current2, &out, current2->crossings.head),
            NodeAt(adjacent2, 0));
  EXPECT_EQ(out, adjacent2);
  EXPECT_EQ(ValuesOf(adjacent2), (std::vector<int32_t>{11, 50}));
  EXPECT_EQ(ValuesOf(adjacent), (std::vector<int32_t>{14, 50}));
}

TEST(PointTable, EmptyLinesArePassedOverAndTheWalkRestarts) {
  MSortedIntList table;
  MSortedIntLine* first = AddLine(&table, 0, {5, 6});
  MSortedIntLine* current = AddLine(&table, 10, {0, 10});
  AddLine(&table, 20, {});
  MSortedIntLine* far = AddLine(&table, 30, {40, 50});
  MSortedIntLine* out = current;
  EXPECT_EQ(FindNearestSegmentForward(&table, current, &out, current->crossings.head),
            far->crossings.head);
  EXPECT_EQ(out, far);

  // Without a following segment the search starts again at the first line with crossings.
  RemovePair(far, far->crossings.head);
  out = current;
  EXPECT_EQ(FindNearestSegmentForward(&table, current, &out, current->crossings.head),
            first->crossings.head);
  EXPECT_EQ(out, first);

  // Backwards the line before is searched and the restart comes from the last line.
  MSortedIntLine* last = AddLine(&table, 40, {7, 8});
  out = first;
  EXPECT_EQ(FindNearestSegmentBackward(&table, first, &out, first->crossings.head),
            last->crossings.head);
  EXPECT_EQ(out, last);
  out = last;
  EXPECT_EQ(FindNearestSegmentBackward(&table, last, &out, last->crossings.head),
            current->crossings.head);
  EXPECT_EQ(out, current);

  // The current segment alone in the table: nothing is left.
  MSortedIntList lone;
  MSortedIntLine* only = AddLine(&lone, 0, {1, 2});
  out = only;
  EXPECT_EQ(FindNearestSegmentForward(&lone, only, &out, only->crossings.head), nullptr);
}

TEST(PointTable, NearestFirstWalkOfAHatchedSquareWithAHole) {
  MPolylineList list;
  FillList(list, {Square(0, 0, 10000, 10000), Square(4000, 4000, 6000, 6000)});
  MSortedIntList table;
  ASSERT_TRUE(CollectHatchCrossingsX(list, &table, MHatchGrid{3000, 1500, false}, nullptr));

  EXPECT_EQ(Walk(&table, table.first, FindNearestSegmentForward),
            (std::vector<Segment>{
                {1500, 0, 10000}, {4500, 10000, 6000}, {4500, 4000, 0}, {7500, 0, 10000}}));
  EXPECT_EQ(table.CrossingCount(), 0);
}

TEST(PointTable, NearestFirstWalkBackwardsFromTheLastLine) {
  MSortedIntList table;
  AddLine(&table, 0, {0, 100});
  AddLine(&table, 10, {0, 100, 200, 300});
  MSortedIntLine* last = AddLine(&table, 20, {0, 100});
  EXPECT_EQ(Walk(&table, last, FindNearestSegmentBackward),
            (std::vector<Segment>{{20, 0, 100}, {10, 100, 0}, {0, 0, 100}, {10, 200, 300}}));
}

TEST(PointTable, AdjacentSearchSkipsTheCurrentLine) {
  MSortedIntList table;
  MSortedIntLine* current = AddLine(&table, 0, {0, 10, 11, 12});
  MSortedIntLine* next = AddLine(&table, 5, {100, 30});
  MSortedIntLine* out = current;
  EXPECT_EQ(FindAdjacentSegmentForward(&table, current, &out, current->crossings.head),
            next->crossings.head);
  EXPECT_EQ(out, next);
  EXPECT_EQ(ValuesOf(next), (std::vector<int32_t>{30, 100}));
  EXPECT_EQ(ValuesOf(current), (std::vector<int32_t>{0, 10, 11, 12}));

  // Backwards from the first line there is no line before: restart from the last line.
  out = current;
  EXPECT_EQ(FindAdjacentSegmentBackward(&table, current, &out, current->crossings.head),
            next->crossings.head);
  EXPECT_EQ(out, next);
}

TEST(PointTable, MeanderSearchReportsTheDirectionOfTheNextLine) {
  MSortedIntList table;
  for (int32_t key : {0, 100, 200}) AddLine(&table, key, {});
  MSortedIntLine* current = AddLine(&table, 300, {0, 1000});
  MSortedIntLine* next = AddLine(&table, 400, {0, 900, 1100, 2000});
  MSortedIntLine* out = current;
  int direction = -1;
  // Line 300 is three pitches up, so with parity 1 it runs forward and ends at 1000; line 400
  // runs backward, so the second ends (900, 2000) are the candidates.
  EXPECT_EQ(
      FindMeanderSegmentForward(&table, current, &out, current->crossings.head, 1, &direction),
      next->crossings.head);
  EXPECT_EQ(out, next);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(ValuesOf(next), (std::vector<int32_t>{0, 900, 1100, 2000}));

  // With parity 0 line 300 runs backward and ends at 0; line 400 runs forward: start 1100 is
  // farther than start 0.
  out = current;
  direction = -1;
  EXPECT_EQ(
      FindMeanderSegmentForward(&table, current, &out, current->crossings.head, 0, &direction),
      next->crossings.head);
  EXPECT_EQ(direction, 1);

  // Backwards from line 400 only line 300 is searched; after it, the restart reports the
  // restart line's own direction.
  out = next;
  direction = -1;
  EXPECT_EQ(FindMeanderSegmentBackward(&table, next, &out, NodeAt(next, 2), 1, &direction),
            current->crossings.head);
  EXPECT_EQ(out, current);
  EXPECT_EQ(direction, 1);
  RemovePair(current, current->crossings.head);
  out = next;
  direction = -1;
  EXPECT_EQ(FindMeanderSegmentBackward(&table, next, &out, NodeAt(next, 2), 1, &direction),
            next->crossings.head);
  EXPECT_EQ(out, next);
  EXPECT_EQ(direction, 0);
}

TEST(PointTable, MeanderSearchWithoutAPitch) {
  MSortedIntList table;
  MSortedIntLine* only = AddLine(&table, 50, {0, 10, 20, 30});
  MSortedIntLine* out = only;
  int direction = -1;
  // One line has no pitch: every line counts as line 0, whose direction is the negated parity.
  EXPECT_EQ(FindMeanderSegmentForward(&table, only, &out, only->crossings.head, 1, &direction),
            nullptr);
  out = only;
  EXPECT_EQ(FindMeanderSegmentForward(&table, only, &out, NodeAt(only, 2), 1, &direction),
            only->crossings.head);
  EXPECT_EQ(direction, 0);
}

TEST(PointTable, OddCrossingCounts) {
  const std::string text = "Error Reading Tabel\nOdd Number of Elements";
  {
    vx::platform::ScriptMessageBoxSink sink;
    vx::platform::ScopedMessageBoxSink use(sink);
    MSortedIntList table;
    MSortedIntLine* current = AddLine(&table, 0, {0, 10});
    AddLine(&table, 10, {1, 2, 3});
    MSortedIntLine* out = current;
    EXPECT_EQ(FindNearestSegmentForward(&table, current, &out, current->crossings.head), nullptr);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].text, text);
    EXPECT_EQ(sink.Boxes()[0].icon, uint32_t(MB_ICONEXCLAMATION));

    MSortedIntLine* odd = AddLine(&table, -10, {5, 6, 7});
    out = odd;
    EXPECT_EQ(FindNearestSegmentBackward(&table, odd, &out, odd->crossings.head), nullptr);
    EXPECT_EQ(sink.Boxes().size(), 2u);
  }
  FatalTrap trap;
  MSortedIntList table;
  MSortedIntLine* current = AddLine(&table, 0, {0, 10});
  AddLine(&table, 10, {1, 2, 3});
  MSortedIntLine* out = current;
  EXPECT_EQ(trap.FatalTextOf([&] {
    FindAdjacentSegmentForward(&table, current, &out, current->crossings.head);
  }),
            text);
  int direction = 0;
  EXPECT_EQ(trap.FatalTextOf([&] {
    FindMeanderSegmentForward(&table, current, &out, current->crossings.head, 1, &direction);
  }),
            text);
}

TEST(PointTable, TableExtents) {
  MSortedIntList table;
  AddLine(&table, 10, {5, 7});
  AddLine(&table, 20, {3, 9});
  AddLine(&table, 99, {});
  ZeroQuad box;
  box.value[0] = box.value[1] = INT_MAX;
  box.value[2] = box.value[3] = INT_MIN;
  TableExtentX(&table, &box);
  EXPECT_EQ(std::vector<int32_t>(box.value, box.value + 4), (std::vector<int32_t>{10, 3, 20, 9}));

  ZeroQuad zero;
  TableExtentY(&table, &zero);
  EXPECT_EQ(std::vector<int32_t>(zero.value, zero.value + 4), (std::vector<int32_t>{0, 0, 9, 20}));

  MSortedIntList none;
  ZeroQuad untouched;
  TableExtentX(&none, &untouched);
  EXPECT_EQ(std::vector<int32_t>(untouched.value, untouched.value + 4),
            (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(PointTable, PerforationCutsGapsAnchoredForTheWholeTable) {
  struct Case {
    const char* caption;
    std::vector<std::vector<int32_t>> lines;
    int32_t solid;
    int32_t gap;
    std::vector<std::vector<int32_t>> after;
  };
  const Case cases[] = {
      {"one long segment", {{0, 1000}}, 300, 100, {{0, 400, 500, 800, 900, 1000}}},
      {"the pattern is anchored at the smallest first crossing",
       {{0, 1000}, {250, 700}},
       300,
       100,
       {{0, 400, 500, 800, 900, 1000}, {250, 400, 500, 700}}},
      {"a gap between two segments adds a short segment there",
       {{0, 350, 450, 1000}},
       300,
       100,
       {{0, 350, 400, 450, 500, 800, 900, 1000}}},
      {"lines without crossings stay empty", {{}, {100, 200}}, 300, 100, {{}, {100, 200}}},
      {"no period cuts nothing", {{0, 1000}}, 0, 0, {{0, 1000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MSortedIntList table;
    std::vector<MSortedIntLine*> lines;
    int32_t key = 0;
    for (const auto& values : c.lines) lines.push_back(AddLine(&table, key += 10, values));
    EXPECT_TRUE(PerforateCrossingTable(&table, c.solid, c.gap));
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(ValuesOf(lines[i]), c.after[i]);
      EXPECT_EQ(lines[i]->crossings.count, c.after[i].size());
    }
  }
}
