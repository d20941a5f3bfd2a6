/*
 * Computes pane edges and pane interiors from the sizes passed in. StatusPaneEdges makes two
 * passes: the first finds the spare room and counts the stretching panes, the second places the
 * panes from left to right.
 */
#include "app/StatusPaneLayout.h"

#include <algorithm>

std::vector<int32_t> StatusPaneEdges(const std::vector<StatusPane>& panes, int32_t insideWidth,
                                     const StatusBorders& borders) {
  // 64 bits: widths come from callers and the sums must not wrap.
  int64_t extra = int64_t(insideWidth) + borders.gap;
  int64_t stretching = 0;
  for (const StatusPane& pane : panes) {
    extra -= int64_t(pane.width) + 6 + borders.gap;
    stretching += pane.stretch ? 1 : 0;
  }
  extra = std::max<int64_t>(extra, 0);
  std::vector<int32_t> edges;
  edges.reserve(panes.size());
  int64_t x = borders.horizontal;
  for (const StatusPane& pane : panes) {
    x += int64_t(pane.width) + 6;
    if (pane.stretch) {
      // The first pass counted this pane, so the divisor is at least 1. With 5 pixels for two
      // panes the shares are 2, then 3.
      const int64_t share = extra / stretching;
      extra -= share;
      --stretching;
      x += share;
    }
    // Clamped before narrowing, so an oversized sum stops at the 32-bit limit.
    edges.push_back(int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)));
    x += borders.gap;
  }
  return edges;
}

bool StatusPaneInner(const StatusRect& item, bool noBorders, const StatusBorders& borders,
                     StatusRect& inner) {
  if (item.IsEmpty()) return false;
  inner = item;
  if (noBorders) return true;
  inner.left += borders.gap;
  inner.right -= borders.gap;
  inner.top += borders.horizontal + 1;
  inner.bottom -= borders.horizontal + 2;
  return true;
}
