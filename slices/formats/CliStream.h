#pragma once
// The CLI functions on an open C stream (CliFormat.h gives the format): what the conversion
// engine writes CLI files with (WriteCliHeader, WriteCliLayer), and the rest of the set: the
// header without line breaks, the long-form layer writer, two stream readers with the header
// search they need, and the hatch writers that turn crossing tables (MSortedIntList) into CLI
// records, one call per layer, with per-layer alternation of the hatch order.
//
// The caller opens the stream in binary mode and closes it. Writers write at the stream's
// position and flush it, so a full disk shows in their result; they return false when a write
// fell short and when the resolution of the slice parameters is one a CLI header cannot state
// (CliResolutionIsExact), writing nothing then. Coordinates are converted with the exact
// helpers of SliceUnits.h; a record whose values, count or height do not fit its short form is
// written in its long form (127, 130, 132).
//
// Program-wide state: one 16-bit layer counter for each of the four hatch dispatchers, used by
// one conversion at a time; ResetCliHatchCounters sets all four to 0.
#include <cstdint>
#include <cstdio>

#include "slices/formats/CliFormat.h"
#include "slices/MSliceParams.h"

class MString;
struct MHatchList;
struct MPolylineList;
struct MSliceLayer;
struct MSortedIntList;

// --- Header -------------------------------------------------------------------------------

// The header of FormatCliHeader (kCliHeaderLength bytes, the same for every count and box)
// with today's date, the box given as x min, y min, z min, x max, y max, z max → false also
// for a count outside 0..999999.
bool WriteCliHeader(FILE* stream, const MSliceParams& params, int32_t layerCount, int32_t xMin,
                    int32_t yMin, int32_t zMin, int32_t xMax, int32_t yMax, int32_t zMax);
// "$$HEADERSTART$$BINARY$$UNITS/", the unit (FormatCliUnit) and "$$HEADEREND", without any
// line feed.
bool WriteCliHeaderShort(const MSliceParams& params, FILE* stream);
// True, the stream right after it, when "$$HEADEREND" or "$$headerend" ends within the first
// 2047 bytes (it starts at byte 2036 at the latest); false otherwise.
bool FindCliHeaderEnd(FILE* stream);
// Sets the resolution from the first "$$UNITS/" or "$$units/" entry of the header, round(1 /
// u), and leaves the stream right after the header → the result of FindCliHeaderEnd. A header
// without such an entry leaves the resolution; one whose value is no number or gives no
// resolution of 1 to 65535 is refused: false, the resolution unchanged.
bool ReadCliUnits(MSliceParams& params, FILE* stream);

// --- Layers -------------------------------------------------------------------------------

// 128 and round-half-up(z / (10000.0 / R)) (127 and the real z for a negative height or one
// above 65535 file units), then WriteCliContours.
bool WriteCliLayer(const MSliceLayer& layer, FILE* stream, const MSliceParams& params);
// Every closed (kind 1) and open (kind 0) polyline as 129 with id 1, closed contours oriented
// as the format wants them (CliRecordWriter::Polyline), polylines of any other kind left out;
// then every whole group of four hatch values as 129 with id 1, dir 2 and n 2, whatever the
// node's kind.
bool WriteCliContours(FILE* stream, const MPolylineList& polylines, const MHatchList& hatches,
                      const MSliceParams& params);
// The same in the long forms throughout: 127 and the real z; polylines as 130 with id 0;
// hatch groups as 130 with id 0, dir 2, n 2.
bool WriteCliLayerLong(const MSliceLayer& layer, FILE* stream, const MSliceParams& params);
bool WriteCliContoursLong(FILE* stream, const MPolylineList& polylines, const MHatchList& hatches,
                          const MSliceParams& params);
// Reads the layer at the stream's position (ReadCliLayerRecords) with its hatches: its
// polylines and hatch nodes come in front of the layer's own, both in the reverse order of the
// stream; both list boxes are recomputed, the layer's own box is left. The stream is left on
// the next layer's start record or at the end → false, with the reason in `error` when given,
// when the position holds no layer start or a record is unknown, cut short or out of range.
bool ReadCliLayer(MSliceLayer& layer, FILE* stream, const MSliceParams& params,
                  MString* error = nullptr);
// As ReadCliLayer, passing over the hatch records 131 and 132.
bool ReadCliLayerContours(MSliceLayer& layer, FILE* stream, const MSliceParams& params,
                          MString* error = nullptr);
// The value plus 0.5, truncated toward zero (INT32_MIN outside the int32 range).
int32_t RoundHalfUpDouble(double value);

// --- Hatch tables -------------------------------------------------------------------------
// An x-keyed table holds vertical hatch lines (key x, crossings y), a y-keyed one horizontal
// lines (key y, crossings x); a segment is a pair of consecutive crossings from the head.

// The nearest walk: from the first line with crossings (the last, backward), each segment is
// written and removed, the next one found with FindNearestSegmentForward (Backward) until none
// is left. Segments are gathered 15000 at a time. A line whose walk meets a crossing without
// partner shows "Error Reading Tabel\nOdd Number of Elements" and returns false at once,
// dropping the segments gathered since the last 15000. The table is consumed.
// Records: 129 id 1 dir 2 n 2 (x-keyed: key, y1, key, y2; y-keyed: x1, key, x2, key).
bool WriteCliHatchesX(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                      bool backward);
bool WriteCliHatchesY(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                      bool backward);
// The same as 131 id 0 n 1 records.
bool WriteCliHatchRecordsX(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                           bool backward);
bool WriteCliHatchRecordsY(MSortedIntList* table, FILE* stream, const MSliceParams& params,
                           bool backward);

// m - value: the reflection of the meander writers.
inline int64_t ReflectInt(int32_t m, int64_t value) { return int64_t(m) - value; }

// The meander writers read the table: its real lines from the last back to the first
// (Backward) or from the cursor line on (Forward), alternating in direction from line to line
// (the first forward). A line's crossings are taken in pairs; an unpaired last crossing is
// left out. On a forward line a pair (c1, c2) runs from c1 to c2, in list order; on a backward
// line from c2 to c1, the pairs in reverse order. With the flip-Y flag set, y is reflected
// about `reflection` (ReflectInt). A segment longer than B * C (hatch shortening times
// shortening factor) starts B nearer its end. Records: 129 id 0 dir 2 n 2.
bool WriteCliMeanderXBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                              int32_t reflection);
bool WriteCliMeanderXForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                             int32_t reflection);
bool WriteCliMeanderYBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                              int32_t reflection);
bool WriteCliMeanderYForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                             int32_t reflection);
// The flip meander writers: as above without the reflection; with the flip-Y flag set, y1 and
// y2 become 65535 minus their file values. Records: 129 id 1 dir 2 n 2.
bool WriteCliMeanderFlipXBackward(FILE* stream, const MSortedIntList* table, MSliceParams params);
bool WriteCliMeanderFlipXForward(FILE* stream, const MSortedIntList* table, MSliceParams params);
bool WriteCliMeanderFlipYBackward(FILE* stream, const MSortedIntList* table, MSliceParams params);
bool WriteCliMeanderFlipYForward(FILE* stream, const MSortedIntList* table, MSliceParams params);

// --- Dispatchers, one call per layer --------------------------------------------------------

// WriteCliHatchesX and WriteCliHatchesY in the order of the layer counter. With the
// alternate-hatching flag (flag 2): by counter mod 8, (0) X forward, Y forward; (1) Y forward,
// X forward; (2) X backward, Y forward; (3) Y forward, X backward; (4) X backward, Y backward;
// (5) Y backward, X backward; (6) X forward, Y backward; (7) Y backward, X forward; the second
// only when flag 6 is clear; then the counter counts up. Without flag 2: X backward and Y
// backward, the counter unchanged; with flag 6 alone X backward on even counts and Y backward
// on odd ones, and the counter counts up.
bool WriteCliHatchTables(MSortedIntList* xTable, MSortedIntList* yTable, FILE* stream,
                         const MSliceParams& params);
// The same with the record writers and a counter of its own.
bool WriteCliHatchRecordTables(MSortedIntList* xTable, MSortedIntList* yTable, FILE* stream,
                               const MSliceParams& params);
// WriteCliLayer, then the meander writers: with flag 2 by counter mod 8, (0) X backward, Y
// backward; (1) Y backward, X backward; (2) X forward, Y backward; (3) Y backward, X forward;
// (4) X forward, Y forward; (5) Y forward, X forward; (6) X backward, Y forward; (7) Y forward,
// X backward, and the counter counts up; without it X forward, Y forward.
bool WriteCliLayerMeander(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                          const MSortedIntList* yTable, const MSliceParams& params,
                          int32_t reflection);
// The same with WriteCliLayerLong, the flip meander writers and a counter of its own.
bool WriteCliLayerMeanderLong(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                              const MSortedIntList* yTable, const MSliceParams& params);

// The four dispatchers' layer counters.
struct CliHatchCounters {
  uint16_t hatchTables = 0;
  uint16_t hatchRecordTables = 0;
  uint16_t layerMeander = 0;
  uint16_t layerMeanderLong = 0;
};
CliHatchCounters GetCliHatchCounters();
void ResetCliHatchCounters();
