#include "slices/MSegmentList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "slices/tests/NothrowNewFailure.h"

namespace {

using Values = std::vector<int32_t>;
struct Group {
  uint16_t tag;
  Values values;
  bool operator==(const Group&) const = default;
};
using Groups = std::vector<Group>;
using Box = MSegmentList::Box;

Groups GroupsOf(const MSegmentList& list) {
  Groups groups;
  for (const MHatch* g = list.GetFirst(); g != nullptr; g = g->next) {
    EXPECT_EQ(g->count % 4, 0);
    EXPECT_EQ(g->values == nullptr, g->count == 0);
    groups.push_back({uint16_t(g->kind), Values(g->values, g->values + g->count)});
  }
  return groups;
}

void Fill(MSegmentList& list, const Groups& groups) {
  for (const Group& g : groups)
    ASSERT_TRUE(list.AddGroup(g.values.data(), int32_t(g.values.size()), g.tag));
}

std::vector<int32_t> BoxValues(const MSegmentList& list) {
  const Box b = list.GetBox();
  return {b.minX, b.minY, b.maxX, b.maxY};
}

const std::vector<int32_t> kEmpty = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

std::string Caption(const Values& v) {
  std::string text;
  for (int32_t x : v) text += std::to_string(x) + " ";
  return text;
}

TEST(MSegmentList, GroupsKeepWholeSegmentsWithoutDegenerateOnes) {
  MSegmentList list;
  EXPECT_EQ(BoxValues(list), kEmpty);
  EXPECT_EQ(list.GetWord(), 0u);
  const int32_t three[3] = {1, 2, 3};
  EXPECT_TRUE(list.AddGroup(three, 3, 1));   // below one segment: nothing
  EXPECT_TRUE(list.AddGroup(three, -8, 1));  // a negative count neither
  EXPECT_EQ(list.GetFirst(), nullptr);
  // Six values: one segment and a stray pair, which goes.
  const int32_t six[6] = {0, 0, 5, 5, 9, 9};
  ASSERT_TRUE(list.AddGroup(six, 6, 0x8000));
  // Point segments go, in every group; a group of nothing but them stays, empty.
  const Values mixed = {1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 6, 6};
  ASSERT_TRUE(list.AddGroup(mixed.data(), int32_t(mixed.size()), 2));
  const Values points = {7, 7, 7, 7};
  ASSERT_TRUE(list.AddGroup(points.data(), 4, 3));
  EXPECT_EQ(GroupsOf(list),
            (Groups{{0x8000, {0, 0, 5, 5}}, {2, {2, 2, 3, 3, 5, 5, 6, 6}}, {3, {}}}));
  // Adding does not touch the box; recomputing it does; clearing keeps it and zeroes the word.
  EXPECT_EQ(BoxValues(list), kEmpty);
  list.RecomputeBox();
  EXPECT_EQ(BoxValues(list), (std::vector<int32_t>{0, 0, 6, 6}));
  list.SetWord(0xCAFEF00D);
  list.Clear();
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetWord(), 0u);
  EXPECT_EQ(BoxValues(list), (std::vector<int32_t>{0, 0, 6, 6}));
  list.RecomputeBox();
  EXPECT_EQ(BoxValues(list), kEmpty);
}

TEST(MSegmentList, InitFromCopiesInReverseAndAppendMovesGroups) {
  MSegmentList source;
  Fill(source, {{1, {0, 0, 1, 1}}, {2, {2, 2, 3, 3}}, {4, {-4, -4, 4, 4}}});
  source.SetWord(77);
  source.RecomputeBox();
  MSegmentList copy;
  Fill(copy, {{9, {9, 9, 8, 8}}});  // replaced
  ASSERT_TRUE(copy.InitFrom(source));
  EXPECT_EQ(copy.GetWord(), 77u);
  EXPECT_EQ(BoxValues(copy), BoxValues(source));
  const Groups reversed = {{4, {-4, -4, 4, 4}}, {2, {2, 2, 3, 3}}, {1, {0, 0, 1, 1}}};
  EXPECT_EQ(GroupsOf(copy), reversed);
  // The copies are deep: the source may change.
  source.Translate(100, 100);
  EXPECT_EQ(GroupsOf(copy), reversed);
  // A list initialised from itself reverses in place.
  ASSERT_TRUE(copy.InitFrom(copy));
  EXPECT_EQ(GroupsOf(copy).front().tag, 1);

  MSegmentList other;
  Fill(other, {{8, {50, 60, 70, 80}}});
  other.RecomputeBox();
  other.SetWord(5);
  copy.Append(other);
  EXPECT_EQ(other.GetFirst(), nullptr);
  EXPECT_EQ(other.GetWord(), 5u);
  EXPECT_EQ(BoxValues(other), (std::vector<int32_t>{50, 60, 70, 80}));
  EXPECT_EQ(GroupsOf(copy).size(), 4u);
  EXPECT_EQ(GroupsOf(copy).back(), (Group{8, {50, 60, 70, 80}}));
  EXPECT_EQ(BoxValues(copy), (std::vector<int32_t>{-4, -4, 70, 80}));
  // An empty list's box widens nothing; appending a list to itself does nothing.
  MSegmentList empty;
  copy.Append(empty);
  copy.Append(copy);
  EXPECT_EQ(GroupsOf(copy).size(), 4u);
  EXPECT_EQ(BoxValues(copy), (std::vector<int32_t>{-4, -4, 70, 80}));
}

// Each segment against the rectangle (0, 0)–(10, 10), given by its corners in the other order:
// what each cutting operation leaves of it.
TEST(MSegmentList, CuttingOperationsOnOneSegment) {
  struct Case {
    const char* caption;
    Values segment;
    Values inside;    // RemoveInside
    Values touching;  // RemoveTouching
    Values cut;       // CutOut
  };
  const Values none;
  const std::vector<Case> cases = {
      {"inside", {2, 2, 8, 8}, none, none, none},
      {"along the bottom border", {0, 0, 10, 0}, none, {0, 0, 10, 0}, {0, 0, 10, 0}},
      {"outside", {20, 20, 30, 30}, {20, 20, 30, 30}, {20, 20, 30, 30}, {20, 20, 30, 30}},
      {"through, left to right", {-5, 5, 15, 5}, {-5, 5, 15, 5}, none, {-5, 5, 0, 5, 10, 5, 15, 5}},
      {"through, right to left", {15, 5, -5, 5}, {15, 5, -5, 5}, none, {15, 5, 10, 5, 0, 5, -5, 5}},
      {"through, bottom to top", {5, -5, 5, 15}, {5, -5, 5, 15}, none, {5, -5, 5, 0, 5, 10, 5, 15}},
      {"from inside out", {5, 5, 15, 5}, {5, 5, 15, 5}, none, {10, 5, 15, 5}},
      {"through both corners",
       {-5, -5, 15, 15},
       {-5, -5, 15, 15},
       none,
       {-5, -5, 0, 0, 10, 10, 15, 15}},
      {"grazing a corner", {-5, 5, 5, -5}, {-5, 5, 5, -5}, none, {-5, 5, 0, 0, 0, 0, 5, -5}},
      {"past a corner", {-5, 8, 3, 16}, {-5, 8, 3, 16}, {-5, 8, 3, 16}, {-5, 8, 3, 16}},
      {"ending on a border", {-5, 5, 0, 5}, {-5, 5, 0, 5}, {-5, 5, 0, 5}, {-5, 5, 0, 5}},
      {"entering through the bottom from below left",
       {-1, -5, 5, 5},
       {-1, -5, 5, 5},
       none,
       {-1, -5, 2, 0}},
      {"a point inside", {3, 3, 3, 3}, none, none, none},
      {"a point outside", {20, 20, 20, 20}, none, none, none},
  };
  for (const Case& c : cases) {
    const std::function<void(MSegmentList&)> operations[3] = {
        [](MSegmentList& l) { l.RemoveInside(10, 10, 0, 0); },
        [](MSegmentList& l) { l.RemoveTouching(0, 10, 10, 0); },
        [](MSegmentList& l) { EXPECT_TRUE(l.CutOut(10, 0, 0, 10)); },
    };
    const Values* expected[3] = {&c.inside, &c.touching, &c.cut};
    for (int k = 0; k < 3; ++k) {
      MSegmentList list;
      ASSERT_TRUE(list.AddGroup(c.segment.data(), 4, 6));
      operations[k](list);
      EXPECT_EQ(GroupsOf(list), (Groups{{6, *expected[k]}})) << c.caption << ", operation " << k;
    }
  }
}

struct PointD {
  double x, y;
};

double DistanceToSegment(PointD p, const int32_t* s) {
  const double ax = s[0], ay = s[1], dx = double(s[2]) - ax, dy = double(s[3]) - ay;
  const double length2 = dx * dx + dy * dy;
  double t = length2 == 0.0 ? 0.0 : ((p.x - ax) * dx + (p.y - ay) * dy) / length2;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy));
}

template <class Fn>
void Sample(const int32_t* s, Fn fn) {
  for (int k = 0; k <= 64; ++k) {
    const double t = k / 64.0;
    fn(PointD{s[0] + t * (double(s[2]) - s[0]), s[1] + t * (double(s[3]) - s[1])});
  }
}

bool NearAny(PointD p, const Values& segments, double tolerance) {
  for (size_t i = 0; i + 3 < segments.size(); i += 4)
    if (DistanceToSegment(p, &segments[i]) <= tolerance) return true;
  return false;
}

// Cutting random segments against point sampling: what lies clearly outside the rectangle is
// kept, nothing is kept clearly inside it, and every piece lies on a segment it came from.
TEST(MSegmentList, CutOutAgreesWithPointSampling) {
  std::mt19937 random(26);
  std::uniform_int_distribution<int32_t> coordinate(-15, 25);
  for (int round = 0; round < 300; ++round) {
    const int32_t rx0 = coordinate(random), ry0 = coordinate(random);
    const int32_t rx1 = coordinate(random), ry1 = coordinate(random);
    const double minX = std::min(rx0, rx1), maxX = std::max(rx0, rx1);
    const double minY = std::min(ry0, ry1), maxY = std::max(ry0, ry1);
    Values segments;
    for (int k = 0; k < 8; ++k) {
      int32_t s[4] = {coordinate(random), coordinate(random), coordinate(random),
                      coordinate(random)};
      if (s[0] == s[2] && s[1] == s[3]) ++s[2];
      segments.insert(segments.end(), s, s + 4);
    }
    MSegmentList list;
    ASSERT_TRUE(list.AddGroup(segments.data(), int32_t(segments.size()), 1));
    ASSERT_TRUE(list.CutOut(rx0, ry0, rx1, ry1));
    const Values pieces = GroupsOf(list).front().values;
    ASSERT_LE(pieces.size(), 2 * segments.size());
    // How far outside the rectangle a point lies (negative inside).
    auto outside = [&](PointD p) {
      const double ox = std::fmax(minX - p.x, p.x - maxX);
      const double oy = std::fmax(minY - p.y, p.y - maxY);
      return ox > 0 && oy > 0 ? std::hypot(ox, oy) : std::fmax(ox, oy);
    };
    const std::string caption = "rectangle " + Caption({rx0, ry0, rx1, ry1});
    for (size_t i = 0; i < segments.size(); i += 4) {
      Sample(&segments[i], [&](PointD p) {
        if (outside(p) > 1.0) {
          EXPECT_TRUE(NearAny(p, pieces, 1.0)) << caption << p.x << "," << p.y;
        }
      });
    }
    for (size_t i = 0; i < pieces.size(); i += 4) {
      Sample(&pieces[i], [&](PointD p) {
        EXPECT_GT(outside(p), -1.0) << caption << p.x << "," << p.y;
        EXPECT_TRUE(NearAny(p, segments, 1.0)) << caption << p.x << "," << p.y;
      });
    }
  }
}

TEST(MSegmentList, SplitOneSegment) {
  struct Case {
    const char* caption;
    Values line;
    Values segment;
    Values first, second;
  };
  const std::vector<Case> cases = {
      {"vertical line upward: right side first",
       {0, -10, 0, 10},
       {-5, 3, 5, 3},
       {0, 3, 5, 3},
       {-5, 3, 0, 3}},
      {"vertical line downward: left side first",
       {0, 10, 0, -10},
       {-5, 3, 5, 3},
       {-5, 3, 0, 3},
       {0, 3, 5, 3}},
      {"on the line", {0, -10, 0, 10}, {0, -2, 0, 4}, {0, -2, 0, 4}, {}},
      {"wholly on the second side", {0, -10, 0, 10}, {-3, 0, -1, 5}, {}, {-3, 0, -1, 5}},
      {"horizontal line: below first", {-10, 0, 10, 0}, {2, -4, 2, 6}, {2, -4, 2, 0}, {2, 0, 2, 6}},
      {"horizontal line given right to left: the same",
       {10, 0, -10, 0},
       {2, -4, 2, 6},
       {2, -4, 2, 0},
       {2, 0, 2, 6}},
      {"diagonal", {0, 0, 10, 10}, {0, 10, 10, 0}, {5, 5, 10, 0}, {0, 10, 5, 5}},
      // The turn about the rounded midpoint (50, 1) parts the ends, yet the segment's line
      // meets the line only at x = 200: the segment stays whole, on its first end's side.
      {"parted by rounding, far from the line",
       {0, 0, 100, 1},
       {90, 2, 110, 2},
       {},
       {90, 2, 110, 2}},
  };
  for (const Case& c : cases) {
    MSegmentList list;
    Fill(list, {{3, c.segment}});
    MSegmentList first, second;
    ASSERT_TRUE(list.Split(c.line[0], c.line[1], c.line[2], c.line[3], first, second));
    EXPECT_EQ(GroupsOf(first), (Groups{{3, c.first}})) << c.caption;
    EXPECT_EQ(GroupsOf(second), (Groups{{3, c.second}})) << c.caption;
    EXPECT_EQ(GroupsOf(list), (Groups{{3, c.segment}})) << c.caption;
  }
}

TEST(MSegmentList, SplitKeepsGroupsWordAndBox) {
  MSegmentList list;
  Fill(list, {{1, {-5, 0, -1, 0}}, {2, {1, 1, 4, 4, -6, 2, 6, 2}}, {4, {7, 7, 9, 9}}});
  list.SetWord(42);
  list.RecomputeBox();
  MSegmentList first, second;
  Fill(first, {{9, {0, 0, 1, 1}}});  // replaced
  ASSERT_TRUE(list.Split(0, -1, 0, 1, first, second));
  EXPECT_EQ(first.GetWord(), 42u);
  EXPECT_EQ(BoxValues(second), BoxValues(list));
  EXPECT_EQ(GroupsOf(first), (Groups{{1, {}}, {2, {1, 1, 4, 4, 0, 2, 6, 2}}, {4, {7, 7, 9, 9}}}));
  EXPECT_EQ(GroupsOf(second), (Groups{{1, {-5, 0, -1, 0}}, {2, {-6, 2, 0, 2}}, {4, {}}}));
  // Refused: two equal line points, one target twice; the targets stay.
  EXPECT_FALSE(list.Split(3, 3, 3, 3, first, second));
  EXPECT_FALSE(list.Split(0, 0, 0, 1, first, first));
  EXPECT_EQ(GroupsOf(second).size(), 3u);
  // The list may be one of its targets.
  ASSERT_TRUE(list.Split(0, -1, 0, 1, list, second));
  EXPECT_EQ(GroupsOf(list), GroupsOf(first));
}

// Splitting random segments along random lines: every piece lies on its side of the line (as
// far as the rounding of the turn allows), and what lies clearly on one side is kept there.
TEST(MSegmentList, SplitAgreesWithTheSideOfEveryPoint) {
  std::mt19937 random(2026);
  std::uniform_int_distribution<int32_t> coordinate(-50, 50);
  for (int round = 0; round < 300; ++round) {
    int32_t line[4] = {coordinate(random), coordinate(random), coordinate(random),
                       coordinate(random)};
    if (line[0] == line[2] && line[1] == line[3]) ++line[3];
    Values segments;
    for (int k = 0; k < 6; ++k) {
      int32_t s[4] = {coordinate(random), coordinate(random), coordinate(random),
                      coordinate(random)};
      if (s[0] == s[2] && s[1] == s[3]) ++s[2];
      segments.insert(segments.end(), s, s + 4);
    }
    MSegmentList list, first, second;
    ASSERT_TRUE(list.AddGroup(segments.data(), int32_t(segments.size()), 1));
    ASSERT_TRUE(list.Split(line[0], line[1], line[2], line[3], first, second));
    const Values a = GroupsOf(first).front().values, b = GroupsOf(second).front().values;
    EXPECT_LE(a.size(), segments.size());
    EXPECT_LE(b.size(), segments.size());
    // Signed distance to the line, positive on the first side: the right of the line taken
    // from left to right (a vertical line from its first point to its second).
    double dx = double(line[2]) - line[0], dy = double(line[3]) - line[1];
    if (dx < 0) dx = -dx, dy = -dy;
    const double length = std::hypot(dx, dy);
    auto right = [&](PointD p) { return -(dx * (p.y - line[1]) - dy * (p.x - line[0])) / length; };
    const std::string caption = "line " + Caption(Values(line, line + 4));
    for (size_t i = 0; i < a.size(); i += 4) {
      Sample(&a[i], [&](PointD p) {
        EXPECT_GT(right(p), -1.5) << caption;
        EXPECT_TRUE(NearAny(p, segments, 1.0)) << caption;
      });
    }
    for (size_t i = 0; i < b.size(); i += 4) {
      Sample(&b[i], [&](PointD p) {
        EXPECT_LT(right(p), 1.5) << caption;
        EXPECT_TRUE(NearAny(p, segments, 1.0)) << caption;
      });
    }
    for (size_t i = 0; i < segments.size(); i += 4) {
      Sample(&segments[i], [&](PointD p) {
        if (right(p) > 1.5) {
          EXPECT_TRUE(NearAny(p, a, 1.0)) << caption;
        }
        if (right(p) < -1.5) {
          EXPECT_TRUE(NearAny(p, b, 1.0)) << caption;
        }
      });
    }
  }
}

TEST(MSegmentList, Transforms) {
  struct Case {
    const char* caption;
    std::function<bool(MSegmentList&)> operation;
    bool result;
    Values expected;
    std::vector<int32_t> box;
    Values input = {0, 0, 10, 0, 10, 0, 10, 20};
  };
  auto done = [](std::function<void(MSegmentList&)> f) {
    return [f](MSegmentList& l) {
      f(l);
      return true;
    };
  };
  const Values corner = {0, 0, 10, 0, 10, 0, 10, 20};
  const std::vector<Case> cases = {
      {"translate",
       [](MSegmentList& l) { return l.Translate(5, -5); },
       true,
       {5, -5, 15, -5, 15, -5, 15, 15},
       {5, -5, 15, 15}},
      {"translate beyond int32",
       [](MSegmentList& l) { return l.Translate(INT32_MAX, 0); },
       false,
       corner,
       {0, 0, 10, 20}},
      {"mirror",
       [](MSegmentList& l) { return l.MirrorY(5); },
       true,
       {0, 10, 10, 10, 10, 10, 10, -10},
       {0, -10, 10, 10}},
      {"mirror beyond int32",
       [](MSegmentList& l) { return l.MirrorY(INT32_MAX); },
       false,
       corner,
       {0, 0, 10, 20}},
      {"scale, negative factor, box in order",
       done([](MSegmentList& l) { l.Scale(10, 0, 0.5f, -1.5f); }),
       true,
       {5, 0, 10, 0, 10, 0, 10, -30},
       {5, -30, 10, 0}},
      {"scale truncates toward zero",
       done([](MSegmentList& l) { l.Scale(0, 0, 0.35f, 1.0f); }),
       true,
       {-3, 0, 3, 0},
       {-3, 0, 3, 0},
       {-10, 0, 10, 0}},
      {"rotate a quarter turn",
       done([](MSegmentList& l) { l.Rotate(0, 0, 90.0); }),
       true,
       {0, 0, 0, 10, 0, 10, -20, 10},
       {-20, 0, 0, 10}},
      {"rotate about a centre",
       done([](MSegmentList& l) { l.Rotate(10, 0, 180.0); }),
       true,
       {20, 0, 10, 0, 10, 0, 10, -20},
       {10, -20, 20, 0}},
      {"rotate by 45 degrees rounds",
       done([](MSegmentList& l) { l.Rotate(0, 0, 45.0); }),
       true,
       {0, 0, 7, 7, 7, 7, -7, 21},
       {-7, 0, 7, 21}},
  };
  for (const Case& c : cases) {
    MSegmentList list;
    ASSERT_TRUE(list.AddGroup(c.input.data(), int32_t(c.input.size()), 5));
    list.RecomputeBox();
    EXPECT_EQ(c.operation(list), c.result) << c.caption;
    EXPECT_EQ(GroupsOf(list), (Groups{{5, c.expected}})) << c.caption;
    EXPECT_EQ(BoxValues(list), c.box) << c.caption;
  }
  // An angle of 0 leaves even a stale box; an empty box stays empty.
  MSegmentList list;
  ASSERT_TRUE(list.AddGroup(corner.data(), 8, 5));
  list.Rotate(3, 3, 0.0);
  EXPECT_EQ(BoxValues(list), kEmpty);
  EXPECT_TRUE(list.Translate(7, 7));
  EXPECT_TRUE(list.MirrorY(-3));
  list.Scale(1, 1, -2.0f, 2.0f);
  EXPECT_EQ(BoxValues(list), kEmpty);
}

TEST(MSegmentList, CirclesAreClosedPolygons) {
  MSegmentList list;
  Fill(list, {{1, {0, 0, 1, 1}}});
  ASSERT_TRUE(list.AddCircle(10, 100, 200, 45.0f, 0x20));
  const Values octagon = {110, 200, 107, 207, 107, 207, 100, 210, 100, 210, 93,
                          207, 93,  207, 90,  200, 90,  200, 93,  193, 93,  193,
                          100, 190, 100, 190, 107, 193, 107, 193, 110, 200};
  ASSERT_EQ(GroupsOf(list).size(), 2u);
  EXPECT_EQ(GroupsOf(list)[1], (Group{0x20, octagon}));
  // Steps outside (0, 45] and a radius of 0 add nothing.
  for (float step : {0.0f, -5.0f, 45.01f, 90.0f, std::nanf("")})
    EXPECT_TRUE(list.AddCircle(10, 0, 0, step, 1)) << step;
  EXPECT_TRUE(list.AddCircle(0, 0, 0, 10.0f, 1));
  EXPECT_EQ(GroupsOf(list).size(), 2u);
  // 360 / 7 = 51.4: 51 segments, the last one closing back over the remaining 10 degrees.
  ASSERT_TRUE(list.AddCircle(-1000, 0, 0, 7.0f, 2));
  const Values seven = GroupsOf(list)[2].values;
  ASSERT_EQ(seven.size(), 51u * 4);
  EXPECT_EQ((Values(seven.begin(), seven.begin() + 2)), (Values{-1000, 0}));
  EXPECT_EQ((Values(seven.end() - 2, seven.end())), (Values{-1000, 0}));
  EXPECT_EQ(seven[seven.size() - 4],
            int32_t(std::trunc(-1000 * std::cos(350 * 3.14159265359 / 180))));
  // A step so small that the points cannot be counted: refused, nothing added.
  EXPECT_FALSE(list.AddCircle(10, 0, 0, 1e-30f, 3));
  EXPECT_EQ(GroupsOf(list).size(), 3u);
}

TEST(MSegmentList, SortByTagKeepsSingleBitsFromTheLowest) {
  MSegmentList list;
  const Groups groups = {{0x4, {1, 0, 1, 1}}, {0x1, {2, 0, 2, 1}},    {0x3, {3, 0, 3, 1}},
                         {0x4, {4, 0, 4, 1}}, {0x8000, {5, 0, 5, 1}}, {0, {6, 0, 6, 1}},
                         {0x1, {7, 0, 7, 1}}, {0xFFFF, {8, 0, 8, 1}}};
  Fill(list, groups);
  list.SortByTag();
  EXPECT_EQ(GroupsOf(list), (Groups{{0x1, {7, 0, 7, 1}},
                                    {0x1, {2, 0, 2, 1}},
                                    {0x4, {4, 0, 4, 1}},
                                    {0x4, {1, 0, 1, 1}},
                                    {0x8000, {5, 0, 5, 1}}}));
  MSegmentList none;
  Fill(none, {{0x6, {0, 0, 1, 1}}});
  none.SortByTag();
  EXPECT_EQ(none.GetFirst(), nullptr);
}

// Every operation that makes groups leaves the lists as they were when a group cannot be made.
TEST(MSegmentList, AllocationFailureChangesNothing) {
  using Targets = MSegmentList[2];
  struct Case {
    const char* caption;
    std::function<bool(MSegmentList&, Targets&)> operation;
  };
  const Values square = {-5, 5, 15, 5, 5, -5, 5, 15};
  const std::vector<Case> cases = {
      {"AddGroup", [&](MSegmentList& l, Targets&) { return l.AddGroup(square.data(), 8, 1); }},
      {"InitFrom", [](MSegmentList& l, Targets& t) { return t[0].InitFrom(l); }},
      {"CutOut", [](MSegmentList& l, Targets&) { return l.CutOut(0, 0, 10, 10); }},
      {"Split", [](MSegmentList& l, Targets& t) { return l.Split(0, 0, 1, 1, t[0], t[1]); }},
      {"AddCircle", [](MSegmentList& l, Targets&) { return l.AddCircle(5, 0, 0, 30.0f, 1); }},
  };
  for (const Case& c : cases) {
    for (int successes = 0;; ++successes) {
      MSegmentList list;
      Targets targets;
      Fill(list, {{1, square}, {2, {0, 0, 20, 20}}, {4, {30, 30, 40, 40}}});
      Fill(targets[0], {{8, {1, 2, 3, 4}}});
      Fill(targets[1], {{16, {5, 6, 7, 8}}});
      const Groups before[3] = {GroupsOf(list), GroupsOf(targets[0]), GroupsOf(targets[1])};
      bool done;
      {
        slices_test::ScopedNothrowNewFailure failure(successes);
        done = c.operation(list, targets);
      }
      if (done) break;
      EXPECT_EQ(GroupsOf(list), before[0]) << c.caption << " " << successes;
      EXPECT_EQ(GroupsOf(targets[0]), before[1]) << c.caption << " " << successes;
      EXPECT_EQ(GroupsOf(targets[1]), before[2]) << c.caption << " " << successes;
      ASSERT_LT(successes, 20) << c.caption;
    }
  }
}

}  // namespace
