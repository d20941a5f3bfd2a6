#pragma once
// The SLC functions on an open C stream (SlcFormat.h gives the format): what the conversion
// engine writes its SLC output and label files with (WriteSlcHeader, WriteSlcLayer,
// WriteSlcEnd), and the rest of the set: a second end-record writer, header skipping and the
// readers of the sampling table, the type and a layer, and the writer of support hatch lines.
// Layers stand in the order written. These functions always work in millimetres.
//
// Writers write at the stream's position and flush, so a full disk shows in their result
// (false). Readers read from the stream's position and stop at its end: a record cut short,
// a count beyond the bytes left or a value out of range is false.
//
// Program-wide state: the 16-bit layer counter of WriteSupportLayerSlc, 0 at start;
// ResetSlcSupportCounter sets it to 0.
#include <cstdint>
#include <cstdio>

#include "slices/MSliceParams.h"
#include "slices/formats/SlcFormat.h"

class MString;
struct MSliceLayer;
struct MSortedIntList;

// The header of fixed length: "-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE QUORVANDEEL LYR 3.xx
// -EXTENTS " and the extents minX,maxX minY,maxY minZ,maxZ each divided by `scale` as "%015f",
// the terminator, the reserved block and a one-entry sampling table (first layer height and
// layer thickness divided by `scale`) → false, nothing written, for an extent that does not fit
// 15 characters (the header's length would change).
bool WriteSlcHeader(FILE* stream, float maxX, float minX, float maxY, float minY, float maxZ,
                    float minZ, float firstLayerHeight, float layerThickness, float scale,
                    MString* error = nullptr);
// The byte 1, then height, thickness, 0.0, 0.0 as floats.
bool WriteSlcSamplingTable(float height, float thickness, float, float, FILE* stream);
// One layer record in millimetres (each value int32 × 0.0001f): the layer's hatches are turned
// into polylines first (HatchesToPolylines, which changes the layer), then one boundary per
// polyline with points: closed when its kind is 1 (the first vertex repeated), counter-
// clockwise for outer flag 1, clockwise for outer flag 0, as stored otherwise. False when
// memory ran out or a write fell short.
bool WriteSlcLayer(FILE* stream, MSliceLayer& layer, MSliceParams params);
// The end record: the layer's height divided by `scale`, then -1.
bool WriteSlcEnd(const MSliceLayer& layer, FILE* stream, float scale);
// The end record: the layer's height × 0.0001f, then -1.
bool WriteSlcEndRecord(const MSliceLayer& layer, FILE* stream, MSliceParams params);

// From the stream's position: the header text up to its SUB byte (at most 2048 bytes before
// it), the reserved block, the sampling table's count byte (unsigned) and its entries → true,
// the stream after them.
bool SkipSlcHeader(FILE* stream);
// SkipSlcHeader; on success the resolution becomes 1.
bool ReadSlcHeaderParams(MSliceParams& params, FILE* stream);
// The sampling table from the stream's start: `count` entries (0 for none), heights and
// thicknesses × 10000 rounded → false for a header that cannot be skipped, an entry cut short
// or a value out of range.
bool ReadSlcSamplingTable(int32_t (&heights)[kSlcMaxSamplingEntries],
                          int32_t (&thicknesses)[kSlcMaxSamplingEntries], int32_t& count,
                          FILE* stream);
// The header's type from the stream's position: 1 for "PART", 2 for "WEB", 3 for "SUPPORT"
// (the word's first letters, in capitals or in small letters), 0 for any other word, no
// "-TYPE" or a header that cannot be skipped. The stream is left after the header.
int ReadSlcType(FILE* stream);
// The record at the stream's position in millimetres (values × 10000.0, rounded): the layer's
// polylines are freed first and its hatches kept; each boundary whose first vertex equals its
// last becomes a closed polyline (kind 1, type code 51) of all its vertices pushed at the head,
// every other boundary of at least two vertices a hatch node of its segments (kind 52) at the
// tail; boxes recomputed. False for the end record and for a record cut short or out of range.
bool ReadSlcLayer(MSliceLayer& layer, FILE* stream, MSliceParams params, MString* error = nullptr);

// One layer record of support hatch lines in millimetres (× 0.0001f): the layer's height, then
// every pair of both crossing tables as a boundary of two vertices, the x table's at (row,
// start)-(row, end), the y table's at (start, row)-(end, row); the tables in the order of
// WriteMeanders (HatchLineWalk.h) by the support counter; within a table the rows that give
// segments alternate, the first keeping its pairs in order, the next reversing their order and
// each pair. With the flip-Y flag every y becomes `reflection` - y. A pair longer than B * C
// has its first vertex moved B toward the other. The tables are not changed.
bool WriteSupportLayerSlc(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                          const MSortedIntList* yTable, MSliceParams params, int32_t reflection,
                          MString* error = nullptr);

uint16_t GetSlcSupportCounter();
void ResetSlcSupportCounter();
