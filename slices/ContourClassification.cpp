// Outer/inner classification of the closed contours of a polyline list by scan lines.
//
// Every closed contour puts one scan line through the middle of its first segment that is
// longer than 2 units along the pass's axis. All contours are then walked and their crossings
// with every line recorded with the contour's number. Counting the crossings of a line from
// either end, the k-th carries +1 for odd k and -1 for even k, and the first crossing of each
// contour adds its sign to that contour's sum: an outer contour is met first (+1), a hole
// behind one boundary (-1), an island inside a hole behind two (+1). A sum >= 0 is outer.
#include <cstdlib>
#include <memory>

#include "foundation/NumericHelpers.h"
#include "slices/MCrossingTable.h"
#include "slices/MPolylineList.h"
#include "slices/SegmentCrossings.h"

namespace {

enum class Axis { X, Y };

// The crossing x of the horizontal line y = key with the segment, through y = m x + b.
int32_t CrossingOnHorizontal(int32_t key, int32_t y0, int32_t x0, int32_t y1, int32_t x1)
{
  if (x0 == x1) return x0;
  const float m = float(int64_t(y1) - y0) / float(int64_t(x1) - x0);
  const float b = float(y0) - m * float(x0);
  return RoundToInt((float(key) - b) / m);
}

// The scan position of a contour: the halved sum of the end coordinates of its first segment
// (closing segment excluded) whose ends differ by more than 2 along the axis; false when there
// is none.
bool ScanPosition(const MPolyline& contour, Axis axis, int32_t* position)
{
  const int offset = axis == Axis::X ? 0 : 1;
  for (int32_t k = 0; k + 1 < contour.count; ++k) {
    const int64_t a = contour.points[2 * k + offset];
    const int64_t b = contour.points[2 * (k + 1) + offset];
    const int64_t difference = a < b ? b - a : a - b;
    if (difference > 2) {
      *position = int32_t((a + b) / 2);
      return true;
    }
  }
  return false;
}

bool InsertScanLines(const MPolylineList& list, Axis axis, MCrossingTable* table)
{
  bool havePosition = false;
  int32_t position = 0;
  for (const MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind != kPolylineClosed) continue;
    int32_t own = 0;
    if (ScanPosition(*node, axis, &own)) {
      position = own;
      havePosition = true;
    }
    if (!havePosition) continue;
    // A line at 0 is moved to 1 along both axes: a layer centred on the origin often has its
    // scan positions there, and leaving those lines out would leave its holes uncounted.
    const int32_t key = position == 0 ? 1 : position;
    if (MCrossingTable::Insert(table, key) == nullptr) return false;
  }
  return true;
}

bool CollectCrossings(const MPolylineList& list, Axis axis, MCrossingTable* table)
{
  segment_crossings::Collector<MCrossingLine> collector(table->first);
  int32_t number = 0;
  for (const MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind != kPolylineClosed) continue;
    auto add = [number](MCrossingLine* line, int32_t coordinate) {
      return MIntList::InsertSortedPair(&line->crossings, coordinate, number);
    };
    const bool collected =
        axis == Axis::X ? segment_crossings::WalkContour(collector, node->points, node->count, false,
                                                         segment_crossings::CrossingAlongLine, add)
                        : segment_crossings::WalkContour(collector, node->points, node->count, true,
                                                         CrossingOnHorizontal, add);
    if (!collected) return false;
    ++number;
  }
  return true;
}

// Adds the signs of the first crossing of each contour, counted from one end of every line's
// list (`fromEnd` counts from the last crossing backwards).
void AddSigns(const MCrossingTable& table, bool fromEnd, int64_t* sums, int64_t* lastLine,
              MIntPairNode** scratch)
{
  int64_t lineIndex = 0;
  for (const MCrossingLine* line = table.first; line != table.high; line = line->next, ++lineIndex) {
    const int32_t n = int32_t(line->crossings.count);
    int32_t i = 0;
    for (MIntPairNode* node = line->crossings.head; node != nullptr && i < n; node = node->next) {
      scratch[i++] = node;
    }
    for (int32_t k = 0; k < i; ++k) {
      const MIntPairNode* crossing = scratch[fromEnd ? i - 1 - k : k];
      const intptr_t contour = crossing->companion;
      if (lastLine[contour] == lineIndex) continue;
      lastLine[contour] = lineIndex;
      sums[contour] += k % 2 == 0 ? 1 : -1;
    }
  }
}

bool Classify(MPolylineList& list, Axis axis)
{
  if (list.count == 1 && list.head != nullptr) {
    list.head->outer = kPolylineOuter;
    return true;
  }
  int32_t contours = 0;
  for (const MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind == kPolylineClosed) ++contours;
  }
  if (contours == 0) return true;

  MCrossingTable table;
  if (!InsertScanLines(list, axis, &table)) return false;
  if (!CollectCrossings(list, axis, &table)) return false;

  uint32_t widest = 0;
  for (const MCrossingLine* line = table.first; line != nullptr && line != table.high; line = line->next) {
    widest = line->crossings.count > widest ? line->crossings.count : widest;
  }
  struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
  };
  std::unique_ptr<int64_t, FreeDeleter> sums(static_cast<int64_t*>(std::calloc(size_t(contours), sizeof(int64_t))));
  std::unique_ptr<int64_t, FreeDeleter> lastLine(static_cast<int64_t*>(std::malloc(size_t(contours) * sizeof(int64_t))));
  std::unique_ptr<MIntPairNode*, FreeDeleter> scratch(
      static_cast<MIntPairNode**>(std::malloc((size_t(widest) + 1) * sizeof(MIntPairNode*))));
  if (!sums || !lastLine || !scratch) return false;

  if (table.first != nullptr) {
    for (int32_t c = 0; c < contours; ++c) lastLine.get()[c] = -1;
    AddSigns(table, false, sums.get(), lastLine.get(), scratch.get());
    for (int32_t c = 0; c < contours; ++c) lastLine.get()[c] = -1;
    AddSigns(table, true, sums.get(), lastLine.get(), scratch.get());
  }

  int32_t number = 0;
  for (MPolyline* node = list.head; node != nullptr; node = node->next) {
    if (node->kind != kPolylineClosed) continue;
    node->outer = sums.get()[number++] >= 0 ? kPolylineOuter : kPolylineInner;
  }
  return true;
}

}  // namespace

bool MPolylineList::ClassifyAlongX() { return Classify(*this, Axis::X); }

bool MPolylineList::ClassifyAlongY() { return Classify(*this, Axis::Y); }

bool MPolylineList::ClassifyContours() { return ClassifyAlongX() && ClassifyAlongY(); }
