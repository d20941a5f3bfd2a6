#include "slices/contours/LayerFilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "slices/tests/LayerFixtures.h"

namespace {

using namespace layer_fixtures;

struct InputPolyline {
  Points points;
  uint8_t kind;
  uint8_t outer = kPolylineUnknown;
  uint8_t typeCode = kTypeCodeNone;
};

struct FilterCase {
  const char* caption;
  std::function<void(MPolylineList&)> operation;
  std::vector<Points> expected;  // the remaining polylines in list order
  std::vector<InputPolyline> input;
};

void RunFilterCases(const std::vector<FilterCase>& cases) {
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.caption);
    MPolylineList list;
    for (const InputPolyline& p : c.input)
      AppendPolyline(list, MakePolyline(p.points, p.kind, p.outer, p.typeCode));
    c.operation(list);
    EXPECT_EQ(Contents(list), c.expected);
    EXPECT_EQ(list.count, static_cast<int32_t>(c.expected.size()));
  }
}

const Points kSquareWithRepeat = {{0, 0}, {5, 0}, {5, 0}, {5, 5}, {0, 0}};

TEST(LayerFilters, RemoveDuplicatePoints) {
  RunFilterCases({
      {"closed: the repeated first point goes",
       [](MPolylineList& l) { RemoveDuplicatePoints(l, 2); },
       {{{5, 0}, {5, 5}, {0, 0}}},
       {{kSquareWithRepeat, kPolylineClosed}}},
      {"open: the first point stays",
       [](MPolylineList& l) { RemoveDuplicatePoints(l, 2); },
       {{{0, 0}, {5, 0}, {5, 5}, {0, 0}}},
       {{kSquareWithRepeat, kPolylineOpen}}},
      {"a limit of 1 still removes single points",
       [](MPolylineList& l) { RemoveDuplicatePoints(l, 1); },
       {{{1, 1}, {2, 2}}},
       {{{{3, 3}}, kPolylineOpen}, {{{1, 1}, {2, 2}}, kPolylineOpen}}},
      {"a closed polyline of one repeated point goes",
       [](MPolylineList& l) { RemoveDuplicatePoints(l, 2); },
       {},
       {{{{4, 4}, {4, 4}, {4, 4}}, kPolylineClosed}}},
      {"an unknown kind is left alone",
       [](MPolylineList& l) { RemoveDuplicatePoints(l, 2); },
       {{{4, 4}, {4, 4}}},
       {{{{4, 4}, {4, 4}}, kPolylineUnknown}}},
      {"the limit counts after the removal",
       [](MPolylineList& l) { RemoveDuplicatePoints(l, 4); },
       {},
       {{kSquareWithRepeat, kPolylineClosed}}},
  });
}

TEST(LayerFilters, RemoveSmallAndShorterThan) {
  const std::vector<InputPolyline> mixed = {
      {{{0, 0}, {3, 4}}, kPolylineOpen, kPolylineInner},
      {{{0, 0}, {3, 4}}, kPolylineOpen, kPolylineOuter},
      {{{0, 0}, {3, 0}, {3, 4}}, kPolylineClosed, kPolylineInner},
  };
  RunFilterCases({
      {"fewer than 3 points",
       [](MPolylineList& l) { RemoveSmall(l, 3, false); },
       {{{0, 0}, {3, 0}, {3, 4}}},
       mixed},
      {"inner ones only",
       [](MPolylineList& l) { RemoveSmall(l, 3, true); },
       {{{0, 0}, {3, 4}}, {{0, 0}, {3, 0}, {3, 4}}},
       mixed},
      {"the limit is taken as 16 bits: 65539 is 3",
       [](MPolylineList& l) { RemoveSmall(l, 65539, false); },
       {{{0, 0}, {3, 0}, {3, 4}}},
       mixed},
      {"length 5 is not below 5",
       [](MPolylineList& l) { RemoveShorterThan(l, 5, false); },
       {{{0, 0}, {3, 4}}, {{0, 0}, {3, 4}}, {{0, 0}, {3, 0}, {3, 4}}},
       mixed},
      {"length 5 is below 6; the closed one measures 12",
       [](MPolylineList& l) { RemoveShorterThan(l, 6, false); },
       {{{0, 0}, {3, 0}, {3, 4}}},
       mixed},
      {"inner ones only, below 13",
       [](MPolylineList& l) { RemoveShorterThan(l, 13, true); },
       {{{0, 0}, {3, 4}}},
       mixed},
      {"a negative limit compares as a huge unsigned one",
       [](MPolylineList& l) { RemoveShorterThan(l, -1, false); },
       {},
       mixed},
  });
}

TEST(LayerFilters, PolylineLength) {
  struct Case {
    const char* caption;
    int32_t expected;
    Points points;
    uint8_t kind;
  };
  const std::vector<Case> cases = {
      {"open 3-4-5", 5, {{0, 0}, {3, 4}}, kPolylineOpen},
      {"closed adds the closing segment", 12, {{0, 0}, {3, 0}, {3, 4}}, kPolylineClosed},
      {"an unknown kind counts as closed", 12, {{0, 0}, {3, 0}, {3, 4}}, kPolylineUnknown},
      {"truncated at the end, not per segment", 2, {{0, 0}, {1, 1}, {0, 0}}, kPolylineOpen},
      {"one point", 0, {{7, 7}}, kPolylineClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MPolyline* p = MakePolyline(c.points, c.kind);
    EXPECT_EQ(PolylineLength(*p), c.expected);
    delete p;
  }
}

TEST(LayerFilters, RemoveFlatAndClosePoints) {
  RunFilterCases({
      {"collinear middle point (t = 0) goes",
       [](MPolylineList& l) { RemoveFlatPoints(l, 5, 170); },
       {{{0, 0}, {20, 0}}},
       {{{{0, 0}, {10, 0}, {20, 0}}, kPolylineOpen}}},
      {"a right angle (t = 90) stays",
       [](MPolylineList& l) { RemoveFlatPoints(l, 5, 170); },
       {{{0, 0}, {10, 0}, {10, 10}}},
       {{{{0, 0}, {10, 0}, {10, 10}}, kPolylineOpen}}},
      {"a reversal (t = 180) goes",
       [](MPolylineList& l) { RemoveFlatPoints(l, 5, 170); },
       {{{0, 0}, {5, 0}}},
       {{{{0, 0}, {10, 0}, {5, 0}}, kPolylineOpen}}},
      {"a vertical step counts 270 against 180: t = 90 stays",
       [](MPolylineList& l) { RemoveFlatPoints(l, 5, 170); },
       {{{0, 0}, {10, 0}, {10, 10}, {20, 10}}},
       {{{{0, 0}, {10, 0}, {10, 10}, {20, 10}}, kPolylineOpen}}},
      {"distance 0 changes nothing",
       [](MPolylineList& l) { RemoveClosePoints(l, 0); },
       {{{0, 0}, {0, 0}}},
       {{{{0, 0}, {0, 0}}, kPolylineOpen}}},
      {"(107, 7) lies 9.9 from (100, 0): merged at 10",
       [](MPolylineList& l) { RemoveClosePoints(l, 10); },
       {{{0, 0}, {100, 0}, {100, 100}}},
       {{{{0, 0}, {100, 0}, {107, 7}, {100, 100}}, kPolylineClosed}}},
      {"truncated 9 is not below 9",
       [](MPolylineList& l) { RemoveClosePoints(l, 9); },
       {{{0, 0}, {100, 0}, {107, 7}, {100, 100}}},
       {{{{0, 0}, {100, 0}, {107, 7}, {100, 100}}, kPolylineClosed}}},
      {"the reference starts at the last point",
       [](MPolylineList& l) { RemoveClosePoints(l, 10); },
       {{{100, 0}, {100, 100}, {3, 3}}},
       {{{{0, 0}, {100, 0}, {100, 100}, {3, 3}}, kPolylineClosed}}},
  });
}

TEST(LayerFilters, SnapTypeCodeAndOutsideBox) {
  RunFilterCases({
      {"halves away from zero, then duplicates go",
       [](MPolylineList& l) { SnapToGrid(l, 10); },
       {{{10, 20}, {-20, 30}, {0, 0}}},
       {{{{14, 15}, {-15, 26}, {-16, 34}, {4, -4}}, kPolylineOpen}}},
      {"a step of 0 changes nothing",
       [](MPolylineList& l) { SnapToGrid(l, 0); },
       {{{14, 15}, {-15, 26}}},
       {{{{14, 15}, {-15, 26}}, kPolylineOpen}}},
      {"type code 51",
       [](MPolylineList& l) { RemoveByTypeCode(l, 51); },
       {{{1, 1}, {2, 2}}},
       {{{{0, 0}, {9, 9}}, kPolylineOpen, kPolylineUnknown, 51},
        {{{1, 1}, {2, 2}}, kPolylineOpen}}},
  });

  MPolylineList list;
  AppendPolyline(list, MakePolyline({{0, 0}, {10, 0}, {10, 10}}, kPolylineClosed));
  MSliceBox box;
  box.Extend(0, 0);
  box.Extend(5, 5);
  EXPECT_EQ(SimplifyOutsideBox(list, box, 1), 0) << "the list lies within the box widened by 8";
  EXPECT_EQ(Contents(list), (std::vector<Points>{{{0, 0}, {10, 0}, {10, 10}}}));

  // Outside the widened box (−8 … 13) points closer than 50 to the last kept one fold into it.
  MPolylineList far;
  AppendPolyline(far, MakePolyline({{0, 0}, {100, 0}, {130, 0}, {130, 40}, {200, 200}, {0, 10}},
                                   kPolylineClosed));
  EXPECT_EQ(SimplifyOutsideBox(far, box, -1), 1);
  EXPECT_EQ(Contents(far), (std::vector<Points>{{{0, 0}, {100, 0}, {200, 200}, {0, 10}}}));
  EXPECT_EQ(BoxOf(far.box), (std::vector<int32_t>{200, 200, 0, 0}));
}

}  // namespace
