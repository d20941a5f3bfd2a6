#pragma once
// How the stream writers of the layer formats (CLI, SLI, SLC, F&S) turn the crossing tables of
// a layer (MSortedIntList) into hatch records: the nearest walk from segment to segment, and
// the order in which a layer's two tables are written, which changes from layer to layer.
//
// An x-keyed table holds vertical hatch lines (key x, crossings y), a y-keyed one horizontal
// lines (key y, crossings x); a segment is a pair of consecutive crossings from the head of a
// line's list.
#include <cstdint>

#include "foundation/MessageBoxes.h"
#include "slices/MSliceParams.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/hatching/PointTable.h"

// The first real line with crossings going forward from the cursor line, or back from the last
// real line; null when there is none.
MSortedIntLine* FirstLineWithCrossings(MSortedIntList* table, bool backward);

// One segment of a walk: on the line at `key`, from the crossing `from` to the crossing `to`.
struct HatchSegment {
  int32_t key;
  int32_t from;
  int32_t to;
};

enum class HatchWalkEnd {
  kDone,      // no segment left (or the search met an odd count and said so)
  kOddCount,  // a segment without its second crossing: "Error Reading Tabel ..." was shown
  kStopped,   // `take` refused a segment, which stays in the table
};

// The nearest walk: from the first line with crossings (the last, backward) each segment is
// handed to `take` (bool take(const HatchSegment&)) and removed from the table, and the next
// one is found with FindNearestSegmentForward (Backward), which may turn it round, until none is
// left. A crossing without partner met by the walk shows kOddCrossingCountText in a warning box
// and ends it; one met by the search ends it as done (the search shows its own box). The
// segments taken are gone from the table whatever the end.
template <class Take>
HatchWalkEnd WalkNearestSegments(MSortedIntList* table, bool backward, Take&& take) {
  MSortedIntLine* line = FirstLineWithCrossings(table, backward);
  MIntNode* cur = line != nullptr ? line->crossings.head : nullptr;
  while (cur != nullptr) {
    if (cur->next == nullptr) {
      WarningBox("%s", kOddCrossingCountText);
      return HatchWalkEnd::kOddCount;
    }
    if (!take(HatchSegment{line->key, cur->value, cur->next->value})) return HatchWalkEnd::kStopped;
    MSortedIntLine* next = line;
    MIntNode* found = backward ? FindNearestSegmentBackward(table, line, &next, cur)
                               : FindNearestSegmentForward(table, line, &next, cur);
    RemoveCrossingPair(line, cur);
    line = next;
    cur = found;
  }
  return HatchWalkEnd::kDone;
}

// Which of a layer's two tables is written first, and the direction of each.
struct HatchTableOrder {
  bool xFirst;
  bool firstBackward;
  bool secondBackward;
};

// The nearest walks of a layer (`write(bool xTable, bool backward)` writes one table → false on
// failure). With the alternate-hatching flag (flag 2), by counter mod 8: (0) X forward, Y
// forward; (1) Y forward, X forward; (2) X backward, Y forward; (3) Y forward, X backward;
// (4) X backward, Y backward; (5) Y backward, X backward; (6) X forward, Y backward; (7) Y
// backward, X forward; the second only when flag 6 is clear; then the counter counts up.
// Without flag 2: X backward and Y backward, the counter unchanged; with flag 6 alone X
// backward on even counts and Y backward on odd ones, and the counter counts up. Both tables
// are written even when the first fails → false when one failed.
template <class Write>
bool WriteNearestWalks(const MSliceParams& params, uint16_t& counter, Write&& write) {
  static constexpr HatchTableOrder kRows[8] = {
      {true, false, false}, {false, false, false}, {true, true, false}, {false, false, true},
      {true, true, true},   {false, true, true},   {true, false, true}, {false, true, false}};
  const bool alternate = params.alternateSupportHatching != 0;
  const bool oneDirection = params.flag6 != 0;
  if (!alternate && !oneDirection) {
    const bool ok = write(true, true);
    return write(false, true) && ok;
  }
  if (!alternate) {
    const bool even = counter % 2 == 0;
    ++counter;
    return write(even, true);
  }
  const HatchTableOrder& order = kRows[counter % 8];
  ++counter;
  const bool ok = write(order.xFirst, order.firstBackward);
  if (oneDirection) return ok;
  return write(!order.xFirst, order.secondBackward) && ok;
}

// The meander writes of a layer (each table line by line, `write(bool xTable, bool backward)`).
// With flag 2, by counter mod 8: (0) X backward, Y backward; (1) Y backward, X backward; (2) X
// forward, Y backward; (3) Y backward, X forward; (4) X forward, Y forward; (5) Y forward, X
// forward; (6) X backward, Y forward; (7) Y forward, X backward, and the counter counts up;
// without it X forward, then Y forward.
template <class Write>
bool WriteMeanders(const MSliceParams& params, uint16_t& counter, Write&& write) {
  static constexpr HatchTableOrder kRows[8] = {
      {true, true, true},   {false, true, true},   {true, false, true}, {false, true, false},
      {true, false, false}, {false, false, false}, {true, true, false}, {false, false, true}};
  if (params.alternateSupportHatching == 0) {
    const bool ok = write(true, false);
    return write(false, false) && ok;
  }
  const HatchTableOrder& order = kRows[counter % 8];
  ++counter;
  const bool ok = write(order.xFirst, order.firstBackward);
  return write(!order.xFirst, order.secondBackward) && ok;
}
