#pragma once
// The second family of SLI functions on C streams (SliFormat.h gives the format): a header
// reader that fills slice parameters, a scan that lists the offsets of layers a minimum height
// apart, and writers that turn crossing tables (MSortedIntList) into SLI hatch records in other
// orders than the nearest walk of SliStream.h: line by line in meanders, the first pairs of all
// lines in repeated passes, and passes in which each line gives at most one segment that starts
// no higher than the previous one ended.
//
// Values are converted to file units with the exact helpers of SliceUnits.h and must fit 16
// bits. A writer gathers its record in memory and writes it whole: a table whose record would
// hold more than 65535 values, or a value outside 0..65535 file units, writes nothing and gives
// false with the reason in `error` (when given); so does a write that fell short. Crossings
// are taken in pairs from the head of a line's list; a last crossing without partner is left
// out.
//
// Program-wide state: the 16-bit layer counter of WriteSliTableLayer, 0 at start, apart from
// the counter of SliStream.h; ResetSliTableLayerCounter sets it to 0.
#include <cstdint>
#include <cstdio>

#include "slices/MSliceParams.h"

class MString;
struct MIntList;
struct MSliceLayer;
struct MSortedIntLine;
struct MSortedIntList;

// Reads the header at the stream's start: the resolution from the first "-RES" or "-res" (200
// without one), the hatch spacings and the layer thickness from "-HX"/"-hx", "-HY"/"-hy" and
// "-ZS"/"-zs" as exact lengths of their file units (a keyword that is missing or not followed by
// a number keeps the record's value) → true, the stream right after the marker. False, the
// record unchanged, without the marker's tail 01 02 03 04 7F, for a resolution outside 1..65535
// or a length beyond the int32 range.
bool ReadSliHeader(MSliceParams& params, FILE* stream, MString* error = nullptr);

// Reads the header, then every record up to the end of the stream, with the progress step
// "Scanning SLI file": the offset of each layer whose height lies at least `minStep` above the
// last one listed (the first compared with 0) is pushed at the head of `offsets`, so the last
// layer comes first. Vector types are not checked. → false, with what was listed so far, for a
// header ReadSliHeader refuses, a record cut short or memory that ran out.
bool ScanSliFile(MIntList* offsets, FILE* stream, int32_t minStep, MString* error = nullptr);

// One layer: its start record; the contours (WriteSliContours) when the low byte of the path
// gap D is not 0 (the layer's hatch nodes are never written); then both tables through the
// meander writers with vector type 1 in the order of WriteMeanders (HatchLineWalk.h) by the
// table layer counter.
bool WriteSliTableLayer(FILE* stream, const MSliceLayer& layer, const MSortedIntList* xTable,
                        const MSortedIntList* yTable, const MSliceParams& params,
                        MString* error = nullptr);

// One record of vector type `type` holding the whole table, line by line, the direction
// switching at every line visited (empty lines too): Forward visits the first line to the last,
// Backward the closing sentinel back to the first line (so the last real line runs descending).
// An ascending line gives its pairs in list order, (key, c1, key, c2) for X and (c1, key, c2,
// key) for Y, and c1 + B where |c2 - c1| > B * C (hatch shortening, shortening factor); a
// descending line gives them in reverse order as (key, c2, key, c1) or (c2, key, c1, key), with
// c2 - B where long. The table is not changed.
bool WriteSliMeanderLinesXForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                  uint8_t type, MString* error = nullptr);
bool WriteSliMeanderLinesXBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                   uint8_t type, MString* error = nullptr);
bool WriteSliMeanderLinesYForward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                  uint8_t type, MString* error = nullptr);
bool WriteSliMeanderLinesYBackward(FILE* stream, const MSortedIntList* table, MSliceParams params,
                                   uint8_t type, MString* error = nullptr);

// One record of vector type `type`: passes over the x table's lines from the first to the last,
// each taking (and removing) the first pair of every line that has one as (key, c1, key, c2),
// until a pass takes none.
bool WriteSliLinesXByPasses(FILE* stream, MSortedIntList* xTable, MSliceParams params, uint8_t type,
                            MString* error = nullptr);

// One record of vector type `type` filled by WriteSliTablePass from the line after the opening
// sentinel (Backward: the line before the closing sentinel) until no real line is left; nothing
// at all when `axis` is 'x' and hatch spacing X is 0, or 'y' and hatch spacing Y is 0. Any axis
// but 'x' means a y table. The table is consumed and left valid and empty.
bool WriteSliTableLines(FILE* stream, MSortedIntList* table, MSliceParams params, uint8_t type,
                        char axis, MString* error = nullptr);
bool WriteSliTableLinesBackward(FILE* stream, MSortedIntList* table, MSliceParams params,
                                uint8_t type, char axis, MString* error = nullptr);

// One pass from `line` over every following line that has a successor (Backward: every
// preceding line that has a predecessor): a line without crossings is removed from the table;
// a line whose first crossing lies above the limit (no limit at first) is left; otherwise its
// first pair is taken and written with WriteSliSegment, shortened by B at its start where
// longer than B * C (|c2 - c1| on an x table, c2 - c1 otherwise), as (key, c1, key, c2) and
// (c1, key, c2, key) on ascending segments and (key, c2, key, c1), (c2, key, c1, key) on
// descending ones, the direction switching after each; the limit becomes c2. `count` grows by
// 4 a segment. → false when a value does not fit or a write fell short.
bool WriteSliTablePass(MSortedIntList* table, MSortedIntLine* line, FILE* stream, int32_t& count,
                       char axis, const MSliceParams& params, MString* error = nullptr);
bool WriteSliTablePassBackward(MSortedIntList* table, MSortedIntLine* line, FILE* stream,
                               int32_t& count, char axis, const MSliceParams& params,
                               MString* error = nullptr);

// 0 when the line has no crossing left (a last crossing without partner is dropped); 2 when its
// first crossing lies above `limit`; otherwise its first pair is removed into c1, c2, `limit`
// becomes the line's key, → 1.
int TakePairUpTo(MSortedIntLine* line, int32_t& limit, int32_t& c1, int32_t& c2);
// The four values (file units) as u16 → false, nothing written, when one does not fit 16 bits
// or the write fell short.
bool WriteSliSegment(int64_t a, int64_t b, int64_t c, int64_t d, FILE* stream);
// The line's first pair removed into c1, c2 and its key → 1; a line without pair (a last
// crossing without partner dropped) is removed from the table → 0. TakeFirstPairFlag gives the
// same as 1 or 0 in `result`.
int TakeFirstPair(MSortedIntList* table, MSortedIntLine* line, int32_t& c1, int32_t& c2,
                  int32_t& key);
void TakeFirstPairFlag(MSortedIntList* table, MSortedIntLine* line, int32_t& c1, int32_t& c2,
                       int32_t& key, uint16_t& result);

// WriteSliHatchLinesX from the table's last line, with vector type 9 for selector 1 and 3 for
// any other.
bool WriteSliHatchLinesXTyped(MSortedIntList* xTable, FILE* stream, MSliceParams params,
                              uint16_t selector, MString* error = nullptr);

uint16_t GetSliTableLayerCounter();
void ResetSliTableLayerCounter();
