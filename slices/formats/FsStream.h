#pragma once
// The F&S functions on an open C stream that the conversion engine writes its F&S output with
// (FsFormat.h gives the format): per layer WriteFsHeader (the block's start and its contours),
// WriteFsLayer (the hatch lines of the layer's crossing tables, when it is hatched) and
// WriteFsEnd (the end mark and the counts patched into the block's count area). Blocks stand
// in the order written.
//
// The writers keep to the format's limits (at most 65535 records per block and per code,
// contours of at most 8191 points, line coordinates within ±32767 units) and refuse what does
// not fit: false, with the reason in `error` when given; so does a write that fell short.
//
// Program-wide state: the 16-bit layer counter of WriteFsLayer, 0 at start, shared by every
// file of a run; ResetFsLayerCounter sets it to 0.
#include <cstdint>
#include <cstdio>

#include "slices/formats/FsFormat.h"
#include "slices/MSliceParams.h"

class MString;
struct MSliceLayer;
struct MSortedIntList;

// What the older writer keeps from the start of a block to its end; one per output file.
struct FsBlockCounters {
  FsCounts counts;
  int64_t position = -1;  // of the block's count area in the stream
};

// Starts a block: the tag, a count area to be patched, the union of the polyline and hatch
// list boxes and the height in millimetres (× 0.0001f), then a contour record for every
// polyline with points (code 0 for outer flag 0, 1 for every other flag; outer contours
// counter-clockwise, inner ones clockwise, the first point repeated at the end). The counters
// start the block afresh.
bool WriteFsHeader(FsBlockCounters& counters, FILE* stream, const MSliceLayer& layer,
                   MSliceParams params, MString* error = nullptr);
// The hatch lines of a layer from its x-keyed (code 5) and y-keyed (code 8) crossing tables,
// both consumed, in the order of WriteNearestWalks (HatchLineWalk.h) by the layer counter.
bool WriteFsLayer(FsBlockCounters& counters, MSortedIntList* xTable, MSortedIntList* yTable,
                  FILE* stream, MSliceParams params, MString* error = nullptr);
// The segments of one table in the nearest walk (from its last line when `backward`), removed
// from it, each coordinate round(v × 0.004), as records of `code` of 7500 lines and a last one
// of the rest (0 lines when nothing is left for it); a table without crossings writes nothing.
// A crossing without partner shows "Error Reading Tabel\nOdd Number of Elements" and ends the
// table: its full records stay, the lines since are dropped and the result is false.
bool WriteFsHatchesX(FsBlockCounters& counters, MSortedIntList* table, FILE* stream,
                     MSliceParams params, bool backward, uint8_t code, MString* error = nullptr);
bool WriteFsHatchesY(FsBlockCounters& counters, MSortedIntList* table, FILE* stream,
                     MSliceParams params, bool backward, uint8_t code, MString* error = nullptr);
// The end mark, then the counts written into the block's count area; the stream is left at
// its end.
bool WriteFsEnd(FsBlockCounters& counters, FILE* stream, MString* error = nullptr);

uint16_t GetFsLayerCounter();
void ResetFsLayerCounter();
