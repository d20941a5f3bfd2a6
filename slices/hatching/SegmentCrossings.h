#pragma once
// Adding the crossings of contour segments with the lines of a scan-line table (a chain of
// lines with key, prev and next between two sentinels, as in MSortedIntList), walking once
// along a closed contour. Internal to classification and hatch collection.
//
// A collector keeps a cursor (a line of the table) and the direction of the last segment that
// was not parallel to the lines, so each segment visits only the lines between its end points.
// The rules make a line through a vertex where the contour passes on get one crossing (from the
// segment that starts there) and a line through a vertex where it turns back get none; lines
// through a segment's end point are left to the next segment. Lines with equal keys are treated
// alike: a vertex on such a key passes (or turns back) for all of them together.
#include <cstdint>

#include "foundation/NumericHelpers.h"

namespace segment_crossings {

template <class Line>
bool IsRealLine(const Line* line) {
  return line->prev != nullptr && line->next != nullptr;
}

// The segments are given as (u0, v0) -> (u1, v1) with u the coordinate the lines are keyed by.
// `crossingAt(key, u0, v0, u1, v1)` computes the crossing coordinate on line u = key,
// `add(line, coordinate)` stores it and answers false when memory ran out.
// The first line with key >= u among `count` real lines in key order (`lines`), or `end` (the
// high sentinel) when there is none: where a walk forward from the first line would stop.
template <class Line>
class LineIndex {
 public:
  LineIndex(Line* const* lines, int32_t count, Line* end)
      : lines_(lines), count_(count), end_(end) {}
  Line* operator()(int32_t u) const {
    int32_t low = 0;
    int32_t high = count_;
    while (low < high) {
      const int32_t middle = low + (high - low) / 2;
      if (lines_[middle]->key < u) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return low < count_ ? lines_[low] : end_;
  }

 private:
  Line* const* lines_;
  int32_t count_;
  Line* end_;
};

template <class Line>
class Collector {
 public:
  // `index` finds the line the first segment after a probe starts from, which a walk from the
  // table's first line would reach (the cursor then moves on from segment to segment).
  Collector(Line* first, LineIndex<Line> index) : first_(first), index_(index) {}

  // Starts a walk on a segment: false when it is not parallel to the lines (u0 != u1), which
  // sets the direction and puts the cursor on the table's first line; true (nothing changed)
  // for a parallel segment.
  bool Probe(int32_t u0, int32_t u1) {
    if (u0 == u1) return true;
    direction_ = u0 < u1 ? 1 : -1;
    cursor_ = first_;
    seekPending_ = true;
    return false;
  }

  // Adds the crossings of one segment. False only when `add` failed.
  template <class CrossingAt, class Add>
  bool Collect(int32_t u0, int32_t v0, int32_t u1, int32_t v1, CrossingAt crossingAt, Add add) {
    if (u0 == u1 || cursor_ == nullptr) return true;
    if (seekPending_) {
      cursor_ = index_(u0);
      seekPending_ = false;
    }
    while (cursor_->key < u0) cursor_ = cursor_->next;
    if (u1 > u0) {
      if (direction_ == -1) {
        while (cursor_->key == u0 && cursor_->next != nullptr) cursor_ = cursor_->next;
      }
      while (cursor_->key < u1) {
        if (IsRealLine(cursor_) && !add(cursor_, crossingAt(cursor_->key, u0, v0, u1, v1))) {
          return false;
        }
        cursor_ = cursor_->next;
      }
      direction_ = 1;
    } else {
      if (direction_ == -1 && cursor_->key == u0) {
        while (cursor_->next != nullptr && cursor_->next->key == u0 && IsRealLine(cursor_->next)) {
          cursor_ = cursor_->next;
        }
      } else {
        cursor_ = cursor_->prev;
      }
      while (u1 < cursor_->key) {
        if (IsRealLine(cursor_) && !add(cursor_, crossingAt(cursor_->key, u0, v0, u1, v1))) {
          return false;
        }
        cursor_ = cursor_->prev;
      }
      direction_ = -1;
    }
    return true;
  }

 private:
  Line* first_;
  LineIndex<Line> index_;
  Line* cursor_ = nullptr;
  int direction_ = 1;
  bool seekPending_ = false;
};

// The crossing of line u = key with the segment, from the line v = m u + b in single precision.
inline int32_t CrossingAlongLine(int32_t key, int32_t u0, int32_t v0, int32_t u1, int32_t v1) {
  const float m = float(int64_t(v1) - v0) / float(int64_t(u1) - u0);
  const float b = float(v0) - m * float(u0);
  return RoundToInt(float(key) * m + b);
}

// Walks the closed contour of n points (x, y pairs; `swap` exchanges the coordinates so that
// u = y): probes backwards from the segment (P(n-2), P(n-1)) for the direction in which the
// contour arrives, then collects (P(n-1), P0), (P0, P1), ..., (P(n-2), P(n-1)). False only when
// memory ran out.
template <class Line, class CrossingAt, class Add>
bool WalkContour(Collector<Line>& collector, const int32_t* points, int32_t n, bool swap,
                 CrossingAt crossingAt, Add add) {
  if (n < 2) return true;
  const int ui = swap ? 1 : 0;
  const int vi = swap ? 0 : 1;
  auto u = [&](int32_t i) { return points[2 * i + ui]; };
  auto v = [&](int32_t i) { return points[2 * i + vi]; };
  for (int32_t k = n - 2; k >= 0; --k) {
    if (!collector.Probe(u(k), u(k + 1))) break;
  }
  if (!collector.Collect(u(n - 1), v(n - 1), u(0), v(0), crossingAt, add)) return false;
  for (int32_t k = 0; k + 1 < n; ++k) {
    if (!collector.Collect(u(k), v(k), u(k + 1), v(k + 1), crossingAt, add)) return false;
  }
  return true;
}

}  // namespace segment_crossings
