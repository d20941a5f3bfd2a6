/*
 * Lays evenly spaced lines over a polyline list, then walks its closed contours and stores where
 * they cross each line. Both axes run through Collect, which swaps the coordinates for horizontal
 * lines. All lines have to be in the table before the contours are walked, because the walk uses
 * an array of pointers to them. A failed allocation empties the whole table, so a caller never
 * gets half of the crossings.
 */
#include "slices/hatching/HatchCrossings.h"

#include <cstdlib>

#include "slices/hatching/SegmentCrossings.h"

namespace {

// The alternating-start toggles live for the whole program run: the start alternates from call
// to call across layers, files and callers.
bool hatchStartToggleX = false;
bool hatchStartToggleY = false;

// With offset 50 and spacing 100 the first alternating call starts at 100, the second at 50, the
// third at 100 again.
int32_t StartPosition(const MHatchGrid& grid, bool* toggle) {
  if (!grid.alternateStart) return grid.offset;
  const bool wasSet = *toggle;
  *toggle = !wasSet;
  return wasSet ? grid.offset : grid.spacing;
}

// `swap` selects the horizontal lines: keys are y, the points are walked with x and y exchanged
// and the crossings are x coordinates.
bool Collect(const MPolylineList& list, MSortedIntList* table, const MHatchGrid& grid,
             const MIntList* extra, bool swap, bool* toggle) {
  // Leaving before StartPosition means that a call with nothing to hatch does not flip the toggle
  // either.
  if (list.count == 0 || grid.spacing == 0) return true;
  MSortedIntList::Free(table);
  const int64_t start = StartPosition(grid, toggle);
  const int64_t limit = swap ? list.box.maxY : list.box.maxX;
  // A negative spacing would move away from the limit and the loop below would not end; only the
  // extra lines are made then.
  if (grid.spacing > 0) {
    // Counting in 64 bits keeps the step past a limit near INT32_MAX from overflowing. Start 50,
    // spacing 100 and limit 320 give lines at 50, 150 and 250.
    for (int64_t position = start; position <= limit; position += grid.spacing) {
      if (MSortedIntList::Insert(table, int32_t(position)) == nullptr) {
        MSortedIntList::Free(table);
        return false;
      }
    }
  }
  if (extra != nullptr) {
    uint32_t taken = 0;
    for (const MIntNode* node = extra->head; node != nullptr && taken < extra->count;
         node = node->next, ++taken) {
      if (MSortedIntList::Insert(table, node->value) == nullptr) {
        MSortedIntList::Free(table);
        return false;
      }
    }
  }
  // Without lines there is no chain, and `high` used below is null.
  if (table->count == 0) return true;

  MSortedIntLine** index =
      static_cast<MSortedIntLine**>(std::calloc(size_t(table->count), sizeof(MSortedIntLine*)));
  if (index == nullptr) {
    MSortedIntList::Free(table);
    return false;
  }
  int32_t at = 0;
  // The chain is in ascending key order, so the array is too; the high sentinel is left out and
  // passed separately.
  for (MSortedIntLine* line = table->first; line != table->high; line = line->next)
    index[at++] = line;
  segment_crossings::Collector<MSortedIntLine> collector(
      table->first, segment_crossings::LineIndex<MSortedIntLine>(index, at, table->high));
  auto add = [](MSortedIntLine* line, int32_t coordinate) {
    return MIntList::InsertSorted(&line->crossings, coordinate);
  };
  for (const MPolyline* node = list.head; node != nullptr; node = node->next) {
    // An open polyline encloses no area, and its crossings would upset the pairing into inside
    // pieces.
    if (node->kind != kPolylineClosed) continue;
    if (!segment_crossings::WalkContour(collector, node->points, node->count, swap,
                                        segment_crossings::CrossingAlongLine, add)) {
      std::free(index);
      MSortedIntList::Free(table);
      return false;
    }
  }
  // Only the array of pointers goes; the lines stay with the table.
  std::free(index);
  return true;
}

}  // namespace

bool CollectHatchCrossingsX(const MPolylineList& list, MSortedIntList* table,
                            const MHatchGrid& grid, const MIntList* extra) {
  return Collect(list, table, grid, extra, false, &hatchStartToggleX);
}

bool CollectHatchCrossingsY(const MPolylineList& list, MSortedIntList* table,
                            const MHatchGrid& grid, const MIntList* extra) {
  return Collect(list, table, grid, extra, true, &hatchStartToggleY);
}

bool HatchStartToggleX() { return hatchStartToggleX; }

bool HatchStartToggleY() { return hatchStartToggleY; }
