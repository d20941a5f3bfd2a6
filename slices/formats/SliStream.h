#pragma once
// The SLI functions on an open C stream that the conversion engine writes its SLI output and
// label files with (SliFormat.h gives the format): the header once, then per layer the start
// record with the layer's contours and hatch nodes (WriteSliLayerStart) and the hatch lines of
// its crossing tables (WriteSliLayer). Layers stand in the order written; there is no finish
// step and no end record.
//
// Against the layer-file class: all contours of a layer share one record run (cut only when a
// record is full), hatch nodes are cut into records of 60000 values only from 65536 values on,
// and the hatch lines go as records of vector type 2 in an order and direction that change
// from layer to layer. Values are converted with the exact helpers of SliceUnits.h.
//
// Every writer writes at the stream's position and flushes, so a full disk shows in its
// result: false when a write fell short, and false, with the reason in `error` when given, for
// a resolution of 0 or a value outside 0..65535 file units (a layer is checked before any of
// it is written).
//
// Program-wide state: the 16-bit layer counter of WriteSliLayer, 0 at start, shared by every
// file of a run; ResetSliLayerCounter sets it to 0.
#include <cstdint>
#include <cstdio>

#include "slices/MSliceParams.h"

class MString;
struct MHatchList;
struct MPolylineList;
struct MSliceLayer;
struct MSortedIntList;

// The header text and marker with "-MM " always; "-ZS", "-HX" and "-HY" carry R × value / 10000
// in full.
bool WriteSliHeader(MSliceParams params, FILE* stream, MString* error = nullptr);
// Byte 0 and the layer's height, then WriteSliLayerVectors.
bool WriteSliLayerStart(const MSliceLayer& layer, FILE* stream, const MSliceParams& params,
                        MString* error = nullptr);
// WriteSliContours, then WriteSliHatches.
bool WriteSliLayerVectors(FILE* stream, const MPolylineList& polylines, const MHatchList& hatches,
                          const MSliceParams& params, MString* error = nullptr);
// One contour record run for every polyline of the list, each written closed (closed contours
// turned as the formats want them); a list without polylines gives the record 01 00 00.
bool WriteSliContours(FILE* stream, const MPolylineList& polylines, const MSliceParams& params,
                      MString* error = nullptr);
// Every hatch node as a record of its vector type (kinds 1 and 21 to 23 as type 1). A node of
// any other kind shows "Writing non-existing vector" and neither it nor the nodes after it are
// written; the result stays true.
bool WriteSliHatches(FILE* stream, const MHatchList& hatches, const MSliceParams& params,
                     MString* error = nullptr);

// The hatch lines of a layer from its x-keyed and y-keyed crossing tables (both consumed), in
// the order of WriteNearestWalks (HatchLineWalk.h) by the layer counter, as records of vector
// type 2.
bool WriteSliLayer(MSortedIntList* xTable, MSortedIntList* yTable, FILE* stream,
                   MSliceParams params, MString* error = nullptr);
// The segments of one table in the nearest walk (from its last line backward when `fromLast`),
// removed from it, gathered 15000 at a time into records of vector type `type` of 60000 values
// and a last record of the rest (count 0 when nothing is left for it); a table without
// crossings writes nothing. A crossing without partner shows "Error Reading Tabel\nOdd Number
// of Elements" and ends the table: its full records stay, the segments since are dropped and
// the result is false.
bool WriteSliHatchLinesX(MSortedIntList* table, FILE* stream, MSliceParams params, bool fromLast,
                         uint8_t type, MString* error = nullptr);
bool WriteSliHatchLinesY(MSortedIntList* table, FILE* stream, MSliceParams params, bool fromLast,
                         uint8_t type, MString* error = nullptr);

uint16_t GetSliLayerCounter();
void ResetSliLayerCounter();
