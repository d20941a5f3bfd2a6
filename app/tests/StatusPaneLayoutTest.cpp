// The status bar's pane arithmetic: the stretching panes share the room left, the last taking
// the odd pixel, a bar too narrow gives them nothing, and the inner rectangles of framed panes.
#include "app/StatusPaneLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr StatusBorders kBorders{0, 2, 2};

TEST(StatusPaneLayout, StretchingPanesShareTheRoomLeftOver) {
  struct Case {
    std::vector<StatusPane> panes;
    int32_t inside;
    std::vector<int32_t> edges;
  } cases[] = {
      // The main frame's two panes: a stretching message pane and a 150-pixel progress pane.
      // Room: 800 + 2 − (0 + 6 + 2) − (150 + 6 + 2) = 636, all to the message pane.
      {{{0, true, false}, {150, false, true}}, 800, {642, 800}},
      // Two stretching panes share 11 pixels: 5 to the first, 6 to the second.
      {{{0, true, false}, {0, true, false}}, 2 * 8 - 2 + 11, {11, 25}},
      {{{0, true, false}, {0, true, false}, {0, true, false}}, 3 * 8 - 2 + 10, {9, 20, 32}},
      // Narrower than the fixed panes: the stretching pane takes nothing, never less.
      {{{0, true, false}, {150, false, true}}, 100, {6, 164}},
      {{{40, false, false}}, 10, {46}},
      {{}, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "inside " << c.inside << ", " << c.panes.size() << " panes");
    EXPECT_EQ(StatusPaneEdges(c.panes, c.inside, kBorders), c.edges);
  }
  // The first pane starts at the horizontal border.
  EXPECT_EQ(StatusPaneEdges({{10, false, false}}, 100, StatusBorders{3, 2, 2}),
            std::vector<int32_t>{19});
}

TEST(StatusPaneLayout, FramedPanesKeepTheirInsideAndEmptyOnesHaveNone) {
  StatusRect inner;
  EXPECT_TRUE(StatusPaneInner({644, 2, 800, 22}, true, kBorders, inner));
  EXPECT_EQ(inner.left, 644);
  EXPECT_EQ(inner.right, 800);
  EXPECT_EQ(inner.top, 2);
  EXPECT_EQ(inner.bottom, 22);
  EXPECT_TRUE(StatusPaneInner({10, 2, 100, 22}, false, StatusBorders{1, 2, 2}, inner));
  EXPECT_EQ(inner.left, 12);
  EXPECT_EQ(inner.right, 98);
  EXPECT_EQ(inner.top, 4);
  EXPECT_EQ(inner.bottom, 19);
  inner = {1, 1, 1, 1};
  EXPECT_FALSE(StatusPaneInner({10, 2, 10, 22}, false, kBorders, inner));
  EXPECT_EQ(inner.left, 1) << "untouched";
}

}  // namespace
