#pragma once
// Support tables: the regions support generation carries from layer to layer, held per grid line
// as the intervals of that line inside the region, and the operations on them.
//
// A support table is a scan-line table (MSortedIntList): an X-table has a line per grid x (its
// key) holding the y intervals of that line inside the region, a Y-table a line per grid y
// holding x intervals. A line's crossing list is read in pairs, start and end, ascending. The
// operations act line by line on lines of equal key. A table without lines is the empty region:
// it stays without lines (no operation gives it one unless it takes rows over from another
// table). Values are internal units (1/10000 mm); every value an operation computes is formed
// in 64 bits and held strictly between the sentinel keys INT32_MIN and INT32_MAX.
//
// Operations that allocate return false when memory ran out; what a table holds then is said
// per operation. Walks over a table never insert into the list they walk.
#include <cstdint>

#include "foundation/MIntList.h"
#include "rapid/MPyloParams.h"
#include "slices/MPolylineList.h"
#include "slices/hatching/MSortedIntList.h"

// What the table operations read of the support job: the support grid (its origins and
// spacings), the length of a connecting wall piece and whether extra grid lines are wanted.
struct SupportGrid {
  int32_t startX = 0;  // grid origin of the x lines
  int32_t startY = 0;  // grid origin of the y lines
  int32_t xHatch = 0;  // spacing of the x lines, > 0
  int32_t yHatch = 0;  // spacing of the y lines, > 0
  int32_t minSegmentLength = 0;
  bool extraLines = false;
};

// The grid of a support job: the origins are its hatch offsets, the spacings its hatch
// spacings.
SupportGrid GridOf(const MPyloParams& params);

// The first grid position origin + k·period (any integer k) at or above `value`, or strictly
// above it with `strictly`; period > 0. Formed in 64 bits, not clamped.
int64_t GridPositionAtOrAbove(int64_t value, int64_t origin, int64_t period, bool strictly);

// When `table` has no line: a line of `key` with an empty list → false when memory ran out.
bool EnsureTableRow(MSortedIntList* table, int32_t key);
// Frees every line (the sentinels too) with its list; the table has no lines.
void FreeTable(MSortedIntList* table);
// `destination` becomes a table of its own with the keys and copies of the lists of `source`
// (its old lines freed) → false, `destination` without lines, when memory ran out.
bool CopyTable(MSortedIntList* destination, const MSortedIntList& source);

// A := A ∪ B line by line: lines of B whose key A lacks are copied into A; on equal keys A's
// list becomes MIntList::UnionIntervals of both (touching intervals stay apart). B is left as it
// is. False when memory ran out; A is then as it was.
bool UniteTables(MSortedIntList* a, const MSortedIntList& b);
// A := A \ B on lines of equal key where B's list holds a value; other lines of A stay. Both
// lists are walked as boundary sequences: the value where "inside A and not inside B" changes
// is kept (on equal values A's goes first, both in one step); once B's values end every
// remaining value of A is kept. [0,10] − [10,20] = [0,10], [0,10] − [0,5] = [5,10]. False when
// memory ran out; lines done so far keep their result, the others are as they were.
bool SubtractTables(MSortedIntList* a, const MSortedIntList& b);
// Keeps of A only the intervals that contain (ends included) the start of an interval of B's
// line of the same key; lines of A without such a line, or whose line in B is empty, are
// emptied (the lines stay). False when memory ran out; lines done so far keep their result.
bool KeepTouchedIntervals(MSortedIntList* a, const MSortedIntList& b);
// In every line, each interval [a, b] with |b − a| < minLength becomes [m − minLength/2,
// m + minLength/2], m = a/2 + b/2 (halves truncated toward zero); then, from the first on,
// an interval whose gap to the next is below minGap merges with it (and is tested again).
// [10000, 12000] with (5000, 0) becomes [8500, 13500]. False when memory ran out; lines done
// so far keep their result.
bool WidenAndCloseIntervals(MSortedIntList* table, int32_t minLength, int32_t minGap);
// Removes every interval [a, b] with |b − a| < minLength.
void DropShortIntervals(MSortedIntList* table, int32_t minLength);
// For each value v of the ascending extra-line list: the table must have a line of key v (found
// walking on from the last one); v is removed when that line's list is empty. A value without
// its line is an inconsistency: the warning box "Error in filter list", the walk stops, and the
// result is false (values before it are filtered).
bool FilterLineList(MIntList* list, const MSortedIntList& table);

// Perforates the walls a table stands for along the grid origin + k·period: in every interval
// [a, b] each whole grid cell [g, g + p] keeps only [g + w, g + w + d] and [g + p − w − d,
// g + p − w] when w + d < p − d − w, else [g + w, g + p − w] (d = length, w = offset, p =
// period); the partial cells at both ends stay solid. Then WidenAndCloseIntervals(T, 0, 2) and
// DropShortIntervals(T, 2). Nothing happens for a length of 0, a table without lines or a
// period ≤ 0 (false for the period). False when memory ran out.
bool PerforateTable(MSortedIntList* table, int32_t length, int32_t offset, int32_t origin,
                    int32_t period);
// As PerforateTable, but the partial cells at the ends of an interval are cut the same way.
bool PerforateTableBorders(MSortedIntList* table, int32_t length, int32_t offset, int32_t origin,
                           int32_t period);

// Where a wall of A (line key k, interval [s, e]) crosses a line of B (key in [s, e]) that has
// no interval containing k, that line gains [k − L/2, k + L/2] (L = minSegmentLength) by
// union. False for an A without lines or when memory ran out (lines done so far keep it).
bool ConnectCrossingWalls(const MSortedIntList& a, MSortedIntList* b, const SupportGrid& grid);
bool ConnectCrossingWalls(const MSortedIntList& a, MSortedIntList* b, const MPyloParams& params);
// When grid.extraLines: for every polyline with points whose box no x grid line crosses
// (minX < x < maxX for none) and that holds no extra x line strictly inside its x range, the
// extra line minX/2 + maxX/2 joins `listX` (without duplicates); the same for y. Spacings ≤ 0
// give false with nothing added. False when memory ran out.
bool AddLinesForSmallContours(MIntList* listX, MIntList* listY, const MPolylineList& polylines,
                              const SupportGrid& grid);
bool AddLinesForSmallContours(MIntList* listX, MIntList* listY, const MPolylineList& polylines,
                              const MPyloParams& params);
// For every interval [a, b] of every line with b − a < period that no grid line origin +
// k·period crosses (none with a < x < b) and that holds no value of `list` strictly inside,
// a/2 + b/2 joins the list (without duplicates) → whether anything joined. Nothing for a
// period ≤ 0. `failed` says that memory ran out.
bool AddLinesForShortIntervals(MIntList* list, const MSortedIntList& table, int32_t origin,
                               int32_t period, bool* failed = nullptr);
// On lines of equal key both tables lose where an interval of one overlaps one of the other:
// A becomes A \ B and B becomes B \ A, both from the tables as they came in. False when memory
// ran out; lines done so far keep their result.
bool CutCommonParts(MSortedIntList* a, MSortedIntList* b);
