#pragma once
// MSegmentation: the voxels of all 16 masks of a project in one run-length volume of the image
// series' size. Each row of each stored slice is a list of runs; a run covers a column interval
// and carries a 32-bit set of mask bits (bit n is mask slot n of the table this class derives
// from). A voxel belongs to mask n when it lies in a run whose set has bit n; columns covered by
// no run belong to no mask.
//
// Row invariants, kept by every operation:
// - runs are sorted and disjoint: runs[i].first <= runs[i].last < runs[i + 1].first;
// - runs are never coalesced: neighbours may touch and carry equal sets, so rows must be
//   compared voxel by voxel, never run by run;
// - operations that clear bits remove the runs they leave empty;
// - a changed run list is a new exact-size array (no spare capacity is kept), except that a
//   list that could not be shrunk keeps its larger storage.
//
// Geometry: rows follow the image volume's row order (volume row 0 is the image file's last
// row), x is the column, y the row, z the stored slice. Grid slices reach stored slices through
// the volume's slice grid (SetSliceOrder). The mask volume follows the volume's gantry-tilt
// correction by moving whole rows (ApplyTiltCorrection); rows drawn in the extra rows of a
// corrected layout are lost on the way back to the untilted layout, which saving uses.
//
// Failure is a result: a run-list allocation that fails leaves the row as it was and the
// operation returns false. Indices from callers are checked against the volume.
#include <cstdint>

#include "foundation/MGeometryRecord.h"
#include "foundation/MHandle.h"
#include "foundation/MImageOrder.h"
#include "imaging/MMaskTable.h"
#include "imaging/MTiltTable.h"

// One run: the columns first..last (inclusive) with a set of mask bits. A new run is all zero.
struct MMaskRun {
  int16_t first = 0;
  int16_t last = 0;
  uint32_t bits = 0;

  void Set(int16_t runFirst, int16_t runLast, uint32_t runBits) {
    first = runFirst;
    last = runLast;
    bits = runBits;
  }
  // -1 when the column lies before first, 1 when after last, 0 inside.
  int8_t Compare(int32_t column) const { return column < first ? -1 : column > last ? 1 : 0; }
  bool HasBits(uint32_t mask) const { return (bits & mask) != 0; }
  bool IsEmpty() const { return bits == 0; }
  void ReplaceBits(uint32_t mask, uint32_t newBits) { bits = (bits & ~mask) | newBits; }
  void AddBits(uint32_t add) { bits |= add; }
};

// The runs of one image row, owned by the row; null storage when it has none.
class MMaskRow {
 public:
  MMaskRow() = default;
  ~MMaskRow() { Free(); }
  MMaskRow(const MMaskRow&) = delete;
  MMaskRow& operator=(const MMaskRow&) = delete;

  uint16_t GetCursor() const { return cursor_; }
  uint16_t GetCount() const { return count_; }
  // The runs, count entries; null when the row has none.
  const MMaskRun* GetRuns() const { return runs_; }
  // Run i; i must be below the count.
  const MMaskRun& GetRun(uint16_t i) const { return runs_[i]; }

  // --- list housekeeping ---

  // Releases the runs; count and cursor become 0.
  void Free();
  // Discards the runs and makes n zeroed ones, cursor 0 (no storage for n = 0). False, with an
  // empty row, when the allocation fails.
  bool Resize(uint16_t n);
  // Inserts a copy of run behind position index (-1 the front, count - 1 appends). False,
  // nothing changed, for an index outside -1..count - 1, a full row or a failed allocation.
  bool InsertAfter(const MMaskRun& run, int32_t index);
  // Removes runs first..last; the row is left without storage when that is all of them. False,
  // nothing changed, for first > last or last >= count.
  bool RemoveRuns(uint16_t first, uint16_t last);
  // Replaces the runs by copies of source's runs first..last. False, nothing changed, for an
  // empty or invalid range of source or a failed allocation. The source may not be this row.
  bool CopyRange(const MMaskRow& source, uint16_t first, uint16_t last);
  // Takes over source's count and storage; source is left with count 0 and no storage. Both
  // cursors stay as they were.
  void TakeRuns(MMaskRow& source);

  // --- queries ---

  // Scans from the first run for the first run whose last is at least column; its index goes
  // into the cursor (count when there is none). Returns its set when the column lies inside it,
  // else 0.
  uint32_t FindRun(int32_t column);
  // The set at the column for scans that advance column by column: compares with the run at
  // the cursor, steps the cursor by one run when the column lies behind it, and falls back to
  // FindRun when it lies behind that run too. Call FindRun(0) at the start of a row.
  uint32_t GetBitsAt(int32_t column);
  // The OR of the sets of all runs.
  uint32_t GetUsedBits() const;

  // --- changes of bits; each returns false, row unchanged, when a new run list cannot be
  // allocated or would exceed 65535 runs ---

  // ORs bits into every column of [first, last] (first <= last), searching for the first
  // affected run from index start. A run whose set is exactly bits is stretched over the gap
  // before it and up to the next run; other neighbours stay separate.
  bool InsertRun(int32_t first, int32_t last, uint32_t bits, uint16_t start);
  // ORs a sorted list of n disjoint runs into the row; output runs are split at every boundary
  // of either input. The list is not changed.
  bool Merge(const MMaskRun* list, uint16_t n);
  // Removes mask from every run; runs left empty by that are removed (runs that were empty
  // before and had no mask bits stay).
  bool ClearBits(uint32_t mask);
  // Removes mask from the columns [first, last], splitting runs at the interval's ends; runs
  // left empty are removed.
  bool RemoveBitsInRange(uint32_t mask, int32_t first, int32_t last);
  // ReplaceBits(mask, newBits) on every run with any bit of mask; true when there was one.
  bool ReplaceBitsAll(uint32_t mask, uint32_t newBits);
  // AddBits(add) on every run with any bit of mask; true when there was one.
  bool AddBitsWhere(uint32_t mask, uint32_t add);
  // ReplaceBits(mask, newBits) on every run that has all bits of mask.
  void ReplaceWhereAll(uint32_t mask, uint32_t newBits);
  // Splits the run that spans the boundary between columns column - 1 and column, bits
  // unchanged. False only when the split cannot be allocated.
  bool SplitAt(int32_t column);

  // --- the run-wise steps of region growing and cavity fill (RegionGrowing.cpp) ---

  // From the run at cursor on, skips runs without source bits and runs ending before first;
  // the first remaining run gets ReplaceBits(source, target) unless it starts after last. The
  // cursor is left on the run found (or at the row's end). True when a run changed.
  bool ReplaceFirstInRange(int32_t first, int32_t last, uint32_t source, uint32_t target,
                           uint16_t& cursor);
  // The same after clipping [first, last] to [xFrom, xTo]; false when they do not meet.
  bool ReplaceFirstInRangeClipped(int32_t first, int32_t last, int32_t xFrom, int32_t xTo,
                                  uint32_t source, uint32_t target, uint16_t& cursor);
  // Like ReplaceFirstInRange, but replaces every run with source bits that overlaps
  // [first, last]; the cursor ends on the first run with source bits starting after last, or
  // at the row's end.
  bool ReplaceBitsInRange(int32_t first, int32_t last, uint32_t source, uint32_t target,
                          uint16_t& cursor);
  // For every run of other with target bits, in order, ReplaceBitsInRange over its columns on
  // this row with one cursor carried over; true when anything changed.
  bool PropagateFrom(const MMaskRow& other, uint32_t source, uint32_t target);
  // Fills with target the first fillable span (a gap, or a run with neither source nor target
  // bits) that meets [first, last], searching from the cursor. Gaps between runs and runs are
  // filled whole; only the spaces before the first and behind the last run are bounded by
  // [xFrom, xTo], and the space before the first run is only considered at cursor 0. The cursor
  // is left on the filled span. True when a span was filled; `allocationFailed` is set when
  // the fill could not be stored.
  bool GrowInto(int32_t first, int32_t last, uint32_t source, uint32_t target, uint16_t& cursor,
                int32_t xFrom, int32_t xTo, bool& allocationFailed);
  // The same after clipping [first, last] to [xFrom, xTo]; false when they do not meet.
  bool GrowIntoClipped(int32_t first, int32_t last, uint32_t source, uint32_t target,
                       uint16_t& cursor, int32_t xFrom, int32_t xTo, bool& allocationFailed);

 private:
  // Installs a new list of n runs copied from work (which the caller keeps); false, row
  // unchanged, when the storage cannot be allocated. n = 0 frees the storage.
  bool Install(const MMaskRun* work, uint32_t n);
  // Drops runs whose index is flagged by `remove` and compacts the rest in place, then tries to
  // shrink the storage to size.
  void Compact(const bool* remove);
  // Compacts in place to n runs already moved to the front, shrinking the storage when
  // possible.
  void ShrinkTo(uint16_t n);

  uint16_t cursor_ = 0;
  uint16_t count_ = 0;
  MMaskRun* runs_ = nullptr;
};

// A place in the stored-order walk of NextRun: run index, row and slice, all 0 at the start.
struct MMaskRunPosition {
  uint16_t run = 0;
  uint16_t row = 0;
  uint16_t slice = 0;
};

// One run found by NextRun.
struct MMaskRunAt {
  int16_t first = 0;
  int16_t last = 0;
  uint16_t y = 0;
  uint16_t z = 0;
};

class MSegmentation : public MMaskTable {
 public:
  // Largest row width: columns are stored as i16.
  static constexpr uint16_t kMaxColumns = 32767;

  MSegmentation() = default;
  ~MSegmentation() override;
  MSegmentation(const MSegmentation&) = delete;
  MSegmentation& operator=(const MSegmentation&) = delete;

  // Sets modified, frees everything, stores sizes and origins and makes zSize slices of ySize
  // empty rows. The slice maps are built by SetSliceOrder. False, with an empty volume (sizes
  // 0), for more than kMaxColumns columns or a failed allocation.
  bool Create(uint16_t xSize, uint16_t ySize, uint16_t zSize, int16_t xOrigin, int16_t yOrigin,
              int16_t zOrigin);
  // Sets modified, destroys every row and the slice maps; sizes stay.
  void Free();
  // Exchanges the volumes of the two segmentations: rows, sizes, origins, slice maps and grid
  // size, tilt state, the geometry, slice-order and tilt-table handles and the recalculated
  // flag. The mask tables stay where they are; both segmentations are marked modified. Only
  // pointers, numbers and reference counts change hands, so it cannot fail. Swapping with
  // itself changes nothing.
  void SwapVolume(MSegmentation& other);
  // Stores the slice grid and rebuilds both maps from it; gridSize becomes (xSize, ySize, grid
  // slices). False, with empty maps, when the allocation fails or the grid names no slice.
  bool SetSliceOrder(const MHandle<MImageOrder>& order);

  // Moves the rows into the layout of tilt state newState (-1, 0, 1) with the volume's tilt
  // tables: from state s to newState every slice z moves by (newState's shift) - (s's shift),
  // where state -1 shifts by shift[z], +1 by complement[z] and 0 by 0. The row count becomes
  // the tables' tilted rows (untilted rows for 0); rows moved outside are dropped with their
  // runs. Returns true when the volume is in newState afterwards. Without slice storage nothing
  // happens (false); otherwise the tables are stored, and nothing more happens (true only when
  // newState already holds) when a table is missing or newState equals the current state.
  // False, nothing moved, for a state outside -1..1, tables made for another slice count or
  // row count, or a failed allocation.
  bool ApplyTiltCorrection(const MHandle<MTiltTable>& tables, int32_t newState);

  // ClearBits(mask) on every row of a stored slice (false for a slice past the volume or a
  // failed allocation), and over all slices. Both set the modified flag; a segmentation already
  // marked is only read, so passes over distinct slices may run on several threads once it is.
  bool ClearMaskSlice(uint32_t mask, uint16_t slice);
  bool ClearMask(uint32_t mask);
  // Deletes a mask: the table's ResetMask, then ClearMask of its bit (kCurrentMask: current).
  // False, nothing changed, for an index that names no slot.
  bool ResetMask(uint16_t index);
  // Every voxel of fromMask also joins toMask.
  void CopyMask(uint32_t fromMask, uint32_t toMask);

  // The next run, in stored order from position, whose set holds all bits of mask; position
  // then stands behind it. False at the end.
  bool NextRun(MMaskRunPosition& position, uint32_t mask, MMaskRunAt& found) const;
  // The bounding box (x from, x to, y from, y to, z from, z to) of the runs holding all bits
  // of mask; it starts as (xSize, 0, ySize, 0, zSize, 0). False when there is none.
  bool GetMaskBounds(uint16_t box[6], uint32_t mask) const;

  // RemoveBitsInRange over the box from..to (x, y, z, inclusive, clipped to the volume).
  bool EraseBox(uint32_t mask, const uint16_t from[3], const uint16_t to[3]);
  // ReplaceBitsAll / ReplaceWhereAll on every row.
  void ReplaceMaskBits(uint32_t mask, uint32_t newBits);
  void MoveMaskBits(uint32_t mask, uint32_t newBits);
  // OR of the sets of all runs.
  uint32_t GetUsedBits() const;
  // Clears slice 0, moves slices 1..zSize - 1 down by one and leaves the last slice empty.
  void DropFirstSlice();
  // Splits every run crossing column xFrom or xTo (runs end at xFrom - 1 / begin at xFrom, end
  // at xTo / begin at xTo + 1) in the given rows and slices, bits unchanged. Nothing happens
  // when the columns are the whole row. Reports progress "Cutting runlength", "Z=%u" per slice.
  // False when a split cannot be allocated.
  bool CutRuns(uint16_t xFrom, uint16_t xTo, uint16_t yFrom, uint16_t yTo, uint16_t zFrom,
               uint16_t zTo);

  // --- region growing and cavity fill (RegionGrowing.cpp) ---

  // Moves the connected part of source holding the seed into target, run by run (whole runs
  // change, also beyond the box). False, nothing changed, when source equals target or shares
  // bits with it, the seed lies outside the box or the volume, the seed voxel is not in
  // source, or the work queue cannot be allocated.
  bool RegionGrow(uint16_t x, uint16_t y, uint16_t z, uint32_t source, uint32_t target,
                  uint16_t xFrom, uint16_t xTo, uint16_t yFrom, uint16_t yTo, uint16_t zFrom,
                  uint16_t zTo);
  // Adds target to the connected space around the seed that holds neither source nor target
  // bits, inside the box (gaps and other masks' runs between runs are filled whole). False,
  // nothing changed, when the seed lies outside the box or volume, the seed voxel is not
  // fillable, target is 0, or the work queue cannot be allocated; false also when a run list
  // cannot be allocated midway, with the spans filled so far kept.
  bool CavityFill(uint16_t x, uint16_t y, uint16_t z, uint32_t source, uint32_t target,
                  uint16_t xFrom, uint16_t xTo, uint16_t yFrom, uint16_t yTo, uint16_t zFrom,
                  uint16_t zTo);
  // 0 for an empty mask, 1 when its voxels form one piece (through rows and slices; runs that
  // touch in a row connect only through a neighbouring row), 2 when there are several. The
  // voxels and the modified flag are left as they were; 0xFF when the test cannot run (no
  // memory, or the marker bit 23 is in use).
  uint8_t FillFromSeed(uint32_t mask);
  // The row-wise flood behind FillFromSeed: every run of source at the seed column, then runs
  // of source overlapping a changed run in a neighbouring row (y +-1, or z +-1 within
  // zFrom..zTo; zFrom 0xFFFF: all slices), get ReplaceBits(source, target). False, nothing
  // changed, when source equals target or shares bits with it, the seed is outside the volume,
  // nothing lies at the seed, or the work queue cannot be allocated.
  bool FloodRows(uint16_t x, uint16_t y, uint16_t z, uint32_t source, uint32_t target,
                 uint16_t zFrom, uint16_t zTo);

  // --- access ---

  // Row y of stored slice z; null outside the volume.
  MMaskRow* GetRow(uint16_t y, uint16_t z);
  const MMaskRow* GetRow(uint16_t y, uint16_t z) const;
  // The ySize rows of stored slice z; null outside the volume.
  MMaskRow* GetSliceRows(uint16_t z);
  // The rows of the stored slice shown by grid slice g; null without a grid or past it.
  MMaskRow* GetGridRows(uint16_t g);
  const MMaskRow* GetGridRows(uint16_t g) const;
  // The rows of the stored slice that grid slice g represents best; null when g represents
  // none.
  MMaskRow* GetRepresentativeRows(uint16_t g);

  uint16_t GetXSize() const { return xSize_; }
  uint16_t GetYSize() const { return ySize_; }
  uint16_t GetZSize() const { return zSize_; }
  int16_t GetXOrigin() const { return xOrigin_; }
  int16_t GetYOrigin() const { return yOrigin_; }
  int16_t GetZOrigin() const { return zOrigin_; }
  // Columns, rows and grid slices as seen through the slice grid; 0 for another axis.
  uint16_t GetGridSize(uint32_t axis) const { return axis < 3 ? gridSize_[axis] : 0; }
  int32_t GetTiltState() const { return tiltState_; }
  bool HasSlices() const { return slices_ != nullptr; }

  uint8_t GetRecalculated() const { return recalculated_; }
  void SetRecalculated(uint8_t flag) { recalculated_ = flag; }
  bool IsModified() const { return modified_ != 0; }
  void SetModified(bool modified) { modified_ = modified ? 1 : 0; }

  MHandle<MGeometryRecord>& GetGeometry() { return geometry_; }
  MHandle<MImageOrder>& GetSliceOrder() { return sliceOrder_; }
  MHandle<MTiltTable>& GetTiltTables() { return tiltTables_; }

 private:
  // Frees the two slice maps.
  void FreeMaps();
  // Rebuilds both maps from the stored slice order; false when the allocation fails.
  bool BuildMaps();
  // Calls f(row) on every row of every slice.
  template <class F>
  void ForEachRow(F&& f);

  MHandle<MGeometryRecord> geometry_;
  int32_t tiltState_ = 0;
  MHandle<MImageOrder> sliceOrder_;
  MHandle<MTiltTable> tiltTables_;
  uint16_t gridSize_[3] = {0, 0, 0};
  uint16_t xSize_ = 0;
  uint16_t ySize_ = 0;
  uint16_t zSize_ = 0;
  int16_t xOrigin_ = 0;
  int16_t yOrigin_ = 0;
  int16_t zOrigin_ = 0;
  uint8_t recalculated_ = 0;
  uint8_t modified_ = 0;
  MMaskRow** slices_ = nullptr;
  MMaskRow** byGrid_ = nullptr;
  MMaskRow** byRepresentative_ = nullptr;
};
