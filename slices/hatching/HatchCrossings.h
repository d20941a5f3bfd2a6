#pragma once
// Crossing tables of evenly spaced hatch lines with the closed contours of a polyline list.
//
// Lines of the X table are vertical (x = key) and hold the y coordinates where the contours
// cross them; lines of the Y table are horizontal (y = key) and hold x coordinates. The
// crossings of each line come out ascending; taken in pairs (first with second, third with
// fourth, ...) they are the pieces of the line inside the part.
//
// Program-wide state: one alternating-start toggle per axis, false at start, never reset; with
// alternateStart set every call of that axis flips it, whatever list is hatched.
#include <cstdint>

#include "foundation/MIntList.h"
#include "slices/MPolylineList.h"
#include "slices/hatching/MSortedIntList.h"

// What hatch collection reads of the slice parameters, for one axis.
struct MHatchGrid {
  int32_t spacing = 0;          // distance between lines; 0 (or below) makes no lines
  int32_t offset = 0;           // position of the first line when the start does not alternate
  bool alternateStart = false;  // the start alternates between offset and spacing per call
};

// Fills `table` with the vertical lines of `grid` and their crossings:
//  - nothing at all (the table is left as it was) when the list has no polylines or the spacing
//    is 0;
//  - otherwise the table is freed, then lines are inserted at start, start + spacing, ... up to
//    the list's maxX (absolute positions), the start being the offset, or with alternateStart
//    the offset when the x toggle was true and the spacing when it was false (the toggle flips);
//  - every value of `extra` (may be null) is inserted as a further line;
//  - every closed polyline is walked and its crossings added.
// False when memory ran out; the table is then freed (empty).
bool CollectHatchCrossingsX(const MPolylineList& list, MSortedIntList* table,
                            const MHatchGrid& grid, const MIntList* extra);
// The same with horizontal lines up to the list's maxY, the y toggle and x crossings.
bool CollectHatchCrossingsY(const MPolylineList& list, MSortedIntList* table,
                            const MHatchGrid& grid, const MIntList* extra);

// The alternating-start toggles (x, y) as they stand: for tests and diagnostics.
bool HatchStartToggleX();
bool HatchStartToggleY();
