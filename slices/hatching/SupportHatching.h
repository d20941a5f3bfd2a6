#pragma once
// Support cell tables to hatch paths for support generation.
//
// A table (MSortedIntList) holds lines ordered by their key, each with an ascending list of
// crossings read in pairs (entry, exit). In a vertical table a line is x = key and its pairs
// are y values, so each pair is a segment parallel to y; in a horizontal table a line is
// y = key and its pairs are x values. An unpaired last crossing of a line is not a segment.
#include <cstdint>

#include "slices/MHatchList.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"

// What the support hatching reads of the slice parameters.
struct MSupportHatchParams {
  bool alternateHatching = false;     // the order of the two hatchings changes from layer to layer
  int32_t shortening = 1400;          // B: a segment longer than B·C loses B at its start
  int32_t shorteningFactor = 3;       // C
  int32_t pathGap = 0;                // D: junctions closer than this are doubled in column paths
  int32_t connectionDistance = 4000;  // E: segments whose ends lie closer are joined
};

// One node of `kind` appended to `list` with every pair of the table as a segment, the rows
// with crossings taken from the first (forward) or the last (backward) and alternating in
// direction, the first of them running from entry to exit and every second one written from
// its end backwards with each segment's ends exchanged; a segment longer than B·C is shortened
// by B at its first end. Nothing for a table without pairs; false when memory ran out.
bool SupportTableToHatchVBackward(MHatchList& list, const MSortedIntList& table,
                                  const MSupportHatchParams& params, int8_t kind);
bool SupportTableToHatchVForward(MHatchList& list, const MSortedIntList& table,
                                 const MSupportHatchParams& params, int8_t kind);
bool SupportTableToHatchHBackward(MHatchList& list, const MSortedIntList& table,
                                  const MSupportHatchParams& params, int8_t kind);
bool SupportTableToHatchHForward(MHatchList& list, const MSortedIntList& table,
                                 const MSupportHatchParams& params, int8_t kind);

// Adds the vertical and the horizontal support hatching of one layer to its hatch list, both
// of `kind`, or '&' (38) and ')' (41) for kind '*' (42). Without alternateHatching: V-forward,
// then H-forward. With it, a program-wide 16-bit layer counter (never reset, counting these
// calls) picks by its value modulo 8: 0 V-backward, H-backward; 1 H-backward, V-backward;
// 2 V-forward, H-backward; 3 H-backward, V-forward; 4 V-forward, H-forward; 5 H-forward,
// V-forward; 6 V-backward, H-forward; 7 H-forward, V-backward; and then counts up. False when
// memory ran out (the hatching added before stays).
bool SupportTablesToLayer(MSliceLayer& layer, const MSupportHatchParams& params,
                          const MSortedIntList& vertical, const MSortedIntList& horizontal,
                          int8_t kind);
// The layer counter as it stands, for tests and diagnostics.
uint16_t SupportLayerCounter();

// Joins the pairs of a table into one path of `kind` appended to `list`: from the first line
// with crossings (the last with reverse), each step takes the current pair as a segment and the
// next one from the following line with crossings (FindAdjacentSegmentForward, or Backward with
// reverse, which may exchange a pair's ends to start at the nearer one), consuming the table;
// a connecting segment joins two that lie less than E apart. A line with an odd number of
// crossings ends the program with the fatal box "Error Reading Tabel\nOdd Number of Elements".
// Nothing for a table without crossings; false when memory ran out (the table untouched).
bool SupportTablesToHatches(MHatchList& list, MSortedIntList& table,
                            const MSupportHatchParams& params, bool reverse, bool vertical,
                            int8_t kind);

// For every run of consecutive lines with the same number of crossings, one node of `kind` per
// pair position (the k-th pair of every line of the run, in line order) turned into a point
// path with the path gap D as threshold (HatchToPath), appended to `list`.
bool SupportTableToColumnPaths(MHatchList& list, const MSortedIntList& table,
                               const MSupportHatchParams& params, bool vertical, int8_t kind);
