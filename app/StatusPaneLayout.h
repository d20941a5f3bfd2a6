#pragma once
// The pane arithmetic of the main frame's status bar, without its window: where each pane ends,
// and the rectangle inside a pane's frame where a progress bar or an image sits.
#include <cstdint>
#include <vector>

struct StatusPane {
  int32_t width = 0;     // the pane's own width in pixels
  bool stretch = false;  // the pane takes a share of the room left over
  bool noBorders = false;
};

// The status bar control's borders: horizontal, vertical, and the gap between panes.
struct StatusBorders {
  int32_t horizontal = 0;
  int32_t vertical = 0;
  int32_t gap = 0;
};

struct StatusRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The right edge of every pane in a bar whose inside is `insideWidth` wide: each pane takes its
// width + 6; the room left over (inside width + gap − Σ(width + 6 + gap), never below 0, so a
// bar narrower than its fixed panes gives the stretching ones nothing) is shared among the
// stretching panes by integer division of what is left by the panes left, the last taking the
// remainder (an odd pixel goes to the second of two). The first pane starts at the horizontal
// border; a gap follows every pane.
std::vector<int32_t> StatusPaneEdges(const std::vector<StatusPane>& panes, int32_t insideWidth,
                                     const StatusBorders& borders);

// The inside of a pane whose item rectangle is `item`: the whole rectangle for a pane without
// borders; otherwise left and right move in by the gap, the top down by the horizontal border
// + 1 and the bottom up by the horizontal border + 2 → false (inner untouched) when the item
// rectangle is empty.
bool StatusPaneInner(const StatusRect& item, bool noBorders, const StatusBorders& borders,
                     StatusRect& inner);
