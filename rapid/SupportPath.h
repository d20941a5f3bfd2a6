#pragma once
// The support path of SSL support layers: the pairs of a support table joined into one
// continuous hatch path, the connections between walls checked against a second table.
#include <cstdint>

#include "slices/MHatchList.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/hatching/SupportHatching.h"

// Joins the pairs of `table` into one hatch node of `kind` appended to `list`. From the first
// line with crossings (the last one with `reverse`), each step writes the current pair as a
// segment and takes the next pair from the following line with crossings
// (FindAdjacentSegmentForward, or Backward with `reverse`, which starts a pair at its end
// nearer to the path, so the lines are run alternately up and down), consuming the table.
// Between two segments a connecting segment is written when it is shorter than the connection
// distance E and it runs clear of `clearance`: on every line of `clearance` whose key lies
// strictly between the keys of the two segments' lines, the point where the connection crosses
// that line lies inside none of the line's intervals. With `vertical` the lines are x = key
// and the pairs y values (segments parallel to y), otherwise the lines are y = key.
// Nothing is added for a table without crossings. → false, `list` as it was and `table`
// possibly consumed in part, when a line holds an odd number of crossings or memory ran out.
bool SupportTablesToPath(MHatchList& list, MSortedIntList& table, const MSortedIntList& clearance,
                         const MSupportHatchParams& params, bool reverse, bool vertical,
                         int8_t kind);
