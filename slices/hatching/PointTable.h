#pragma once
// Searches of the segment walks over crossing tables (MSortedIntList), and the table extents
// and perforation.
//
// The crossings of a line are taken in pairs from the head: (1st, 2nd), (3rd, 4th), ...; a pair
// is one segment from its first node's value to its second node's. The nearest searches may
// exchange the two values of a pair so that its first node holds the nearer end; the list is
// then no longer sorted inside that pair.
//
// Every search takes the table, the current line and `cur`, the first node of the current
// segment (its second node is cur->next), which is still in the table; the caller removes it
// afterwards. Each returns the first node of the chosen pair, or null when no segment is left,
// and stores the chosen pair's line in *outLine (written only when it differs from `line` on
// the paths noted below: callers set it to the current line first).
//
// Distances are single-precision floats; best starts at 2^31 and a candidate wins only when
// strictly nearer, so among equal distances the first examined wins: on a line the pairs in
// list order, the first end before the second, the current line before the adjacent one.
// Lines without crossings (the sentinels included) are passed over when an adjacent line is
// sought.
//
// An odd number of crossings met on a searched line shows "Error Reading Tabel\nOdd Number of
// Elements": the nearest searches in a warning box and return null, the adjacent and meander
// searches in a fatal box that ends the program.
#include <cstdint>

#include "foundation/MIntList.h"
#include "slices/MSliceBox.h"
#include "slices/hatching/MSortedIntList.h"

// The text of the odd-count boxes.
inline constexpr const char* kOddCrossingCountText = "Error Reading Tabel\nOdd Number of Elements";

// Searches the current line (its other pairs, exchanging a pair's ends when the second is
// nearer) and the next line with crossings for the segment end nearest to the end of the
// current segment (cur->next->value); the across distance to the adjacent line is the key
// difference, combined as sqrt(along^2 + across^2). Without a candidate: the first line from
// the cursor line forward whose first crossing is not `cur`, its first crossing, no exchange.
MIntNode* FindNearestSegmentForward(MSortedIntList* table, MSortedIntLine* line,
                                    MSortedIntLine** outLine, MIntNode* cur);
// As the forward search with the previous line with crossings, the restart going back from the
// last real line.
MIntNode* FindNearestSegmentBackward(MSortedIntList* table, MSortedIntLine* line,
                                     MSortedIntLine** outLine, MIntNode* cur);

// As the nearest searches without searching the current line.
MIntNode* FindAdjacentSegmentForward(MSortedIntList* table, MSortedIntLine* line,
                                     MSortedIntLine** outLine, MIntNode* cur);
MIntNode* FindAdjacentSegmentBackward(MSortedIntList* table, MSortedIntLine* line,
                                      MSortedIntLine** outLine, MIntNode* cur);

// Serpentine walk: lines alternate in direction, and the search reports the direction of the
// chosen pair in *outDirection instead of exchanging values (1: first value to second, 0:
// second to first). The direction of a line whose key lies i pitches above the cursor line's
// key is `parity` for odd i and its negation for even i; the pitch is the key of the last real
// line minus that of the line before it. A table without a pitch (fewer than two real lines,
// or equal last keys) counts every line at index 0. Only the next (previous) line with
// crossings is searched; the restart is that of the adjacent searches, reporting the restart
// line's direction.
MIntNode* FindMeanderSegmentForward(MSortedIntList* table, MSortedIntLine* line,
                                    MSortedIntLine** outLine, MIntNode* cur, int parity,
                                    int* outDirection);
MIntNode* FindMeanderSegmentBackward(MSortedIntList* table, MSortedIntLine* line,
                                     MSortedIntLine** outLine, MIntNode* cur, int parity,
                                     int* outDirection);

// Removes the pair that starts at `first` (it and the node after it, when there is one) from
// the line's crossings, freeing both nodes and lowering the count; nothing when `first` is not
// on the line. What a consuming walk does with each segment it has taken.
void RemoveCrossingPair(MSortedIntLine* line, MIntNode* first);

// Widens box (value[0..3] = minX, minY, maxX, maxY; initialised by the caller) over every real
// line with crossings: its key widens the x range, its crossings the y range. TableExtentY
// widens the y range with the key and the x range with the crossings. Lines without crossings
// do not widen the box; a table without lines leaves it alone.
void TableExtentX(const MSortedIntList* table, ZeroQuad* box);
void TableExtentY(const MSortedIntList* table, ZeroQuad* box);

// Cuts gaps into every line: with period = solid + gap and m the smallest first crossing over
// all lines, for every line with crossings c0 <= ... <= ck the pairs (p, p + gap) for
// p = m + j * period (j >= 1, p >= c0) while p < ck are inserted (MIntList::InsertSorted), so a
// long segment becomes pieces of length `solid` separated by gaps of length `gap`. Nothing
// happens for a table without lines or a period that is not positive. False when memory ran
// out (the crossings inserted so far stay: each insert keeps the list sorted and whole).
bool PerforateCrossingTable(MSortedIntList* table, int32_t solid, int32_t gap);
