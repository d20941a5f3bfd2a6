#pragma once
// The stored forms of a segmentation: the segment file of a project (a chunk file with the
// chunks "MMASKS", the mask table, and "MSGMNT", the run-length volume) and the old
// segmentation file of imported projects (MSegmentationFile, read only).
//
// "MMASKS" 1.1 holds the table's stream form with its trailing part (MMaskTable::Write, minor
// 1). "MSGMNT" 1.0 holds, little-endian: xSize, ySize, zSize (u16), xOrigin, yOrigin, zOrigin
// (i16), the recalculated flag (u8), then for each slice z and each row y the run count n (u16)
// followed by the row's n runs (i16 first, i16 last, u32 bits). Rows are always stored in the
// untilted layout (tilt state 0), whatever the layout in memory.
//
// Readers trust nothing they read: sizes, counts and runs are checked against the file and the
// volume (runs sorted, disjoint and inside the row) before anything is built, and the volume is
// built apart from the segmentation, which takes it over only when the whole file was good, by
// exchanging volumes (MSegmentation::SwapVolume), which allocates nothing. So a bad file, or
// memory running out while reading, changes nothing and gives false with a message in `error`.
//
// The caller shows the messages; after ReadMasks it calls SetSliceOrder.
#include "foundation/MString.h"

class MFileName;
class MSegmentation;

// Writes the segment file → true, with the modified flag cleared. The rows of a tilt-corrected
// volume are written through its tilt tables as the untilted layout would hold them, without
// moving anything in memory, so the layout, the tilt state and the rows drawn in the extra rows
// of the corrected layout stay as they were (those rows have no place in the file). The new
// file replaces the previous one only when it is complete (MChunkFile); chunks of the previous
// file that are not rewritten are carried over. False with a message, the previous file
// unchanged, when the volume is tilt-corrected without tables that fit it, or when the file
// cannot be created, a write falls short or the file cannot be completed.
bool WriteMasks(MSegmentation& segmentation, const MFileName& name, MString& error);

// Reads a segment file: the table from the first "MMASKS" chunk of major version 1 (a minor
// version of 0 has no current index and no table colour, which then stay), the volume from the
// first "MSGMNT" chunk of major version 1 with its sizes and origins, untilted and without
// slice maps, which must be rebuilt; the segmentation's geometry, slice grid and tilt tables
// stay. The modified flag is set afterwards. False with a message, nothing changed, when the
// file cannot be opened, a chunk is missing or cannot be read whole, a size or count does not
// fit the chunk, a row's runs are not sorted and disjoint inside the row, or memory runs out.
bool ReadMasks(MSegmentation& segmentation, const MFileName& name, MString& error);

// Reads an old segmentation file (MSegmentationFile) into the volume, taken over as by
// ReadMasks; the mask table is not touched. The recalculated flag is set exactly when
// RECALCULATED is 1; the modified flag is cleared. False with a message, nothing changed, when
// the file cannot be opened, its header cannot be read or lacks one of its eight fields, its
// VERSION is 2.09 or lower, SWAP_TYPE is no byte-order code (0..7), the body ends early, a
// row's runs are not sorted and disjoint inside the row, or memory runs out.
bool ReadSegmentationFile(MSegmentation& segmentation, const MFileName& name, MString& error);
