/*
 * Turns tables of scan-line crossings into hatch nodes of x, y, x, y segments, taking the
 * crossings of a line in pairs from its head. Three conversions share this layout: a serpentine
 * fill that only reads the table, a nearest-neighbour walk that removes pairs from the table as it
 * emits them, and a column conversion that joins matching pairs of successive lines into paths.
 * The layer function applies the serpentine fill to a vertical and a horizontal table, varying
 * order and direction with a counter that persists between calls. Functions return false when
 * memory or the int32 value count does not suffice; an empty table is a success that adds nothing.
 */
#include "slices/hatching/SupportHatching.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "foundation/MessageBoxes.h"
#include "slices/LayerShapes.h"
#include "slices/hatching/PointTable.h"

namespace {

// Advances only for layers with alternating hatching. Wrapping at 65536, a multiple of 8, does not
// disturb the cycle of eight orders.
uint16_t g_layerCounter = 0;

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

// Ends a walk in either direction: at a sentinel, or at once on a null start line.
bool IsRealLine(const MSortedIntLine* line) { return line != nullptr && !line->IsSentinel(); }

// Writes the segment of the pair (e, x) on the line at `key` into out[0 … 4).
void PutSegment(int32_t* out, int32_t key, int32_t e, int32_t x, bool vertical) {
  if (vertical) {
    out[0] = key, out[1] = e, out[2] = key, out[3] = x;
  } else {
    out[0] = e, out[1] = key, out[2] = x, out[3] = key;
  }
}

// A new node of kind over `values` (n values), appended to the list; the block is freed when
// no node can be had.
bool AppendNode(MHatchList& list, int32_t* values, int32_t n, int8_t kind) {
  MHatch* node = new (std::nothrow) MHatch;
  if (node == nullptr) {
    std::free(values);
    return false;
  }
  node->kind = kind;
  node->values = values;
  node->count = n;
  list.Append(node);
  return true;
}

// Halving per line drops an unpaired last crossing, so the sum matches the pairs the serpentine
// fill writes.
int64_t PairCount(const MSortedIntList& table) {
  int64_t pairs = 0;
  for (const MSortedIntLine* line = table.first; IsRealLine(line); line = line->next) {
    pairs += line->crossings.count / 2;
  }
  return pairs;
}

// Serpentine fill into one block sized up front. Successive lines that hold pairs are traversed in
// opposite directions, whichever end of the table the walk starts from.
bool TableToHatch(MHatchList& list, const MSortedIntList& table, const MSupportHatchParams& params,
                  int8_t kind, bool vertical, bool backward) {
  const int64_t pairs = PairCount(table);
  if (pairs == 0) return true;
  // The node's count is an int32, with four values per segment.
  if (4 * pairs > INT32_MAX) return false;
  int32_t* values = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * size_t(pairs)));
  if (values == nullptr) return false;
  const int64_t limit = int64_t(params.shortening) * params.shorteningFactor;
  int64_t at = 0;
  bool forwardRow = true;
  const MSortedIntLine* line = backward ? table.LastLine() : table.first;
  for (; IsRealLine(line); line = backward ? line->prev : line->next) {
    const uint32_t rowPairs = line->crossings.count / 2;
    // Skipping before the flip below keeps the alternation intact across empty lines.
    if (rowPairs == 0) continue;
    // The row's slot is filled from its start in a forward row, from its end in a backward one.
    int64_t slot = forwardRow ? at : at + 4 * int64_t(rowPairs - 1);
    const MIntNode* node = line->crossings.head;
    for (uint32_t k = 0; k < rowPairs; ++k) {
      int32_t e = node->value;
      int32_t x = node->next->value;
      node = node->next->next;
      // Swapped before shortening, so it is the start in travel direction that moves.
      if (!forwardRow) std::swap(e, x);
      const int64_t length = x > e ? int64_t(x) - e : int64_t(e) - x;
      // Only the start is pulled in, and only on segments longer than the limit. With shortening 5
      // and factor 3 the limit is 15: 100 to 130 becomes 105 to 130, and travelled backward 130 to
      // 100 becomes 125 to 100.
      if (length > limit)
        e = static_cast<int32_t>(x > e ? int64_t(e) + params.shortening
                                       : int64_t(e) - params.shortening);
      PutSegment(values + slot, line->key, e, x, vertical);
      // With three pairs in a backward row, the slots are at + 8, at + 4, at + 0, so the last pair
      // of the list comes first in the output.
      slot += forwardRow ? 4 : -4;
    }
    at += 4 * int64_t(rowPairs);
    forwardRow = !forwardRow;
  }
  return AppendNode(list, values, static_cast<int32_t>(at), kind);
}

void RequireEvenCount(const MSortedIntLine* line) {
  if (line->crossings.count % 2 != 0) FatalErrorBox("%s", kOddCrossingCountText);
}

}  // namespace

bool SupportTableToHatchVBackward(MHatchList& list, const MSortedIntList& table,
                                  const MSupportHatchParams& params, int8_t kind) {
  return TableToHatch(list, table, params, kind, true, true);
}
bool SupportTableToHatchVForward(MHatchList& list, const MSortedIntList& table,
                                 const MSupportHatchParams& params, int8_t kind) {
  return TableToHatch(list, table, params, kind, true, false);
}
bool SupportTableToHatchHBackward(MHatchList& list, const MSortedIntList& table,
                                  const MSupportHatchParams& params, int8_t kind) {
  return TableToHatch(list, table, params, kind, false, true);
}
bool SupportTableToHatchHForward(MHatchList& list, const MSortedIntList& table,
                                 const MSupportHatchParams& params, int8_t kind) {
  return TableToHatch(list, table, params, kind, false, false);
}

// Kind '*' gives the two tables different kinds; another kind is used for both. If the second
// conversion fails, the node of the first stays in the layer.
bool SupportTablesToLayer(MSliceLayer& layer, const MSupportHatchParams& params,
                          const MSortedIntList& vertical, const MSortedIntList& horizontal,
                          int8_t kind) {
  const int8_t vKind = kind == '*' ? int8_t('&') : kind;
  const int8_t hKind = kind == '*' ? int8_t(')') : kind;
  MHatchList& hatches = layer.hatches;
  auto v = [&](bool backward) {
    return TableToHatch(hatches, vertical, params, vKind, true, backward);
  };
  auto h = [&](bool backward) {
    return TableToHatch(hatches, horizontal, params, hKind, false, backward);
  };
  if (!params.alternateHatching) return v(false) && h(false);
  const int order = g_layerCounter % 8;
  ++g_layerCounter;
  switch (order) {
    case 0:
      return v(true) && h(true);
    case 1:
      return h(true) && v(true);
    case 2:
      return v(false) && h(true);
    case 3:
      return h(true) && v(false);
    case 4:
      return v(false) && h(false);
    case 5:
      return h(false) && v(false);
    case 6:
      return v(true) && h(false);
    default:
      return h(false) && v(true);
  }
}

uint16_t SupportLayerCounter() { return g_layerCounter; }

// Greedy walk that consumes the table: each step emits the current pair, asks for the nearest one
// on the adjacent line, then removes the emitted pair. Segments and connections go into a single
// node.
bool SupportTablesToHatches(MHatchList& list, MSortedIntList& table,
                            const MSupportHatchParams& params, bool reverse, bool vertical,
                            int8_t kind) {
  MSortedIntLine* line = reverse ? table.LastLine() : table.first;
  while (IsRealLine(line) && line->crossings.count == 0) line = reverse ? line->prev : line->next;
  if (!IsRealLine(line)) return true;
  const int64_t pairs = PairCount(table) + 1;
  // Every pair gives one segment and at most one connection before it.
  if (8 * pairs > INT32_MAX) return false;
  std::unique_ptr<int32_t, FreeDeleter> values(
      static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 8 * size_t(pairs))));
  // Both allocations precede the walk, so a failure here leaves the table untouched.
  std::unique_ptr<MHatch> node(new (std::nothrow) MHatch);
  if (!values || !node) return false;
  int32_t* v = values.get();
  // Compared as squares and strictly: with distance 10, an offset of (6, 7) gives 85 < 100 and
  // connects, while (6, 8) gives 100 and does not. Distance 0 never connects.
  const int64_t reach = int64_t(params.connectionDistance) * params.connectionDistance;
  int32_t n = 0;
  MIntNode* cur = line->crossings.head;
  while (cur != nullptr) {
    // Must precede the read of cur->next, which an odd count could leave null; repeated because
    // the walk changes lines.
    RequireEvenCount(line);
    int32_t segment[4];
    PutSegment(segment, line->key, cur->value, cur->next->value, vertical);
    if (n > 0) {
      const int64_t dx = int64_t(segment[0]) - v[n - 2];
      const int64_t dy = int64_t(segment[1]) - v[n - 1];
      if (double(dx) * double(dx) + double(dy) * double(dy) < double(reach)) {
        const int32_t connection[4] = {v[n - 2], v[n - 1], segment[0], segment[1]};
        for (int k = 0; k < 4; ++k) v[n + k] = connection[k];
        n += 4;
      }
    }
    for (int k = 0; k < 4; ++k) v[n + k] = segment[k];
    n += 4;
    MSortedIntLine* next = line;
    // The search measures from cur->next and its restart skips cur, so the pair may be removed
    // only afterwards. The search may also exchange the values of the pair it returns, which sets
    // the direction of the next segment.
    MIntNode* found = reverse ? FindAdjacentSegmentBackward(&table, line, &next, cur)
                              : FindAdjacentSegmentForward(&table, line, &next, cur);
    RemoveCrossingPair(line, cur);
    line = next;
    cur = found;
  }
  node->kind = kind;
  node->values = values.release();
  node->count = n;
  // A failed shrink leaves the larger block valid, so it is simply kept.
  void* shrunk = std::realloc(node->values, sizeof(int32_t) * size_t(n));
  if (shrunk != nullptr) node->values = static_cast<int32_t*>(shrunk);
  list.Append(node.release());
  return true;
}

// Splits the table into runs of neighbouring lines with equal crossing counts and makes one path
// per pair position in a run. Counts 2, 2, 4, 4, 2 give three runs and 1 + 2 + 1 = 4 nodes.
bool SupportTableToColumnPaths(MHatchList& list, const MSortedIntList& table,
                               const MSupportHatchParams& params, bool vertical, int8_t kind) {
  // Nodes gather here first, so a failure midway leaves the caller's list unchanged.
  MHatchList made;
  const MSortedIntLine* runStart = table.first;
  while (IsRealLine(runStart)) {
    const uint32_t crossings = runStart->crossings.count;
    int32_t lines = 0;
    const MSortedIntLine* runEnd = runStart;
    // The first line always matches its own count, so each run advances by at least one line; a
    // run without crossings just adds no nodes.
    while (IsRealLine(runEnd) && runEnd->crossings.count == crossings) {
      ++lines;
      runEnd = runEnd->next;
    }
    for (uint32_t k = 0; k < crossings / 2; ++k) {
      int32_t* values = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 4 * size_t(lines)));
      if (values == nullptr) return false;
      int32_t at = 0;
      for (const MSortedIntLine* line = runStart; line != runEnd; line = line->next) {
        const MIntNode* node = line->crossings.head;
        // Pair k starts at node 2k; the equal counts within the run guarantee it is there on every
        // line.
        for (uint32_t skip = 0; skip < 2 * k; ++skip) node = node->next;
        PutSegment(values + at, line->key, node->value, node->next->value, vertical);
        at += 4;
      }
      if (!AppendNode(made, values, at, kind)) return false;
      MHatch* node = made.Tail();
      if (!HatchToPath(*node, params.pathGap)) return false;
    }
    runStart = runEnd;
  }
  list.TakeAll(made);
  return true;
}
