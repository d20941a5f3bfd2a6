/*
 * Edits voxel masks stored as run lists: the row class changes one image row, and the volume class
 * applies those changes across rows and slices. Row operations that can lengthen a list build the
 * result in scratch memory and hand it to Install, which replaces the old list only once its copy
 * exists; pure bit changes happen in place. The volume owns its rows through slices_, while two
 * slice maps borrow pointers to the same rows, so whatever replaces the row arrays must also drop
 * or rebuild the maps. Create makes the rows first, then SetSliceOrder fills the maps.
 */
#include "imaging/MSegmentation.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "app/MProgress.h"

namespace {

// The run count is held in 16 bits, so a longer list has to be refused before the count is
// narrowed.
constexpr uint32_t kMaxRuns = 0xFFFF;

// A scratch list of runs for building a new row; failure to allocate is a null list.
std::unique_ptr<MMaskRun[]> NewRuns(uint32_t n) {
  return std::unique_ptr<MMaskRun[]>(new (std::nothrow) MMaskRun[n]);
}

// Narrows without a check. Columns must already fit a signed 16-bit value, which the column limit
// in Create ensures for positions inside a row.
int16_t Col(int32_t column) { return static_cast<int16_t>(column); }

// Whether runs[0 … n) are sorted and disjoint, each first <= last (for asserts).
[[maybe_unused]] bool RunsInOrder(const MMaskRun* runs, uint32_t n) {
  // Touching neighbours such as [0, 4] and [5, 9] pass, even with equal bits; a shared column such
  // as [0, 5] and [5, 9] fails.
  for (uint32_t i = 0; i < n; ++i) {
    if (runs[i].first > runs[i].last) return false;
    if (i > 0 && runs[i - 1].last >= runs[i].first) return false;
  }
  return true;
}

// Exchanges the bodies of two handles by assignment, which only moves reference counts: a copy
// would give an empty handle a new body.
template <class T>
void SwapHandles(MHandle<T>& a, MHandle<T>& b) {
  MHandle<T> kept;
  kept = a;
  a = b;
  b = kept;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// MMaskRow: list housekeeping

void MMaskRow::Free() {
  delete[] runs_;
  runs_ = nullptr;
  count_ = 0;
  cursor_ = 0;
}

// Unlike Install, this gives up the old runs before it allocates, so a failure loses them.
bool MMaskRow::Resize(uint16_t n) {
  Free();
  if (n == 0) return true;
  runs_ = new (std::nothrow) MMaskRun[n];
  if (runs_ == nullptr) return false;
  count_ = n;
  return true;
}

// The common last step of the list-building operations. It leaves the cursor alone, so after a
// list gets shorter the cursor can lie past the end, which GetBitsAt checks for.
bool MMaskRow::Install(const MMaskRun* work, uint32_t n) {
  // Must precede the cast below: 65536 runs would otherwise be stored as a count of 0.
  if (n > kMaxRuns) return false;
  if (n == 0) {
    delete[] runs_;
    runs_ = nullptr;
    count_ = 0;
    return true;
  }
  MMaskRun* fresh = new (std::nothrow) MMaskRun[n];
  if (fresh == nullptr) return false;
  std::memcpy(fresh, work, n * sizeof(MMaskRun));
  delete[] runs_;
  runs_ = fresh;
  count_ = static_cast<uint16_t>(n);
  return true;
}

// Expects n to be no larger than the count and the runs to keep to be already in the first n
// places.
void MMaskRow::ShrinkTo(uint16_t n) {
  if (n == count_) return;
  if (n == 0) {
    delete[] runs_;
    runs_ = nullptr;
    count_ = 0;
    return;
  }
  MMaskRun* fresh = new (std::nothrow) MMaskRun[n];
  if (fresh != nullptr) {
    std::memcpy(fresh, runs_, n * sizeof(MMaskRun));
    delete[] runs_;
    runs_ = fresh;
  }
  // Without memory for the smaller list the larger storage is kept; only count runs are used.
  count_ = n;
}

void MMaskRow::Compact(const bool* remove) {
  uint16_t kept = 0;
  for (uint16_t i = 0; i < count_; ++i) {
    // kept never exceeds i, so a run is read before its place can be overwritten.
    if (!remove[i]) runs_[kept++] = runs_[i];
  }
  ShrinkTo(kept);
}

bool MMaskRow::InsertAfter(const MMaskRun& run, int32_t index) {
  // An empty row accepts only index -1. The order of the runs is not checked here, so the caller
  // must choose an index that keeps the list sorted and disjoint.
  if (index < -1 || index >= static_cast<int32_t>(count_) || count_ == kMaxRuns) return false;
  auto work = NewRuns(count_ + 1u);
  if (!work) return false;
  const uint32_t at = static_cast<uint32_t>(index + 1);
  std::copy(runs_, runs_ + at, work.get());
  work[at] = run;
  std::copy(runs_ + at, runs_ + count_, work.get() + at + 1);
  return Install(work.get(), count_ + 1u);
}

bool MMaskRow::RemoveRuns(uint16_t first, uint16_t last) {
  if (first > last || last >= count_) return false;
  const uint16_t removed = static_cast<uint16_t>(last - first + 1);
  // The tail moves towards the front, so a forward copy within the same array reads each run
  // before overwriting it. When last is the final run the tail is empty and only the count drops.
  std::copy(runs_ + last + 1, runs_ + count_, runs_ + first);
  ShrinkTo(static_cast<uint16_t>(count_ - removed));
  return true;
}

bool MMaskRow::CopyRange(const MMaskRow& source, uint16_t first, uint16_t last) {
  if (&source == this || first > last || last >= source.count_) return false;
  return Install(source.runs_ + first, last - first + 1u);
}

void MMaskRow::TakeRuns(MMaskRow& source) {
  // Without this test a row taking from itself would delete its own runs and then keep the
  // dangling pointer until the lines below cleared it, losing the list.
  if (&source == this) return;
  delete[] runs_;
  runs_ = source.runs_;
  count_ = source.count_;
  source.runs_ = nullptr;
  source.count_ = 0;
}

// ------------------------------------------------------------------------------------------
// MMaskRow: queries

uint32_t MMaskRow::FindRun(int32_t column) {
  uint16_t i = 0;
  while (i < count_ && runs_[i].last < column) ++i;
  // The cursor is set even when the column falls in a gap; it then names the run behind the gap,
  // where a scan moving right will need it next.
  cursor_ = i;
  if (i < count_ && runs_[i].first <= column) return runs_[i].bits;
  return 0;
}

// Works only for columns that do not go backwards. With runs [0, 4] and [8, 9] and the cursor on
// the first, column 5 moves the cursor to the second run and gives 0, columns 6 and 7 give 0
// without moving it, and column 8 gives that run's bits. A column before the cursor's run gives 0
// even if an earlier run covers it.
uint32_t MMaskRow::GetBitsAt(int32_t column) {
  if (count_ == 0 || cursor_ >= count_) return 0;
  const int8_t side = runs_[cursor_].Compare(column);
  if (side == 0) return runs_[cursor_].bits;
  if (side < 0) return 0;
  ++cursor_;
  if (cursor_ >= count_) return 0;
  const int8_t next = runs_[cursor_].Compare(column);
  if (next == 0) return runs_[cursor_].bits;
  if (next < 0) return 0;
  return FindRun(column);
}

uint32_t MMaskRow::GetUsedBits() const {
  uint32_t bits = 0;
  for (uint16_t i = 0; i < count_; ++i) bits |= runs_[i].bits;
  return bits;
}

// ------------------------------------------------------------------------------------------
// MMaskRow: changes of bits

bool MMaskRow::InsertRun(int32_t F, int32_t L, uint32_t B, uint16_t start) {
  if (F > L) return true;
  // The new list is built front to back: each run of the old list is copied once, the pieces
  // inserted before it go out first. Every old run can gain one piece before it and the last
  // one piece behind it, and the first affected run one split.
  auto out = NewRuns(2u * count_ + 3u);
  if (!out) return false;
  uint32_t n = 0;
  // Runs before start are copied unexamined, so they must all end before F; otherwise the result
  // would overlap. A start beyond the count is treated as the end of the list.
  uint32_t i = std::min<uint32_t>(start, count_);
  std::copy(runs_, runs_ + i, out.get());
  n = i;
  auto push = [&](int32_t f, int32_t l, uint32_t b) { out[n++].Set(Col(f), Col(l), b); };
  while (i < count_ && F > runs_[i].last) out[n++] = runs_[i++];
  if (i == count_) {
    push(F, L, B);
    assert(RunsInOrder(out.get(), n));
    return Install(out.get(), n);
  }
  MMaskRun r = runs_[i];
  // On entry to each pass, F lies behind everything already written and r is a working copy of run
  // i, so trimming r leaves the old list intact if Install fails later.
  for (;;) {
    bool stop = false;
    // The rest of the interval ends before this run, so it becomes a run of its own and r follows
    // unchanged.
    if (L < r.first) {
      push(F, L, B);
      stop = true;
    } else if (r.bits == B) {
      // Widening r to the left is possible because the columns from F up to r.first are a gap.
      if (F < r.first) r.first = Col(F);
      if (L <= r.last) {
        stop = true;
      } else {
        F = r.last + 1;
        // Nothing else lies within the interval, so r can absorb the remainder.
        if (i + 1 == count_ || runs_[i + 1].first > L) {
          r.last = Col(L);
          stop = true;
        } else if (runs_[i + 1].bits == B) {
          // Both runs already carry exactly these bits, so r is stretched to close the gap and the
          // walk continues at the next run. If the next run has other bits, r keeps its end and
          // the following pass writes the gap as a separate run.
          r.last = Col(runs_[i + 1].first - 1);
          F = runs_[i + 1].first;
        }
      }
    } else {
      if (r.first < F) {
        // The columns before F keep their old bits; only the part from F on is changed.
        push(r.first, F - 1, r.bits);
        r.first = Col(F);
      } else if (F < r.first) {
        push(F, r.first - 1, B);
        F = r.first;
      }
      if (L < r.last) {
        push(F, L, r.bits | B);
        // The overlapping piece has just been written, so r becomes the untouched remainder behind
        // L, still with its old bits.
        r.first = Col(L + 1);
        stop = true;
      } else if (L == r.last) {
        r.bits |= B;
        stop = true;
      } else {
        r.bits |= B;
        // This run is covered to its end, and the columns behind it are left for the next run or
        // for the final push.
        F = r.last + 1;
      }
    }
    out[n++] = r;
    ++i;
    if (stop) break;
    if (i == count_) {
      push(F, L, B);
      assert(RunsInOrder(out.get(), n));
      return Install(out.get(), n);
    }
    r = runs_[i];
  }
  // Runs behind the interval are unaffected and are copied as they stand.
  std::copy(runs_ + i, runs_ + count_, out.get() + n);
  n += count_ - i;
  assert(RunsInOrder(out.get(), n));
  return Install(out.get(), n);
}

bool MMaskRow::Merge(const MMaskRun* list, uint16_t n) {
  if (n == 0) return true;
  if (count_ == 0) return Install(list, n);
  // An output run begins either at the start of an input run or just behind the end of one, so two
  // places per input run are enough.
  auto out = NewRuns(2u * (count_ + n));
  if (!out) return false;
  uint32_t m = 0;
  // The walk moves run starts, so it works on copies of the current runs of both inputs.
  uint32_t i = 0, j = 0;
  MMaskRun rowRun = runs_[0];
  MMaskRun listRun = list[0];
  auto advanceRow = [&] {
    if (++i < count_) rowRun = runs_[i];
  };
  auto advanceList = [&] {
    if (++j < n) listRun = list[j];
  };
  while (i < count_ && j < n) {
    const bool rowFirst = rowRun.first <= listRun.first;
    // Here a is the run that starts first, with ties going to the row. Columns before b.first
    // belong to a alone, so each pass can write them, then the shared part, and trim what remains.
    // Merging [0, 9] with bits 1 and [5, 14] with bits 2 writes [0, 4] with 1 and [5, 9] with 3,
    // then leaves [10, 14] with 2 for the tail below.
    MMaskRun& a = rowFirst ? rowRun : listRun;
    MMaskRun& b = rowFirst ? listRun : rowRun;
    auto advanceA = [&] { rowFirst ? advanceRow() : advanceList(); };
    auto advanceB = [&] { rowFirst ? advanceList() : advanceRow(); };
    if (a.last < b.first) {
      out[m++] = a;
      advanceA();
    } else if (a.last >= b.last) {
      if (a.first < b.first) out[m++].Set(a.first, Col(b.first - 1), a.bits);
      out[m++].Set(b.first, b.last, a.bits | b.bits);
      if (a.last == b.last) {
        advanceA();
        advanceB();
      } else {
        // The trim reads b.last, so it must come before the advance that overwrites b. The longer
        // run a stays current, since further runs of the other input may lie inside it.
        a.first = Col(b.last + 1);
        advanceB();
      }
    } else {
      if (a.first < b.first) out[m++].Set(a.first, Col(b.first - 1), a.bits);
      out[m++].Set(b.first, a.last, a.bits | b.bits);
      // Same order as above: a.last is needed before a is replaced. Adding 1 cannot overflow
      // because b.last is larger.
      b.first = Col(a.last + 1);
      advanceA();
    }
  }
  if (i < count_) {
    // The current run may have lost its front in the walk, so the working copy is written, not the
    // entry in the array.
    out[m++] = rowRun;
    while (++i < count_) out[m++] = runs_[i];
  }
  if (j < n) {
    out[m++] = listRun;
    while (++j < n) out[m++] = list[j];
  }
  assert(RunsInOrder(out.get(), m));
  return Install(out.get(), m);
}

bool MMaskRow::ClearBits(uint32_t mask) {
  if (count_ == 0) return true;
  // The trailing parentheses set the flags to false, so only the runs marked below are dropped.
  auto remove = std::unique_ptr<bool[]>(new (std::nothrow) bool[count_]());
  if (!remove) {
    // Clearing needs no memory of its own: mark emptied runs by clearing in place and compact
    // them one by one.
    for (uint16_t i = 0; i < count_;) {
      if (runs_[i].HasBits(mask)) {
        runs_[i].bits &= ~mask;
        if (runs_[i].IsEmpty()) {
          RemoveRuns(i, i);
          // The following run has moved into place i, so i must not advance.
          continue;
        }
      }
      ++i;
    }
    return true;
  }
  bool any = false;
  for (uint16_t i = 0; i < count_; ++i) {
    if (runs_[i].HasBits(mask)) {
      runs_[i].bits &= ~mask;
      if (runs_[i].IsEmpty()) {
        remove[i] = true;
        any = true;
      }
    }
  }
  if (any) Compact(remove.get());
  return true;
}

bool MMaskRow::RemoveBitsInRange(uint32_t mask, int32_t F, int32_t L) {
  if (F > L || count_ == 0) return true;
  // At most one run crosses F and one crosses L, so the list can grow by two runs at most.
  auto out = NewRuns(count_ + 2u);
  if (!out) return false;
  uint32_t n = 0;
  bool changed = false;
  for (uint16_t i = 0; i < count_; ++i) {
    const MMaskRun& r = runs_[i];
    if (!r.HasBits(mask) || r.last < F || r.first > L) {
      out[n++] = r;
      continue;
    }
    changed = true;
    // With mask 1 and range [3, 5], a run [0, 9] with bits 3 becomes [0, 2] with 3, [3, 5] with 2
    // and [6, 9] with 3. If its bits were just 1, the middle piece would be left out and a gap
    // would remain.
    if (r.first < F) out[n++].Set(r.first, Col(F - 1), r.bits);
    const uint32_t middle = r.bits & ~mask;
    if (middle != 0)
      out[n++].Set(std::max<int16_t>(r.first, Col(F)), std::min<int16_t>(r.last, Col(L)), middle);
    if (r.last > L) out[n++].Set(Col(L + 1), r.last, r.bits);
  }
  if (!changed) return true;
  assert(RunsInOrder(out.get(), n));
  return Install(out.get(), n);
}

// One shared bit is enough here, while ReplaceWhereAll needs the whole mask. For mask 6 and
// newBits 8, a run with bits 2 becomes 8 here but stays 2 there; bits 7 become 9 in both. A mask
// of 0 matches no run here and every run there.
bool MMaskRow::ReplaceBitsAll(uint32_t mask, uint32_t newBits) {
  bool any = false;
  for (uint16_t i = 0; i < count_; ++i) {
    if (runs_[i].HasBits(mask)) {
      runs_[i].ReplaceBits(mask, newBits);
      any = true;
    }
  }
  return any;
}

bool MMaskRow::AddBitsWhere(uint32_t mask, uint32_t add) {
  bool any = false;
  for (uint16_t i = 0; i < count_; ++i) {
    if (runs_[i].HasBits(mask)) {
      runs_[i].AddBits(add);
      any = true;
    }
  }
  return any;
}

void MMaskRow::ReplaceWhereAll(uint32_t mask, uint32_t newBits) {
  for (uint16_t i = 0; i < count_; ++i) {
    if ((runs_[i].bits & mask) == mask) runs_[i].ReplaceBits(mask, newBits);
  }
}

bool MMaskRow::SplitAt(int32_t column) {
  for (uint16_t i = 0; i < count_; ++i) {
    MMaskRun& r = runs_[i];
    if (r.first < column && column <= r.last) {
      MMaskRun behind;
      behind.Set(Col(column), r.last, r.bits);
      // The run is shortened before the new piece goes in, so its old end is kept for undoing this
      // if the insertion fails. For column 4, [0, 9] becomes [0, 3] and [4, 9].
      const int16_t oldLast = r.last;
      r.last = Col(column - 1);
      if (!InsertAfter(behind, i)) {
        // Goes through runs_ again because r is a reference into storage that InsertAfter replaces
        // when it succeeds.
        runs_[i].last = oldLast;
        return false;
      }
      return true;
    }
    // The runs are sorted, so no later run can span the boundary either.
    if (r.first >= column) break;
  }
  return true;
}

// ------------------------------------------------------------------------------------------
// MSegmentation

MSegmentation::~MSegmentation() { Free(); }

template <class F>
void MSegmentation::ForEachRow(F&& f) {
  // Free keeps the sizes, so the sizes alone do not show that there are rows to visit.
  if (slices_ == nullptr) return;
  for (uint32_t z = 0; z < zSize_; ++z) {
    for (uint32_t y = 0; y < ySize_; ++y) f(slices_[z][y]);
  }
}

void MSegmentation::FreeMaps() {
  // Only the pointer arrays are deleted; the rows they point to belong to slices_.
  delete[] byGrid_;
  delete[] byRepresentative_;
  byGrid_ = nullptr;
  byRepresentative_ = nullptr;
}

void MSegmentation::Free() {
  modified_ = 1;
  if (slices_ != nullptr) {
    for (uint32_t z = 0; z < zSize_; ++z) delete[] slices_[z];
    delete[] slices_;
    slices_ = nullptr;
  }
  // The map entries point into the slices just deleted and must not outlive them.
  FreeMaps();
}

void MSegmentation::SwapVolume(MSegmentation& other) {
  if (&other == this) return;
  SwapHandles(geometry_, other.geometry_);
  std::swap(tiltState_, other.tiltState_);
  SwapHandles(sliceOrder_, other.sliceOrder_);
  SwapHandles(tiltTables_, other.tiltTables_);
  std::swap(gridSize_, other.gridSize_);
  std::swap(xSize_, other.xSize_);
  std::swap(ySize_, other.ySize_);
  std::swap(zSize_, other.zSize_);
  std::swap(xOrigin_, other.xOrigin_);
  std::swap(yOrigin_, other.yOrigin_);
  std::swap(zOrigin_, other.zOrigin_);
  std::swap(recalculated_, other.recalculated_);
  std::swap(slices_, other.slices_);
  // The maps point into the slices, so they have to move together with them.
  std::swap(byGrid_, other.byGrid_);
  std::swap(byRepresentative_, other.byRepresentative_);
  modified_ = 1;
  other.modified_ = 1;
}

bool MSegmentation::Create(uint16_t xSize, uint16_t ySize, uint16_t zSize, int16_t xOrigin,
                           int16_t yOrigin, int16_t zOrigin) {
  modified_ = 1;
  // Must run before the sizes are zeroed, because Free uses zSize_ to find the slices to delete.
  Free();
  xSize_ = ySize_ = zSize_ = 0;
  gridSize_[0] = gridSize_[1] = gridSize_[2] = 0;
  if (xSize > kMaxColumns) return false;
  if (zSize > 0) {
    slices_ = new (std::nothrow) MMaskRow*[zSize]();
    if (slices_ == nullptr) return false;
    for (uint32_t z = 0; z < zSize; ++z) {
      slices_[z] = new (std::nothrow) MMaskRow[ySize];
      if (slices_[z] == nullptr) {
        // Slices 0 to z - 1 were made and are released here. The sizes are still 0, so the volume
        // is left empty and consistent.
        for (uint32_t k = 0; k < z; ++k) delete[] slices_[k];
        delete[] slices_;
        slices_ = nullptr;
        return false;
      }
    }
  }
  xSize_ = xSize;
  ySize_ = ySize;
  zSize_ = zSize;
  xOrigin_ = xOrigin;
  yOrigin_ = yOrigin;
  zOrigin_ = zOrigin;
  tiltState_ = 0;
  return true;
}

bool MSegmentation::BuildMaps() {
  FreeMaps();
  const MShared<MImageOrder>* body = sliceOrder_.GetPtr();
  const MImageOrder* order = body != nullptr ? &body->GetPayload() : nullptr;
  const uint16_t grid = order != nullptr ? order->gridCount : 0;
  gridSize_[0] = xSize_;
  gridSize_[1] = ySize_;
  gridSize_[2] = 0;
  // An order with no grid slices succeeds with empty maps; a missing order, or grid slices without
  // rows to point to, gives false.
  if (grid == 0 || slices_ == nullptr) return grid == 0 && order != nullptr;
  byGrid_ = new (std::nothrow) MMaskRow*[grid]();
  byRepresentative_ = new (std::nothrow) MMaskRow*[grid]();
  if (byGrid_ == nullptr || byRepresentative_ == nullptr) {
    FreeMaps();
    return false;
  }
  for (uint32_t g = 0; g < grid; ++g) {
    const uint16_t s = order->GetIndex(static_cast<uint16_t>(g));
    // Several grid slices may show the same stored slice. An index outside the volume gives a null
    // entry.
    byGrid_[g] = s < zSize_ ? slices_[s] : nullptr;
  }
  for (uint32_t s = 0; s < zSize_; ++s) {
    const uint16_t g = order->GetPosition(static_cast<uint16_t>(s));
    // This map is filled from the stored side, so grid slices that no stored slice names stay
    // null, and the last stored slice wins a shared position. Positions 0, 2, 2 on a grid of four
    // give slice 0, null, slice 2, null.
    if (g < grid) byRepresentative_[g] = slices_[s];
  }
  // Set last, so that after a failed allocation the grid accessors find a size of 0.
  gridSize_[2] = grid;
  return true;
}

bool MSegmentation::SetSliceOrder(const MHandle<MImageOrder>& order) {
  sliceOrder_ = order;
  return BuildMaps();
}

bool MSegmentation::ApplyTiltCorrection(const MHandle<MTiltTable>& tables, int32_t newState) {
  if (slices_ == nullptr) return false;
  tiltTables_ = tables;
  if (newState < -1 || newState > 1) return false;
  const MShared<MTiltTable>* body = tiltTables_.GetPtr();
  const MTiltTable* t = body != nullptr ? &body->GetPayload() : nullptr;
  if (t == nullptr || t->shift == nullptr || t->complement == nullptr || newState == tiltState_)
    return newState == tiltState_;
  if (t->sliceCount != zSize_) return false;
  // The tables must describe the layout the rows are in now, or the shifts below would move them
  // to wrong places.
  const uint16_t expectedRows = tiltState_ == 0 ? t->untiltedRows : t->tiltedRows;
  if (expectedRows != ySize_) return false;
  const uint16_t newRows = newState == 0 ? t->untiltedRows : t->tiltedRows;
  auto shiftOf = [t](int32_t state, uint32_t z) -> int64_t {
    return state == -1 ? t->shift[z] : state == 1 ? t->complement[z] : 0;
  };

  // All new row arrays are made before any row moves, so a failed allocation changes nothing.
  std::unique_ptr<MMaskRow*[]> fresh(new (std::nothrow) MMaskRow*[zSize_]());
  if (!fresh) return false;
  for (uint32_t z = 0; z < zSize_; ++z) {
    fresh[z] = new (std::nothrow) MMaskRow[newRows];
    if (fresh[z] == nullptr) {
      for (uint32_t k = 0; k < z; ++k) delete[] fresh[k];
      return false;
    }
  }
  for (uint32_t z = 0; z < zSize_; ++z) {
    // The current state's shift is undone and the new one applied in one step. Going from state -1
    // with shift 2 to state 1 with complement 5 moves row 4 to row 7; going to state 0 instead
    // moves it to row 2, while row 1 would land at -1 and is dropped.
    const int64_t shift = shiftOf(newState, z) - shiftOf(tiltState_, z);
    for (uint32_t y = 0; y < ySize_; ++y) {
      const int64_t target = static_cast<int64_t>(y) + shift;
      if (target >= 0 && target < newRows) fresh[z][target].TakeRuns(slices_[z][y]);
    }
    // Rows that found no target still hold their runs and are released here. Ownership of the new
    // array passes to slices_; the smart pointer frees only the outer pointer array.
    delete[] slices_[z];
    slices_[z] = fresh[z];
  }
  ySize_ = newRows;
  tiltState_ = newState;
  modified_ = 1;
  // The old maps point into deleted row arrays. This comes after ySize_ is set because the grid's
  // row count is copied from it.
  BuildMaps();
  return true;
}

bool MSegmentation::ClearMaskSlice(uint32_t mask, uint16_t slice) {
  if (slices_ == nullptr || slice >= zSize_) return false;
  if (modified_ == 0) modified_ = 1;
  bool ok = true;
  // The call stands before ok, so a failure in one row does not stop the remaining rows from being
  // cleared.
  for (uint32_t y = 0; y < ySize_; ++y) ok = slices_[slice][y].ClearBits(mask) && ok;
  return ok;
}

bool MSegmentation::ClearMask(uint32_t mask) {
  modified_ = 1;
  bool ok = true;
  for (uint32_t z = 0; z < zSize_ && slices_ != nullptr; ++z)
    ok = ClearMaskSlice(mask, static_cast<uint16_t>(z)) && ok;
  return ok;
}

bool MSegmentation::ResetMask(uint16_t index) {
  const uint32_t bit = GetMaskBit(index);
  // The bit is looked up before the table changes, and no voxel is touched unless the table
  // accepts the index.
  if (bit == 0 || !MMaskTable::ResetMask(index)) return false;
  return ClearMask(bit);
}

void MSegmentation::CopyMask(uint32_t fromMask, uint32_t toMask) {
  modified_ = 1;
  // When fromMask has several bits, a run with any one of them gets toMask.
  ForEachRow([&](MMaskRow& row) { row.AddBitsWhere(fromMask, toMask); });
}

bool MSegmentation::NextRun(MMaskRunPosition& position, uint32_t mask, MMaskRunAt& found) const {
  if (slices_ == nullptr) return false;
  while (position.slice < zSize_) {
    while (position.row < ySize_) {
      const MMaskRow& row = slices_[position.slice][position.row];
      while (position.run < row.GetCount()) {
        const MMaskRun& r = row.GetRun(position.run);
        // Advanced before the test, so the next call resumes behind this run whether or not it
        // matched.
        ++position.run;
        if ((r.bits & mask) == mask) {
          found.first = r.first;
          found.last = r.last;
          found.y = position.row;
          found.z = position.slice;
          return true;
        }
      }
      position.run = 0;
      ++position.row;
    }
    position.row = 0;
    ++position.slice;
  }
  return false;
}

bool MSegmentation::GetMaskBounds(uint16_t box[6], uint32_t mask) const {
  // The lower bounds start at the sizes and the upper ones at 0, so the first run found sets them
  // all. A single run [10, 20] in row 3 of slice 2 gives (10, 20, 3, 3, 2, 2).
  box[0] = xSize_;
  box[1] = 0;
  box[2] = ySize_;
  box[3] = 0;
  box[4] = zSize_;
  box[5] = 0;
  MMaskRunPosition position;
  MMaskRunAt run;
  bool any = false;
  while (NextRun(position, mask, run)) {
    any = true;
    box[0] = std::min<uint16_t>(box[0], static_cast<uint16_t>(run.first));
    box[1] = std::max<uint16_t>(box[1], static_cast<uint16_t>(run.last));
    box[2] = std::min(box[2], run.y);
    box[3] = std::max(box[3], run.y);
    box[4] = std::min(box[4], run.z);
    box[5] = std::max(box[5], run.z);
  }
  return any;
}

bool MSegmentation::EraseBox(uint32_t mask, const uint16_t from[3], const uint16_t to[3]) {
  if (slices_ == nullptr || xSize_ == 0 || ySize_ == 0) return false;
  modified_ = 1;
  // Only the far corner is clipped, which also keeps the column within 16 signed bits. A near
  // corner beyond it leaves the loops or the row range empty, and the result is true.
  const uint16_t xTo = std::min<uint16_t>(to[0], static_cast<uint16_t>(xSize_ - 1));
  const uint16_t yTo = std::min<uint16_t>(to[1], static_cast<uint16_t>(ySize_ - 1));
  const uint32_t zTo = std::min<uint32_t>(to[2], zSize_ - 1u);
  bool ok = true;
  for (uint32_t z = from[2]; z <= zTo; ++z) {
    for (uint32_t y = from[1]; y <= yTo; ++y)
      ok = slices_[z][y].RemoveBitsInRange(mask, from[0], xTo) && ok;
  }
  return ok;
}

void MSegmentation::ReplaceMaskBits(uint32_t mask, uint32_t newBits) {
  modified_ = 1;
  ForEachRow([&](MMaskRow& row) { row.ReplaceBitsAll(mask, newBits); });
}

void MSegmentation::MoveMaskBits(uint32_t mask, uint32_t newBits) {
  modified_ = 1;
  ForEachRow([&](MMaskRow& row) { row.ReplaceWhereAll(mask, newBits); });
}

uint32_t MSegmentation::GetUsedBits() const {
  uint32_t bits = 0;
  for (uint32_t z = 0; z < zSize_ && slices_ != nullptr; ++z) {
    for (uint32_t y = 0; y < ySize_; ++y) bits |= slices_[z][y].GetUsedBits();
  }
  return bits;
}

void MSegmentation::DropFirstSlice() {
  if (slices_ == nullptr || zSize_ == 0) return;
  modified_ = 1;
  // Needed when there is just one slice, since the loop below then moves nothing.
  for (uint32_t y = 0; y < ySize_; ++y) slices_[0][y].Free();
  for (uint32_t z = 1; z < zSize_; ++z) {
    // Slices are taken in ascending order, so the receiving row has already given its own runs
    // away. The slice count stays the same.
    for (uint32_t y = 0; y < ySize_; ++y) slices_[z - 1][y].TakeRuns(slices_[z][y]);
  }
}

bool MSegmentation::CutRuns(uint16_t xFrom, uint16_t xTo, uint16_t yFrom, uint16_t yTo,
                            uint16_t zFrom, uint16_t zTo) {
  if (slices_ == nullptr || ySize_ == 0 || zSize_ == 0) return true;
  if (xFrom > xTo) std::swap(xFrom, xTo);
  if (xFrom == 0 && xTo >= xSize_ - 1) return true;
  if (yFrom > yTo) std::swap(yFrom, yTo);
  if (zFrom > zTo) std::swap(zFrom, zTo);
  const uint32_t yLast = std::min<uint32_t>(yTo, ySize_ - 1u);
  const uint32_t zLast = std::min<uint32_t>(zTo, zSize_ - 1u);
  bool ok = true;
  ProgressBegin("Cutting runlength", false);
  for (uint32_t z = zFrom; z <= zLast; ++z) {
    ProgressBeginStep(0, 1, "Z=%u", static_cast<unsigned>(z));
    for (uint32_t y = yFrom; y <= yLast; ++y) {
      MMaskRow& row = slices_[z][y];
      ok = row.SplitAt(xFrom) && ok;
      // Widened before adding 1, so that a column of 65535 does not wrap to 0. Splitting at xTo +
      // 1 makes xTo the last column of the left piece.
      ok = row.SplitAt(static_cast<int32_t>(xTo) + 1) && ok;
    }
    ProgressEndStep();
  }
  ProgressEnd();
  modified_ = 1;
  return ok;
}

MMaskRow* MSegmentation::GetRow(uint16_t y, uint16_t z) {
  return slices_ != nullptr && y < ySize_ && z < zSize_ ? &slices_[z][y] : nullptr;
}

const MMaskRow* MSegmentation::GetRow(uint16_t y, uint16_t z) const {
  return slices_ != nullptr && y < ySize_ && z < zSize_ ? &slices_[z][y] : nullptr;
}

// The rows lie side by side, so the pointer can be indexed up to the row count. It dangles after
// Create, Free or a tilt change that moves the rows.
MMaskRow* MSegmentation::GetSliceRows(uint16_t z) {
  return slices_ != nullptr && z < zSize_ ? slices_[z] : nullptr;
}

MMaskRow* MSegmentation::GetGridRows(uint16_t g) {
  // The entry itself can also be null, when the grid names a stored slice outside the volume.
  return byGrid_ != nullptr && g < gridSize_[2] ? byGrid_[g] : nullptr;
}

const MMaskRow* MSegmentation::GetGridRows(uint16_t g) const {
  return byGrid_ != nullptr && g < gridSize_[2] ? byGrid_[g] : nullptr;
}

MMaskRow* MSegmentation::GetRepresentativeRows(uint16_t g) {
  return byRepresentative_ != nullptr && g < gridSize_[2] ? byRepresentative_[g] : nullptr;
}
